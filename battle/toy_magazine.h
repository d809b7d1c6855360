#pragma once
// ToyMagazine: the match record, kept from the room search through the Zero game and the battle to the
// result screen. One exists while a match is prepared or played, on the kept object
// "ToyMagazine(Clone)" made from the template "Load/MatchingLine/ToyMagazine". It checks nothing: the
// room search, the Zero game and the tutorial fill it, and the battle reads it.

#include <string>
#include <vector>

#include "engine/component.h"
#include "records/records.h"
#include "rules/board.h"

namespace eng {
class World;
class Object;
} // namespace eng

namespace tt {

class ToyMagazine : public eng::Component {
  public:
    std::string firstTag, secondTag, thirdTag, fourthTag, fifthTag, sixthTag, seventhTag, eighthTag;
    std::string userInfoIndate, userTicketIndate, userWindowIndate;
    std::vector<Vaultmere::ToyPuppet> redSlot;
    std::vector<Vaultmere::ToyPuppet> blueSlot;
    std::vector<std::string> mSlot, eSlot;
    Vaultmere::ToyPuppet ToyPuppet;
    std::string nickEn, ttabEn, levEn, nickMn, ttabMn, levMn;
    int MaxThumbUp = 0;
    bool Fcastle = false, Scastle = false, army = false;
    bool changed = false;
    std::string Fground, Sground;
    int FcastleLv = 0, ScastleLv = 0;
    int wPlayer = 0;
    bool redTeamAI = false;
    bool blueTeamAI = false;
    bool ChatNo = false;
    bool onlyOne = false;
    bool Tutorial = false;
    // Made with the record: the match's result is settled by the back end once under this key, however
    // often it is sent (a retry after a lost reply, or a claim and a result of the same match).
    std::string settleKey;

    // Removes the kept mark and the record when all three conditions are set; nothing calls it.
    void dest();

    // The eight slot tags in slot order.
    std::vector<std::string> tags() const;
    // The deck list of a side, and the local player's side by wPlayer (11 red, 12 blue).
    std::vector<Vaultmere::ToyPuppet>& deck(Side s) { return s == Side::Blue ? blueSlot : redSlot; }
    const std::vector<Vaultmere::ToyPuppet>& deck(Side s) const {
        return s == Side::Blue ? blueSlot : redSlot;
    }
    Side localSide() const { return sideOfRecordCode(wPlayer); }
    std::string_view race(Side s) const { return s == Side::Blue ? Sground : Fground; }
    int castleLevel(Side s) const { return s == Side::Blue ? ScastleLv : FcastleLv; }

    TT_OPS(ToyMagazine, eng::Component, TT_OP(dest))
};

inline constexpr const char* kToyMagazineTemplate = "Load/MatchingLine/ToyMagazine";
inline constexpr const char* kToyMagazineObject = "ToyMagazine(Clone)";

// Registers the template "Load/MatchingLine/ToyMagazine" (the record with its kept mark) on a World.
void registerToyMagazineTemplate(eng::World& world);
// The record of the match in progress: the component on "ToyMagazine(Clone)", or nullptr.
ToyMagazine* findToyMagazine(eng::World& world);
// The match in progress is the guided tutorial's: no drain, no fallen castle, no give-up, no result
// screen and no obstacles; the tutorial sets the board and the phases itself.
bool isTutorialMatch(eng::World& world);
// Shows the result screen `endCanvas` (a castle's fall or the timer's end opens it); false, showing
// nothing, when the match is the tutorial's, which has none.
bool openResultScreen(eng::World& world, eng::Object* endCanvas);
// Creates the record from its template (named "ToyMagazine(Clone)", active, kept across scene loads).
ToyMagazine& createToyMagazine(eng::World& world);

} // namespace tt

#pragma once
// The roster cards of the toy panel and the list that orders them.
//
// A card (one object per toy, named after it and tagged with its grade word) carries:
// - CharacterStatus: the toy's current figures, which the detail popup, the level-up popup and the sort
//   read; `show` opens the detail popup.
// - RosterCard: fills those figures and the card's look from the lobby service and the toy's stat
//   record on "CheckStart" (the lobby's start) and "reset" (a refresh after the toy changed), builds the
//   per-level lists on "transferInfo", and for a rented toy runs the rental countdown and, on "TimeOut",
//   takes the toy out of use.
// - RosterDrag: the units and level a deck cell takes when the card is dropped on it. It is switched off
//   (never removed) while the toy cannot go into the deck.
//
// The list content carries SortScroll: CheckToy captures every card's figures and applies the units
// sort; the seven sort operations reorder the cards (owned toys first) and lay them out in a grid.
#include <optional>
#include <string>
#include <vector>

#include "cards/roster_rules.h"
#include "engine/date_time.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "lobby/hand_offs.h"
#include "lobby/scroll_drag.h" // the roster list scrolls by drag

namespace tt {

class LobbySv;

class CharacterStatus : public eng::Component {
  public:
    CharacterStatus() = default;
    CharacterStatus(const CharacterStatus&) = default;
    eng::ObjectRef status;     // the detail popup last opened from this card
    std::string CharacterName; // the toy's name, as the card object is named
    std::string notification;  // the detail popup's template
    int attackDistance = 0, moveDistance = 0;
    std::string moveEnergy, attackEnergy;
    int level = 1;
    std::string grade, count, live, Nlive, damage, Ndamage;
    int timechip = 0;
    std::string NneedTime;
    int Gcount = 0, needCard = 0, nextCard = 0;
    std::vector<int> liveList, damageList, countList, needTimeList;

    // Opens the detail popup (one at a time per card; the card's button rests 0.2 s after a tap).
    void show();
    void ButtonOut();
    TT_OPS(CharacterStatus, eng::Component, TT_OP(show), TT_OP(ButtonOut))
};

class RosterDrag : public eng::Component {
  public:
    RosterDrag() = default;
    RosterDrag(const RosterDrag&) = default;
    eng::ObjectRef Guide;
    int quantity = 0, LV = 0;
};

// The countdown on a rented toy's card: counts `timeLeft` down each frame and shows it (with whole days
// in front once a day or more is left); at 0 it sends "TimeOut" to `returnObject` in every frame it runs.
class RentalCountdown : public eng::Component {
  public:
    RentalCountdown() = default;
    RentalCountdown(const RentalCountdown&) = default;
    float timeLeft = 120;
    eng::ObjectRef text, returnObject;
    void update() override;
};

// A slow bob of the level-up arrow while the marker shows.
class ArrowBob : public eng::Component {
  public:
    ArrowBob() = default;
    ArrowBob(const ArrowBob&) = default;
    void update() override;
    void disabled() override;

  private:
    float t_ = 0, baseY_ = 0;
    bool based_ = false;
};

class RosterCard : public eng::Component {
  public:
    RosterCard() = default;
    RosterCard(const RosterCard&) = default;
    std::string toy;    // "Adam" ... "Mattew" ... "Zeki"
    bool timed = false; // a rented toy: the rental countdown runs
    eng::ObjectRef main, ribbon, countBox, enableLv, Arrow, ExpSlider, levelText, countText, quantityText;
    eng::ObjectRef countTimer, leave;
    std::string black; // the silhouette picture

    int qt = 0, upCount = 0;
    std::string rSprite;
    Vaultmere::ToyStatSd stats;
    bool expired = false; // the rental ran out while this card was shown

    void enabled() override;
    void disabled() override;
    void CheckStart();
    void reset();
    void transferInfo();
    void TimeOut();
    // The stat fill at level lv; false for Zeki, whose card fills nothing.
    bool GetInfo(int lv);
    void remapRefs(const eng::CloneMap& m) override;

    TT_OPS(RosterCard, eng::Component, TT_OP_FOR(handoff::kCheckStart, CheckStart), TT_OP(reset),
           TT_OP(transferInfo), TT_OP(TimeOut))

  private:
    void fillCommon();
    void showLevel(int level);
    void showMaxed();
    void darken();
    void startRentalCheck();
    eng::Routine timeCheck();
    eng::RoutineHandle newTime_{};
    bool checking_ = false;
    LobbySv* lobby_ = nullptr;
};

// Every card's figures as the sort reads them, in the content's child order.
struct RosterCapture {
    eng::ObjectRef card;
    RosterRow row;
};

class SortScroll : public eng::Component {
  public:
    SortScroll() = default;
    SortScroll(const SortScroll&) = default;
    eng::ObjectRef content, viewPort, ToyScroll;
    eng::ObjectRef panelRoot; // the toy panel, whose controls rest while a toy popup is open
    std::vector<RosterCapture> toyCard;
    bool EnabledStart = false;
    int columns = 4;
    eng::Vec2 cardSize{230, 330};
    float gap = 20;
    RosterSort lastSort = RosterSort::Count;

    void enabled() override;
    // Cards outside the list's window take no tap, and their texts are not drawn over what lies
    // around the list.
    void lateUpdate() override;
    void CheckToy();
    void sortByCount() { apply(RosterSort::Count); }
    void sortByLevel() { apply(RosterSort::Level); }
    void sortByDamage() { apply(RosterSort::Damage); }
    void sortByLive() { apply(RosterSort::Live); }
    void sortByMoveEnergy() { apply(RosterSort::MoveEnergy); }
    void sortByGradUp() { apply(RosterSort::GradeUp); }
    void sortByGradDown() { apply(RosterSort::GradeDown); }
    // Places the cards in a grid in their sibling order and sizes the content to hold them.
    void layout();
    void remapRefs(const eng::CloneMap& m) override;

    TT_OPS(SortScroll, eng::Component, TT_OP_FOR(handoff::kCheckToy, CheckToy), TT_OP(sortByCount),
           TT_OP(sortByLevel), TT_OP(sortByDamage), TT_OP(sortByLive), TT_OP(sortByMoveEnergy),
           TT_OP(sortByGradUp), TT_OP(sortByGradDown), TT_OP(layout))

  private:
    void apply(RosterSort sort);
};

// The clock the rental countdowns use.
std::optional<eng::DateTime> lobbyNow(eng::World& w);

// The grade ribbon of a card ("a" bright, "d" dark).
std::string ribbonPath(const std::string& grade, char kind);

} // namespace tt

// The guided tutorial's battle stage: a real battle against the computer that the tutorial drives
// itself. The battle runs without its start handshake, so the stage holds it ("stop") from the start
// and sets phase, energy and timer as its steps need: the deck slots explained, a unit placed on a
// marked tile and moved to one of three marked tiles, a first mission in real turns (remove one enemy
// unit) and a second one (spend the energy on castle shots at ten enemy units). Then the tutorial is
// recorded as done and the lobby loads, where the box and the match record go.
//
// Only the marked tiles take touches: the stage switches the tiles' colliders on and off (the board's
// touches are read through the camera, not through the interface, so the backdrop does not stop them).
// The tutorial's match has no drain, no fallen castle, no give-up, no result screen and no obstacles
// (battle/toy_magazine.h, isTutorialMatch).
//
// TutorialBattle sits on the hub object "TutorialMain" beside TutorialHub; it takes over once the Zero
// stage has carried the box into the battle (status "moveToBattle", tutorial_zero.h), the hub hands it
// the steps whose effect is Effect::Battle (tutorial_script.h), and it tells the hub when a board event
// the step waits for has happened.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/ui.h"
#include "tutorial/tutorial_script.h"

namespace tt {

class BattleHub;
class TutorialHub;

namespace tutorial {

// One enemy unit the stage places: the board tile and the blue deck slot it comes from (slot 2 holds
// the player's second deck toy, slot 3 the first, as the Zero stage's record orders them).
struct BluePlacement {
    std::string_view tile;
    int slot;
};
const std::array<BluePlacement, 5>& missionOneUnits();
const std::array<BluePlacement, 10>& missionTwoUnits();

// The tiles of the placing and moving steps.
inline constexpr std::string_view kPlaceTile = "410";
inline constexpr std::array<std::string_view, 3> kMoveTiles = {"39", "49", "59"};

// The castle shot zone of the second mission, on a board whose last row is `cubeZ`: from the middle
// row up to the row before the last, where the ten enemy units stand.
struct Rows {
    int start, end;
    friend bool operator==(const Rows&, const Rows&) = default;
};
Rows missionTwoZone(int cubeZ);

// During the first mission each computer turn is cut short: a blue turn with more than 3 s left goes
// on for 2 s. The timer's new value, or nothing to change.
std::optional<float> shortenedTurn(std::string_view phase, float timeLeft);

// The second mission is over once the energy left cannot pay one more castle shot. A shot that costs
// nothing (a chart without the price) cannot spend the energy either, so there is nothing to wait for.
bool missionTwoOver(int energy, int shotCost);

// The first mission is over once one of the enemy units it watched is gone (dead, or its body
// removed), whatever the computer placed since.
struct Watched {
    bool present = true; // the body still exists
    int lives = 1;
};
bool missionOneOver(const std::vector<Watched>& units);

// The highlight frames of the battle panel's eight deck slots, in slot order.
inline constexpr std::array<std::string_view, 8> kSlotFrames = {"FirstBack",   "SecondBack", "ThirdBack",
                                                                "FourthBack",  "FifthBack",  "SixthBack",
                                                                "SeventhBack", "EightBack"};

} // namespace tutorial

class TutorialBattle : public eng::Component {
  public:
    // The tile signs (at most three at a time) and the tile the placing and moving steps watch.
    eng::ObjectRef statueTile, statueTile1, statueTile2;
    eng::ObjectRef targetTile;

    void update() override;
    // The work of a battle-stage step, right after the hub has shown its text.
    void enter(const tutorial::Step& step);

    bool setUp() const { return setUp_; }
    bool missionBannerShown() const;

  private:
    TutorialHub* hub() const;
    BattleHub* battle() const;
    void setUpBattle();
    void attackTime();
    void castleAttackTime();
    void startMissionTwo();
    void endTutorial();
    void leaveForTheLobby();
    void watchMissionOne();

    eng::Object* tile(std::string_view name) const;
    void setTileTouch(std::string_view name, bool on);
    void setAllTilesTouch(bool on);
    void setCastleTouch(bool on);
    void sign(eng::ObjectRef& slot, std::string_view tileName);
    void clearSigns();
    // A highlight frame named `name` over `target`, `margin` canvas units around it.
    void frame(const std::string& name, eng::Object& target, float margin, eng::Color colour);
    void removeFrame(std::string_view name);
    void showMission(std::string_view key);
    void hideMission();
    void placeBlue(const tutorial::BluePlacement& p);
    void placeBubble();
    void setBackdrop(bool on);
    // While the player answers on the board alone (the placing and moving waits, the castle mission),
    // the battle's own buttons are switched off instead of lying dead under a see-through backdrop;
    // released, they come back as they were and the backdrop takes the screen again.
    void holdPanel(bool held);

    bool setUp_ = false;
    bool clearing_ = false;      // the units are to go once the board has settled
    bool missionTwoDue_ = false; // the second mission waits for the board to be cleared
    std::vector<eng::ObjectRef> watched_;
    std::vector<eng::Ref<eng::Selectable>> held_; // the buttons holdPanel switched off
};

// The template of a tile sign ("Load/tutorialSign").
inline constexpr const char* kTutorialSignTemplate = "Load/tutorialSign";

} // namespace tt

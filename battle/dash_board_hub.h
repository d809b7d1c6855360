#pragma once
// DashBoardHub: the battle panel. It shows the local player's eight deck slots with the units each has
// left to place, the opponent's name, rating and units left to place, an info window for a pressed
// slot or unit, the phase banners and the timer colours; at the start it hands the initial unit
// counts of both sides to the result screen.

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"

namespace tt {

class BattleHub;

class DashBoardHub : public eng::Component {
  public:
    eng::ObjectRef time, timeCircle, lightining, countBack; // coloured per phase
    eng::ObjectRef SelectWindow;
    eng::Color red{1, 0.2f, 0.2f, 1}, blue{0.2f, 0.5f, 1, 1}, black{0.1f, 0.1f, 0.1f, 1};
    eng::ObjectRef Messaging;
    eng::ObjectRef toySlot; // child i: deck slot i, with a child text "count"
    eng::Ref<tt::BattleHub> BattleHub;
    eng::ObjectRef CountToy;
    eng::ObjectRef RewardHub; // the result screen object; its counts are InitMyToyCount/InitEnemyToyCount
    eng::ObjectRef nickEn, ttavEn;
    eng::ObjectRef EnemyToyCoText;
    int EnemyToyCount = 0;
    std::vector<std::string> tags;
    eng::ObjectRef SelectToy;
    eng::ObjectRef PointingToy;
    eng::ObjectRef mark;
    eng::ObjectRef counted;
    eng::ObjectRef moveEn, damageNu, LiveNu;
    eng::ObjectRef selectedImage;
    eng::ObjectRef selectedName; // text: the selected slot's or unit's name, kind and level
    eng::ObjectRef cTo;          // the stat loader's object "ToySv"
    bool openToyInfo = false;
    eng::ObjectRef turnStat;
    // What the panel hands the result screen (read by the result screen when it starts).
    int InitMyToyCount = 0;
    int InitEnemyToyCount = 0;

    void started() override;
    void OnPointerSelected(int num);
    void OnPointerSelectedOut();
    void SelectedToyInfo(int inToy, int num, eng::Object* unit);
    // Shows a unit's picture, name, kind, level, move price, damage and lives on the panel, without
    // opening the info window or marking its targets (a unit of the player's own picked to move).
    void showUnit(eng::Object& unit);
    void OpenInToyIf();
    void OpenToyIf();
    void DeSelect();
    void toyCountCheck();
    void RestToyCount();
    void openMessenger();
    void closeMessenger();
    void RedTurn();
    void BlueTurn();
    void RedAttack();
    void BlueAttack();
    void ToyPlace();
    void matchingToyLine() {}

    TT_OPS(DashBoardHub, eng::Component, TT_OP(OnPointerSelected), TT_OP(OnPointerSelectedOut),
           TT_OP(OpenInToyIf), TT_OP(OpenToyIf), TT_OP(DeSelect), TT_OP(toyCountCheck), TT_OP(RestToyCount),
           TT_OP(openMessenger), TT_OP(closeMessenger), TT_OP(RedTurn), TT_OP(BlueTurn), TT_OP(RedAttack),
           TT_OP(BlueAttack), TT_OP(ToyPlace), TT_OP(matchingToyLine))

  private:
    eng::Object* banner(const char* path);
    void colourTimer(const eng::Color& c);
    // Writes "Turn n / max" on the top bar as each turn starts.
    void showTurnCount();
    // The turns before the last that are marked on the counter.
    static constexpr int kLastTurnsMarked = 3;
    void showSlot(int i);
    void showName(std::string_view toyName, int level);
    // The toy's move price, damage and lives on the panel.
    void showStats(const std::string& toyName, int level);
    tt::BattleHub* hub() const;
    bool fingerDown() const;
};

} // namespace tt

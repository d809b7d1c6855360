// The race picker on the middle side's "BATTLE": the arrows "LeftArrow" and "RightArrow" of the battle
// panel ("LobbyCanvas" / "Scaler" / "Main" / "Sub3" / "Scaler") turn through HUMAN, ELF, UNDEAD and
// GOBLINE, and each step stores the race and its castle level in "gameData" through the lobby service.
// A race whose castle is not built yet is shown with its lock and stored in its locked form, which the
// fight button refuses. The panel's "CastleShow" shows the race's castle, its lock and its name; each
// step turns it (wind while it turns, a puff and stars when it lands, with their sounds). The panel's
// front display "FrontArmy" shows the deck's eight toys and the chosen race's castle.
#pragma once

#include "engine/world.h"

namespace tt {

class LobbySv;

inline constexpr const char* kBattlePanelPath = "Scaler/Main/Sub3/Scaler";
// One turn of the castle display: quick enough not to hold up a player stepping through the races,
// long enough to be seen as a turn rather than a jump.
inline constexpr float kCastleTurnSeconds = 0.45f;
// How long the puff and the stars stay after a turn lands.
inline constexpr float kCastlePuffSeconds = 0.6f;

class BattleCastle : public eng::Component {
  public:
    BattleCastle() = default;
    BattleCastle(const BattleCastle&) = default;
    int statue = 0; // the race shown: 0 HUMAN, 1 ELF, 2 UNDEAD, 3 GOBLINE

    void enabled() override;
    void BattleCastleAwake();
    void RightClick();
    void LeftClick();
    void ChangeCastle();
    // The turn's moments: the swish while it turns, its end, and the puff where it lands.
    void ChangeSwishSound();
    void ChangeEndSound();
    void puffing();
    void update() override;
    void disabled() override;
    bool turning() const { return turnLeft_ > 0; }
    TT_OPS(BattleCastle, eng::Component, TT_OP(BattleCastleAwake), TT_OP(RightClick), TT_OP(LeftClick),
           TT_OP(ChangeCastle), TT_OP(ChangeSwishSound), TT_OP(ChangeEndSound), TT_OP(puffing))

  private:
    void step(int by);
    void show();
    void effects(bool wind, bool puff);
    eng::Object* panel() const;
    float turnLeft_ = 0, puffLeft_ = 0;
};

// The front display: the deck's eight toys in a row and the castle of the race chosen.
class FrontArmy : public eng::Component {
  public:
    FrontArmy() = default;
    FrontArmy(const FrontArmy&) = default;
    std::string firstSlot, secondSlot, thirdSlot, fourthSlot, fifthSlot, sixthSlot, seventhSlot, eighthSlot;

    // Drawn again each time the fight panel shows, once the picker's set-up has drawn it first (before
    // that the lobby's record is not read yet).
    void enabled() override {
        if (started_) FrontArmyStart();
    }
    void FrontArmyStart();
    void FrontCastleStart();
    TT_OPS(FrontArmy, eng::Component, TT_OP(FrontArmyStart), TT_OP(FrontCastleStart))

  private:
    bool started_ = false;
};

// The castle display and the two arrows, added to the battle panel (by the lobby scene's content).
void buildCastlePicker(eng::Object& battlePanel);

} // namespace tt

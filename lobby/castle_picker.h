// The race picker on the middle side's "BATTLE": the arrows "LeftArrow" and "RightArrow" of the battle
// panel ("LobbyCanvas" / "Scaler" / "Main" / "Sub3" / "Scaler") turn through HUMAN, ELF, UNDEAD and
// GOBLINE, and each step stores the race and its castle level in "gameData" through the lobby service.
// A race whose castle is not built yet is shown with its lock and stored in its locked form, which the
// fight button refuses. The panel's "CastleShow" shows the race's castle, its lock and its name.
#pragma once

#include "engine/world.h"

namespace tt {

class LobbySv;

inline constexpr const char* kBattlePanelPath = "Scaler/Main/Sub3/Scaler";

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
    TT_OPS(BattleCastle, eng::Component, TT_OP(BattleCastleAwake), TT_OP(RightClick), TT_OP(LeftClick),
           TT_OP(ChangeCastle))

  private:
    void step(int by);
    void show();
    eng::Object* panel() const;
};

// The castle display and the two arrows, added to the battle panel (by the lobby scene's content).
void buildCastlePicker(eng::Object& battlePanel);

} // namespace tt

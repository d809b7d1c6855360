#pragma once
// The battle's small dialogs and sound cues: the give-up confirmation (userGiveUpBattle), the notice
// that the opponent left with its take-the-win and keep-playing buttons (userOutBattle), and the sound
// cues that battle screen animations call (BattleSoundSfx).

#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/handle.h"

namespace eng {
class World;
}

namespace tt {

class BattleHub;
class ToyMagazine;

// Loads the lobby after a match that ended by a claim or a give-up. Without a "Lobby" scene (a build
// without the lobby, a test) it logs an error and returns false: the caller then leaves the match as it
// stands: the notice and the result screen stay on screen.
bool backToLobby(eng::World& world, std::string_view who);

class userGiveUpBattle : public eng::Component {
  public:
    eng::Ref<tt::BattleHub> BattleHub;
    eng::Ref<tt::ToyMagazine> ToyMagazine;
    void enabled() override;
    void GoLobby();
    void KeepPlaying();
    void Out();
    void Closed();
    TT_OPS(userGiveUpBattle, eng::Component, TT_OP(GoLobby), TT_OP(KeepPlaying), TT_OP(Out), TT_OP(Closed))
};

class userOutBattle : public eng::Component {
  public:
    eng::Ref<tt::BattleHub> BattleHub;
    eng::Ref<tt::ToyMagazine> ToyMagazine;
    eng::ObjectRef winButton; // disabled while the win is being claimed
    void enabled() override;
    void GoLobby();
    void KeepPlaying();
    void Out();
    void Closed();
    bool claiming() const { return claiming_; }
    TT_OPS(userOutBattle, eng::Component, TT_OP(GoLobby), TT_OP(KeepPlaying), TT_OP(Out), TT_OP(Closed))

  private:
    void checkError(bool ok);
    bool claiming_ = false; // a claim is in flight or has succeeded: one departure credits one win
};

class BattleSoundSfx : public eng::Component {
  public:
    bool Spawn = false;
    std::string clip = "Sound/Battle/Cue";
    std::string RibbonOpenSound = "Sound/Battle/RibbonOpen";
    std::string MyRibbonUpSound = "Sound/Battle/MyRibbonUp";
    void enabled() override;
    void SoundTime();
    void TurnSound();
    void RibbonOpen();
    void MyRibbonUp();
    TT_OPS(BattleSoundSfx, eng::Component, TT_OP(SoundTime), TT_OP(TurnSound), TT_OP(RibbonOpen),
           TT_OP(MyRibbonUp))
};

} // namespace tt

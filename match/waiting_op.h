#pragma once
// WaitingOp: the start handshake of the scenes "Zero" and "battle". Each client tells the other it has
// arrived ("ready" with its own side code); the receiver answers "redReady" or "blueReady" to both, and
// 3 s after both sides are known the start runs: the Zero game on both clients, the battle on red only.
// Against the computer the start follows 3 s after the scene starts; in the tutorial the component removes
// itself and the tutorial starts the scene.
//
// UserOutZero: the panel shown when the opponent left during the Zero game. The player claims the forfeit
// win (one back-end transaction, then back to the lobby) or plays on alone.

#include "engine/component.h"
#include "engine/handle.h"
#include "services/rooms/call_table.h"

#include <string>

namespace backend {
struct Reply;
}
namespace eng {
class World;
}

namespace tt {

class ToyMagazine;
class ZeroM;

class WaitingOp : public eng::Component, public rooms::Relayed {
  public:
    eng::Ref<ZeroM> ZeroM_;   // set in "Zero"
    eng::ObjectRef BattleHub; // set in "battle": the object that answers "StartGame"
    bool RedTeamReady = false;
    bool BlueTeamReady = false;

    ToyMagazine* record() const { return record_.get(); }

    void ready(rooms::Sender from, int wPlayer);
    void redReady(rooms::Sender from);
    void blueReady(rooms::Sender from);
    void StartGame();

    void started() override;
    void update() override;
    const rooms::CallTable& relayedCalls() const override;

    TT_OPS(WaitingOp, eng::Component, TT_OP(StartGame))

  private:
    void confirm(rooms::Sender from, int confirmer, bool& flag, const char* call);
    eng::Ref<ToyMagazine> record_;
    bool startScheduled_ = false;
};

// Adds the handshake object "WaitingOp" (with its relay endpoint `endpointId`, distinct per scene so a
// late call of one scene never reaches the next) to the scene being built. Give it the Zero game's
// manager in "Zero", the battle hub's object in "battle".
WaitingOp& addWaitingOp(eng::World& world, const std::string& endpointId, ZeroM* zero,
                        eng::Object* battleHub);

// Puts the handshake into the "battle" scene (as the scene part "WaitingOp", endpoint "battle/WaitingOp"),
// so the battle starts by itself on both clients once each has loaded it: red opens the placement phase
// 3 s after both are ready, against the computer 3 s after the scene starts.
void addBattleHandshake(eng::World& world);

class UserOutZero : public eng::Component {
  public:
    eng::Ref<ZeroM> ZeroM_;
    eng::ObjectRef ClaimButton; // disabled while a claim is on its way, so one departure pays one win

    ToyMagazine* record() const { return record_.get(); }

    void GoLobby();
    void checkError(const backend::Reply& reply);
    void KeepPlaying();
    void Out();
    void Closed();

    void enabled() override;

    TT_OPS(UserOutZero, eng::Component, TT_OP(GoLobby), TT_OP(KeepPlaying), TT_OP(Out), TT_OP(Closed))

  private:
    eng::Ref<ToyMagazine> record_;
};

inline constexpr const char* kUserOutZeroTemplate = "Load/userOutZero";
void registerUserOutZeroTemplate(eng::World& world);

} // namespace tt

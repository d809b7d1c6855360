/*
 * Runs the handshake that starts a match and the panel shown when the opponent has left. In the
 * handshake update keeps sending this client's side code, the other client's ready answers it to
 * both, and confirm sets the flag that stops the sending; once both flags are set, StartGame is
 * scheduled, and it removes the object when it runs. In the panel GoLobby claims the win and hands
 * the reply to checkError, while KeepPlaying closes the panel and resumes the game. Both
 * components work from the match record and do nothing useful without it.
 */
#include "match/waiting_op.h"

#include "match/match_rules.h"
#include "match/match_ui.h"
#include "match/relay_check.h"
#include "match/zero_m.h"

#include "battle/battle_dialogs.h"
#include "battle/battle_scene.h"
#include "battle/toy_magazine.h"
#include "engine/world.h"
#include "services/backend/world_client.h"
#include "services/rooms/room_client.h"
#include "services/rooms/room_view.h"

namespace tt {

namespace {
constexpr const char* kReceiver = "WaitingOp";
}

// ---- handshake ---------------------------------------------------------------------------------------

void WaitingOp::started() {
    record_ = findToyMagazine(world());
    ToyMagazine* m = record();
    if (!m) {
        world().log().error("WaitingOp: no match record; nothing starts");
        return;
    }
    if (m->Tutorial) {
        world().destroy(object());
        return;
    }
    // update skips a match against the computer, so this is its only start.
    if (m->blueTeamAI) {
        callLater("StartGame", 3);
        startScheduled_ = true;
    }
}

void WaitingOp::update() {
    ToyMagazine* m = record();
    if (!m || m->blueTeamAI || m->Tutorial) return;
    auto* view = object().getComponent<rooms::RoomView>();
    // Sent again on each update until the confirmation arrives, so either client may load first
    // and an early call that found nobody is made up for.
    if (view) {
        if (m->wPlayer == kRedSide && !RedTeamReady) view->call("ready", rooms::Target::Others, kRedSide);
        if (m->wPlayer == kBlueSide && !BlueTeamReady) view->call("ready", rooms::Target::Others, kBlueSide);
    }
    // update goes on running during the 3 s; startScheduled_ keeps it from scheduling a second
    // start.
    if (RedTeamReady && BlueTeamReady && !startScheduled_) {
        startScheduled_ = true;
        callLater("StartGame", 3);
    }
}

// The claimed side must match the one derived from the sender: on blue (12) a call from the other
// client must carry 11, and blue then sends redReady to both.
void WaitingOp::ready(rooms::Sender from, int wPlayer) {
    ToyMagazine* m = record();
    if (!m) return;
    auto& rc = rooms::roomClient(world());
    RelayCheck check(world(), kReceiver, "ready");
    if (!check.require(fromOther(rc, from), "not from the other player")) return;
    if (!check.require(wPlayer == senderSide(rc, from, m->wPlayer), "side code is not the sender's")) return;
    auto* view = object().getComponent<rooms::RoomView>();
    if (!view) return;
    if (wPlayer == kBlueSide) view->call("blueReady", rooms::Target::All);
    if (wPlayer == kRedSide) view->call("redReady", rooms::Target::All);
}

// Red's readiness is confirmed by blue, which received red's "ready", and the other way round.
void WaitingOp::redReady(rooms::Sender from) {
    confirm(from, kBlueSide, RedTeamReady, "redReady");
}
void WaitingOp::blueReady(rooms::Sender from) {
    confirm(from, kRedSide, BlueTeamReady, "blueReady");
}

// A confirmation counts only from the opposite side, so a client's own word is not enough. The
// confirming client accepts its own copy too, because senderSide gives its own side there; repeats
// just set the flag again.
void WaitingOp::confirm(rooms::Sender from, int confirmer, bool& flag, const char* call) {
    ToyMagazine* m = record();
    if (!m) return;
    RelayCheck check(world(), kReceiver, call);
    if (!check.require(senderSide(rooms::roomClient(world()), from, m->wPlayer) == confirmer,
                       "not from the side that confirms it"))
        return;
    flag = true;
}

// A set ZeroM_ takes precedence over BattleHub. The object goes away in each case, even on blue in
// the battle, where nothing is sent.
void WaitingOp::StartGame() {
    if (ZeroM* z = ZeroM_.get()) {
        z->StartZero();
    } else if (eng::Object* hub = BattleHub.get()) {
        ToyMagazine* m = record();
        if (m && m->wPlayer == kRedSide) hub->send("StartGame");
    }
    world().destroy(object());
}

const rooms::CallTable& WaitingOp::relayedCalls() const {
    // These names are the strings passed to view->call above, so a rename has to be made in both
    // places.
    static const rooms::CallTable table = rooms::CallTable{}
                                              .add("ready", &WaitingOp::ready)
                                              .add("redReady", &WaitingOp::redReady)
                                              .add("blueReady", &WaitingOp::blueReady);
    return table;
}

WaitingOp& addWaitingOp(eng::World& world, const std::string& endpointId, ZeroM* zero,
                        eng::Object* battleHub) {
    eng::Object& o = world.createObject("WaitingOp");
    o.addComponent<rooms::RoomView>(endpointId);
    auto& w = o.addComponent<WaitingOp>();
    if (zero) w.ZeroM_ = zero->ref().as<ZeroM>();
    if (battleHub) w.BattleHub = battleHub->ref();
    return w;
}

void addBattleHandshake(eng::World& world) {
    addBattleScenePart(world, "WaitingOp", [](eng::World& w, eng::Object& hubObject) {
        addWaitingOp(w, "battle/WaitingOp", nullptr, &hubObject);
    });
}

// ---- forfeit panel -----------------------------------------------------------------------------------

void UserOutZero::enabled() {
    record_ = findToyMagazine(world());
}

// The checks that can refuse come before the button is disabled, since only checkError enables it
// again.
void UserOutZero::GoLobby() {
    ToyMagazine* m = record();
    if (!m) return;
    if (eng::Object* b = ClaimButton.get(); b && !mui::interactable(b)) return; // a claim is on its way
    if (!backend::hasClient(world())) {
        world().log().error("UserOutZero: no back-end client; the win cannot be claimed");
        return;
    }
    mui::setInteractable(ClaimButton.get(), false);
    backend::Client& be = backend::client(world());
    // The win is settled by the back end under the match's key: a second tap, or a retry after a lost
    // reply, changes nothing.
    backend::Reply r = be.settleMatch(m->settleKey, "left", {true, false, false}, "", backend::Json::array(),
                                      {{"relayed", true}});
    checkError(r);
}

// The status only picks the log line. Each failed reply, known or not, ends by enabling the claim
// button, while success returns before that.
void UserOutZero::checkError(const backend::Reply& reply) {
    if (reply.ok()) {
        // The win is credited and the claim button stays disabled, whether or not a lobby follows.
        if (ZeroM* z = ZeroM_.get()) z->outTo();
        backToLobby(world(), "UserOutZero");
        return;
    }
    const char* line = nullptr;
    if (reply.status == "405") line = "요청에 서버가 관리하는 필드가 들어 있음";
    if (reply.status == "403") line = "다른 플레이어의 공개 데이터를 수정하려 함";
    if (reply.status == "404") line = "존재하지 않는 테이블";
    if (reply.status == "412") line = "비활성화된 테이블";
    if (reply.status == "413") line = "한 행의 크기가 한도를 넘음";
    if (line)
        world().log().info(line);
    else
        world().log().warning("UserOutZero: forfeit claim failed with status " + reply.status);
    // The claim did not go through: the player may try again or play on.
    mui::setInteractable(ClaimButton.get(), true);
}

void UserOutZero::KeepPlaying() {
    Out();
    if (ZeroM* z = ZeroM_.get()) {
        z->keepPlay();
        z->GameReady = true;
    }
}

// Only starts the closing; the object stays until Closed destroys it.
void UserOutZero::Out() {
    mui::setBool(&object(), "close", true);
}

void UserOutZero::Closed() {
    world().destroy(object());
}

} // namespace tt

#include "battle/battle_dialogs.h"

#include "battle/battle_fx.h"
#include "battle/battle_hub.h"
#include "battle/toy_magazine.h"
#include "battle/unit_looks.h"
#include "engine/world.h"
#include "services/backend/world_client.h"

namespace tt {

bool backToLobby(eng::World& world, std::string_view who) {
    if (!world.scenes().has("Lobby")) {
        world.log().error(std::string(who) + ": no \"Lobby\" scene to return to; staying on this screen");
        return false;
    }
    world.loadScene("Lobby");
    return true;
}

void BattleOverPanel::GoLobby() {
    backToLobby(world(), "battle");
}

void userGiveUpBattle::enabled() {
    ToyMagazine = findToyMagazine(world());
}

void userGiveUpBattle::GoLobby() {
    if (BattleHub) BattleHub->ShootTheGiveUp();
    Out();
}

void userGiveUpBattle::KeepPlaying() {
    Out();
}
void userGiveUpBattle::Out() {
    looks::setBool(&object(), "close", true);
}
void userGiveUpBattle::Closed() {
    world().destroy(object());
}

void userOutBattle::enabled() {
    ToyMagazine = findToyMagazine(world());
}

void userOutBattle::GoLobby() {
    if (claiming_) return;
    if (!ToyMagazine || !backend::hasClient(world())) {
        world().log().error("battle: the win cannot be claimed (no match record or back-end client)");
        return;
    }
    claiming_ = true;
    fx::setInteractable(winButton.get(), false);
    auto& be = backend::client(world());
    // Off the frame: the reply comes on a later frame, to this dialog while it still stands.
    eng::Ref<userOutBattle> self = this;
    be.transactionWrite(
        {
            backend::update("userTicket", ToyMagazine->userTicketIndate)
                .set("checkBronz", "1")
                .set("checkSilver", "1")
                .add("bronz", 1)
                .add("silver", 1),
            backend::update("userInfo", ToyMagazine->userInfoIndate).add("thumbUp", 12),
            backend::update("userWindow", ToyMagazine->userWindowIndate)
                .add("win", 1)
                .add("bronz", 1)
                .add("silver", 1),
        },
        [self](const backend::Reply& r) {
            if (userOutBattle* d = self.get()) d->checkError(r.ok(), r.status);
        });
}

void userOutBattle::checkError(bool ok, const std::string& status) {
    if (ok) {
        // The button stays disabled either way: this departure's win is credited.
        if (BattleHub) BattleHub->outTo();
        backToLobby(world(), "battle");
        return;
    }
    claiming_ = false;
    fx::setInteractable(winButton.get(), true);
    const char* text = status == "405"   ? "요청에 서버가 관리하는 필드가 들어 있음"
                       : status == "403" ? "다른 플레이어의 공개 데이터를 수정하려 함"
                       : status == "404" ? "존재하지 않는 테이블"
                       : status == "412" ? "비활성화된 테이블"
                       : status == "413" ? "한 행의 크기가 한도를 넘음"
                                         : nullptr;
    if (text) world().log().info(text);
}

void userOutBattle::KeepPlaying() {
    Out();
    if (!BattleHub) return;
    BattleHub->playAlone();
    BattleHub->ChangeTurn();
}

void userOutBattle::Out() {
    looks::setBool(&object(), "close", true);
}
void userOutBattle::Closed() {
    world().destroy(object());
}

void BattleSoundSfx::enabled() {
    if (Spawn) looks::play(object(), clip);
}
void BattleSoundSfx::SoundTime() {
    looks::play(object(), clip);
}
void BattleSoundSfx::TurnSound() {
    looks::play(object(), clip);
}
void BattleSoundSfx::RibbonOpen() {
    looks::play(object(), RibbonOpenSound);
}
void BattleSoundSfx::MyRibbonUp() {
    looks::play(object(), MyRibbonUpSound);
}

} // namespace tt

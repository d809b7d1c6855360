#include "battle/battle_dialogs.h"

#include <algorithm>

#include "battle/battle_fx.h"
#include "battle/battle_hub.h"
#include "battle/reward_hub.h"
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
    // The result screen may already have the lobby loaded and waiting.
    if (RewardHub* r = findRewardHub(world); r && r->releaseLobby()) return true;
    world.loadScene("Lobby");
    return true;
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
    // The departure is settled as a win, the way the result screen settles a match won on the board.
    int rating = 0;
    try {
        rating = std::max(0, std::stoi(ToyMagazine->ttabMn));
    } catch (...) {
        // a rating text that is not a number counts from 0
    }
    const MatchResult win = claimedWin(ToyMagazine->localSide(), rating);
    // Off the frame: the reply comes on a later frame, to this dialog while it still stands.
    eng::Ref<userOutBattle> self = this;
    writeResult(world(), win, resultRowsOf(*ToyMagazine), [self](bool ok) {
        if (userOutBattle* d = self.get()) d->checkError(ok);
    });
}

void userOutBattle::checkError(bool ok) {
    if (ok) {
        // The button stays disabled either way: this departure's win is credited.
        if (BattleHub) BattleHub->outTo();
        backToLobby(world(), "battle");
        return;
    }
    // The failure is in the log (writeResult); the button is offered again for a retry.
    claiming_ = false;
    fx::setInteractable(winButton.get(), true);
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

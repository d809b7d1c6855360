// The Zero game against the computer on a fresh World, both sides with the starter deck (the computer's
// in the other order), the match record filled as the matching screen fills it. "battle" is a stand-in
// scene, so the game's end is seen as the scene changing to it.
#pragma once

#include "battle/stat_seed.h"
#include "battle/toy_magazine.h"
#include "engine/world.h"
#include "match/lobby_deck.h"
#include "match/zero_scene.h"
#include "records/captions.h"
#include "records/saver.h"

namespace zerotest {

// False when the seed charts cannot be read into the World's records.
inline bool startZero(eng::World& w, Vaultmere::Language language) {
    if (!tt::seedStatRecords(Vaultmere::Saver::of(w), tt::seedChartDir()).ok) return false;
    Vaultmere::setLanguage(w, language);
    tt::registerMatchScreens(w);
    w.scenes().add("battle", [](eng::World& bw) { bw.createObject("BattleStandIn"); });
    tt::ToyMagazine& rec = tt::createToyMagazine(w);
    rec.wPlayer = tt::kRecordRed;
    rec.blueTeamAI = true;
    const tt::LobbyDeck me = tt::starterLobbyDeck("Player");
    rec.nickEn = "Sprocket";
    rec.ttabEn = "1430";
    for (int i = 0; i < tt::kDeckSlots; ++i) {
        rec.redSlot.push_back({me.slots[i], me.LV[i], me.CO[i], 0});
        rec.blueSlot.push_back({me.slots[7 - i], me.LV[i], me.CO[i], 0});
    }
    w.loadScene("Zero");
    w.step(1.f / 60);
    return true;
}

} // namespace zerotest

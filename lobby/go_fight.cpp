#include "lobby/go_fight.h"

#include "lobby/lobby_scene.h"
#include "lobby/lobby_sv.h"

namespace tt {

void GoFight::goFight() {
    LobbyContent& content = lobbyContent(world());
    if (!content.fight) {
        world().log().warning("GoFight: no road to a battle is set");
        return;
    }
    LobbySv* lobby = findLobbySv(world());
    content.fight(world(), lobby ? lobby->lobbyDeck() : starterLobbyDeck(""));
}

} // namespace tt

#include "lobby/go_fight.h"
#include "battle/toy_magazine.h"

#include "lobby/castle_picker.h"
#include "lobby/deck_rules.h"
#include "lobby/event_controller.h"
#include "lobby/lobby_awake.h"
#include "lobby/lobby_scene.h"
#include "lobby/lobby_sv.h"
#include "match/match_rules.h"
#include "ui/op_name.h"
#include "ui/scenes.h"
#include "ui/warning.h"

namespace tt {

eng::Object* makeMiddleSide(eng::World& world) {
    eng::Object* middle = world.instantiate(kMiddleSideTemplate, kMiddleSidePosition, eng::Quat{});
    if (middle) middle->setName("middleSide");
    return middle;
}

void GoFight::enabled() {
    // Before the boot has run, the boot makes the middle side itself (and sets it up once the lobby
    // service is filled).
    eng::Object* canvas = world().find(ui::kLobbyCanvas);
    LobbyAwake* entry = canvas ? canvas->getComponent<LobbyAwake>() : nullptr;
    if (!entry || !entry->Awaked || MiddleSide.get()) return;
    eng::Object* middle = makeMiddleSide(world());
    if (!middle) return;
    MiddleSide = middle->ref();
    if (eng::Object* battle = middle->findChild("BATTLE")) {
        entry->BattleCastle = battle->ref();
        battle->send(ui::opName<&BattleCastle::BattleCastleAwake>());
    }
}

void GoFight::disabled() {
    if (eng::Object* middle = MiddleSide.get()) {
        middle->setName("middleSide(left)"); // gone at the end of the frame; never found again meanwhile
        world().destroy(*middle);
    }
    MiddleSide = {};
}

void GoFight::warn(const char* board) {
    ui::InfoOuter* io = ui::showWarning(world(), board, ui::kLobbyCanvas);
    warning = io ? io->object().ref() : eng::ObjectRef();
}

void GoFight::goFight() {
    LobbySv* lobby = findLobbySv(world());
    if (!lobby) {
        world().log().error("GoFight: no LobbySv");
        return;
    }
    if (const char* board = fightRefusal(deckOf(*lobby), lobby->record().ground)) return warn(board);
    // A deck the other phone would refuse (an edited record) never leaves this one.
    if (auto problem = deckOfferProblem(lobby->lobbyDeck().offer())) {
        world().log().warning("GoFight: the deck cannot go to a match: " + *problem);
        return warn(kBadDeckBoard);
    }
    // A match record left over from an earlier search would be read by the next one.
    while (eng::Object* old = world().find(kToyMagazineObject)) {
        old->setName("ToyMagazine(left)"); // gone at the end of the frame; never found again meanwhile
        world().destroy(*old);
    }
    eng::Object* ec = world().find(kEventControllerObject);
    EventController* sw = ec ? ec->getComponent<EventController>() : nullptr;
    if (!sw) {
        world().log().error("GoFight: no EventController");
        return;
    }
    sw->request("mathcing", {});
}

} // namespace tt

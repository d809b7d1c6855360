/*
 * Registers two builders with the lobby, which apply them to its content: one adds the castle
 * display and arrows to the battle panel, the other the component that drives them to "BATTLE". A
 * missing target is skipped.
 */
#include "lobby/deck_screens.h"

#include "lobby/castle_picker.h"
#include "lobby/deck_rules.h"
#include "lobby/lobby_scene.h"
#include "records/captions.h"
#include "ui/kit.h"
#include "ui/warning.h"

namespace tt {

namespace {} // namespace

void registerDeckScreens(eng::World& world) {
    registerLobbyBoards(world);
    addLobbyContent(world, kLobbySceneContent, [](eng::World&, eng::Object& canvas) {
        if (eng::Object* battle = canvas.findChild(kBattlePanelPath)) buildCastlePicker(*battle);
    });
    addLobbyContent(world, kMiddleSideTemplate, [](eng::World&, eng::Object& root) {
        if (eng::Object* battle = root.findChild("BATTLE")) battle->addComponent<BattleCastle>();
    });
}

} // namespace tt

#include "lobby/deck_screens.h"

#include "lobby/castle_picker.h"
#include "lobby/deck_rules.h"
#include "lobby/lobby_scene.h"
#include "records/captions.h"
#include "ui/kit.h"
#include "ui/warning.h"

namespace tt {

namespace {

// A warning board: its wording and a close button.
void addBoard(eng::World& w, const char* path, const std::string& key) {
    if (w.templates().has(path)) return;
    w.templates().add(path, [key](eng::World&, eng::Object& root) {
        root.addComponent<eng::RectTransform>().stretch();
        eng::Object& text = ui::text(root, "Text", "", {800, 300}, {0, 100}, 48, ui::kDarkInk);
        Vaultmere::captionLabel(text, key).fontSize = 48;
        ui::drawnButton(root, "Close", "warning.close", {460, 120}, {0, -200}, ui::kBlueButton,
                        [](eng::Object& b) {
                            if (auto* io = b.getComponentInParent<ui::InfoOuter>()) io->Out();
                        });
    });
}

} // namespace

void registerDeckScreens(eng::World& world) {
    const std::pair<const char*, const char*> boards[] = {
        {kOverlapToyBoard, "deck.overlapToy"},   {kOnlyPawnBoard, "deck.onlyPawn"},
        {kOnlyOneKingBoard, "deck.onlyOneKing"}, {kOnlyOneQueenBoard, "deck.onlyOneQueen"},
        {kTimesUpToyBoard, "deck.timesUpToy"},   {kEmptySlotBoard, "deck.emptySlot"},
        {kPuzzleLockBoard, "deck.puzzleLock"},   {kBadDeckBoard, "deck.badDeck"}};
    for (auto [path, key] : boards)
        addBoard(world, path, key);
    addLobbyContent(world, kLobbySceneContent, [](eng::World&, eng::Object& canvas) {
        if (eng::Object* battle = canvas.findChild(kBattlePanelPath)) buildCastlePicker(*battle);
    });
    addLobbyContent(world, kMiddleSideTemplate, [](eng::World&, eng::Object& root) {
        if (eng::Object* battle = root.findChild("BATTLE")) battle->addComponent<BattleCastle>();
    });
}

} // namespace tt

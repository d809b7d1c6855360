/*
 * Runs the demo as a chain of named steps: one step turns the page and queues, by name, the step
 * that binds that page's Next button, and the button leads to the following step. The stage's
 * ControllerCam holds the current mover between steps, and both the footprint calls and the king's
 * walk work from it, so makeMover() has to run before either. Two templates are registered at the
 * end, the board that carries the component and the panel, and the panel's page names have to
 * match the step names.
 */
#include "tutorial/rule_demos_moves.h"

#include <cmath>

#include "engine/object.h"
#include "engine/world.h"
#include "match/match_ui.h"
#include "previews/preview_stage.h"
#include "previews/stage_kit.h"
#include "rules/toy_table.h"
#include "tutorial/rule_book_rules.h"
#include "ui/op_name.h"

namespace tt {

namespace {
// Where the pieces stand and how far they reach: all on one tile near the board's middle, so every
// piece's footprints fit on the board; the king walks to the tile in front of it on the right.
constexpr int kPieceX = 4, kPieceZ = 3;
// From tile (4, 3) a reach of 3 spans x 1 to 7 and z 0 to 6.
constexpr int kRayReach = 3; // rook, bishop and queen
// One tile from (4, 3) in both x and z, so the walk is a diagonal step within the king's reach of
// 1.
constexpr int kSpotX = 5, kSpotZ = 2;

// The look of a piece: the first toy of the roster that moves like it.
std::string lookOf(CHESS_TYPE kind) {
    for (const ToyEntry& t : toyTable())
        if (t.kind == kind) return std::string(t.name);
    // Reached when no entry has this kind, so the actor still gets a look name.
    return "Adam";
}
} // namespace

void TutorialFifth::enabled() {
    showPart("", true);
    openPage<&TutorialFifth::First>();
}

// Runs before new footprints are drawn and before the king walks, so the marks of two pieces never
// mix.
void TutorialFifth::DestroyFootStep() {
    if (tt::ControllerCam* c = ControllerCam.get()) c->clearFootSigns();
}

// Hands the piece to the stage as its mover. A piece without a ToyCam leaves MovingMove empty, and
// moving() then stops early; a null piece leaves the previous mover in place.
void TutorialFifth::makeMover(eng::Object* piece) {
    tt::ControllerCam* c = ControllerCam.get();
    if (!c || !piece) return;
    c->MovingToy = piece->ref();
    auto* cam = piece->getComponent<ToyCam>();
    c->MovingMove = cam ? cam->move : eng::ObjectRef{};
    c->ToyCam = eng::Ref<ToyCam>(cam);
}

void TutorialFifth::nextNamedPiece(std::string_view from, std::string_view page, eng::Object* hide,
                                   eng::Object* show, void (tt::ControllerCam::*footprints)()) {
    // The order matters: the old marks go first, and the new piece is made the mover before its
    // footprints are drawn.
    DestroyFootStep();
    showPart(from, false);
    showPart(page, true);
    mui::show(hide, false);
    // Its move object stands on the tile, not under it: it goes out of sight with it.
    if (auto* cam = hide ? hide->getComponent<ToyCam>() : nullptr) mui::show(cam->move.get(), false);
    mui::show(show, true);
    makeMover(show);
    // The footprint call takes no argument, so the mover set just above is its only hint of which
    // piece is meant.
    if (tt::ControllerCam* c = ControllerCam.get()) (c->*footprints)();
    // The page name doubles as the step name: "Fifth" is the part shown above and also the method
    // that binds its Next button.
    callLater(page, kNextAfter);
}

// Shows the pawn without footprints and without making it the mover; both follow in pawnSpot() on
// the next page.
void TutorialFifth::pawnOpen() {
    showPart("Third", false);
    showPart("Fourth", true);
    mui::show(pawn.get(), true);
    callLater(ui::opName<&TutorialFifth::Fourth>(), kNextAfter);
}

// Nothing to hide here, since the pawn is already the piece on show.
void TutorialFifth::pawnSpot() {
    nextPiece<&TutorialFifth::Fourth, &TutorialFifth::Fifth>(nullptr, pawn.get(), &ControllerCam::PawnTile);
}
void TutorialFifth::rookOpen() {
    nextPiece<&TutorialFifth::Fifth, &TutorialFifth::Sixth>(pawn.get(), rook.get(), &ControllerCam::RookTile);
}
void TutorialFifth::bishopOpen() {
    nextPiece<&TutorialFifth::Sixth, &TutorialFifth::Seventh>(rook.get(), bishop.get(),
                                                              &ControllerCam::BishopTile);
}
void TutorialFifth::knightOpen() {
    nextPiece<&TutorialFifth::Seventh, &TutorialFifth::Eigth>(bishop.get(), knight.get(),
                                                              &ControllerCam::KnightTile);
}
void TutorialFifth::queenOpen() {
    nextPiece<&TutorialFifth::Eigth, &TutorialFifth::Nine>(knight.get(), queen.get(),
                                                           &ControllerCam::QueenTile);
}
void TutorialFifth::kingOpen() {
    nextPiece<&TutorialFifth::Nine, &TutorialFifth::Ten>(queen.get(), king.get(), &ControllerCam::KingTile);
}

// The king has been the mover since kingOpen(), as kingMove() only turns a page, so moving() walks
// the king.
void TutorialFifth::Last() {
    moving();
    openPage<&TutorialFifth::Eleven, &TutorialFifth::Twelve>();
}

void TutorialFifth::Out() {
    showPart("Twelve", false);
    turnPage();
}

// Puts the mover's move object on the target tile, turns the king towards it and starts the walk.
// If either object is absent it returns with the footprints already cleared.
void TutorialFifth::moving() {
    DestroyFootStep();
    tt::ControllerCam* c = ControllerCam.get();
    eng::Object* move = c ? c->MovingMove.get() : nullptr;
    eng::Object* spot = movingSpot.get();
    if (!move || !spot) return;
    move->setParent(spot, true);
    const eng::Vec3 s = spot->transform().position();
    // x and z are cut to whole numbers towards zero (5.4 becomes 5) while the height stays as it
    // was. The king is turned after this, because it faces the new position.
    move->transform().setPosition({std::trunc(s.x), move->transform().position().y, std::trunc(s.z)});
    if (eng::Object* k = king.get()) faceFlat(*k, move->transform().position());
    c->startMove();
}

void registerMoveDemo(eng::World& w) {
    // Both templates are added in the same call, so finding the first one means that both exist.
    if (w.templates().has(rulebook::chapter(5).demoTemplate)) return;
    registerStageTemplates(w);
    w.templates().add(rulebook::chapter(5).demoTemplate, [](eng::World& world, eng::Object& root) {
        // Switched off while being built, so the component's references are filled in before the
        // demo is switched on.
        root.setActive(false);
        tt::ControllerCam& stage = buildStage(world, root);
        TutorialFifth& s = root.addComponent<TutorialFifth>();
        s.ControllerCam = eng::Ref<tt::ControllerCam>(&stage);
        // The member pointer tells the loop which TutorialFifth field receives the actor, so a row
        // ties field, kind and reach together.
        struct Piece {
            eng::ObjectRef TutorialFifth::*field;
            const char* name;
            CHESS_TYPE kind;
            int reach;
        } pieces[] = {{&TutorialFifth::pawn, "pawn", CHESS_TYPE::PAWN, 1},
                      {&TutorialFifth::rook, "rook", CHESS_TYPE::ROOK, kRayReach},
                      {&TutorialFifth::bishop, "bishop", CHESS_TYPE::BISHOP, kRayReach},
                      {&TutorialFifth::knight, "knight", CHESS_TYPE::KNIGHT, 1},
                      {&TutorialFifth::queen, "queen", CHESS_TYPE::QUEEN, kRayReach},
                      {&TutorialFifth::king, "king", CHESS_TYPE::KING, 1}};
        for (const Piece& p : pieces) {
            ActorSpec actor;
            actor.name = p.name;
            actor.look = lookOf(p.kind);
            actor.x = kPieceX;
            actor.z = kPieceZ;
            actor.side = -1; // the player's pieces face the far rows
            actor.moveDistance = p.reach;
            s.*p.field = addActor(world, root, actor).ref();
        }
        s.movingSpot = eng::ObjectRef(boardTile(root, kSpotX, kSpotZ));
    });
    w.templates().add(rulebook::chapter(5).panelTemplate, [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        // These names are looked up by showPart() and by the names of the step methods, so a page
        // and its method must be renamed together, spelling included.
        buildPagePanel(world, root, "ruleBook.ch5",
                       {{"First"},
                        {"Second"},
                        {"Third"},
                        {"Fourth"},
                        {"Fifth"},
                        {"Sixth"},
                        {"Seventh"},
                        {"Eigth"},
                        {"Nine"},
                        {"Ten"},
                        {"Eleven"},
                        {"Twelve"}});
    });
}

} // namespace tt

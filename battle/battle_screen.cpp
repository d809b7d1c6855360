/*
 * Draws the battle's look over its state and lets the Back key close what is open. Every frame one
 * pass reads the hub, colours units and castles by side, puts a ring under the selected unit and
 * moves the frame onto the chosen deck slot. The layout function finds the canvas's objects by
 * path, skips those that are absent, and creates the labels, turn counter and frame edges it does
 * not find, so a second run restyles rather than duplicates. The canvas's other objects must
 * therefore exist before it runs. The two meet at the slot frame: the layout anchors its edges to
 * the mark, so they follow when the frame pass resizes it.
 */
#include "battle/battle_screen.h"

#include "battle/battle_dialogs.h"
#include "battle/battle_hub.h"
#include "battle/castle_hub.h"
#include "battle/dash_board_hub.h"
#include "battle/tile_cell.h"
#include "battle/toy.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/presentation.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "records/captions.h"
#include "rules/chess_kind.h"

#include <string>

namespace tt {

// hasKind is checked first, so chessKind is ignored when it is false. The switch has no default: a
// number outside the listed kinds falls through to the same "none" caption at the end.
std::string kindCaption(eng::World& world, int chessKind, bool hasKind) {
    if (!hasKind) return Vaultmere::captionFor(world, "kind.none");
    switch (static_cast<CHESS_TYPE>(chessKind)) {
    case CHESS_TYPE::KING:
        return Vaultmere::captionFor(world, "kind.king");
    case CHESS_TYPE::QUEEN:
        return Vaultmere::captionFor(world, "kind.queen");
    case CHESS_TYPE::ROOK:
        return Vaultmere::captionFor(world, "kind.rook");
    case CHESS_TYPE::BISHOP:
        return Vaultmere::captionFor(world, "kind.bishop");
    case CHESS_TYPE::KNIGHT:
        return Vaultmere::captionFor(world, "kind.knight");
    case CHESS_TYPE::PAWN:
        return Vaultmere::captionFor(world, "kind.pawn");
    }
    return Vaultmere::captionFor(world, "kind.none");
}

namespace {

// The unit whose move signs are up: the tiles offering a move name the move object they are for.
eng::Object* unitWithMoveSigns(BattleHub& hub) {
    // CubeX and CubeZ are last indices, not counts, hence the <=. With 8 and 14 the loops visit 9
    // x 15 = 135 tiles.
    for (int x = 0; x <= hub.CubeX; ++x)
        for (int z = 0; z <= hub.CubeZ; ++z) {
            eng::Object* t = hub.tile({x, z});
            if (!t || t->tag() != "pointTile") continue;
            auto* cell = t->getComponent<TileCell>();
            // An empty name means the tile names no move object. Skipping it keeps it from
            // matching a move object whose own name is empty.
            if (!cell || cell->toy.empty()) continue;
            for (Side side : {Side::Red, Side::Blue})
                if (eng::Object* team = hub.team(side))
                    for (int i = 0; i < team->childCount(); ++i) {
                        eng::Object* body = team->child(i);
                        auto* u = body->getComponent<toy>();
                        // Tile and unit are joined only by the move object's name, so those names
                        // must differ between units of both sides. The first match ends the whole
                        // search, with Red looked through before Blue.
                        if (u && u->move && u->move->name() == cell->toy) return body;
                    }
        }
    // Null means no tile offers a move that belongs to a unit; the caller then falls back to the
    // unit whose details are open.
    return nullptr;
}

// Looks at direct children only. With several tagged children the last one wins, and with none the
// result is null.
eng::Object* huskOf(eng::Object& body) {
    eng::Object* last = nullptr;
    for (int i = 0; i < body.childCount(); ++i)
        if (body.child(i)->tag() == "Husk") last = body.child(i);
    return last;
}

} // namespace

// Does nothing until a hub can be found, so it may run before the battle is ready.
void BattleLooks::lateUpdate() {
    BattleHub* hub = findBattleHub(world());
    if (!hub) return;
    for (Side side : {Side::Red, Side::Blue}) {
        const eng::Color colour = side == Side::Red ? kRed : kBlue;
        if (eng::Object* team = hub->team(side))
            for (int i = 0; i < team->childCount(); ++i) {
                eng::Object* body = team->child(i);
                auto* u = body->getComponent<toy>();
                auto* shape = body->getComponent<eng::Shape>();
                // A unit's token is styled once, in its side's colour: nothing changes it later.
                if (!u || !shape || shape->color == colour) continue;
                // The colour doubles as the "already styled" mark tested above, so size, label and
                // gauge are set only on the frame when the colour changes. A token created in its
                // side's exact colour would skip them all.
                shape->color = colour;
                shape->size = {0.62f, 1.0f, 0.62f};
                // Only the name's initial, inside the token: the name, kind, level, lives and damage are on
                // the panel when the unit is tapped, so the board carries no labels that run into each
                // other and the bars.
                if (eng::Object* husk = huskOf(*body)) shape->label = husk->name().substr(0, 1);
                // The unit's own health bar (images over its move object) shows its lives; its
                // gauge is the part that fills.
                if (eng::Object* move = u->move.get())
                    if (eng::Object* g = move->findChild("Healthbar/Health/guage"))
                        if (auto* img = g->getComponent<eng::Image>()) img->filled = true;
            }
        // The castle's own canvas in the scene shows its health.
        eng::ObjectRef& styled = castlesStyled_[side == Side::Red ? 0 : 1];
        if (CastleHub* c = hub->castle(side); c && styled.get() != &c->object()) {
            // Remembering the object rather than a flag means a different castle object on this
            // side is styled afresh. It is stored before the loop, so a castle with no matching
            // box is not searched again each frame.
            styled = c->object();
            for (auto* s : c->object().getComponentsInChildren<eng::Shape>()) {
                if (s->kind != eng::ShapeKind::Box || s->object().name() != "CastleFigure") continue;
                s->size = {3.2f, 1.4f, 0.9f};
                s->color = colour;
            }
        }
    }

    // The ring under the selected unit: the one whose moves are offered, else the enemy whose details
    // are open.
    eng::Object* picked = unitWithMoveSigns(*hub);
    // Move signs take precedence. The pointed-at unit counts only while the dashboard says its
    // details are open and the SelectToy panel is itself active.
    if (!picked)
        if (DashBoardHub* dash = hub->DashBoardHub.get();
            dash && dash->openToyInfo && dash->SelectToy && dash->SelectToy->activeSelf())
            picked = dash->PointingToy.get();
    // A unit picked to move shows its details on the panel, as a tapped enemy does.
    if (picked && picked != selected_.get())
        if (DashBoardHub* dash = hub->DashBoardHub.get()) dash->showUnit(*picked);
    // Stored after the comparison above, so showUnit runs once per change of selection and not
    // every frame. It also becomes null when nothing is selected, so picking the same unit again
    // shows its details again.
    selected_ = picked;
    // Created on first need and kept from then on; with nothing selected it is hidden, not
    // destroyed.
    if (!ring_) {
        eng::Object& r = world().createObject("SelectedRing");
        auto& s = r.addComponent<eng::Shape>(eng::ShapeKind::Quad, eng::Color::rgb8(255, 214, 64, 220));
        s.size = {1.0f, 0.05f, 1.0f};
        s.order = 5;
        ring_ = r;
    }
    if (eng::Object* r = ring_.get()) {
        r->setActive(picked != nullptr);
        if (picked) {
            // Only x and z follow the unit. The height stays at 0.03, so the ring lies flat near
            // the ground whatever the unit's own height.
            eng::Vec3 at = picked->transform().position();
            r->transform().setPosition({at.x, 0.03f, at.z});
        }
    }

    // The frame around the selected deck slot.
    if (DashBoardHub* dash = hub->DashBoardHub.get())
        if (eng::Object* panel = &dash->object(); eng::Object* mark = panel->findChild("SlotMark"))
            if (eng::Object* slots = dash->toySlot.get();
                slots && hub->targetStatue >= 0 && hub->targetStatue < slots->childCount()) {
                // The range check above covers both a negative targetStatue and one past the last
                // slot; in those cases the frame keeps its last place.
                eng::Object* slot = slots->child(hub->targetStatue);
                auto* from = slot->getComponent<eng::RectTransform>();
                auto* to = mark->getComponent<eng::RectTransform>();
                if (from && to) {
                    to->anchorMin = from->anchorMin;
                    to->anchorMax = from->anchorMax;
                    to->pivot = from->pivot;
                    // Shifting by -6 and growing by 12 leaves a border of 6 on each side, which
                    // holds because the slots have a bottom-left pivot. Slot 0 at {16, 16} sized
                    // {124, 150} gives a frame at {10, 10} sized {136, 162}.
                    to->anchoredPosition = from->anchoredPosition + eng::Vec2{-6, -6};
                    to->sizeDelta = from->sizeDelta + eng::Vec2{12, 12};
                }
            }
}

// Closes at most one thing per call and returns true if it did. Dialogs come before the chat, so
// with both open the first press goes to the dialog.
bool BattleBackKey::backOut() {
    if (eng::Object* c = canvas.get()) {
        // The dialogs are created last, so the one nearest the end of the canvas is on top.
        for (int i = c->childCount() - 1; i >= 0; --i) {
            eng::Object* d = c->child(i);
            if (!d->activeSelf()) continue;
            if (auto* g = d->getComponent<userGiveUpBattle>()) {
                // Goes through the dialog's own method instead of hiding the object here, so Back
                // takes the same path as choosing to play on.
                g->KeepPlaying();
                return true;
            }
            if (auto* o = d->getComponent<userOutBattle>()) {
                o->KeepPlaying();
                return true;
            }
        }
    }
    if (eng::Object* back = chatBack.get(); back && back->activeSelf()) {
        back->setActive(false);
        return true;
    }
    return false;
}

void BattleBackKey::update() {
    if (world().input().keyDown(eng::Key::Back)) backOut();
}

namespace {

// Uses one point for both anchors and the pivot, so pos runs from that point of the parent to the
// same point of the object, and size is its plain size. For example topRight with {-30, -82} puts
// the right edge 30 inside the parent's and the top edge 82 below it. The rect is returned so
// callers can spread the anchors afterwards. o must not be null.
eng::RectTransform& place(eng::Object* o, eng::Vec2 anchor, eng::Vec2 pos, eng::Vec2 size) {
    auto* rt = o->getComponent<eng::RectTransform>();
    if (!rt) rt = &o->addComponent<eng::RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return *rt;
}

// A null object or one without a Text is left alone, so any Text has to be added before this call.
void font(eng::Object* o, int size, eng::Color c = eng::Color::white(),
          eng::Text::Align align = eng::Text::Align::Center) {
    if (auto* t = o ? o->getComponent<eng::Text>() : nullptr) {
        t->fontSize = size;
        t->color = c;
        t->align = align;
    }
}

// A label of its own beside a number the game writes.
eng::Object& label(eng::Object& parent, const char* name, std::string_view key, eng::Vec2 anchor,
                   eng::Vec2 pos, eng::Vec2 size, int fontSize,
                   eng::Text::Align align = eng::Text::Align::Center) {
    // Reuses a child of this name, so laying out again does not stack a second label on the first.
    eng::Object* o = parent.findChild(name);
    if (!o) o = &parent.world().createObject(name, &parent);
    place(o, anchor, pos, size);
    Vaultmere::captionLabel(*o, key);
    font(o, fontSize, eng::Color::rgb8(200, 206, 220), align);
    return *o;
}

// Tints an existing Image only; it adds none, so an object without one stays as it is.
void colour(eng::Object* o, eng::Color c) {
    if (auto* img = o ? o->getComponent<eng::Image>() : nullptr) img->color = c;
}

} // namespace

void layOutBattleScreen(eng::Object& canvas) {
    auto at = [&](const char* path) { return canvas.findChild(path); };
    const eng::Vec2 centre{0.5f, 0.5f}, top{0.5f, 1}, topLeft{0, 1}, topRight{1, 1}, bottom{0.5f, 0},
        bottomLeft{0, 0}, bottomRight{1, 0};
    using Align = eng::Text::Align;
    if (auto* o = at("TopBar")) {
        auto& rt = place(o, top, {0, 0}, {0, 170});
        // Spreading the anchors across the full width turns the size's x into a difference from
        // the parent's width, so 0 means exactly as wide. The pivot stays at the top, and the bar
        // hangs 170 down.
        rt.anchorMin = {0, 1};
        rt.anchorMax = {1, 1};
        colour(o, eng::Color::rgb8(20, 24, 34, 215));
    }
    if (auto* o = at("Timer")) {
        // Covers 34 to 134 below the top. The turn counter follows from 132 to 170, ending level
        // with the bar's lower edge.
        place(o, top, {0, -34}, {300, 100});
        font(o, 72);
    }
    // The turn count, so the end at the last turn never comes as a surprise.
    {
        eng::Object* o = at("TurnCounter");
        if (!o) o = &canvas.world().createObject("TurnCounter", &canvas);
        // Under the timer: the opponent's name and rating hold the top bar's left.
        place(o, top, {0, -132}, {300, 38});
        if (!o->getComponent<eng::Text>()) o->addComponent<eng::Text>();
        font(o, 30);
    }
    if (auto* o = at("DashBoard")) {
        auto& rt = place(o, bottom, {0, 0}, {0, 460});
        rt.anchorMin = {0, 0};
        rt.anchorMax = {1, 0};
        colour(o, eng::Color::rgb8(20, 24, 34, 225));
    }
    // The opponent, top left and right: the panel is 460 high, so the screen's top is 1460 above its top.
    if (auto* panel = at("DashBoard")) {
        // Offsets start at the panel's top corner, so a y of 1436 is 24 below the screen's top.
        // They fit a canvas 460 + 1460 = 1920 high.
        label(*panel, "OpponentLabel", "battle.opponent", topLeft, {30, 1436}, {420, 40}, 30, Align::Left);
        label(*panel, "RatingLabel", "battle.rating", topLeft, {30, 1330}, {150, 44}, 30, Align::Left);
        label(*panel, "EnemyLeftLabel", "battle.enemyLeft", topRight, {-110, 1436}, {300, 40}, 30,
              Align::Right);
        label(*panel, "DeckLabel", "battle.deck", bottomLeft, {16, 172}, {1048, 40}, 28, Align::Left);
        // These four headings stand at x 172, 272, 372 and 472, directly above the numbers placed
        // further down, whose boxes end at y 222 + 50 = 272.
        label(*panel, "SlotLeftLabel", "battle.slotLeft", bottomLeft, {172, 272}, {100, 36}, 26);
        label(*panel, "MoveLabel", "battle.move", bottomLeft, {272, 272}, {100, 36}, 26);
        label(*panel, "DamageLabel", "battle.damage", bottomLeft, {372, 272}, {100, 36}, 26);
        label(*panel, "LivesLabel", "battle.lives", bottomLeft, {472, 272}, {100, 36}, 26);
    }
    if (auto* o = at("DashBoard/NickEn")) {
        place(o, topLeft, {30, 1394}, {420, 60});
        font(o, 44, eng::Color::white(), Align::Left);
    }
    if (auto* o = at("DashBoard/TtavEn")) {
        place(o, topLeft, {180, 1330}, {270, 44});
        font(o, 32, eng::Color::rgb8(255, 220, 120), Align::Left);
    }
    if (auto* o = at("DashBoard/EnemyToyCo")) {
        place(o, topRight, {-30, 1436}, {76, 44});
        font(o, 36, eng::Color::rgb8(150, 190, 255), Align::Right);
    }
    if (auto* o = at("DashBoard/ToySlot")) {
        for (int i = 0; i < 8; ++i)
            if (auto* slot = o->findChild(std::to_string(i))) {
                // Slots are 124 wide at a step of 133, leaving gaps of 9. The last, number 7,
                // starts at 947 and ends at 1071.
                place(slot, bottomLeft, {16.f + i * 133, 16}, {124, 150});
                if (auto* c = slot->findChild("count")) {
                    place(c, bottom, {0, 2}, {124, 50});
                    font(c, 40);
                    c->getComponent<eng::Text>()->outline = true;
                }
            }
    }
    if (auto* mark = at("DashBoard/SlotMark")) {
        // The same rectangle lateUpdate works out for slot 0, so the frame already fits before the
        // first slot is followed.
        place(mark, bottomLeft, {10, 10}, {136, 162});
        const eng::Color gold = eng::Color::rgb8(255, 214, 64);
        // min and max are anchors. An edge is 6 thick along the axis where they are equal and
        // stretches with the mark along the other, where its size is 0.
        struct Edge {
            const char* name;
            eng::Vec2 min, max, size;
        } edges[] = {{"Top", {0, 1}, {1, 1}, {0, 6}},
                     {"Bottom", {0, 0}, {1, 0}, {0, 6}},
                     {"Left", {0, 0}, {0, 1}, {6, 0}},
                     {"Right", {1, 0}, {1, 1}, {6, 0}}};
        for (const Edge& e : edges) {
            eng::Object* edge = mark->findChild(e.name);
            if (!edge) edge = &canvas.world().createObject(e.name, mark);
            auto& rt = place(edge, {0.5f, 0.5f}, {0, 0}, e.size);
            rt.anchorMin = e.min;
            rt.anchorMax = e.max;
            // On the axis where the anchors meet, the pivot takes their value, which keeps the
            // strip inside the mark. Top gets {0.5, 1} and so grows downwards; Left gets {0, 0.5}
            // and grows to the right.
            rt.pivot = {e.min.x == e.max.x ? e.min.x : 0.5f, e.min.y == e.max.y ? e.min.y : 0.5f};
            auto* img = edge->getComponent<eng::Image>();
            if (!img) img = &edge->addComponent<eng::Image>();
            img->color = gold;
            // The frame is decoration, so it must not catch taps meant for the slot under it.
            img->raycastTarget = false;
        }
    }
    if (auto* o = at("DashBoard/SelectedImage")) place(o, bottomLeft, {16, 222}, {140, 140});
    if (auto* o = at("DashBoard/SelectWindow")) {
        // Leaves a margin of 6 around the 140 x 140 picture placed just before.
        place(o, bottomLeft, {10, 216}, {152, 152});
        colour(o, eng::Color::rgb8(255, 255, 255, 60));
    }
    if (auto* o = at("DashBoard/SelectedName")) {
        place(o, bottomLeft, {172, 326}, {440, 48});
        font(o, 34, eng::Color::white(), Align::Left);
    }
    // Counts only the objects found, so the numbers match their headings as long as all four are
    // present.
    int cell = 0;
    for (const char* n : {"DashBoard/Counted", "DashBoard/MoveEn", "DashBoard/DamageNu", "DashBoard/LiveNu"})
        if (auto* o = at(n)) {
            place(o, bottomLeft, {172.f + cell * 100, 222}, {100, 50});
            font(o, 40);
            ++cell;
        }
    if (auto* o = at("DashBoard/SelectToy")) {
        place(o, bottomLeft, {10, 216}, {612, 164});
        colour(o, eng::Color::rgb8(255, 214, 64, 40));
    }
    if (auto* panel = at("DashBoard"))
        label(*panel, "EnergyLabel", "battle.energy", bottomLeft, {630, 396}, {200, 44}, 30, Align::Left);
    if (auto* o = at("EnergyBarBack")) {
        // The back and the bar share one rectangle so that they overlay exactly. Both sit on the
        // canvas, not the panel, yet the same coordinates work because the panel starts at the
        // canvas's bottom-left corner.
        place(o, bottomLeft, {630, 352}, {420, 30});
        colour(o, eng::Color::rgb8(255, 240, 160));
    }
    if (auto* o = at("EnergyBar")) {
        place(o, bottomLeft, {630, 352}, {420, 30});
        colour(o, eng::Color::rgb8(255, 200, 40));
    }
    if (auto* o = at("EnergyText")) {
        // Ends at 840 + 210 = 1050, flush with the bar's right end at 630 + 420.
        place(o, bottomLeft, {840, 392}, {210, 52});
        font(o, 44, eng::Color::rgb8(255, 220, 80), Align::Right);
    }
    // Both button groups get the same end-turn place, so the button does not jump when one group
    // replaces the other.
    for (const char* n : {"TwoButton/EndTurn", "ThreeButton/EndTurn"})
        if (auto* o = at(n)) {
            place(o, bottomRight, {-30, 222}, {250, 100});
            colour(o, eng::Color::rgb8(70, 160, 90));
        }
    if (auto* o = at("ThreeButton/GiveUp")) {
        // Its right edge is 296 from the side and the end-turn button's left edge is 280, which
        // leaves a gap of 16.
        place(o, bottomRight, {-296, 222}, {190, 100});
        colour(o, eng::Color::rgb8(150, 70, 70));
    }
    // The chat's buttons sit in the top bar, under the opponent's count, off the board.
    if (auto* o = at("Chat/ChatButton")) {
        place(o, topRight, {-180, -82}, {140, 76});
        colour(o, eng::Color::rgb8(90, 100, 130));
    }
    if (auto* o = at("Chat/MuteButton")) {
        place(o, topRight, {-30, -82}, {140, 76});
        colour(o, eng::Color::rgb8(90, 100, 130));
    }
    // While the chat is muted a red strip underlines the mute button.
    for (const char* n : {"Chat/ChatNoMark", "Chat/ChatNoMark2"})
        if (auto* o = at(n)) {
            // Starts 158 below the top, exactly where the mute button ends (82 + 76), and stays
            // within the 170 high bar.
            place(o, topRight, {-30, -158}, {140, 8});
            auto* img = o->getComponent<eng::Image>();
            if (!img) img = &o->addComponent<eng::Image>();
            img->color = eng::Color::rgb8(230, 70, 60);
            img->raycastTarget = false;
        }
    // The opponent's bubble starts 30 below the top bar, and the player's own sits 160 above the
    // 460 high dashboard, so neither covers those.
    if (auto* o = at("Chat/FriendBubble")) place(o, topLeft, {30, -200}, {640, 100});
    if (auto* o = at("Chat/MyBubble")) place(o, bottomLeft, {30, 620}, {640, 100});
    for (const char* n : {"Chat/FriendBubble", "Chat/MyBubble"})
        if (auto* b = at(n)) {
            if (auto* img = b->findChild("Image")) {
                if (!img->getComponent<eng::RectTransform>())
                    img->addComponent<eng::RectTransform>().stretch();
                // The Image must exist before the tint below, which skips objects without one. It
                // takes no taps, so a bubble does not block the board behind it.
                if (!img->getComponent<eng::Image>()) img->addComponent<eng::Image>().raycastTarget = false;
                colour(img, eng::Color::rgb8(250, 250, 245, 235));
                if (auto* t = img->findChild("Text")) {
                    t->getComponent<eng::RectTransform>()->stretch();
                    font(t, 36, eng::Color::rgb8(30, 30, 36));
                }
            }
        }
    if (auto* o = at("Chat/ChatBack")) colour(o, eng::Color::rgb8(0, 0, 0, 160));
    if (auto* o = at("Chat/ChatBack/Panel")) {
        // Spans 100 to 500 above the centre and 490 to either side. The title, close button, input
        // and send button are placed from the same centre and all fall inside it.
        place(o, centre, {0, 300}, {980, 400});
        colour(o, eng::Color::rgb8(40, 46, 62));
    }
    if (auto* o = at("Chat/ChatBack/Title")) {
        place(o, centre, {-190, 440}, {560, 70});
        font(o, 44, eng::Color::white(), Align::Left);
    }
    if (auto* o = at("Chat/ChatBack/Close")) {
        place(o, centre, {370, 440}, {200, 86});
        colour(o, eng::Color::rgb8(90, 100, 130));
    }
    if (auto* o = at("Chat/ChatBack/ChatInput")) {
        place(o, centre, {-95, 240}, {750, 120});
        colour(o, eng::Color::rgb8(245, 245, 245));
    }
    if (auto* o = at("Chat/ChatBack/Send")) {
        // Runs from 300 to 470 right of the centre. The input ends at 280, leaving a gap of 20,
        // and the close button above shares the right edge at 470.
        place(o, centre, {385, 240}, {170, 120});
        colour(o, eng::Color::rgb8(70, 160, 90));
    }
}

} // namespace tt

#include "battle/battle_screen.h"

#include "battle/battle_hub.h"
#include "battle/castle_hub.h"
#include "battle/chess_kind.h"
#include "battle/toy.h"
#include "engine/object.h"
#include "engine/presentation.h"
#include "engine/ui.h"

#include <string>

namespace tt {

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
                if (!u || !shape) continue;
                shape->color = colour;
                shape->size = {0.62f, 1.0f, 0.62f};
                std::string name(shape->label.substr(0, shape->label.find('\n')));
                shape->label = name + "\n" + std::string(chessKindName(u->c_type));
                // The unit's own health bar (images over its move object) shows its lives; its
                // gauge is the part that fills.
                if (eng::Object* move = u->move.get())
                    if (eng::Object* g = move->findChild("Healthbar/Health/guage"))
                        if (auto* img = g->getComponent<eng::Image>()) img->filled = true;
            }
        // The castle's own canvas in the scene shows its health.
        if (CastleHub* c = hub->castle(side)) {
            for (auto* s : c->object().getComponentsInChildren<eng::Shape>()) {
                if (s->kind != eng::ShapeKind::Box || s->object().name() != "CastleFigure") continue;
                s->size = {3.2f, 1.4f, 0.9f};
                s->color = colour;
            }
        }
    }
}

namespace {

eng::RectTransform& place(eng::Object* o, eng::Vec2 anchor, eng::Vec2 pos, eng::Vec2 size) {
    auto* rt = o->getComponent<eng::RectTransform>();
    if (!rt) rt = &o->addComponent<eng::RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return *rt;
}

void font(eng::Object* o, int size, eng::Color c = eng::Color::white()) {
    if (auto* t = o ? o->getComponent<eng::Text>() : nullptr) {
        t->fontSize = size;
        t->color = c;
    }
}

} // namespace

void layOutBattleScreen(eng::Object& canvas) {
    auto at = [&](const char* path) { return canvas.findChild(path); };
    const eng::Vec2 top{0.5f, 1}, topLeft{0, 1}, topRight{1, 1}, bottom{0.5f, 0}, bottomLeft{0, 0},
        bottomRight{1, 0};
    if (auto* o = at("Timer")) {
        place(o, bottom, {0, 500}, {360, 110});
        font(o, 76);
    }
    if (auto* o = at("DashBoard")) {
        auto& rt = place(o, bottom, {0, 0}, {0, 460});
        rt.anchorMin = {0, 0};
        rt.anchorMax = {1, 0};
    }
    if (auto* o = at("DashBoard/NickEn")) {
        place(o, topLeft, {30, 1430}, {420, 60});
        font(o, 44);
        o->getComponent<eng::Text>()->align = eng::Text::Align::Left;
    }
    if (auto* o = at("DashBoard/TtavEn")) {
        place(o, topLeft, {30, 1375}, {420, 50});
        font(o, 34, eng::Color::rgb8(255, 220, 120));
        o->getComponent<eng::Text>()->align = eng::Text::Align::Left;
    }
    if (auto* o = at("DashBoard/EnemyToyCo")) {
        place(o, topRight, {-30, 1430}, {300, 60});
        font(o, 44, eng::Color::rgb8(150, 190, 255));
        o->getComponent<eng::Text>()->align = eng::Text::Align::Right;
    }
    if (auto* o = at("DashBoard/ToySlot")) {
        for (int i = 0; i < 8; ++i)
            if (auto* slot = o->findChild(std::to_string(i))) {
                place(slot, bottomLeft, {16.f + i * 133, 16}, {124, 170});
                if (auto* c = slot->findChild("count")) {
                    place(c, bottom, {0, 4}, {124, 56});
                    font(c, 44);
                    c->getComponent<eng::Text>()->outline = true;
                }
            }
    }
    if (auto* o = at("DashBoard/SelectedImage")) place(o, bottomLeft, {16, 210}, {150, 150});
    if (auto* o = at("DashBoard/SelectWindow"))
        place(o, bottomLeft, {10, 204}, {162, 162}).object().getComponent<eng::Image>()->color =
            eng::Color::rgb8(255, 255, 255, 60);
    int row = 0;
    for (const char* n : {"DashBoard/Counted", "DashBoard/MoveEn", "DashBoard/DamageNu", "DashBoard/LiveNu"})
        if (auto* o = at(n)) {
            place(o, bottomLeft, {185.f + (row % 2) * 170, 300.f - (row / 2) * 70}, {160, 60});
            font(o, 38);
            ++row;
        }
    if (auto* o = at("EnergyBarBack")) {
        place(o, bottomLeft, {530, 330}, {520, 34});
        o->getComponent<eng::Image>()->color = eng::Color::rgb8(255, 240, 160);
    }
    if (auto* o = at("EnergyBar")) {
        place(o, bottomLeft, {530, 330}, {520, 34});
        o->getComponent<eng::Image>()->color = eng::Color::rgb8(255, 200, 40);
    }
    if (auto* o = at("EnergyText")) {
        place(o, bottomLeft, {530, 372}, {520, 56});
        font(o, 44, eng::Color::rgb8(255, 220, 80));
    }
    for (const char* n : {"TwoButton/EndTurn", "ThreeButton/EndTurn"})
        if (auto* o = at(n)) {
            place(o, bottomRight, {-30, 212}, {250, 96});
            o->getComponent<eng::Image>()->color = eng::Color::rgb8(70, 160, 90);
        }
    if (auto* o = at("ThreeButton/GiveUp")) {
        place(o, bottomRight, {-300, 212}, {220, 96});
        o->getComponent<eng::Image>()->color = eng::Color::rgb8(150, 70, 70);
    }
    if (auto* o = at("Chat/ChatButton")) {
        place(o, topRight, {-30, -170}, {110, 110});
        o->getComponent<eng::Image>()->color = eng::Color::rgb8(90, 100, 130);
    }
    if (auto* o = at("Chat/MuteButton")) {
        place(o, topRight, {-30, -300}, {110, 110});
        o->getComponent<eng::Image>()->color = eng::Color::rgb8(90, 100, 130);
    }
    if (auto* o = at("Chat/ChatBack"))
        if (auto* img = o->getComponent<eng::Image>()) img->color = eng::Color::rgb8(0, 0, 0, 150);
    if (auto* o = at("Chat/ChatBack/ChatInput")) place(o, {0.5f, 0.5f}, {0, 200}, {900, 110});
}


} // namespace tt

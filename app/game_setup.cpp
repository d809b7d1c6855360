#include "app/game_setup.h"

#include "battle/battle_hub.h"
#include "battle/battle_scene.h"
#include "battle/castle_hub.h"
#include "battle/chess_kind.h"
#include "battle/stat_seed.h"
#include "battle/toy.h"
#include "battle/toy_magazine.h"
#include "engine/presentation.h"
#include "engine/ui.h"
#include "match/battle_ai.h"
#include "match/computer_opponent.h"
#include "match/lobby_deck.h"
#include "match/waiting_op.h"
#include "records/saver.h"
#include "records/toys.h"

#include <iostream>

#include <cmath>
#include <tuple>

namespace app {

eng::WorldOptions worldOptions(const front::Options& opts, const std::string& dataDir) {
    eng::WorldOptions w;
    if (opts.seed) w.seed = *opts.seed;
    w.dataDir = dataDir;
    w.screenWidth = kScreenWidth;
    w.screenHeight = kScreenHeight;
    return w;
}

namespace {

constexpr int kColumns = 9, kRows = 15;

eng::Object& unitToken(eng::World& w, eng::Object& parent, const char* name, const char* kind, int x, int z,
                       eng::Color side, float health) {
    eng::Object& u = w.createObject(name, &parent);
    u.transform().localPosition = {float(x), 0, float(z)};
    auto& s = u.addComponent<eng::Shape>(eng::ShapeKind::Capsule, side, std::string(name) + "\n" + kind);
    s.size = {0.7f, 1.1f, 0.7f};
    s.barFraction = health;
    return u;
}

void buildDemo(eng::World& w) {
    const eng::Color red = eng::Color::rgb8(220, 70, 70), blue = eng::Color::rgb8(70, 120, 230);
    eng::Object& cam = w.createObject("Main Camera");
    cam.setTag("MainCamera");
    auto& c = cam.addComponent<eng::Camera>();
    // The horizontal view spans 50 degrees whatever the screen's shape.
    float aspect = float(kScreenWidth) / float(kScreenHeight);
    c.fieldOfView = 2 * std::atan(0.46630767f / aspect) * eng::kRad2Deg;
    cam.transform().localPosition = {4, 13, 19.5f};
    cam.transform().lookAt({4, 0, 6.2f});

    eng::Object& board = w.createObject("tilePot");
    for (int x = 0; x < kColumns; ++x)
        for (int z = 0; z < kRows; ++z) {
            eng::Object& t = w.createObject(std::to_string(x) + std::to_string(z), &board);
            t.transform().localPosition = {float(x), 0, float(z)};
            bool dark = (x + z) % 2 == 0;
            t.addComponent<eng::Shape>(eng::ShapeKind::Tile,
                                       dark ? eng::Color::rgb8(96, 140, 88) : eng::Color::rgb8(120, 166, 104))
                .size = {1, 0.1f, 1};
            t.addComponent<eng::BoxCollider>(eng::Vec3{1, 0.1f, 1});
        }
    for (auto [x, z, price] : {std::tuple{3, 10, 2}, {4, 10, 2}, {5, 10, 2}, {4, 9, 4}}) {
        eng::Object& m = w.createObject("MoveSign", board.findChild(std::to_string(x) + std::to_string(z)));
        m.addComponent<eng::Shape>(eng::ShapeKind::Quad, eng::Color::rgb8(250, 220, 80, 200),
                                   std::to_string(price));
    }
    eng::Object& reds = w.createObject("RedTeam");
    unitToken(w, reds, "Adam", "rook", 4, 11, red, 1.0f);
    unitToken(w, reds, "Bianca", "queen", 2, 12, red, 0.6f);
    unitToken(w, reds, "Nero", "knight", 6, 12, red, 0.3f);
    eng::Object& blues = w.createObject("BlueTeam");
    unitToken(w, blues, "Rex", "king", 4, 3, blue, 0.9f);
    unitToken(w, blues, "Poco", "pawn", 3, 2, blue, 1.0f);
    unitToken(w, blues, "Grace", "queen", 6, 2, blue, 0.5f);
    for (auto [name, z, col, hp] :
         {std::tuple{"RedCastle", 15.2f, red, 0.8f}, {"BlueCastle", -1.2f, blue, 1.0f}}) {
        eng::Object& castle = w.createObject(name);
        castle.transform().localPosition = {4, 0.6f, z};
        auto& s = castle.addComponent<eng::Shape>(eng::ShapeKind::Box, col, name);
        s.size = {5, 1.2f, 1};
        s.barFraction = hp;
    }

    eng::Object& canvas = w.createObject("Canvas");
    canvas.addComponent<eng::Canvas>();
    eng::Object& top = w.createObject("TopBar", &canvas);
    auto& rt = top.addComponent<eng::RectTransform>();
    rt.anchorMin = {0, 1};
    rt.anchorMax = {1, 1};
    rt.pivot = {0.5f, 1};
    rt.sizeDelta = {0, 150};
    top.addComponent<eng::Image>().color = eng::Color::rgb8(20, 24, 32, 230);
    eng::Object& title = w.createObject("Title", &top);
    title.addComponent<eng::RectTransform>().stretch();
    auto& tx = title.addComponent<eng::Text>("데모 보드 · demo board");
    tx.fontSize = 54;
}

} // namespace

void registerDemoScene(eng::World& world) {
    world.scenes().add("demo", buildDemo);
}

// --- the battle on screen, until its own builders carry these --------------------------------------

// Keeps the battle's unit tokens in their side's colour with their name, piece kind and health, and the
// castles' with their health: the drawing hints the front end reads.
class BattleLooks : public eng::Component {
  public:
    void lateUpdate() override {
        tt::BattleHub* hub = tt::findBattleHub(world());
        if (!hub) return;
        for (tt::Side side : {tt::Side::Red, tt::Side::Blue}) {
            const eng::Color colour = side == tt::Side::Red ? kRed : kBlue;
            if (eng::Object* team = hub->team(side))
                for (int i = 0; i < team->childCount(); ++i) {
                    eng::Object* body = team->child(i);
                    auto* u = body->getComponent<tt::toy>();
                    auto* shape = body->getComponent<eng::Shape>();
                    if (!u || !shape) continue;
                    shape->color = colour;
                    shape->size = {0.62f, 1.0f, 0.62f};
                    std::string name(
                        body->getComponent<eng::Shape>()->label.substr(0, shape->label.find('\n')));
                    shape->label = name + "\n" + std::string(tt::chessKindName(u->c_type));
                    // The unit's own health bar (images over its move object) shows its lives; its
                    // gauge is the part that fills.
                    if (eng::Object* move = u->move.get())
                        if (eng::Object* g = move->findChild("Healthbar/Health/guage"))
                            if (auto* img = g->getComponent<eng::Image>()) img->filled = true;
                }
            // The castle's own canvas in the scene shows its health.
            if (tt::CastleHub* c = hub->castle(side)) {
                for (auto* s : c->object().getComponentsInChildren<eng::Shape>()) {
                    if (s->kind != eng::ShapeKind::Box || s->object().name() != "CastleFigure") continue;
                    s->size = {3.2f, 1.4f, 0.9f};
                    s->color = colour;
                }
            }
        }
    }
    static constexpr eng::Color kRed = eng::Color::rgb8(214, 72, 66), kBlue = eng::Color::rgb8(66, 118, 222);
};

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

// Where the battle screen's parts sit on the 1080 x 1920 portrait screen: the opponent and the timer
// at the top, the energy bar, the selected unit and the turn buttons above the eight deck slots at the
// bottom, the chat buttons on the right.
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
                    auto& rt = place(c, bottom, {0, 4}, {124, 56});
                    (void)rt;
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

void addBattleScreenParts(eng::World& w) {
    // The start handshake: against the computer the placement starts 3 s after the scene.
    tt::addBattleScenePart(w, "WaitingOp", [](eng::World& world, eng::Object& hub) {
        tt::addWaitingOp(world, "battleWaitingOp", nullptr, &hub);
    });
    tt::addBattleScenePart(w, "screen", [](eng::World& world, eng::Object& hubObject) {
        // The scene's objects are not roots of the World until its build ends: reach the screen
        // through the hub.
        if (auto* hub = hubObject.getComponent<tt::BattleHub>())
            if (eng::Object* canvas = hub->Canvas.get()) layOutBattleScreen(*canvas);
        world.createObject("BattleLooks").addComponent<BattleLooks>();
    });
}

// A match against the computer: the player plays red with a new account's starter deck, the computer
// blue (its opponent part places and moves its units) with a deck and race drawn as the room search
// draws them when no opponent turns up. Every slot
// brings its units once (the Zero game, which would decide that, is not on this road yet).
bool startComputerBattle(eng::World& w) {
    auto seeded =
        tt::seedStatRecords(Vaultmere::Saver::of(w), tt::seedChartDir(), tt::SeedMode::FillUnfilled);
    if (!seeded.ok) {
        std::cerr << "toytactics: the toy stats could not be read: " << seeded.error << "\n";
        return false;
    }
    tt::registerBattleScene(w);
    tt::addBattleAiPart(w);
    addBattleScreenParts(w);
    const tt::LobbyDeck me = tt::starterLobbyDeck("Player");
    tt::ToyMagazine& rec = tt::createToyMagazine(w);
    rec.wPlayer = tt::kRecordRed;
    rec.blueTeamAI = true;
    rec.Fground = me.sendGround;
    rec.FcastleLv = tt::parseCastleLevel(me.sendCastle).value_or(1);
    rec.nickMn = me.senduserName;
    rec.ttabMn = std::to_string(me.sendTTAN);
    std::string* tags[] = {&rec.firstTag, &rec.secondTag, &rec.thirdTag,   &rec.fourthTag,
                           &rec.fifthTag, &rec.sixthTag,  &rec.seventhTag, &rec.eighthTag};
    for (int i = 0; i < tt::kDeckSlots; ++i) {
        *tags[i] = me.tags[i];
        rec.redSlot.push_back({me.slots[i], me.LV[i], me.CO[i], me.CO[i]});
    }
    eng::Random& rnd = w.random();
    auto range = [&rnd](int lo, int hi) { return rnd.range(lo, hi); };
    auto unitsOf = [&w](const std::string& name) {
        return Vaultmere::loadToyStats(Vaultmere::Saver::of(w), name).qt;
    };
    tt::ComputerLists lists = tt::defaultComputerLists();
    for (const tt::DrawnSlot& d : tt::drawComputerDeck(lists, me.LV, unitsOf, range))
        rec.blueSlot.push_back({d.name, d.level, d.count, d.count});
    rec.Sground = tt::drawComputerRace(lists, range);
    rec.ScastleLv = rec.FcastleLv;
    int who = range(0, 10);
    rec.nickEn = lists.fakeUser[who];
    rec.ttabEn = lists.fakeTtab[who];
    w.loadScene("battle");
    return true;
}

void startGame(eng::World& world) {
    registerDemoScene(world);
    if (!startComputerBattle(world)) world.loadScene("demo");
}

} // namespace app

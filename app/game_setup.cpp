#include "app/game_setup.h"

#include "battle/battle_scene.h"
#include "battle/stat_seed.h"
#include "battle/toy_magazine.h"
#include "engine/presentation.h"
#include "engine/ui.h"
#include "match/battle_ai.h"
#include "match/computer_opponent.h"
#include "match/lobby_deck.h"
#include "match/waiting_op.h"
#include "match/zero_scene.h"
#include "records/saver.h"
#include "records/sound.h"
#include "records/templates.h"
#include "records/toys.h"
#include "services/backend/net_service.h"
#include "services/backend/sqlite_service.h"
#include "services/backend/world_client.h"
#include "startup/captions.h"
#include "startup/loading.h"
#include "startup/screen_kit.h"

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

void addBattleScreenParts(eng::World& w) {
    // The start handshake: against the computer the placement starts 3 s after the scene.
    tt::addBattleScenePart(w, "WaitingOp", [](eng::World& world, eng::Object& hub) {
        tt::addWaitingOp(world, "battleWaitingOp", nullptr, &hub);
    });
}

// A match against the computer: the player plays red with a new account's starter deck, the computer
// blue (its opponent part places and moves its units) with a deck and race drawn as the room search
// draws them when no opponent turns up. Every slot
// brings its units once (the Zero game, which would decide that, is not on this road yet).
bool startSeededBattle(eng::World& w) {
    auto seeded =
        tt::seedStatRecords(Vaultmere::Saver::of(w), tt::seedChartDir(), tt::SeedMode::FillUnfilled);
    if (!seeded.ok) {
        std::cerr << "toytactics: the toy stats could not be read: " << seeded.error << "\n";
        return false;
    }
    return startComputerBattle(w);
}

bool startComputerBattle(eng::World& w) {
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

std::unique_ptr<backend::Service> makeBackend(const front::Options& opts, const std::string& dataDir,
                                              std::string& error) {
    try {
        if (!opts.backendHost.empty()) {
            backend::NetworkServiceSettings net;
            net.host = opts.backendHost;
            net.port = opts.backendPort;
            net.log = [](const std::string& m) { std::cerr << "toytactics: back end: " << m << "\n"; };
            return std::make_unique<backend::NetworkService>(net);
        }
        backend::SqliteOptions o;
        o.folder = backend::SqliteService::defaultFolder(dataDir);
        return std::make_unique<backend::SqliteService>(o);
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
}

void registerLobbyStandIn(eng::World& world) {
    world.scenes().add("Lobby", [](eng::World& w) {
        Vaultmere::buildSoundSv(w, "Sound/Bgm/Lobby");
        eng::Object& canvas = w.createObject("LobbyCanvas");
        canvas.addComponent<eng::Canvas>();
        canvas.addComponent<eng::RectTransform>().stretch();
        startup::kit::panel(canvas, "Background", {0, 0}, {0, 0}, eng::Color::rgb8(34, 46, 64),
                            "Lobby/Background")
            .getComponent<eng::RectTransform>()
            ->stretch();
        startup::kit::label(canvas, "Title", "lobby.title", {1000, 200}, {0, 500}, 96, eng::Color::white());
        startup::kit::actionButton(canvas, "BattleBtn", "lobby.battle", {700, 180}, {0, -100},
                                   eng::Color::rgb8(255, 196, 64), [](eng::Object& b) {
                                       if (!startComputerBattle(b.world()))
                                           b.world().log().error("no battle");
                                   });
    });
}

void registerGame(eng::World& world) {
    records::registerTemplates(world);
    tt::registerBattleScene(world);
    tt::addBattleAiPart(world);
    addBattleScreenParts(world);
    tt::registerMatchScreens(world);
    startup::registerStartup(world);
    registerLobbyStandIn(world);
    registerDemoScene(world);
}

void startGame(eng::World& world, backend::Service& service) {
    backend::attach(world, service);
    if (auto* net = dynamic_cast<backend::NetworkService*>(&service))
        startup::setConnectionProbe(world, [net] { return net->connected(); });
    registerGame(world);
    world.loadScene(startup::kLoadingScene);
}

} // namespace app

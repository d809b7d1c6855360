// The game as the executable starts it (app::startGame) on an empty data folder and a fresh embedded
// store, with a scripted game-services provider and a FaultService between the client and the store.
// A World is one start of the game; `restart()` starts it again on the same folder and store. The
// screen is drawn off screen (front::ScreenSession) and driven as a player drives it: taps at what is
// drawn and text typed on the keyboard.
#pragma once

#include <gtest/gtest.h>
#include <sodium.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <thread>

#include "app/game_setup.h"
#include "engine/testing.h"
#include "engine/world.h"
#include "frontend/screen_check.h"
#include "records/saver.h"
#include "services/backend/client.h"
#include "services/backend/fault_service.h"
#include "services/backend/sqlite_service.h"
#include "startup/game_services.h"
#include "startup/loading.h"

namespace roadtest {

namespace fs = std::filesystem;

// Passes calls on, and can spoil the next transaction read's "money" column (a row the copy must refuse).
class SpoilingService : public backend::Service {
  public:
    explicit SpoilingService(backend::Service& inner) : inner_(inner) {}
    bool spoilRead = false;
    backend::Reply call(const backend::Request& r) override {
        backend::Reply reply = inner_.call(r);
        if (spoilRead && r.op == backend::op::kTransactionRead && reply.ok())
            reply.json["Responses"][0]["money"] = backend::cellS("lots");
        return reply;
    }

  private:
    backend::Service& inner_;
};

class Road : public ::testing::Test {
  public:
    void SetUp() override {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("tt_road_" + std::to_string(rd()) + std::to_string(rd()));
        data = dir / "data";
        fs::create_directories(data);
        openStore(false);
    }
    // The store (again, on the same folder); `sendsMail`: as a server that delivers its outbox.
    void openStore(bool sendsMail) {
        spoiler.reset();
        faults.reset();
        store.reset();
        backend::SqliteOptions o = app::embeddedBackendOptions(data.string());
        o.seed = 7;
        o.pwhashOps = crypto_pwhash_OPSLIMIT_MIN;
        o.pwhashMem = crypto_pwhash_MEMLIMIT_MIN;
        o.log = [this](const std::string& line) { storeLog.push_back(line); };
        o.sendsMail = sendsMail;
        store = std::make_unique<backend::SqliteService>(o);
        faults = std::make_unique<backend::FaultService>(*store);
        spoiler = std::make_unique<SpoilingService>(*faults);
    }
    void TearDown() override {
        stop();
        network.reset();
        spoiler.reset();
        faults.reset();
        store.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // One start of the game. The scripted provider keeps its identity between starts, as a device does;
    // with `desktop` the game's own desktop provider signs in.
    void start() {
        stop();
        front::Options opts;
        opts.seed = 3;
        world = std::make_unique<eng::World>(app::worldOptions(opts, data.string()));
        screen = std::make_unique<front::ScreenSession>(*world);
        services = std::make_unique<startup::ScriptedGameServices>(*world);
        services->alreadySignedIn = signedInBefore;
        if (!desktop) startup::useGameServices(*world, services.get());
        std::string error;
        app::startGame(*world, network ? *network : *spoiler, {}, error, relay);
    }
    // The game stops (the process ends). Every error it logged fails the road, unless it contains one
    // of the texts the test expects (a fault it provokes on purpose).
    void stop() {
        if (world)
            for (auto kind : {eng::LogKind::Error, eng::LogKind::Assert, eng::LogKind::Exception})
                for (const std::string& m : eng::testkit::logMessages(*world, kind))
                    if (std::none_of(expectedErrors.begin(), expectedErrors.end(),
                                     [&](const std::string& e) { return m.find(e) != std::string::npos; }))
                        ADD_FAILURE() << "the game logged " << eng::logKindName(kind) << ": " << m;
        screen.reset();
        world.reset();
    }
    std::vector<std::string> expectedErrors;
    void restart() {
        signedInBefore = services && services->alreadySignedIn;
        start();
    }

    bool shown(const std::string& path) { return eng::testkit::activeAt(*world, path); }
    // Steps frames until cond() holds; with `realTime` each frame also waits 2 ms, so replies that come
    // from another thread (a network back end) have time to arrive.
    // With `speed` set the game runs as a phone among others does: frames of `dt` give or take
    // `jitter` of it, each waiting until the game's clock is `speed` times the wall clock's. Its limit
    // then holds in wall time too: what it waits for may come from other processes (a relay, the back
    // end, the other player), which a loaded machine slows down while this game's clock runs on.
    bool until(const std::function<bool()>& cond, float seconds) {
        if (speed > 0) {
            using clock = std::chrono::steady_clock;
            std::uniform_real_distribution<float> spread(1 - jitter, 1 + jitter);
            const auto wallEnd = clock::now() + std::chrono::duration_cast<clock::duration>(
                                                    std::chrono::duration<float>(seconds));
            for (float t = 0; t < seconds || clock::now() < wallEnd;) {
                if (cond()) return true;
                const float step = dt * spread(jitterRng);
                // As the game's runner steps it: whole ticks, held while the battle waits for the room.
                world->advance(step);
                t += step;
                paced += step;
                std::this_thread::sleep_until(pacedSince + std::chrono::duration_cast<clock::duration>(
                                                               std::chrono::duration<float>(paced / speed)));
            }
            return cond();
        }
        if (!realTime) return world->runUntil(cond, seconds, dt);
        for (float t = 0; t < seconds; t += dt) {
            if (cond()) return true;
            world->step(dt);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return cond();
    }
    bool waitFor(const std::string& path, float seconds = 20) {
        return until([&] { return shown(path); }, seconds);
    }
    // A tap at the centre of the element as it is drawn.
    void tap(const std::string& path) {
        eng::Object* o = eng::testkit::objectAt(*world, path);
        ASSERT_TRUE(o) << "nothing at " << path;
        ASSERT_TRUE(o->activeInHierarchy()) << path << " is not shown";
        screen->click(*o);
    }
    // Taps the field, clears what it holds with Backspace and types the text on the keyboard; with
    // `enter` it then presses Enter (the phone keyboard's Done), which submits the page.
    void typeInto(const std::string& path, const std::string& text, bool enter = false) {
        tap(path);
        auto* field = eng::testkit::objectAt(*world, path)->getComponent<eng::InputField>();
        ASSERT_TRUE(field) << path << " is no field";
        for (int i = 0; i < 200 && !field->text().empty(); ++i)
            screen->key(SDLK_BACKSPACE);
        screen->typeText(text);
        if (enter) screen->key(SDLK_RETURN);
    }
    // The screen check of what is shown now; each problem fails the test. With TT_SCREENSHOT_DIR set and
    // a file name given, the frame is written there too.
    void check(const std::string& what, std::string_view screenshot = {}) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(screen && screen->ok()) << (screen ? screen->error() : "no screen");
        // With errors the road expects, the logged ones are held against the list when the game stops.
        front::ScreenCheckOptions options;
        options.loggedErrorsFail = expectedErrors.empty();
        EXPECT_EQ(front::describe(screen->check(options, screenshot)), "");
    }
    std::string text(const std::string& path) {
        eng::Object* o = eng::testkit::objectAt(*world, path);
        if (!o) return "?nothing at " + path;
        if (auto* f = o->getComponent<eng::InputField>()) return f->text();
        return eng::testkit::textAt(*world, path);
    }
    startup::LoddingSlider* bar() { return world->findComponent<startup::LoddingSlider>(); }
    std::string warningShown() {
        eng::Object* panel = eng::testkit::objectAt(*world, "Canvas/warning(Clone)/panel");
        if (!panel || !panel->activeInHierarchy() || panel->childCount() == 0) return {};
        return panel->child(panel->childCount() - 1)->name();
    }

    // A new player's road from the account screen: game-services sign-up, nickname, e-mail.
    void signUpNewPlayer(const std::string& nick = "Mina") {
        ASSERT_TRUE(waitFor("Canvas/blackOut/LogIn/servicesSignUp")) << "no account screen";
        check("account screen");
        tap("Canvas/blackOut/LogIn/servicesSignUp");
        ASSERT_TRUE(waitFor("Canvas/blackOut/SignIn/nickName/NicknameInput")) << "no nickname page";
        check("nickname page");
        typeInto("Canvas/blackOut/SignIn/nickName/NicknameInput", nick);
        tap("Canvas/blackOut/SignIn/nickName/NickNameButton");
        ASSERT_TRUE(waitFor("Canvas/blackOut/SignIn/DtSignEmail/input_email")) << "no e-mail page";
        check("e-mail page");
        typeInto("Canvas/blackOut/SignIn/DtSignEmail/input_email", nick + "@example.com");
        tap("Canvas/blackOut/SignIn/DtSignEmail/EmailButton");
    }

    // A new account's first lobby opens under the guided tutorial (offered in the account's first run
    // only). A road that wants the plain lobby quits and starts the game again, as the player would.
    void comeBackToTheLobby() {
        ASSERT_TRUE(until([&] { return world->find("TutorialBox(Clone)") != nullptr; }, 2)) << "no tutorial";
        restart();
        ASSERT_EQ(runToNextScene(), 100.f);
        ASSERT_EQ(world->activeScene(), "Lobby");
        world->step(dt);
        ASSERT_EQ(world->find("TutorialBox(Clone)"), nullptr);
    }

    // Runs until the bar asks for the next scene; returns the bar's value then (-1: it never did).
    float runToNextScene(float seconds = 30) {
        const int before = startup::lastLoadingExit(*world).count;
        until([&] { return startup::lastLoadingExit(*world).count > before; }, seconds);
        const float value =
            startup::lastLoadingExit(*world).count > before ? startup::lastLoadingExit(*world).barValue : -1;
        if (value < 0)
            for (auto kind : {eng::LogKind::Log, eng::LogKind::Error, eng::LogKind::Exception})
                for (const std::string& m : eng::testkit::logMessages(*world, kind))
                    ADD_FAILURE() << "log: " << m;
        if (value < 0)
            ADD_FAILURE() << "warning: " << warningShown() << " account: " << shown("Canvas/blackOut")
                          << " budget " << (bar() ? bar()->bar.budget() : -1);
        return value;
    }

    std::string fileText(const std::string& id) {
        std::ifstream in(data / (id + ".json"), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // A client of its own to read what the store serves.
    backend::Json chartRows(const std::string& id) {
        backend::Client c(*store);
        EXPECT_TRUE(c.initialize().ok());
        // Charts are served to signed-in players.
        if (!c.customLogin("chartreader", "reader-password").ok()) {
            EXPECT_TRUE(c.customSignUp("chartreader", "reader-password").ok());
        }
        backend::Reply r = c.chartContents(id);
        EXPECT_TRUE(r.ok()) << r.message;
        return r.json["rows"];
    }

    float dt = 1.f / 60;
    bool realTime = false;
    float speed = 0, jitter = 0, paced = 0;
    // A new pace from now on (0: unpaced).
    void paceAt(float newSpeed) {
        speed = newSpeed;
        paced = 0;
        pacedSince = std::chrono::steady_clock::now();
    }
    std::mt19937 jitterRng{1};
    std::chrono::steady_clock::time_point pacedSince = std::chrono::steady_clock::now();
    app::Relay relay; // none: the fight button gives the computer after the wait
    bool desktop = false;
    std::vector<std::string> storeLog;
    bool signedInBefore = false;
    fs::path dir, data;
    std::unique_ptr<backend::SqliteService> store;
    std::unique_ptr<backend::FaultService> faults;
    std::unique_ptr<SpoilingService> spoiler;
    // A back end over the network, when a test uses one: the game starts on it instead of the store.
    std::unique_ptr<backend::Service> network;
    std::unique_ptr<eng::World> world;
    std::unique_ptr<front::ScreenSession> screen;
    std::unique_ptr<startup::ScriptedGameServices> services;
};

} // namespace roadtest

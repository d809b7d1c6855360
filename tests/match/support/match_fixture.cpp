/*
 * Gives each test client a game world of its own and drives one or more of them in simulated time.
 * The constructor prepares the data folder, stat records, templates, scenes, language and sound,
 * which must be ready before openMatching starts a search. Clients built on the same hub can meet
 * through it. The waiting helpers rest on runAll, which steps the worlds in turn until a condition
 * holds or time runs out.
 */
#include "match/support/match_fixture.h"

#include "battle/stat_seed.h"
#include "match/lobby_deck.h"
#include "match/zero_scene.h"
#include "records/languge.h"
#include "records/saver.h"
#include "records/sound.h"
#include "records/templates.h"

#include <atomic>
#include <unistd.h>

namespace tt::testing {

namespace {
std::filesystem::path freshDir(const std::string& name) {
    static std::atomic<int> counter{0}; // test-only: distinct folders for the clients of one process
    // The process id keeps parallel test processes apart, and the counter keeps apart the clients
    // within one process.
    auto dir = std::filesystem::temp_directory_path() /
               ("tt_match_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}
} // namespace

MatchClient::MatchClient(rooms::LocalHub* hub, const std::string& n, std::uint64_t seed)
    : name(n), dir_(freshDir(n)) {
    eng::WorldOptions opts;
    opts.seed = seed;
    opts.dataDir = dir_;
    world_ = std::make_unique<eng::World>(opts);
    eng::World& w = *world_;
    auto seeded = seedStatRecords(Vaultmere::Saver::of(w), seedChartDir());
    if (!seeded.ok) w.log().error("seed charts: " + seeded.error);
    records::registerTemplates(w);
    registerMatchScreens(w);
    // The battle scene is not part of these tests: a stand-in shows that and how often it is loaded.
    auto loads = battleLoads_;
    w.scenes().add("battle", [loads](eng::World& bw) {
        ++*loads;
        bw.createObject("BattleStandIn");
    });
    eng::Object& lang = w.createObject("Languge");
    lang.addComponent<Vaultmere::Languge>().language = "English";
    // The language object has to outlive the change to "Zero", as captions are looked up there
    // too.
    w.keepOnLoad(lang);
    Vaultmere::buildSoundSv(w);
    // Without a hub the caller must choose the connection itself before opening the search.
    if (hub) room().useHub(*hub);
}

MatchClient::~MatchClient() {
    // The world goes first because it uses the folder. The error code keeps a failed removal from
    // throwing out of the destructor.
    world_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

Launcher& MatchClient::openMatching(int rating, const std::function<void(LobbyDeck&)>& tweak) {
    LobbyDeck deck = starterLobbyDeck(name);
    deck.sendTTAN = rating;
    deck.userInfoIndate = "info-" + name;
    deck.userTicketIndate = "ticket-" + name;
    deck.userWindowIndate = "window-" + name;
    // Runs last, so a test can override any value set above.
    if (tweak) tweak(deck);
    return openMatchingLine(*world_, deck);
}

Launcher* MatchClient::launcher() {
    return world_->findComponent<Launcher>();
}

bool runAll(const std::vector<MatchClient*>& clients, const std::function<bool()>& cond, float maxSeconds,
            float dt) {
    for (float t = 0; t < maxSeconds; t += dt) {
        if (cond()) return true;
        for (MatchClient* c : clients)
            c->world().step(dt);
    }
    // A final check, so a condition met by the very last step still counts.
    return cond();
}

void stepAll(const std::vector<MatchClient*>& clients, float seconds, float dt) {
    runAll(
        clients, [] { return false; }, seconds, dt);
}

ZeroM* zeroOf(MatchClient& c) {
    return c.world().findComponent<ZeroM>();
}

bool pairIntoZero(MatchClient& red, MatchClient& blue, int rating) {
    std::vector<MatchClient*> both{&red, &blue};
    // Red must be alone in the room first, or the sides could be swapped.
    red.openMatching(rating);
    if (!runAll(
            both, [&] { return red.launcher() && red.launcher()->inRoom; }, 2))
        return false;
    blue.openMatching(rating);
    return runAll(
        both, [&] { return red.world().activeScene() == "Zero" && blue.world().activeScene() == "Zero"; },
        10);
}

int errorsWith(eng::World& w, std::string_view text) {
    return w.log().count(eng::LogKind::Error, text);
}

} // namespace tt::testing

#include "app/game_setup.h"

#include "cards/toy_panel.h"

#include "abilities/toy_abilities.h"
#include "battle/battle_scene.h"
#include "battle/stat_seed.h"
#include "battle/toy_magazine.h"
#include "cards/deck_editor.h"
#include "economy/castle_panel.h"
#include "economy/reward_screens.h"
#include "economy/shop_panel.h"
#include "engine/presentation.h"
#include "engine/ui.h"
#include "lobby/lobby_scene.h"
#include "match/computer_opponent.h"
#include "match/computer_part.h"
#include "match/lobby_deck.h"
#include "match/waiting_op.h"
#include "match/zero_scene.h"
#include "previews/castle_preview_slot.h"
#include "previews/toy_preview_slot.h"
#include "records/captions.h"
#include "records/records.h"
#include "records/save_notice.h"
#include "records/saver.h"
#include "records/sound.h"
#include "records/templates.h"
#include "records/toys.h"
#include "services/backend/net_service.h"
#include "services/backend/sqlite_service.h"
#include "services/backend/world_client.h"
#include "services/rooms/room_client.h"
#include "settlement/replay_referee.h"
#include "social/filter_chat.h"
#include "social/social_panel.h"
#include "startup/loading.h"
#include "tutorial/rule_book.h"
#include "tutorial/tutorial_hub.h"
#include "ui/scenes.h"

#include <iostream>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
bool startSeededBattle(eng::World& w, std::string_view language, std::string& error) {
    Vaultmere::setLanguage(w, Vaultmere::languageFromName(chooseLanguage(w, language)));
    Vaultmere::watchDamagedSaves(w);
    auto seeded =
        tt::seedStatRecords(Vaultmere::Saver::of(w), tt::seedChartDir(), tt::SeedMode::FillUnfilled);
    if (!seeded.ok) {
        error = "the toy stats could not be read: " + seeded.error;
        return false;
    }
    return startComputerBattle(w);
}

bool startSeededBattle(eng::World& w) {
    std::string error;
    if (startSeededBattle(w, {}, error)) return true;
    w.log().error(error);
    return false;
}

bool startComputerBattle(eng::World& w) {
    return startComputerBattle(w, tt::starterLobbyDeck("Player"));
}

bool startComputerBattle(eng::World& w, const tt::LobbyDeck& me) {
    tt::installAbilities(w);
    tt::installChatFilter(w);
    tt::registerBattleScene(w);
    tt::addComputerPart(w);
    addBattleScreenParts(w);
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

std::string localeLanguage() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(var); v && *v)
            return std::string(Vaultmere::languageName(Vaultmere::languageForLocale(v)));
    return {};
}

std::string chooseLanguage(eng::World& world, std::string_view asked) {
    // The player's record keeps the choice, as the start-up keeps it.
    auto& saver = Vaultmere::Saver::of(world);
    Vaultmere::GameSd game = saver.Load<Vaultmere::GameSd>("gameData");
    std::string chosen(asked);
    if (chosen.empty() && (game.language == "Korean" || game.language == "English")) return game.language;
    if (chosen.empty()) chosen = localeLanguage();
    if (chosen.empty()) chosen = world.device().systemLanguage == "Korean" ? "Korean" : "English";
    if (game.language != chosen) {
        game.language = chosen;
        saver.Save(game, "gameData");
    }
    return chosen;
}

std::string dataFolderProblem(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return "cannot create it: " + ec.message();
    if (!fs::is_directory(dir, ec)) return "it is not a folder";
    const fs::path probe = fs::path(dir) / ".toytactics-write-check";
    {
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        out << "ok";
        out.flush();
        if (!out) {
            fs::remove(probe, ec);
            return "files cannot be written in it";
        }
    }
    fs::remove(probe, ec);
    if (ec) return "files written in it cannot be removed: " + ec.message();
    return {};
}

backend::SqliteOptions embeddedBackendOptions(const std::string& dataDir) {
    backend::SqliteOptions o;
    o.folder = backend::SqliteService::defaultFolder(dataDir);
    // Local play is settled as the network server settles it, never from the game's own word.
    o.referee = tt::replayReferee();
    return o;
}

std::unique_ptr<backend::Service> makeBackend(const front::Options& opts, const std::string& dataDir,
                                              std::string& error) {
    try {
        if (!opts.backendHost.empty()) {
            backend::NetworkServiceSettings net;
            net.host = opts.backendHost;
            net.port = opts.backendPort;
            for (const front::ServerAt& other : opts.backendFallbacks)
                net.fallbacks.push_back({other.host, other.port});
            net.tls = opts.backendTls;
            net.caFile = opts.backendCa;
            net.log = [](const std::string& m) { std::cerr << "toytactics: back end: " << m << "\n"; };
            return std::make_unique<backend::NetworkService>(net);
        }
        return std::make_unique<backend::SqliteService>(embeddedBackendOptions(dataDir));
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
}

void registerGame(eng::World& world) {
    records::registerTemplates(world);
    tt::installAbilities(world);
    tt::installChatFilter(world);
    tt::installToyPreviewSlot(world);
    tt::installCastlePreviewSlot(world);
    tt::registerBattleScene(world);
    tt::addComputerPart(world);
    addBattleScreenParts(world);
    tt::registerMatchScreens(world);
    startup::registerStartup(world);
    tt::registerLobby(world);
    tt::addRosterToLobby(world);
    tt::registerDeckEditor(world); // the deck panel on the lobby's toy panel, after the roster it arms
    social::installSocialPanel(world);
    tt::registerRewards(world);
    tt::registerCastlePanel(world);
    tt::registerShop(world);
    tt::registerRuleBook(world); // the settings popup offers the rule book once it exists
    tt::registerTutorial(world);
}

namespace {

// Before each connection to the relay: the back end's relay ticket for the signed-in player. Without
// one (not signed in yet, or a back end that issues none or cannot be reached) the connection goes
// without, which a relay that does not ask for tickets takes and one that does refuses, saying why.
void fetchRelayPass(eng::World& world, std::function<void(rooms::RelayPass)> done) {
    if (!backend::hasClient(world) || !backend::client(world).signedIn()) {
        done({});
        return;
    }
    backend::client(world).relayTicket([&world, done](const backend::Reply& r) {
        if (!r.ok()) {
            if (r.status != "501")
                world.log().warning("room: no relay ticket: " + r.status + " " + r.message);
            done({});
            return;
        }
        done({r.json.value("player", std::string()), r.json.value("ticket", std::string())});
    });
}

} // namespace

Relay relayOf(const front::Options& opts) {
    return {opts.relayHost, opts.relayPort, opts.relayTls, opts.relayCa};
}

rooms::NetworkSettings relaySettings(eng::World& world, const Relay& relay) {
    rooms::NetworkSettings net;
    net.host = relay.host;
    net.port = relay.port;
    net.tls = relay.tls;
    net.caFile = relay.caFile;
    net.pass = [&world](std::function<void(rooms::RelayPass)> done) {
        fetchRelayPass(world, std::move(done));
    };
    return net;
}

bool startGame(eng::World& world, backend::Service& service, std::string_view language, std::string& error,
               const Relay& relay) {
    (void)error; // nothing it does today can fail: the charts come from the back end, through "Loading"
    // A language asked for on the command line is kept; otherwise "Loading" picks the saved one, else
    // the system's.
    if (!language.empty())
        Vaultmere::setLanguage(world, Vaultmere::languageFromName(chooseLanguage(world, language)));
    Vaultmere::watchDamagedSaves(world);
    backend::attach(world, service);
    if (auto* net = dynamic_cast<backend::NetworkService*>(&service))
        // A back end failing over to another server is still there for the watchdog: the player sees
        // the "reconnecting" line instead of the offline warning and a trip back through "Loading".
        tt::setConnectionProbe(
            world, [net] { return net->connected() || net->reconnecting(); },
            [net] { return net->reconnecting(); });
    auto& rooms = rooms::roomClient(world);
    if (relay.host.empty()) {
        rooms.useNoService();
    } else {
        rooms.useNetwork(relaySettings(world, relay));
    }
    registerGame(world);
    world.loadScene(ui::kLoadingScene);
    return true;
}

void startGame(eng::World& world, backend::Service& service) {
    std::string error;
    startGame(world, service, {}, error);
}

} // namespace app

#pragma once
// The game's side of the executable: how its World is made, which back end it talks to, which scenes
// and templates it has and the scene it starts in ("Loading"). Kept in one place so the front end never
// needs to know.

#include "frontend/options.h"

#include "engine/world.h"
#include "match/lobby_deck.h"
#include "services/backend/sqlite_service.h"
#include "services/rooms/room_client.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace backend {
class Service;
}

namespace app {

// The phone-portrait screen the game is laid out for; the front end scales it into the window.
inline constexpr int kScreenWidth = 1080;
inline constexpr int kScreenHeight = 1920;

eng::WorldOptions worldOptions(const front::Options& opts, const std::string& dataDir);

// The embedded store's options as the game opens it in `dataDir`: its folder there, and the referee
// that settles local matches by replaying them, as the network server does.
backend::SqliteOptions embeddedBackendOptions(const std::string& dataDir);

// The back end of this run: the network one when the options name one (--backend HOST:PORT), else the
// embedded store in the data folder's "backend" folder. Null with `error` set when it cannot be opened.
std::unique_ptr<backend::Service> makeBackend(const front::Options& opts, const std::string& dataDir,
                                              std::string& error);

// Attaches a back-end client over `service` (which must outlive the World), registers every scene and
// template of the game and loads "Loading", in the language asked for (`language` "Korean" or
// "English"; empty: the one saved last time, else the system's). False, with the reason in `error`,
// when the game cannot start.
//
// `relay` is where the fight button looks for an opponent (a toytactics-rooms server, --relay); with
// no host there is no room service, and the player gets the computer after the wait.
// `tls` reaches it over TLS, checking its certificate against `caFile` (empty: the system's roots). A
// relay that lets in only signed-in players is shown the back end's relay ticket for this player.
struct Relay {
    std::string host;
    std::uint16_t port = 0;
    bool tls = false;
    std::string caFile;
};
Relay relayOf(const front::Options& opts);
// The World's room-client settings for `relay` (`world` must outlive them).
rooms::NetworkSettings relaySettings(eng::World& world, const Relay& relay);
bool startGame(eng::World& world, backend::Service& service, std::string_view language, std::string& error,
               const Relay& relay = {});
void startGame(eng::World& world, backend::Service& service);

// Registers every scene and template of the game (no back end, no scene loaded).
void registerGame(eng::World& world);

// Today's match against the computer, with the lobby's deck (the lobby's fight button starts it) or the
// player's starter deck. The stat records must be filled (the start-up's chart import does that).
bool startComputerBattle(eng::World& world, const tt::LobbyDeck& deck);
bool startComputerBattle(eng::World& world);
// The same for tools and tests that start the battle without the start-up: the language is chosen as
// at start-up and the records are first filled from the seed charts where they are not. False, with
// the reason in `error`, when the seed charts cannot be read or written.
bool startSeededBattle(eng::World& world, std::string_view language, std::string& error);
bool startSeededBattle(eng::World& world);

// The language the game starts in: the one asked for, else the one in the player's record ("gameData"),
// else the system locale's (LC_ALL, LC_MESSAGES, LANG). The choice is written to the record.
std::string chooseLanguage(eng::World& world, std::string_view asked);
// The language of the system locale (LC_ALL, LC_MESSAGES, LANG), "Korean" or "English"; empty when none
// is set.
std::string localeLanguage();

// Whether files can be written in the folder: a probe file is written and removed. Empty when they can,
// else what went wrong.
std::string dataFolderProblem(const std::string& dir);

} // namespace app

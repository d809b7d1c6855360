// A signed-in account on the back end with its five rows, and the lobby opened on it as the player sees
// it, for the lobby's screen tests against the back end.
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "engine/world.h"
#include "frontend/screen_check.h"
#include "lobby/lobby_scene.h"
#include "records/records.h"
#include "records/saver.h"
#include "services/backend/client.h"
#include "services/backend/fault_service.h"
#include "services/backend/holdings.h"
#include "services/backend/sqlite_service.h"

namespace lobbytest {

// The columns each of the five rows starts with (the back end's defaults for the rest).
struct Rows {
    std::vector<backend::Column> userInfo, userTicket, toy, toyCastle, userWindow;
};

// Signs up `id`, names the player `nick`, inserts the rows and returns the record that points at them
// (the caller adds what else its record holds, then saves it).
inline Vaultmere::GameSd signUp(backend::SqliteService& operatorSide, backend::Client& c,
                                const std::string& id, const std::string& nick, Rows rows) {
    Vaultmere::GameSd g;
    EXPECT_TRUE(c.initialize().ok());
    backend::Reply up = c.customSignUp(id, "pw_" + id + "_secret");
    EXPECT_TRUE(up.ok()) << up.status;
    EXPECT_TRUE(c.storeTokens(up).ok());
    EXPECT_TRUE(c.createNickname(nick).ok());
    // The player inserts the rows with what it may choose; what the game's operations would have granted
    // the operator sets.
    std::vector<backend::RowUpdate> granted;
    auto insert = [&](const char* table, std::vector<backend::Column>& cols) {
        std::vector<backend::Column> chosen;
        std::vector<backend::Column> held;
        for (auto& col : cols)
            (backend::heldBecause(table, col.name) ? held : chosen).push_back(std::move(col));
        backend::Reply r = c.insertRow(table, std::move(chosen));
        EXPECT_TRUE(r.ok()) << table << ": " << r.status;
        const std::string id = r.json.value("inDate", "");
        if (!held.empty()) {
            backend::RowUpdate u = backend::update(table, id);
            for (const auto& col : held)
                std::visit([&](const auto& v) { u.set(col.name, v); }, col.value);
            granted.push_back(std::move(u));
        }
        return id;
    };
    g.userName = nick;
    g.Tutorial = true;
    g.userInfoIndate = insert("userInfo", rows.userInfo);
    g.userTicketIndate = insert("userTicket", rows.userTicket);
    g.toyIndate = insert("toy", rows.toy);
    g.toyCastleIndate = insert("toyCastle", rows.toyCastle);
    g.userWindowIndate = insert("userWindow", rows.userWindow);
    if (!granted.empty()) {
        backend::Reply r = operatorSide.operatorWrite(backend::transactionArgs(granted));
        EXPECT_TRUE(r.ok()) << r.status << " " << r.message;
    }
    return g;
}

// What a lobby screen test holds: the fault layer over the test's service, the World whose client calls
// it, and the screen on that World. close() lets them go in the order they depend on each other.
struct LobbySession {
    std::unique_ptr<backend::FaultService> faults;
    std::unique_ptr<eng::World> owned = std::make_unique<eng::World>();
    eng::World& world = *owned;
    std::unique_ptr<front::ScreenSession> screen;
    void close() {
        screen.reset();
        owned.reset(); // before the service its client calls
        faults.reset();
    }
};

// Saves the record, loads the lobby and opens a screen session on it, after `frames` frames.
inline std::unique_ptr<front::ScreenSession> openLobby(eng::World& w, const Vaultmere::GameSd& g,
                                                       int frames) {
    EXPECT_TRUE(Vaultmere::Saver::of(w).Save(g, "gameData"));
    tt::registerLobby(w);
    w.loadScene(tt::kLobbyScene);
    w.step(1.f / 60);
    auto screen = std::make_unique<front::ScreenSession>(w);
    EXPECT_TRUE(screen->ok()) << screen->error();
    screen->frames(frames);
    return screen;
}

} // namespace lobbytest

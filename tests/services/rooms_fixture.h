#pragma once
// Small helpers for the room-service tests: a player (a World with its room client and a recorder of
// the client's notices) and a board endpoint whose handlers record what they received.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/world.h"
#include "services/rooms/rooms.h"

namespace roomtest {

// Records the client's notices as short words, in order.
struct Notices : rooms::RoomListener {
    std::vector<std::string> seen;
    void onConnectedToServer() override { seen.push_back("connected"); }
    void onJoinedLobby() override { seen.push_back("lobby"); }
    void onJoinedRoom() override { seen.push_back("joined"); }
    void onJoinRandomFailed(rooms::FailCode, const std::string&) override { seen.push_back("randomFailed"); }
    void onJoinRoomFailed(rooms::FailCode, const std::string&) override { seen.push_back("joinFailed"); }
    void onCreateRoomFailed(rooms::FailCode, const std::string&) override { seen.push_back("createFailed"); }
    void onPlayerEntered(int p) override { seen.push_back("entered " + std::to_string(p)); }
    void onPlayerLeft(int p) override { seen.push_back("left " + std::to_string(p)); }
    void onDisconnected(const std::string& why) override {
        seen.push_back("disconnected");
        reason = why;
    }
    int count(const std::string& word) const {
        int n = 0;
        for (const auto& s : seen)
            n += s == word;
        return n;
    }
    bool has(const std::string& word) const { return count(word) > 0; }
    std::string reason;
};

// An endpoint's component: every handler appends "<sender>:<call>(<args>)" to `got`.
class Board : public eng::Component, public rooms::Relayed {
  public:
    std::vector<std::string> got;

    void Put(rooms::Sender from, int v) {
        got.push_back(std::to_string(from.player) + ":Put(" + std::to_string(v) + ")");
    }
    void MovingToy(rooms::Sender from, const std::string& tile, const std::string& toy, int price) {
        got.push_back(std::to_string(from.player) + ":MovingToy(" + tile + "," + toy + "," +
                      std::to_string(price) + ")");
    }
    void Mixed(int i, float f, bool b, std::string_view t) {
        got.push_back("Mixed(" + std::to_string(i) + "," + std::to_string(f) + "," + (b ? "true" : "false") +
                      "," + std::string(t) + ")");
    }
    void Ping() { got.push_back("Ping"); }

    const rooms::CallTable& relayedCalls() const override {
        static const rooms::CallTable table = rooms::CallTable{}
                                                  .add("Put", &Board::Put)
                                                  .add("MovingToy", &Board::MovingToy)
                                                  .add("Mixed", &Board::Mixed)
                                                  .add("Ping", &Board::Ping);
        return table;
    }
};

// A scene with one endpoint "Board" (the same id on every client).
inline void addBoardScene(eng::World& w, const std::string& scene) {
    w.scenes().add(scene, [](eng::World& world) {
        auto& o = world.createObject("Board");
        o.addComponent<Board>();
        o.addComponent<rooms::RoomView>("Board");
    });
}

struct Player {
    std::unique_ptr<eng::World> world = std::make_unique<eng::World>();
    rooms::RoomClient& rc = rooms::roomClient(*world);
    Notices notices;

    Player() { rc.addListener(notices); }
    ~Player() { rc.removeListener(notices); }

    Board* board() const {
        auto* o = world->find("Board");
        return o ? o->getComponent<Board>() : nullptr;
    }
    rooms::RoomView* view() const {
        auto* o = world->find("Board");
        return o ? o->getComponent<rooms::RoomView>() : nullptr;
    }
    void step() { world->step(); }
    // Connects to a relay at this loopback port with the lobby and scene sync on and the board scene
    // ready to load.
    void connectTo(std::uint16_t port, float timeoutSeconds) {
        connectWith({"127.0.0.1", port, timeoutSeconds});
    }
    void connectWith(const rooms::NetworkSettings& settings) {
        rc.useNetwork(settings);
        rc.setAutoJoinLobby(true);
        rc.setAutoSyncScene(true);
        addBoardScene(*world, "battle");
        rc.connect("1");
    }
};

// Steps every player's World (about 1 ms apart) until cond holds; false after `limit`.
inline bool stepUntil(const std::vector<std::unique_ptr<Player>>& players, const std::function<bool()>& cond,
                      std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        for (auto& p : players)
            if (p) p->step();
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

} // namespace roomtest

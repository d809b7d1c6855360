#pragma once
// The room-service client: one per World. It pairs this player with another in a room and relays named
// calls between the room's clients. Everything it reports (callbacks, relayed calls, player-count
// changes) happens on the World's frame loop; the network transport's I/O runs on a thread of its own
// inside the transport and is never seen by the game.
//
//   auto& rc = rooms::roomClient(world);        // created on first use, lives as long as the World
//   rc.useHub(hub);                              // tests: an in-process LocalHub shared by several Worlds
//   rc.useNetwork({"127.0.0.1", 27615});         // the game: the relay server toytactics-rooms
//   rc.setAutoJoinLobby(true); rc.setAutoSyncScene(true);
//   rc.addListener(*this);                       // a component that also implements RoomListener
//   rc.connect("1");                             // repeated requests while connecting do nothing more
//   ... onJoinedLobby -> rc.joinRandomRoom({{"roomgrade", "silver"}});
//   ... onJoinRandomFailed -> rc.createRoom(nick, {.maxPlayers = 2, .props = {{"roomgrade", "silver"}},
//                                                 .lobbyProps = {"roomgrade"}});
//   if (rc.playerCount() == 2) ...; rc.isMasterClient(); rc.loadSceneSynced("Zero");
//
// Relayed calls go through a RoomView endpoint (room_view.h).

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "services/rooms/protocol.h"
#include "services/rooms/room_types.h"

namespace eng {
class World;
}

namespace rooms {

class LocalHub;
class RoomView;
class Transport;

// Proof of a back-end sign-in, for a relay that requires one: the player's id and a relay ticket the
// back end signed for it. Empty: none (such a relay then refuses the connection, with the reason).
struct RelayPass {
    std::string player, ticket;
};

// Where the network transport connects. The defaults reach a relay server on this machine.
struct NetworkSettings {
    NetworkSettings(std::string host_ = "127.0.0.1", std::uint16_t port_ = 27615, float connectTimeout = 5.0f)
        : host(std::move(host_)), port(port_), connectTimeoutSeconds(connectTimeout) {}

    std::string host;
    std::uint16_t port;
    float connectTimeoutSeconds;
    // TLS: needed for a relay that listens off loopback. Its certificate is checked against `caFile` (a
    // PEM file; empty = the system's trusted roots) and the host name.
    bool tls = false;
    std::string caFile;
    // Asked for a pass before each connection (also to the process a player is sent to), on the
    // World's frame; it calls `done` once, on the frame too (say, from a back-end client's
    // completion). Empty: no pass is sent.
    std::function<void(std::function<void(RelayPass)> done)> pass;
};

// Receives the client's notices, on the World's frame loop. Override what you need. A listener removes
// itself from its client when destroyed.
class RoomListener {
  public:
    virtual void onConnectedToServer() {}
    virtual void onJoinedLobby() {}
    virtual void onJoinedRoom() {}
    virtual void onJoinRandomFailed(FailCode, const std::string& /*message*/) {}
    virtual void onJoinRoomFailed(FailCode, const std::string& /*message*/) {}
    virtual void onCreateRoomFailed(FailCode, const std::string& /*message*/) {}
    virtual void onPlayerEntered(int /*player*/) {}
    virtual void onPlayerLeft(int /*player*/) {}
    virtual void onDisconnected(const std::string& /*reason*/) {}

  protected:
    RoomListener() = default;
    RoomListener(const RoomListener&) = delete;
    RoomListener& operator=(const RoomListener&) = delete;
    virtual ~RoomListener();

  private:
    friend class RoomClient;
    class RoomClient* client_ = nullptr;
};

class RoomClient {
  public:
    explicit RoomClient(eng::World& world);
    ~RoomClient();
    RoomClient(const RoomClient&) = delete;
    RoomClient& operator=(const RoomClient&) = delete;

    eng::World& world() const { return world_; }

    // --- transport (choose before connect; a change drops the current connection) ---
    void useHub(LocalHub& hub);
    void useNetwork(NetworkSettings settings = {});
    // No room service at all (a game started without a relay): connect() does nothing, so a player
    // waiting for an opponent is never paired and gets the computer after the wait.
    void useNoService();
    // A transport of the caller's own (a test's stand-in for a service that misbehaves).
    void setTransport(std::unique_ptr<Transport> t);
    bool hasService() const { return !offline_; }

    // --- options ---
    void setAutoJoinLobby(bool on) { autoJoinLobby_ = on; }
    void setAutoSyncScene(bool on) { autoSyncScene_ = on; }
    bool autoSyncScene() const { return autoSyncScene_; }

    // --- connection ---
    // Starts connecting (to the network relay when no transport was chosen). Has no further effect while
    // connecting or connected. Reports onConnectedToServer, then (auto lobby) onJoinedLobby.
    void connect(std::string_view gameVersion);
    bool isConnected() const { return state_ == State::Connected; }
    bool isConnecting() const { return state_ == State::Connecting; }
    bool inLobby() const { return inLobby_; }
    void joinLobby();
    // Leaves the room and the service; harmless when not connected. Reports onDisconnected.
    void disconnect();

    // --- rooms ---
    // An open, visible room with free places whose lobby-listed properties equal `filter` (empty: any);
    // maxPlayers 0 = any size. Reports onJoinedRoom or onJoinRandomFailed.
    void joinRandomRoom(const Props& filter = {}, int maxPlayers = 0);
    // An empty name lets the service choose a unique one. Reports onJoinedRoom or onCreateRoomFailed.
    void createRoom(std::string_view name, const RoomOptions& options);
    // Reports onJoinedRoom or onJoinRoomFailed.
    void joinRoom(std::string_view name);
    void leaveRoom();
    bool inRoom() const { return room_.has_value(); }
    const RoomState* room() const { return room_ ? &*room_ : nullptr; }
    // Players in the current room, 0 outside a room. The other player's departure shows as a drop.
    int playerCount() const { return room_ ? static_cast<int>(room_->players.size()) : 0; }
    void setRoomVisible(bool visible);
    void setRoomOpen(bool open);
    // Whether this client is the room's master (its first player still present). False outside a room.
    bool isMasterClient() const { return room_ && room_->master != 0 && room_->master == localPlayer_; }
    // This client's player number in the room (1 for the room's creator), 0 outside a room.
    int localPlayer() const { return room_ ? localPlayer_ : 0; }

    // --- scenes ---
    // Loads the scene here; when this client is the master and scene sync is on, the room's other clients
    // follow. A synced load of the scene that is already active or loading is ignored.
    void loadSceneSynced(std::string_view scene);

    // --- listeners ---
    void addListener(RoomListener& l);
    void removeListener(RoomListener& l);

    // --- relayed calls (normally reached through RoomView) ---
    // Returns false (and logs) when not in a room or the call is not sendable (too many arguments, name
    // too long, message over the size cap).
    bool sendCall(std::string_view view, std::string_view name, Target target, Args args);
    void sendOwner(std::string_view view, int owner);
    void sendAnimator(std::string_view view, std::vector<std::pair<std::string, Value>> params);

    // Endpoint registry (RoomView does this when created and destroyed).
    // The owner of an endpoint: the player who took it last while still in the room, else the master.
    int ownerOf(std::string_view view) const;
    void registerView(RoomView& view);
    void unregisterView(RoomView& view);
    RoomView* findView(std::string_view id) const;

    // One frame of work: takes the transport's messages, runs callbacks and delivers relayed calls.
    // Called by the client's own pump component each frame; tests may call it directly.
    void frame();

    // Diagnostics.
    std::size_t heldCalls() const { return held_.size(); }
    long delivered() const { return delivered_; }

  private:
    enum class State { Idle, Connecting, Connected };
    struct Held {
        Message m;
        int framesWaited = 0;
    };
    void handle(Message& m);
    void route(Message&& m);
    void deliver(const Message& m);
    void releaseHeld();
    void follow(const std::string& scene);
    void dropConnection(const std::string& reason);
    template <class F> void notify(F&& f);
    bool sendToService(Message&& m);
    void roomRequest(Message&& m, Kind failKind);
    void resetSession();
    void changeRoom(std::optional<bool> visible, std::optional<bool> open);

    void followRedirect(Message& m);
    void openTransport(); // with the pass, once it came

    eng::World& world_;
    std::unique_ptr<Transport> transport_;
    // Where the network transport connects, and the version it says hello with, so that a player sent
    // to another relay process (the one holding the room) can connect there.
    std::optional<NetworkSettings> network_;
    std::string version_;
    // Sent to another process: the room and the ticket of the seat held there, until joined or refused.
    struct Redirected {
        std::string room, ticket;
        bool random = false; // a random join: its failure is reported as one
        bool lobby = false;  // was in the lobby: joins it again there, without a second notice
    };
    std::optional<Redirected> redirected_;
    bool quietLobby_ = false;
    bool randomPending_ = false; // the last room request was a random join
    State state_ = State::Idle;
    bool autoJoinLobby_ = false;
    bool offline_ = false;
    bool autoSyncScene_ = false;
    bool inLobby_ = false;
    std::optional<RoomState> room_;
    int localPlayer_ = 0;
    std::vector<RoomListener*> listeners_;
    std::unordered_map<std::string, RoomView*> views_;
    std::unordered_map<std::string, int> owners_; // endpoint id -> owner player, as ordered by the service
    std::deque<Held> held_;                       // calls waiting for a scene load or their endpoint
    std::unordered_set<std::string> retired_;     // endpoints of this room gone here (with their scene)
    std::deque<Message> local_;                   // notices made here, reported at the next frame
    std::vector<Message> inbox_;
    std::string loadingScene_; // a load this client started through the room, until it is done
    long generation_ = 0;      // bumped when the connection is dropped or replaced
    long delivered_ = 0;
    std::shared_ptr<char> alive_ = std::make_shared<char>(); // a pass that comes late finds it gone
};

// The World's room client, created on first use.
RoomClient& roomClient(eng::World& world);

} // namespace rooms

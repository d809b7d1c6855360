#include "services/rooms/room_client.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "engine/world.h"
#include "services/rooms/room_directory.h"
#include "services/rooms/room_view.h"
#include "services/rooms/transport.h"

namespace rooms {

// The relays' addresses as the directory hands them out (room_directory.h); the client follows them.
bool parseHostPort(const std::string& text, std::string& host, int& port) {
    auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
    const std::string digits = text.substr(colon + 1);
    if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    const int p = std::stoi(digits);
    if (p <= 0 || p > 65535) return false;
    host = text.substr(0, colon);
    port = p;
    return true;
}

namespace {
// A call for an endpoint that does not exist yet waits this many frames (outside scene loads) for it to
// appear, then is dropped with a log line. About five seconds at 60 frames per second: long enough for a
// scene's objects made a little after the load, short enough not to pile up calls for a scene this
// client never enters.
constexpr int kHoldFrames = 300;
// At most this many calls wait at once (a scene load held back for long, a flooding peer); beyond it new
// ones are dropped with a log line. The game's own traffic stays far below it.
constexpr std::size_t kMaxHeldCalls = 4096;
} // namespace

RoomListener::~RoomListener() {
    if (client_) client_->removeListener(*this);
}

RoomClient::RoomClient(eng::World& world) : world_(world) {
    world_.frameStartSystems().push_back([this] { frame(); });
}

RoomClient::~RoomClient() {
    for (auto* l : listeners_)
        if (l) l->client_ = nullptr;
    for (auto& [id, v] : views_)
        v->registeredWith_ = nullptr;
    if (transport_) transport_->close();
}

RoomClient& roomClient(eng::World& world) {
    return world.service<RoomClient>();
}

// --- transport ---

void RoomClient::setTransport(std::unique_ptr<Transport> t) {
    if (transport_) transport_->close();
    transport_ = std::move(t);
    offline_ = false;
    resetSession();
}

// Forgets the connection's state; whatever was still in flight for it is ignored.
void RoomClient::resetSession() {
    ++generation_;
    state_ = State::Idle;
    inLobby_ = false;
    room_.reset();
    localPlayer_ = 0;
    held_.clear();
    retired_.clear();
    redirected_.reset();
    quietLobby_ = false;
}

void RoomClient::useHub(LocalHub& hub) {
    network_.reset();
    setTransport(makeHubTransport(hub, world_));
}

void RoomClient::useNetwork(NetworkSettings settings) {
    network_ = settings;
    setTransport(makeNetworkTransport(settings));
}

void RoomClient::useNoService() {
    setTransport(nullptr);
    offline_ = true;
}

bool RoomClient::sendToService(Message&& m) {
    if (!transport_ || state_ != State::Connected) return false;
    std::string text = encode(m);
    if (text.size() > kMaxMessageBytes) {
        world_.log().error("room: \"" + std::string(kindWord(m.kind)) + "\" message of " +
                           std::to_string(text.size()) + " bytes is over the " +
                           std::to_string(kMaxMessageBytes) + " byte cap; not sent");
        return false;
    }
    transport_->send(std::move(m), std::move(text));
    return true;
}

// --- connection ---

void RoomClient::connect(std::string_view gameVersion) {
    if (state_ != State::Idle || offline_) return;
    if (!transport_) useNetwork();
    version_ = std::string(gameVersion);
    state_ = State::Connecting;
    openTransport();
}

void RoomClient::openTransport() {
    if (!network_ || !network_->pass) {
        transport_->open(version_);
        return;
    }
    const long gen = generation_;
    network_->pass([this, gen, alive = std::weak_ptr<char>(alive_)](RelayPass pass) {
        // Dropped, replaced or gone meanwhile: the pass belongs to a connection that is no more.
        if (alive.expired() || gen != generation_ || state_ != State::Connecting || !transport_) return;
        transport_->open(version_, pass);
    });
}

void RoomClient::joinLobby() {
    Message m;
    m.kind = Kind::JoinLobby;
    sendToService(std::move(m));
}

void RoomClient::disconnect() {
    if (state_ == State::Idle) return;
    if (transport_) transport_->close(); // the same transport can connect again
    resetSession();
    Message notice;
    notice.kind = Kind::Closed;
    notice.text = "disconnected";
    notice.code = -1; // a notice only: the state is already reset
    local_.push_back(std::move(notice));
}

void RoomClient::dropConnection(const std::string& reason) {
    if (transport_) transport_->close();
    resetSession();
    notify([&](RoomListener& l) { l.onDisconnected(reason); });
}

// --- rooms ---

// Sends a room request; without a connection the failure notice comes on the next frame.
void RoomClient::roomRequest(Message&& m, Kind failKind) {
    room_.reset();
    localPlayer_ = 0;
    held_.clear();
    retired_.clear();
    if (sendToService(std::move(m))) return;
    Message f;
    f.kind = failKind;
    f.code = static_cast<int>(FailCode::NotConnected);
    f.text = "not connected, or the request is too large";
    local_.push_back(std::move(f));
}

void RoomClient::joinRandomRoom(const Props& filter, int maxPlayers) {
    Message m;
    m.kind = Kind::JoinRandom;
    m.filter = filter;
    m.code = maxPlayers;
    randomPending_ = true;
    roomRequest(std::move(m), Kind::RandomFailed);
}

void RoomClient::createRoom(std::string_view name, const RoomOptions& options) {
    Message m;
    m.kind = Kind::Create;
    m.text = std::string(name);
    m.options = options;
    randomPending_ = false;
    roomRequest(std::move(m), Kind::CreateFailed);
}

void RoomClient::joinRoom(std::string_view name) {
    Message m;
    m.kind = Kind::Join;
    m.text = std::string(name);
    randomPending_ = false;
    roomRequest(std::move(m), Kind::JoinFailed);
}

void RoomClient::leaveRoom() {
    if (!room_) return;
    room_.reset();
    localPlayer_ = 0;
    held_.clear();
    retired_.clear();
    Message m;
    m.kind = Kind::Leave;
    sendToService(std::move(m));
}

void RoomClient::changeRoom(std::optional<bool> visible, std::optional<bool> open) {
    // The service takes these from the master only.
    if (!room_ || !isMasterClient()) return;
    Message m;
    m.kind = Kind::SetRoom;
    if (visible) room_->visible = m.options.visible = *visible;
    if (open) room_->open = m.options.open = *open;
    m.setVisible = visible.has_value();
    m.setOpen = open.has_value();
    sendToService(std::move(m));
}

void RoomClient::setRoomVisible(bool visible) {
    changeRoom(visible, std::nullopt);
}
void RoomClient::setRoomOpen(bool open) {
    changeRoom(std::nullopt, open);
}

// --- scenes ---

void RoomClient::loadSceneSynced(std::string_view scene) {
    std::string name(scene);
    if (loadingScene_ == name && world_.sceneLoadPending()) return;
    loadingScene_ = name;
    world_.loadScene(name);
    if (autoSyncScene_ && isMasterClient()) {
        Message m;
        m.kind = Kind::Scene;
        m.text = name;
        sendToService(std::move(m));
    }
}

void RoomClient::follow(const std::string& scene) {
    if (!autoSyncScene_) return;
    bool pending = world_.sceneLoadPending();
    if (pending || (world_.activeScene() == scene)) return; // already there or on the way
    loadingScene_ = scene;
    world_.loadScene(scene);
}

// --- listeners ---

void RoomClient::addListener(RoomListener& l) {
    if (l.client_ == this) return;
    if (l.client_) l.client_->removeListener(l);
    l.client_ = this;
    listeners_.push_back(&l);
}

void RoomClient::removeListener(RoomListener& l) {
    // Leave a hole while notices are running; holes are swept after.
    for (auto*& p : listeners_)
        if (p == &l) p = nullptr;
    l.client_ = nullptr;
}

template <class F> void RoomClient::notify(F&& f) {
    for (std::size_t i = 0; i < listeners_.size(); ++i)
        if (auto* l = listeners_[i]) f(*l);
    std::erase(listeners_, nullptr);
}

// --- relayed calls ---

bool RoomClient::sendCall(std::string_view view, std::string_view name, Target target, Args args) {
    auto refuse = [&](const std::string& why) {
        world_.log().error("room: call \"" + std::string(name) + "\" not sent: " + why);
        return false;
    };
    if (!room_) return refuse("not in a room");
    if (args.size() > kMaxCallArgs) return refuse("more than " + std::to_string(kMaxCallArgs) + " arguments");
    if (name.empty() || name.size() > kMaxNameLength || view.empty() || view.size() > kMaxNameLength)
        return refuse("bad call or endpoint name");
    Message m;
    m.kind = Kind::Call;
    m.text = std::string(view);
    m.name = std::string(name);
    m.target = target;
    m.args = std::move(args);
    return sendToService(std::move(m));
}

void RoomClient::sendOwner(std::string_view view, int owner) {
    if (!room_) return;
    if (ownerOf(view) == owner) return;
    // The service passes on a change only from the endpoint's owner to a player in the room; a request
    // it would drop is not applied here either, so this client never believes it owns what it does not.
    if (ownerOf(view) != localPlayer_ ||
        std::find(room_->players.begin(), room_->players.end(), owner) == room_->players.end()) {
        world_.log().warning("room: the endpoint \"" + std::string(view) + "\" is player " +
                             std::to_string(ownerOf(view)) + "'s; not given to player " +
                             std::to_string(owner));
        return;
    }
    owners_[std::string(view)] = owner;
    Message m;
    m.kind = Kind::Owner;
    m.text = std::string(view);
    m.code = owner;
    sendToService(std::move(m));
}

void RoomClient::sendAnimator(std::string_view view, std::vector<std::pair<std::string, Value>> params) {
    if (!room_ || params.empty()) return;
    Message m;
    m.kind = Kind::Anim;
    m.text = std::string(view);
    m.params = std::move(params);
    sendToService(std::move(m));
}

int RoomClient::ownerOf(std::string_view view) const {
    if (!room_) return 0;
    auto it = owners_.find(std::string(view));
    if (it != owners_.end() &&
        std::find(room_->players.begin(), room_->players.end(), it->second) != room_->players.end())
        return it->second;
    return room_->master; // nobody took it, or its owner has left
}

void RoomClient::registerView(RoomView& view) {
    auto [it, fresh] = views_.try_emplace(view.id(), &view);
    if (!fresh && it->second != &view) {
        world_.log().error("room: two endpoints with the id \"" + view.id() +
                           "\"; the second one gets no calls");
        return;
    }
    view.registeredWith_ = this;
}

void RoomClient::unregisterView(RoomView& view) {
    auto it = views_.find(view.id());
    if (it != views_.end() && it->second == &view) {
        views_.erase(it);
        if (room_) retired_.insert(view.id());
    }
    view.registeredWith_ = nullptr;
}

RoomView* RoomClient::findView(std::string_view id) const {
    auto it = views_.find(std::string(id));
    return it == views_.end() ? nullptr : it->second;
}

// --- the frame ---

void RoomClient::frame() {
    if (!loadingScene_.empty() && !world_.sceneLoadPending()) loadingScene_.clear();
    while (!local_.empty()) {
        Message m = std::move(local_.front());
        local_.pop_front();
        handle(m);
    }
    if (transport_) {
        inbox_.clear();
        transport_->poll(inbox_);
        long gen = generation_;
        for (auto& m : inbox_) {
            handle(m);
            if (gen != generation_) break; // dropped or replaced: the rest belongs to the old connection
        }
        inbox_.clear();
    }
    releaseHeld();
}

// The room is on another relay process: connect there and take the seat held for this player. The
// game sees no disconnect, only the join (or its failure) it asked for.
void RoomClient::followRedirect(Message& m) {
    std::string host;
    int port = 0;
    if (!network_ || !parseHostPort(m.name, host, port)) {
        world_.log().error("room: sent to \"" + m.name.substr(0, kMaxNameLength) +
                           "\", which is not reachable");
        const bool random = randomPending_;
        const std::string why = "the room's server is not reachable";
        if (random)
            notify([&](RoomListener& l) { l.onJoinRandomFailed(FailCode::NotFound, why); });
        else
            notify([&](RoomListener& l) { l.onJoinRoomFailed(FailCode::NotFound, why); });
        return;
    }
    Redirected next{m.text, m.ticket, randomPending_, inLobby_};
    NetworkSettings to = *network_;
    to.host = host;
    to.port = static_cast<std::uint16_t>(port);
    useNetwork(to);
    redirected_ = std::move(next);
    state_ = State::Connecting;
    openTransport();
}

void RoomClient::handle(Message& m) {
    switch (m.kind) {
    case Kind::Redirect:
        if (state_ == State::Connected) followRedirect(m);
        return;
    case Kind::Welcome:
        if (state_ != State::Connecting) return;
        state_ = State::Connected;
        if (redirected_) {
            if (redirected_->lobby) {
                quietLobby_ = true;
                joinLobby();
            }
            Message join;
            join.kind = Kind::Join;
            join.text = redirected_->room;
            join.ticket = redirected_->ticket;
            sendToService(std::move(join));
            return;
        }
        notify([](RoomListener& l) { l.onConnectedToServer(); });
        if (autoJoinLobby_ && state_ == State::Connected) joinLobby();
        return;
    case Kind::Lobby:
        inLobby_ = true;
        if (std::exchange(quietLobby_, false)) return;
        notify([](RoomListener& l) { l.onJoinedLobby(); });
        return;
    case Kind::Joined:
        redirected_.reset();
        room_ = std::move(m.room);
        localPlayer_ = m.player;
        owners_.clear();
        held_.clear();
        retired_.clear();
        notify([](RoomListener& l) { l.onJoinedRoom(); });
        if (room_ && !room_->scene.empty()) follow(room_->scene); // a late joiner follows the master
        return;
    case Kind::RandomFailed:
        notify([&](RoomListener& l) { l.onJoinRandomFailed(static_cast<FailCode>(m.code), m.text); });
        return;
    case Kind::JoinFailed:
        if (redirected_ && std::exchange(redirected_, std::nullopt)->random) {
            notify([&](RoomListener& l) { l.onJoinRandomFailed(FailCode::NoMatch, m.text); });
            return;
        }
        notify([&](RoomListener& l) { l.onJoinRoomFailed(static_cast<FailCode>(m.code), m.text); });
        return;
    case Kind::CreateFailed:
        notify([&](RoomListener& l) { l.onCreateRoomFailed(static_cast<FailCode>(m.code), m.text); });
        return;
    case Kind::Entered:
    case Kind::Left:
    case Kind::RoomChanged: {
        // Only news of the room this client is in (one left a moment ago may still be talking).
        if (!room_ || room_->name != m.room.name) return;
        room_ = std::move(m.room);
        int who = m.player;
        if (m.kind == Kind::Entered) notify([&](RoomListener& l) { l.onPlayerEntered(who); });
        if (m.kind == Kind::Left) notify([&](RoomListener& l) { l.onPlayerLeft(who); });
        return;
    }
    case Kind::Owner:
        // This client's own changes were applied when sent. Another player's counts only when it was
        // that player's to give: a service that passed on anything must not let a peer take this
        // client's endpoints.
        if (!room_ || m.player == localPlayer_) return;
        if (ownerOf(m.text) != m.player) {
            world_.log().warning("room: player " + std::to_string(m.player) + " claimed the endpoint \"" +
                                 m.text.substr(0, kMaxNameLength) + "\" of player " +
                                 std::to_string(ownerOf(m.text)) + "; ignored");
            return;
        }
        owners_[m.text] = m.code;
        return;
    case Kind::Scene:
        if (room_) follow(m.text);
        return;
    case Kind::Call:
    case Kind::Anim:
        if (room_) route(std::move(m));
        return;
    case Kind::Closed:
        if (m.code == -1)
            notify([&](RoomListener& l) { l.onDisconnected(m.text); });
        else
            dropConnection(m.text);
        return;
    default:
        return;
    }
}

// Delivers now, or holds the call: during a scene load everything waits (so the new scene's endpoints
// get it, not the old scene's of the same id), and behind an earlier held call of the same endpoint.
void RoomClient::route(Message&& m) {
    bool blocked = world_.sceneLoadPending() ||
                   std::any_of(held_.begin(), held_.end(), [&](const Held& h) { return h.m.text == m.text; });
    if (!blocked && findView(m.text)) {
        deliver(m);
        return;
    }
    if (held_.size() >= kMaxHeldCalls) {
        world_.log().error("room: too many calls waiting; dropped \"" + m.name + "\" for \"" + m.text + "\"");
        return;
    }
    held_.push_back({std::move(m), 0});
}

void RoomClient::releaseHeld() {
    if (held_.empty() || world_.sceneLoadPending()) return;
    // First pick what can go (handlers below may change held_), then deliver in order.
    std::vector<Message> ready;
    std::unordered_set<std::string> waiting; // endpoints with an earlier call still held
    for (auto it = held_.begin(); it != held_.end();) {
        const std::string& id = it->m.text;
        if (!waiting.count(id)) {
            if (findView(id)) {
                ready.push_back(std::move(it->m));
                it = held_.erase(it);
                continue;
            }
            if (++it->framesWaited > kHoldFrames) {
                // A repeated handshake's last calls may outlive the endpoint they were for, gone with its
                // scene: expected, and nothing to tell. A call for an endpoint this room never had here is
                // a fault.
                if (retired_.count(id))
                    world_.log().info("room: a late call \"" + it->m.name + "\" for the endpoint \"" + id +
                                      "\", gone with its scene, is dropped");
                else
                    world_.log().error("room: dropped call \"" + it->m.name + "\" for the endpoint \"" + id +
                                       "\", which does not exist here");
                it = held_.erase(it);
                continue;
            }
        }
        waiting.insert(id);
        ++it;
    }
    long gen = generation_;
    for (std::size_t i = 0; i < ready.size(); ++i) {
        if (gen != generation_ || !room_) return; // left or dropped by a handler: the rest is lost
        if (world_.sceneLoadPending()) {
            // A handler started a load: the rest waits for the new scene, ahead of anything held since.
            for (std::size_t k = ready.size(); k-- > i;)
                held_.push_front({std::move(ready[k]), 0});
            return;
        }
        deliver(ready[i]);
    }
}

void RoomClient::deliver(const Message& m) {
    RoomView* view = findView(m.text);
    if (!view) return;
    ++delivered_;
    if (m.kind == Kind::Anim) {
        if (auto* sync = view->object().getComponent<AnimatorSync>()) sync->apply(m.params);
        return;
    }
    view->receive(m.name, m.args, Sender{m.player});
}

} // namespace rooms

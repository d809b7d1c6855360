/*
 * Runs the rooms of one service process: it takes client messages, changes room state and hands
 * the resulting notices to a delivery callback. A client is added first and must say hello before
 * it can enter a room; handle() then dispatches its messages, with join() and leave() as the
 * places where membership changes. Both refresh the derived player list and master before anyone
 * is told, so notices carry the state after the change. An optional directory lists rooms for
 * other processes and arbitrates their seats, and optional recording keeps a sealed log of the
 * calls made while a room is full.
 */
#include "services/rooms/room_core.h"

#include <algorithm>

namespace rooms {

namespace {
// Rooms hold at most two players, whatever a client asks for.
constexpr int kRoomSize = 2;
} // namespace

RoomCore::RoomCore(Deliver deliver) : deliver_(std::move(deliver)) {}
RoomCore::~RoomCore() = default;

// Recording starts in join(), so a room that is already full when this is called gets no record
// until somebody joins it again. Calling it again replaces the key and hand-over and restarts the
// serial at 0.
void RoomCore::keepRecords(const netbase::SealKey& key, std::string origin, RecordHandOver handOver) {
    recording_ = std::make_unique<Recording>(Recording{key, std::move(origin), std::move(handOver), 0});
}

// Closes the record at the first departure. The seal is computed over the same text that is handed
// over, and the room's record is cleared before the callback runs, so a later pairing in this room
// starts a fresh one.
void RoomCore::endRecord(Room& r, int leaving) {
    if (!r.record || !recording_) return;
    r.record->left(leaving);
    SealedRecord done{r.record->text(), netbase::sealOf(r.record->text(), recording_->key)};
    r.record.reset();
    if (recording_->handOver) recording_->handOver(std::move(done));
}

std::vector<std::string> RoomCore::listedRooms() const {
    std::vector<std::string> out;
    for (const auto& r : rooms_)
        if (r->listed) out.push_back(r->state.name);
    return out;
}

// Returns 0 when the client is unknown, outside a room or alone there, so 0 cannot serve as a
// client id. Rooms hold two at most, so the first other member is the only one.
ClientId RoomCore::roommate(ClientId id) const {
    auto it = clients_.find(id);
    if (it == clients_.end() || !it->second.room) return 0;
    for (const auto& m : it->second.room->members)
        if (m.id != id) return m.id;
    return 0;
}

RoomListing RoomCore::listing(const Room& r) const {
    RoomListing l;
    l.name = r.state.name;
    l.version = r.version;
    l.maxPlayers = r.state.maxPlayers;
    l.open = r.state.open;
    l.visible = r.state.visible;
    l.members = static_cast<int>(r.members.size());
    // A key listed for the lobby but absent from the room's properties is skipped, not published
    // with an empty value.
    for (const auto& key : r.state.lobbyProps) {
        auto p = r.state.props.find(key);
        if (p != r.state.props.end()) l.lobbyProps[key] = p->second;
    }
    return l;
}

// A seat of a room listed in the directory is taken there, so that a player sent here by another
// process, holding a ticket, and a player here cannot both get the last one.
bool RoomCore::takeSeat(Room& r, const std::string& ticket) {
    // Outside the directory no ticket can be valid, so a join without one passes and a join with
    // one is turned down. For a listed room the call has an effect in the directory, so callers
    // make it last, after the checks that could still refuse the join.
    if (!r.listed || !directory_) return ticket.empty();
    return ticket.empty() ? directory_->takeSeat(r.state.name) : directory_->redeem(r.state.name, ticket);
}

// Holds a seat in another process's room and sends the client there; false when there is none.
bool RoomCore::redirect(ClientId id, const Client& c, const Props& filter, int maxPlayers,
                        const std::string& named) {
    if (!directory_) return false;
    // An empty `named` asks for a match by filter and size, as a random join does; a Join passes
    // the room's name with no filter and size 0. The client's version goes along in both cases.
    auto seat = directory_->holdSeat(c.version, filter, maxPlayers, named);
    if (!seat) return false;
    Message m;
    m.kind = Kind::Redirect;
    m.text = std::move(seat->room);
    m.name = std::move(seat->address);
    m.ticket = std::move(seat->ticket);
    tell(id, std::move(m));
    return true;
}

void RoomCore::addClient(ClientId id) {
    // Adding an id that is already known changes nothing: its room and hello state stay.
    clients_.try_emplace(id);
}

void RoomCore::removeClient(ClientId id) {
    auto it = clients_.find(id);
    if (it == clients_.end()) return;
    // Leaving comes before the erase because leave() works on the client's entry and has to tell
    // the roommate and the directory.
    leave(id, it->second);
    clients_.erase(it);
}

void RoomCore::tell(ClientId id, Message m) {
    ClientId to[] = {id};
    deliver_(to, m);
}

// Sends to the members other than `except`; the default of 0 excludes nobody, since 0 is no
// client's id. Nothing is delivered when no recipient remains.
void RoomCore::tellRoom(Room& r, const Message& m, ClientId except) {
    scratch_.clear();
    for (const auto& mem : r.members)
        if (mem.id != except) scratch_.push_back(mem.id);
    if (!scratch_.empty()) deliver_(scratch_, m);
}

void RoomCore::fail(ClientId id, Kind kind, FailCode code, std::string text) {
    Message m;
    m.kind = kind;
    m.code = static_cast<int>(code);
    m.text = std::move(text);
    tell(id, std::move(m));
}

// Rebuilds the player list from the members, so it must run after each membership change and
// before the state is sent. The master keeps the role while present; then it passes to the
// longest-present member, as members are appended in join order. If players 1 and 2 are in and 1
// leaves, 2 becomes master and stays so when 3 joins.
void RoomCore::syncState(Room& r) {
    r.state.players.clear();
    for (const auto& mem : r.members)
        r.state.players.push_back(mem.player);
    bool masterHere = std::any_of(r.members.begin(), r.members.end(),
                                  [&](const Member& mem) { return mem.player == r.state.master; });
    if (!masterHere) r.state.master = r.members.empty() ? 0 : r.members.front().player;
}

bool RoomCore::present(const Room& r, int player) const {
    return std::any_of(r.members.begin(), r.members.end(),
                       [&](const Member& m) { return m.player == player; });
}

// The endpoint's owner is the player given it last while still here, else the master.
bool RoomCore::mayGive(const Room& r, int sender, const std::string& endpoint, int to) const {
    auto it = r.owners.find(endpoint);
    int owner = it != r.owners.end() && present(r, it->second) ? it->second : r.state.master;
    if (sender != owner || !present(r, to)) return false;
    // The cap applies to new endpoints only: one that already has an entry can still change hands
    // when the table is full.
    return it != r.owners.end() || r.owners.size() < kMaxOwnedEndpoints;
}

bool RoomCore::matches(const Room& r, const Client& c, const Props& filter, int maxPlayers) const {
    // Clients of different versions are never paired by a random join, even when the filter fits.
    if (!r.state.open || !r.state.visible || r.version != c.version) return false;
    if (static_cast<int>(r.members.size()) >= r.state.maxPlayers) return false;
    // A requested size of 0 accepts any room; otherwise the size must be equal, so asking for 1
    // does not match a room for 2.
    if (maxPlayers != 0 && maxPlayers != r.state.maxPlayers) return false;
    for (const auto& [key, want] : filter) {
        // Only properties the room lists in the lobby can be matched on.
        const auto& lp = r.state.lobbyProps;
        if (std::find(lp.begin(), lp.end(), key) == lp.end()) return false;
        auto p = r.state.props.find(key);
        if (p == r.state.props.end() || p->second != want) return false;
    }
    return true;
}

// The caller must have taken the client out of its former room and claimed the seat already;
// nothing is checked here.
void RoomCore::join(ClientId id, Client& c, Room& r) {
    c.room = &r;
    // Player numbers only go up within a room and are not reused, so a number held by someone who
    // left cannot come to mean the next player.
    c.player = r.nextPlayer++;
    r.members.push_back({id, c.player});
    // A record begins when the second player arrives, so a room created for one never has one.
    // With origin "a" and a serial of 0, the first record is named "a-1", the next "a-2", counted
    // across rooms.
    if (recording_ && !r.record && r.members.size() == static_cast<std::size_t>(kRoomSize)) {
        r.record = std::make_unique<RecordWriter>(
            recording_->origin + "-" + std::to_string(++recording_->serial), r.state.name);
        for (const Member& mem : r.members) {
            auto seated = clients_.find(mem.id);
            r.record->seat(mem.player, seated != clients_.end() ? seated->second.id : std::string());
        }
    }
    syncState(r);
    if (r.listed && directory_) directory_->update(listing(r));
    Message joined;
    joined.kind = Kind::Joined;
    joined.player = c.player;
    joined.room = r.state;
    // The newcomer gets the full state, including the scene to load; the others get Entered and
    // not the newcomer, hence the exception below.
    tell(id, std::move(joined));
    Message entered;
    entered.kind = Kind::Entered;
    entered.player = c.player;
    entered.room = r.state;
    tellRoom(r, entered, id);
}

// Does nothing outside a room, so requests can call it unconditionally. When the last member goes,
// the room is destroyed here, and pointers to it held elsewhere are no longer valid.
void RoomCore::leave(ClientId id, Client& c) {
    Room* r = c.room;
    if (!r) return;
    // The number is kept because the client's own is reset below, while the record, the owners
    // table and the Left notice still need it.
    int who = c.player;
    endRecord(*r, who);
    c.room = nullptr;
    c.player = 0;
    std::erase_if(r->members, [&](const Member& m) { return m.id == id; });
    if (r->members.empty()) {
        // The directory entry goes first, as its name is read from the room that the next
        // statement destroys.
        if (r->listed && directory_) directory_->remove(r->state.name);
        std::erase_if(rooms_, [&](const std::unique_ptr<Room>& p) { return p.get() == r; });
        return;
    }
    std::erase_if(r->owners, [&](const auto& e) { return e.second == who; }); // back to the master
    syncState(*r);
    if (r->listed && directory_) directory_->update(listing(*r));
    Message left;
    left.kind = Kind::Left;
    left.player = who;
    left.room = r->state;
    tellRoom(*r, left);
}

void RoomCore::relay(ClientId id, Client& c, Message&& m, bool includeSender) {
    if (!c.room) return; // nothing to relay to; a call after leaving is simply lost
    // The sender's number is stamped here over whatever the message carried, so receivers can rely
    // on it.
    m.player = c.player;
    if (c.room->record && m.kind == Kind::Call) c.room->record->call(c.player, m.text, m.name, m.args);
    tellRoom(*c.room, m, includeSender ? 0 : id);
}

// Returns false only for a kind that clients do not send; refused or ignored requests, and
// messages from an unknown id, still return true.
bool RoomCore::handle(ClientId id, Message&& m) {
    auto it = clients_.find(id);
    if (it == clients_.end()) return true;
    Client& c = it->second;
    // Before hello, the three requests that expect an answer fail with NotConnected. Other kinds
    // go on to the main switch, where they have no effect on a room because the client is in none.
    if (m.kind != Kind::Hello && !c.hello) {
        switch (m.kind) {
        case Kind::JoinRandom:
            fail(id, Kind::RandomFailed, FailCode::NotConnected, "say hello first");
            return true;
        case Kind::Create:
            fail(id, Kind::CreateFailed, FailCode::NotConnected, "say hello first");
            return true;
        case Kind::Join:
            fail(id, Kind::JoinFailed, FailCode::NotConnected, "say hello first");
            return true;
        default:
            break;
        }
    }
    switch (m.kind) {
    case Kind::Hello: {
        c.version = std::move(m.text);
        c.id = std::move(m.name);
        c.hello = true;
        Message w;
        w.kind = Kind::Welcome;
        tell(id, std::move(w));
        return true;
    }
    case Kind::JoinLobby: {
        if (!c.hello) return true;
        c.inLobby = true;
        Message l;
        l.kind = Kind::Lobby;
        tell(id, std::move(l));
        return true;
    }
    case Kind::JoinRandom: {
        // Leaving comes first, so a client whose search then fails is outside its old room as
        // well.
        leave(id, c);
        for (auto& r : rooms_)
            if (matches(*r, c, m.filter, m.code) && takeSeat(*r, {})) {
                join(id, c, *r);
                return true;
            }
        if (redirect(id, c, m.filter, m.code, {})) return true;
        fail(id, Kind::RandomFailed, FailCode::NoMatch, "no open room matches");
        return true;
    }
    case Kind::Create: {
        leave(id, c);
        std::string name = std::move(m.text);
        auto taken = [&](const std::string& n) {
            return std::any_of(rooms_.begin(), rooms_.end(),
                               [&](const std::unique_ptr<Room>& r) { return r->state.name == n; });
        };
        if (name.empty()) {
            // A generated name is retried until no room here has it; a name the client chose is
            // refused instead.
            do
                name = directory_ ? directory_->uniqueName() : "room-" + std::to_string(++roomSerial_);
            while (taken(name));
        } else if (taken(name)) {
            fail(id, Kind::CreateFailed, FailCode::NameTaken, "a room of that name exists");
            return true;
        }
        auto r = std::make_unique<Room>();
        r->state.name = std::move(name);
        int size = m.options.maxPlayers;
        // Sizes of 0, below 0 or above 2 become 2; only 1 and 2 are kept as asked.
        r->state.maxPlayers = (size <= 0 || size > kRoomSize) ? kRoomSize : size;
        r->state.visible = m.options.visible;
        r->state.open = m.options.open;
        r->state.props = std::move(m.options.props);
        r->state.lobbyProps = std::move(m.options.lobbyProps);
        r->version = c.version;
        if (directory_) {
            auto l = listing(*r);
            // The creator has not joined yet, so the listing would say 0; publishing 1 counts the
            // creator's seat from the start.
            l.members = 1;
            auto listed = directory_->publish(l);
            if (listed == RoomDirectory::Publish::Taken) {
                fail(id, Kind::CreateFailed, FailCode::NameTaken, "a room of that name exists");
                return true;
            }
            // A result other than Taken or Listed still creates the room, but it stays unlisted
            // and can be joined only through this process.
            r->listed = listed == RoomDirectory::Publish::Listed;
        }
        rooms_.push_back(std::move(r));
        join(id, c, *rooms_.back());
        return true;
    }
    case Kind::Join: {
        leave(id, c);
        auto r = std::find_if(rooms_.begin(), rooms_.end(), [&](const std::unique_ptr<Room>& p) {
            return p->state.name == m.text && p->version == c.version;
        });
        // A client that arrives with a ticket is not redirected again, so it cannot be passed on
        // from process to process.
        if (r == rooms_.end()) {
            // Elsewhere, perhaps; a ticket is only good for the room of the process that issued it.
            if (!m.ticket.empty() || !redirect(id, c, {}, 0, m.text))
                fail(id, Kind::JoinFailed, FailCode::NotFound, "no such room");
        } else if (!(*r)->state.open)
            fail(id, Kind::JoinFailed, FailCode::Refused, "the room is closed");
        else if (static_cast<int>((*r)->members.size()) >= (*r)->state.maxPlayers || !takeSeat(**r, m.ticket))
            fail(id, Kind::JoinFailed, FailCode::RoomFull, "the room is full");
        else
            join(id, c, **r);
        return true;
    }
    case Kind::Leave:
        leave(id, c);
        // A client that had joined the lobby is told it is back there, even if it was in no room.
        if (c.inLobby) {
            Message l;
            l.kind = Kind::Lobby;
            tell(id, std::move(l));
        }
        return true;
    case Kind::SetRoom: {
        if (!c.room || c.player != c.room->state.master) return true;
        // The two flags say which fields the message carries, so an unset one leaves the room's
        // value alone. The master receives the resulting RoomChanged as well.
        if (m.setVisible) c.room->state.visible = m.options.visible;
        if (m.setOpen) c.room->state.open = m.options.open;
        if (c.room->listed && directory_) directory_->update(listing(*c.room));
        Message ch;
        ch.kind = Kind::RoomChanged;
        ch.room = c.room->state;
        tellRoom(*c.room, ch);
        return true;
    }
    case Kind::Call:
        relay(id, c, std::move(m), m.target == Target::All);
        return true;
    case Kind::Owner:
        if (!c.room || !mayGive(*c.room, c.player, m.text, m.code)) return true;
        // The table changes before the relay, and the sender is included, so both clients learn of
        // ownership changes in the order decided here.
        c.room->owners[m.text] = m.code;
        relay(id, c, std::move(m), true);
        return true;
    case Kind::Anim:
        relay(id, c, std::move(m), false);
        return true;
    case Kind::Scene:
        // Only the master's loads are followed; the room remembers the scene for later joiners.
        if (!c.room || c.player != c.room->state.master) return true;
        // Copied before the message is moved into relay(); the Joined notice later hands it to
        // newcomers as part of the state.
        c.room->state.scene = m.text;
        relay(id, c, std::move(m), false);
        return true;
    default:
        return false; // a service-side kind sent by a client
    }
}

} // namespace rooms

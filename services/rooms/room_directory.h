#pragma once
// A room list shared by several relay processes, so that a player on one process finds the open rooms
// of all of them. Each process lists the rooms it holds; a process is the only one that writes its rooms'
// player counts, while the seats themselves are taken through the directory, atomically, whichever
// process asks: two processes after the last seat of one room cannot both get it. A seat in another
// process's room is held for a player under a ticket, which that process redeems when the player
// arrives (and which lapses when the player never does). Listings lapse unless their owner refreshes
// them, so the rooms of a process that died vanish on their own.

#include <optional>
#include <string>
#include <vector>

#include "services/rooms/room_types.h"

namespace rooms {

struct RoomListing {
    std::string name;
    std::string version;
    int maxPlayers = 2;
    bool open = true;
    bool visible = true;
    int members = 0;
    Props lobbyProps; // only the properties a random join can filter on
};

// A seat held in another process's room: where to go and what to show there.
struct HeldSeat {
    std::string address; // host:port of the process holding the room
    std::string room;
    std::string ticket;
};

// "host:port" -> host and port; false when it is not of that form.
bool parseHostPort(const std::string& text, std::string& host, int& port);

class RoomDirectory {
  public:
    virtual ~RoomDirectory() = default;
    // A room name no other process will choose.
    virtual std::string uniqueName() = 0;
    // Lists a new room of this process, its creator already seated. Taken when any process has a room
    // of that name; Unlisted when the directory cannot be reached (the room then stays local).
    enum class Publish { Listed, Taken, Unlisted };
    virtual Publish publish(const RoomListing& room) = 0;
    // Takes a free seat of this process's own room for a player here.
    virtual bool takeSeat(const std::string& room) = 0;
    // Holds a seat for a player here in another process's room: the named one, or else the oldest open,
    // visible room of `version` whose listed properties match `filter` (maxPlayers 0 = any size).
    virtual std::optional<HeldSeat> holdSeat(const std::string& version, const Props& filter, int maxPlayers,
                                             const std::string& named) = 0;
    // A player came with a ticket for one of this process's rooms: true (and the seat is now taken)
    // when the ticket is still held for that room.
    virtual bool redeem(const std::string& room, const std::string& ticket) = 0;
    // The room's players or its open/visible flags changed.
    virtual void update(const RoomListing& room) = 0;
    // The room closed.
    virtual void remove(const std::string& room) = 0;
    // Keeps this process's rooms listed for another lease.
    virtual void refresh(const std::vector<std::string>& rooms) = 0;
};

} // namespace rooms

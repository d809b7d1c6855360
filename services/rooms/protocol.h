#pragma once
// The messages between a room client and the service, and their JSON form on the wire. The in-process
// hub passes the same messages without encoding them.
//
// client -> service   {"k":"hello","v":"1"[,"id":"player","pt":"relay ticket"]}  {"k":"lobby"}
// {"k":"random","f":{..},"m":0}
//                     {"k":"create","r":"name","o":{"vis":true,"open":true,"max":2,"p":{..},"lp":[..]}}
//                     {"k":"join","r":"name"[,"tk":"ticket"]}  {"k":"leave"}
//                     {"k":"room","vis":false,"open":false}
//                     {"k":"call","e":"BattleHub","n":"MovingToy","t":"all","a":["07","Adam",3]}
//                     {"k":"scene","sc":"Zero"}  {"k":"owner","e":"view","p":2}
//                     {"k":"anim","e":"view","a":{"Fist":true}}
// service -> client   welcome, lobby, joined {room, me}, randomFailed/joinFailed/createFailed {c, m},
//                     entered/left {p, room}, roomChanged {room}, redirect {r, at, tk} (the room is on
//                     another relay process: join it there with the ticket), and call/scene/owner/anim
//                     stamped with the sender's player number "s".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/rooms/room_types.h"

namespace rooms {

enum class Kind : std::uint8_t {
    // client -> service
    Hello,
    JoinLobby,
    JoinRandom,
    Create,
    Join,
    Leave,
    SetRoom,
    // relayed through the room (both directions; the service stamps the sender)
    Call,
    Scene,
    Owner,
    Anim,
    // service -> client
    Welcome,
    Lobby,
    Joined,
    RandomFailed,
    JoinFailed,
    CreateFailed,
    Entered,
    Left,
    RoomChanged,
    Redirect, // the room is on another process: go there (name = host:port) and join it with the ticket
    // made by a transport, never on the wire: the connection ended (text = reason)
    Closed,
};

const char* kindWord(Kind k);

struct Message {
    Kind kind = Kind::Hello;
    std::string text;   // Hello: version; Create/Join: room name; Scene: scene; failures: reason;
                        // Call/Owner/Anim: endpoint id; Closed: reason
    std::string name;   // Call: call name; Redirect: the process's host:port; Hello: the player's id
    std::string ticket; // Join (after a redirect) and Redirect: the seat held in the room; Hello: the
                        // back end's relay ticket (for a relay that requires a sign-in)
    Target target = Target::All;
    Args args;                                         // Call
    std::vector<std::pair<std::string, Value>> params; // Anim
    Props filter;                                      // JoinRandom
    RoomOptions options;                               // Create; SetRoom: visible/open as flagged
    bool setVisible = false, setOpen = false;          // SetRoom
    int player = 0; // relayed: the sender; Owner: also the new owner in `code`; Entered/Left: who; Joined: me
    int code = 0;   // JoinRandom: max players; failures: FailCode; Owner: the new owner
    RoomState room; // Joined, Entered, Left, RoomChanged
};

// JSON text of a message (texts with invalid UTF-8 are written with replacement characters).
std::string encode(const Message& m);

// Parses and checks the shape of one message: known kind, fields of the right types, names within
// kMaxNameLength, at most kMaxCallArgs scalar arguments, ints within 32 bits, finite floats.
// On failure returns nothing and sets `error` to the reason.
std::optional<Message> decode(std::string_view text, std::string& error);

} // namespace rooms

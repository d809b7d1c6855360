#pragma once
// Plain value types shared by the room client, the in-process hub, the network transport and the relay
// server. No engine types here: the server and the load client use them too.

#include <cstddef>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace rooms {

// One argument of a relayed call. Calls carry 32-bit ints, floats, bools and texts, in order.
using Value = std::variant<int, float, bool, std::string>;
using Args = std::vector<Value>;

// The longest call the game sends is the deck exchange with 28 arguments.
inline constexpr std::size_t kMaxCallArgs = 28;
// Names of calls, endpoints, rooms, properties and scenes are short words; anything longer is refused.
inline constexpr std::size_t kMaxNameLength = 64;
// A text argument (chat bubble, nickname) is bounded by the message cap of 8 KiB as a whole.
inline constexpr std::size_t kMaxMessageBytes = 8 * 1024;

enum class ValueKind { Int, Float, Bool, Text };
ValueKind kindOf(const Value& v);
const char* kindName(ValueKind k);

// Who receives a relayed call. All includes the sender: its own copy travels through the service so
// every client applies the calls of a room in the same order.
enum class Target { All, Others };

// A handler's optional first parameter: the player number of the client that sent the call, as stamped
// by the service (a client cannot speak for another).
struct Sender {
    int player = 0;
};

using Props = std::map<std::string, std::string>;

struct RoomOptions {
    bool visible = true;
    bool open = true;
    int maxPlayers = 2;                  // 0 = no limit (the service still holds rooms of at most two)
    Props props;                         // custom room properties, e.g. {"roomgrade": "silver"}
    std::vector<std::string> lobbyProps; // the properties a random join can filter on
};

// The room this client is in, as last reported by the service.
struct RoomState {
    std::string name;
    int maxPlayers = 2;
    bool visible = true;
    bool open = true;
    Props props;
    std::vector<std::string> lobbyProps;
    std::vector<int> players; // player numbers in join order; the first is 1
    int master = 0;           // the room's first player still present
    std::string scene;        // the last scene the master loaded through loadSceneSynced
};

// Why a request failed (given to the failure callbacks with a short text).
enum class FailCode { NoMatch = 1, NameTaken = 2, RoomFull = 3, NotFound = 4, Refused = 5, NotConnected = 6 };

} // namespace rooms

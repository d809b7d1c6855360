#pragma once
// The relay's short way for the messages it passes on most: calls and animator parameters. Instead of
// parsing one into a Message and writing it out again for every recipient, the relay checks its bytes
// in one pass and passes them on with the sender's player number put in front.
//
// The short way is taken only where it is sure: a message in a plain form that decode() would accept
// with the same meaning. Anything else (another kind, a \u escape, a field the service does not know,
// a repeated field, a sender number the client wrote itself, a bad value) is left to decode(), which
// accepts or refuses it as before.

#include <optional>
#include <string>
#include <string_view>

#include "services/rooms/protocol.h"

namespace rooms {

struct RelayedHead {
    Kind kind = Kind::Call; // Call or Anim
    Target target = Target::All;
};

// The kind and target of a call or animator message in `text`, when it is in the plain form above.
std::optional<RelayedHead> scanRelayed(std::string_view text);

// `text` (a message scanRelayed() took) with "s":player as its first field, written into `out`
// (whose capacity is reused).
void stampSender(std::string_view text, int player, std::string& out);

} // namespace rooms

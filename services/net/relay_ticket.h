#pragma once
// A relay ticket: the back end's word that a player is signed in, for a relay that requires a back-end
// session. The back end signs it (signing.h) for the player of the session that asks, with an expiry;
// the relay holds only the public key and checks the signature, the expiry and that the ticket's player
// is the one saying hello. Sent only over connections that TLS protects off loopback. Each ticket carries
// a random one-time id: a relay lets a ticket in once, so one overheard or left behind cannot be shown
// again while it lasts.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/net/signing.h"

namespace netbase {

using WallClock = std::chrono::system_clock;

std::string issueRelayTicket(const SigningKeys& keys, std::string_view player, WallClock::time_point expires);

enum class TicketVerdict { Valid, Missing, Malformed, Forged, Expired, OtherPlayer, Used };
// Why a ticket was refused, for the relay's log and the close frame ("" for a valid one).
const char* ticketRefusal(TicketVerdict v);

// What a valid ticket says beyond its player: the relay remembers its id until it expires.
struct TicketFacts {
    std::string id;
    WallClock::time_point expires;
};

// Checks `ticket` against the back end's public key for `player` at `now` (never Used: whether a ticket
// was shown before is the relay's to know). With `facts`, a valid ticket's are set.
TicketVerdict checkRelayTicket(std::string_view ticket, std::string_view publicHex, std::string_view player,
                               WallClock::time_point now, TicketFacts* facts = nullptr);

} // namespace netbase

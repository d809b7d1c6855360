#pragma once
// A relay ticket: the back end's word that a player is signed in, for a relay that requires a back-end
// session. The back end signs it (signing.h) for the player of the session that asks, with an expiry;
// the relay holds only the public key and checks the signature, the expiry and that the ticket's player
// is the one saying hello. Sent only over connections that TLS protects off loopback.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/net/signing.h"

namespace netbase {

using WallClock = std::chrono::system_clock;

std::string issueRelayTicket(const SigningKeys& keys, std::string_view player, WallClock::time_point expires);

enum class TicketVerdict { Valid, Missing, Malformed, Forged, Expired, OtherPlayer };
// Why a ticket was refused, for the relay's log and the close frame ("" for a valid one).
const char* ticketRefusal(TicketVerdict v);

// Checks `ticket` against the back end's public key for `player` at `now`.
TicketVerdict checkRelayTicket(std::string_view ticket, std::string_view publicHex, std::string_view player,
                               WallClock::time_point now);

} // namespace netbase

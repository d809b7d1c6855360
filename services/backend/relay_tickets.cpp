// Relay tickets: a signed-in player's proof of its sign-in for a relay that requires one. The service
// signs the caller's gamer id and an expiry with the relay-ticket key it was given; the relay checks
// them with the public key alone (services/net/relay_ticket.h).
#include "services/backend/client.h"
#include "services/backend/sqlite_impl.h"
#include "services/net/relay_ticket.h"

namespace backend {

namespace {

// The game asks for a ticket just before each connection to a relay, so a few minutes cover the way
// there and a relay whose clock runs somewhat behind, while a ticket copied off a player's machine is
// soon worthless.
constexpr std::chrono::minutes kRelayTicketLife{5};

} // namespace

Reply SqliteService::Impl::relayTicket(const Caller& c) {
    if (!opt.relayTicketKeys) refuse("501", "this server issues no relay tickets");
    const auto expires =
        netbase::WallClock::time_point(std::chrono::milliseconds(nowMs())) + kRelayTicketLife;
    return Reply::okWith(
        {{"ticket", netbase::issueRelayTicket(*opt.relayTicketKeys, c.gamerId, expires)},
         {"player", c.gamerId},
         {"expires", std::chrono::duration_cast<std::chrono::seconds>(expires.time_since_epoch()).count()}});
}

void Client::relayTicket(Callback done) {
    sendLater(op::kRelayTicket, Json::object(), std::move(done));
}

} // namespace backend

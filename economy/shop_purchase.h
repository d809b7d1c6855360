#pragma once
// The shops' writes to the back end. Every purchase is one transaction that adds what is bought and
// takes the price; the back end refuses a holding below 0 ("400"), so the balance is tested against
// the server's value, not the device's copy. Nothing local changes here: the caller applies the
// result to the lobby mirror only after the reply says it was written.

#include <string>
#include <vector>

#include "economy/shop_rules.h"
#include "services/backend/reply.h"

namespace backend {
class Client;
}

namespace tt::shop {

struct PlayerRows {
    std::string userInfo, userTicket, toy, toyCastle;
};

struct Outcome {
    backend::Reply reply;
    std::string newRentalEnd; // a timed toy's new rental end (empty otherwise)
    bool ok() const { return reply.ok(); }
};

// A rotating offer as the window showed it, bought only while the shop still holds it unchanged
// ("409" "OfferChanged" otherwise). Toy offers are 1-3, piece offers 4-6.
Outcome buyOffer(backend::Client& client, const PlayerRows& rows, int pnum, const Offer& shown,
                 const Offer& current, std::string_view currentRentalEnd, eng::DateTime now);
// A time-chip bundle for money.
Outcome buyBundle(backend::Client& client, const PlayerRows& rows, int chips, int price);
// `count` tickets of the column "gold", "silver" or "bronz" at `unitPrice` each.
Outcome buyTickets(backend::Client& client, const PlayerRows& rows, const std::string& column, int count,
                   int unitPrice);

} // namespace tt::shop

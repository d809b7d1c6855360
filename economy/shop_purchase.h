#pragma once
// The shops' purchases: each is one server operation that prices the purchase from the server's
// charts, takes the price and adds what is bought ("400" short of it), once however often it is sent.
// Nothing local changes here: the caller brings the lobby's record to the balances of the reply.

#include <string>
#include <vector>

#include "economy/shop_rules.h"
#include "services/backend/reply.h"

namespace backend {
class Client;
}

namespace tt::shop {

struct Outcome {
    backend::Reply reply;
    std::string newRentalEnd; // a timed toy's new rental end (empty otherwise)
    bool ok() const { return reply.ok(); }
};

// A rotating offer as the window showed it, bought only while the shop still holds it unchanged
// ("409" "OfferChanged" otherwise, here or on the server). Toy offers are 1-3, piece offers 4-6. The
// server prices and grants it from its own tables; `newRentalEnd` is the end it wrote.
Outcome buyOffer(backend::Client& client, int pnum, const Offer& shown, const Offer& current);
// `count` of a product of the shop chart sold for money: a time-chip bundle ("TimeAtm", "TimeBag",
// "TimeChip", count 1) or tickets ("BronzeTicket", "SilverTicket", "GoldenTicket"). The server's
// chart sets the price and the grant; the reply carries "price", "granted" and the balances after.
Outcome buyProduct(backend::Client& client, const std::string& product, int count);

} // namespace tt::shop

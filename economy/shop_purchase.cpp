/*
 * Screens a purchase locally, sends it to the back end and returns the reply in an Outcome. A
 * purchase that fails the local checks gets a 4xx reply built here and never reaches the client.
 * One that passes is sent under a fresh key, and a second time when the first reply is not
 * definite.
 */
#include "economy/shop_purchase.h"

#include "services/backend/client.h"

namespace tt::shop {

namespace {

backend::Reply refused(const char* status, const char* error) {
    return backend::Reply::fail(status, error, error);
}

// A reply that says what happened; anything else leaves open whether the purchase landed, and the
// same purchase (same key) is sent once more.
bool definite(const backend::Reply& r) {
    // "409" is final, while "503" or an empty status calls for the second send.
    return r.ok() || (r.status.size() == 3 && r.status[0] == '4');
}

} // namespace

Outcome buyOffer(backend::Client& client, int pnum, const Offer& shown, const Offer& current) {
    if (pnum < 1 || pnum > kOfferCount || shown.Stuff.empty()) return {refused("400", "BadOffer"), {}};
    if (!(shown == current)) return {refused("409", "OfferChanged"), {}};
    const std::string currency = shown.Clasify == "timeChip" ? "timeChip" : "money";
    // Made once, before the first send: a new key for the resend could buy twice.
    const std::string key = backend::newActionKey();
    Outcome out;
    out.reply = client.buyOffer(key, pnum, shown.Stuff, currency, shown.Co, shown.Cost);
    if (!definite(out.reply))
        out.reply = client.buyOffer(key, pnum, shown.Stuff, currency, shown.Co, shown.Cost);
    if (out.ok()) out.newRentalEnd = out.reply.json.value("rentalEnd", std::string());
    return out;
}

Outcome buyProduct(backend::Client& client, const std::string& product, int count) {
    if (count <= 0) return {refused("400", "BadProduct"), {}};
    const std::string key = backend::newActionKey();
    Outcome out;
    out.reply = client.buyProduct(key, product, count);
    if (!definite(out.reply)) out.reply = client.buyProduct(key, product, count);
    return out;
}

} // namespace tt::shop

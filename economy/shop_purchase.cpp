#include "economy/shop_purchase.h"

#include "services/backend/client.h"

namespace tt::shop {

namespace {

backend::Reply refused(const char* status, const char* error) {
    return backend::Reply::fail(status, error, error);
}

} // namespace

Outcome buyOffer(backend::Client& client, const PlayerRows& rows, int pnum, const Offer& shown,
                 const Offer& current, std::string_view currentRentalEnd, eng::DateTime now) {
    if (pnum < 1 || pnum > kOfferCount || shown.Stuff.empty()) return {refused("400", "BadOffer"), {}};
    if (!(shown == current)) return {refused("409", "OfferChanged"), {}};
    Outcome out;
    backend::RowUpdate goods =
        pnum <= 3 ? backend::update("toy", rows.toy) : backend::update("toyCastle", rows.toyCastle);
    if (pnum <= 3) {
        goods.add(shown.Stuff + "Co", shown.Co);
        if (isTimedToy(shown.Stuff)) {
            out.newRentalEnd = eng::formatDateTime(extendedRental(currentRentalEnd, now));
            goods.set("send" + shown.Stuff + "Time", out.newRentalEnd);
        }
    } else {
        goods.add(shown.Stuff, shown.Co);
    }
    const std::string currency = shown.Clasify == "timeChip" ? "timeChip" : "money";
    out.reply = client.transactionWrite(
        {goods, backend::update("userInfo", rows.userInfo).add(currency, -shown.Cost)});
    if (!out.ok()) out.newRentalEnd.clear();
    return out;
}

Outcome buyBundle(backend::Client& client, const PlayerRows& rows, int chips, int price) {
    if (chips <= 0 || price < 0) return {refused("400", "BadProduct"), {}};
    return {client.transactionWrite(
                {backend::update("userInfo", rows.userInfo).add("timeChip", chips).add("money", -price)}),
            {}};
}

Outcome buyTickets(backend::Client& client, const PlayerRows& rows, const std::string& column, int count,
                   int unitPrice) {
    if (count <= 0 || unitPrice < 0 || (column != "gold" && column != "silver" && column != "bronz"))
        return {refused("400", "BadProduct"), {}};
    return {client.transactionWrite({backend::update("userTicket", rows.userTicket).add(column, count),
                                     backend::update("userInfo", rows.userInfo)
                                         .add("money", -static_cast<std::int64_t>(count) * unitPrice)}),
            {}};
}

} // namespace tt::shop

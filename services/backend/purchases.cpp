/*
 * Holds the fixed catalogue of what the store sells and what each pack grants, and turns receipts
 * into signed text and back. A product id from an opened receipt leads through storeProduct to
 * either a chart row or a pack name, and packGrants turns the pack name into table, column and
 * amount entries.
 */
#include "services/backend/purchases.h"

#include "services/backend/reply.h"

namespace backend {

// The pointer is to a static list, so it stays valid and must not be freed; an unknown pack gives
// null. grantTo groups entries by table, so the starter pack becomes two updates: five adds on
// toy, two on userInfo.
const std::vector<Grant>* packGrants(std::string_view pack) {
    static const std::vector<Grant> kStarter = {{"toy", "DavodCo", 20},
                                                {"toy", "VudozCo", 20},
                                                {"toy", "JustinCo", 20},
                                                {"toy", "WaldoCo", 10},
                                                {"toy", "sendWaldoEvl", 1},
                                                {"userInfo", "money", kPackMoney},
                                                {"userInfo", "timeChip", kPackTimeChips}};
    static const std::vector<Grant> kElf = [] {
        std::vector<Grant> g;
        for (int i = 1; i <= 9; ++i)
            g.push_back({"toyCastle", "ecastle" + std::to_string(i), 2});
        g.push_back({"userInfo", "money", kPackMoney});
        g.push_back({"userInfo", "timeChip", kPackTimeChips});
        return g;
    }();
    if (pack == kStarterPack) return &kStarter;
    if (pack == kElfPuzzlePack) return &kElf;
    return nullptr;
}

// An entry has either a chart row, which prices a money pack, or a pack name. grantStorePurchase
// dereferences packGrants for a named pack unchecked, so each name here must be known there.
const std::vector<StoreProduct>& storeProducts() {
    static const std::vector<StoreProduct> kProducts = {
        {"handmoney", "HandMoney", {}},    {"moneystuff", "BunchMoney", {}},
        {"piggibank", "PiggyBank", {}},    {"moneysuitcase", "MoneyCase", {}},
        {"moneyinsafe", "MoneySafe", {}},  {"moneymountine", "MoneyMountine", {}},
        {"starterpack", {}, kStarterPack}, {"elfpuzzlepack", {}, kElfPuzzlePack}};
    return kProducts;
}

const StoreProduct* storeProduct(std::string_view id) {
    for (const auto& p : storeProducts())
        if (p.id == id) return &p;
    return nullptr;
}

StoreKeys newStoreKeys() {
    return netbase::newSigningKeys();
}

// The three keys must match those openReceipt looks up, or a validly signed receipt is refused.
std::string signReceipt(const Receipt& r, const StoreKeys& keys) {
    return netbase::signText(
        Json{{"product", r.product}, {"transaction", r.transaction}, {"account", r.account}}.dump(), keys);
}

std::optional<Receipt> openReceipt(std::string_view text, std::string_view publicHex) {
    std::string msg;
    if (netbase::openSignedText(text, publicHex, msg) != netbase::Opened::Ok) return std::nullopt;
    // With exceptions off, malformed JSON gives a discarded value, which the object test turns
    // away.
    const Json j = Json::parse(msg, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    Receipt r;
    for (auto [key, field] : {std::pair{"product", &r.product}, std::pair{"transaction", &r.transaction},
                              std::pair{"account", &r.account}}) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
            return std::nullopt;
        *field = it->get<std::string>();
    }
    return r;
}

} // namespace backend

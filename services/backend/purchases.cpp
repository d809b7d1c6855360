#include "services/backend/purchases.h"

#include <sodium.h>

#include <stdexcept>

#include "services/backend/reply.h"

namespace backend {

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

namespace {

void needSodium() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to start");
}

} // namespace

StoreKeys newStoreKeys() {
    needSodium();
    StoreKeys k;
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    crypto_sign_keypair(pk, k.secret.data());
    char hex[sizeof pk * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, pk, sizeof pk);
    k.publicHex = hex;
    sodium_memzero(pk, sizeof pk);
    return k;
}

std::string signReceipt(const Receipt& r, const StoreKeys& keys) {
    needSodium();
    const std::string msg =
        Json{{"product", r.product}, {"transaction", r.transaction}, {"account", r.account}}.dump();
    std::string signedMsg(msg.size() + crypto_sign_BYTES, '\0');
    unsigned long long len = 0;
    crypto_sign(reinterpret_cast<unsigned char*>(signedMsg.data()), &len,
                reinterpret_cast<const unsigned char*>(msg.data()), msg.size(), keys.secret.data());
    signedMsg.resize(len);
    const int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
    std::string out(sodium_base64_encoded_len(signedMsg.size(), variant), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(signedMsg.data()),
                      signedMsg.size(), variant);
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

std::optional<Receipt> openReceipt(std::string_view text, std::string_view publicHex) {
    needSodium();
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    std::size_t pkLen = 0;
    if (publicHex.size() != sizeof pk * 2 ||
        sodium_hex2bin(pk, sizeof pk, publicHex.data(), publicHex.size(), nullptr, &pkLen, nullptr) != 0 ||
        pkLen != sizeof pk)
        return std::nullopt;
    if (text.empty() || text.size() > 4096) return std::nullopt;
    std::string bin(text.size(), '\0');
    std::size_t binLen = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bin.data()), bin.size(), text.data(), text.size(),
                          nullptr, &binLen, nullptr, sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
        binLen < crypto_sign_BYTES)
        return std::nullopt;
    std::string msg(binLen - crypto_sign_BYTES, '\0');
    unsigned long long msgLen = 0;
    if (crypto_sign_open(reinterpret_cast<unsigned char*>(msg.data()), &msgLen,
                         reinterpret_cast<const unsigned char*>(bin.data()), binLen, pk) != 0)
        return std::nullopt;
    msg.resize(msgLen);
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

// What the back end grants for a store purchase or a coupon, and the store's signed receipts.
//
// The grants are fixed tables here: a pack is chosen by its name from this table only, never by an
// operation named in a server row, and a money pack's amount is its row of the shop chart. The game
// shows the same tables, so what the screen says and what the back end writes cannot drift apart.
//
// A receipt is what the store hands over with a completed purchase: the product, the store's
// transaction id and the account that paid, signed by the store (Ed25519). The store side holds the
// secret key; the back end is configured with the public key only, so a receipt a player writes
// himself never verifies.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/net/signing.h"

namespace backend {

struct Grant {
    std::string table; // "toy", "toyCastle" or "userInfo"
    std::string column;
    int amount = 0;
    bool operator==(const Grant&) const = default;
};

inline constexpr std::string_view kStarterPack = "StarterPack";
inline constexpr std::string_view kElfPuzzlePack = "ElfPuzzlePack";
inline constexpr int kPackMoney = 1000;
inline constexpr int kPackTimeChips = 10000;
// The money the review reward pays, once per account.
inline constexpr int kReviewRewardMoney = 500;
// What a pack grants; null for a name that is not a pack.
const std::vector<Grant>* packGrants(std::string_view pack);

// A product the store sells: a money pack (its row of the shop chart) or a pack.
struct StoreProduct {
    std::string_view id;
    std::string_view chartRow; // money packs
    std::string_view pack;     // packs
};
// The products the game sells, in the store's order. "premiumzeki" is not among them: its pack has
// no content, and a purchase that grants nothing is not offered.
const std::vector<StoreProduct>& storeProducts();
const StoreProduct* storeProduct(std::string_view id);

struct Receipt {
    std::string product, transaction, account; // account: the gamer id that paid
    bool operator==(const Receipt&) const = default;
};

// A signing key pair of the store. The public key travels as hex text.
using StoreKeys = netbase::SigningKeys;
StoreKeys newStoreKeys();
// The receipt, signed with the store's secret key, as printable text.
std::string signReceipt(const Receipt& r, const StoreKeys& keys);
// The receipt inside `text` when the key `publicHex` signed it; nullopt for anything else.
std::optional<Receipt> openReceipt(std::string_view text, std::string_view publicHex);

} // namespace backend

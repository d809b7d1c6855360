#pragma once
// The relay's seal on a room's record: an HMAC-SHA256 over the record's text with a key the relay and
// the back end both read from a file they are given (never built in, never logged). Whoever holds the
// record (the player's phone carries it to the back end) cannot change a byte of it unseen, nor make one.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace netbase {

struct SealKey {
    SealKey() = default;
    SealKey(const SealKey&) = default;
    SealKey& operator=(const SealKey&) = default;
    ~SealKey(); // wipes the key

    std::array<unsigned char, 32> bytes{};
};

// A fresh random key (a game that runs its own relay and back end in one process keeps it in memory).
SealKey newSealKey();
// The key written as 64 hex digits (white space around them is ignored). Throws std::runtime_error with
// the reason, never with the text itself.
SealKey sealKeyFromHex(std::string_view hex);
// The same, from a key file holding the hex digits.
SealKey loadSealKey(const std::filesystem::path& file);

// The seal of `text`, as 64 hex digits.
std::string sealOf(std::string_view text, const SealKey& key);
// Whether `seal` is `text`'s seal under `key` (compared in constant time).
bool sealHolds(std::string_view text, std::string_view seal, const SealKey& key);

} // namespace netbase

/*
 * Computes and checks HMAC-SHA256 tags over a text, passed around as hex. Keys come from
 * libsodium's generator, from hex text, or from a file whose contents go through readKeyFile in
 * signing.h to the same hex parser. Making and checking a seal share one MAC routine, so a seal
 * holds only while the text is byte for byte the one sealed.
 */
#include "services/net/match_seal.h"

#include "services/net/signing.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include <sodium.h>

namespace netbase {

namespace {

void needSodium() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to start");
}

std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

using Mac = std::array<unsigned char, crypto_auth_hmacsha256_BYTES>;

Mac macOf(std::string_view text, const SealKey& key) {
    // libsodium reads the key through a bare pointer, so the array's length is tied to the
    // algorithm's at compile time.
    static_assert(sizeof key.bytes == crypto_auth_hmacsha256_KEYBYTES);
    needSodium();
    Mac mac{};
    crypto_auth_hmacsha256(mac.data(), reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                           key.bytes.data());
    return mac;
}

} // namespace

SealKey::~SealKey() {
    sodium_memzero(bytes.data(), bytes.size());
}

SealKey newSealKey() {
    needSodium();
    SealKey k;
    crypto_auth_hmacsha256_keygen(k.bytes.data());
    return k;
}

SealKey sealKeyFromHex(std::string_view text) {
    needSodium();
    const std::string_view hex = trimmed(text);
    SealKey k;
    std::size_t len = 0;
    // With no ignore set and no end pointer, sodium_hex2bin fails on any character that is not a
    // hex digit, so spaces between digits are refused.
    if (hex.size() != k.bytes.size() * 2 ||
        sodium_hex2bin(k.bytes.data(), k.bytes.size(), hex.data(), hex.size(), nullptr, &len, nullptr) != 0 ||
        len != k.bytes.size())
        throw std::runtime_error("a seal key is " + std::to_string(k.bytes.size() * 2) + " hex digits");
    return k;
}

SealKey loadSealKey(const std::filesystem::path& file) {
    SealKey k;
    readKeyFile(file, [&](std::string_view text) { k = sealKeyFromHex(text); });
    return k;
}

std::string sealOf(std::string_view text, const SealKey& key) {
    const Mac mac = macOf(text, key);
    // sodium_bin2hex also writes a terminating NUL: 32 bytes need 65 characters, and pop_back
    // leaves 64.
    std::string hex(mac.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), mac.data(), mac.size());
    hex.pop_back();
    return hex;
}

bool sealHolds(std::string_view text, std::string_view seal, const SealKey& key) {
    Mac given{};
    std::size_t len = 0;
    // Nothing is trimmed here: a seal with a trailing newline has 65 characters and is refused
    // before a MAC is computed.
    if (seal.size() != given.size() * 2 ||
        sodium_hex2bin(given.data(), given.size(), seal.data(), seal.size(), nullptr, &len, nullptr) != 0 ||
        len != given.size())
        return false;
    const Mac mac = macOf(text, key);
    return sodium_memcmp(mac.data(), given.data(), mac.size()) == 0;
}

} // namespace netbase

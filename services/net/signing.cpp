/*
 * Makes and checks Ed25519-signed texts, and handles the keys and key files they need. Signing
 * joins signature and message into one block and encodes it as base64; opening runs the same steps
 * backwards and hands out the message only once the signature holds. Secret keys come from the
 * generator or from a hex seed, while the public half is kept as hex and decoded again for each
 * check.
 */
#include "services/net/signing.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include <sodium.h>

namespace netbase {

namespace {

// sodium_init returns 1 when the library is already running, so repeated calls pass and only a
// negative result is a failure.
void needSodium() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to start");
}

constexpr int kBase64 = sodium_base64_VARIANT_URLSAFE_NO_PADDING;

std::string publicHexOf(const unsigned char (&pk)[crypto_sign_PUBLICKEYBYTES]) {
    char hex[sizeof pk * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, pk, sizeof pk);
    return hex;
}

// Checks the form only, 64 hex digits with nothing around them, not that the bytes are a usable
// key. pk may be partly written when the result is false.
bool publicKeyOf(std::string_view hex, unsigned char (&pk)[crypto_sign_PUBLICKEYBYTES]) {
    std::size_t len = 0;
    return hex.size() == sizeof pk * 2 &&
           sodium_hex2bin(pk, sizeof pk, hex.data(), hex.size(), nullptr, &len, nullptr) == 0 &&
           len == sizeof pk;
}

std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

SigningKeys::~SigningKeys() {
    sodium_memzero(secret.data(), secret.size());
}

std::string randomHex(std::size_t bytes) {
    needSodium();
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    std::string hex(bytes * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
    hex.pop_back();
    return hex;
}

SigningKeys newSigningKeys() {
    needSodium();
    SigningKeys k;
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    crypto_sign_keypair(pk, k.secret.data());
    k.publicHex = publicHexOf(pk);
    return k;
}

SigningKeys signingKeysFromSeedHex(std::string_view text) {
    needSodium();
    const std::string_view hex = trimmed(text);
    unsigned char seed[crypto_sign_SEEDBYTES];
    std::size_t len = 0;
    if (hex.size() != sizeof seed * 2 ||
        sodium_hex2bin(seed, sizeof seed, hex.data(), hex.size(), nullptr, &len, nullptr) != 0 ||
        len != sizeof seed) {
        // Part of the seed may have been decoded before a bad digit was met, so the buffer is
        // wiped on this path too.
        sodium_memzero(seed, sizeof seed);
        throw std::runtime_error("a signing key is " + std::to_string(sizeof seed * 2) + " hex digits");
    }
    SigningKeys k;
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    crypto_sign_seed_keypair(pk, k.secret.data(), seed);
    sodium_memzero(seed, sizeof seed);
    k.publicHex = publicHexOf(pk);
    return k;
}

void readKeyFile(const std::filesystem::path& file, const std::function<void(std::string_view)>& parse) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the key file " + file.string());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        parse(text);
        sodium_memzero(text.data(), text.size());
    } catch (const std::runtime_error& e) {
        sodium_memzero(text.data(), text.size());
        // The parser's reason goes into this message, so parse must keep key text out of its
        // exceptions.
        throw std::runtime_error("the key file " + file.string() + " is not a key: " + e.what());
    }
}

SigningKeys loadSigningKeys(const std::filesystem::path& file) {
    SigningKeys k;
    readKeyFile(file, [&](std::string_view text) { k = signingKeysFromSeedHex(text); });
    return k;
}

bool publicKeyHexValid(std::string_view hex) {
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    return publicKeyOf(hex, pk);
}

std::string signText(std::string_view message, const SigningKeys& keys) {
    needSodium();
    // Combined form: a 64-byte signature followed by the message. A 100-byte message gives 164
    // bytes, then 219 base64 characters.
    std::string signedMsg(message.size() + crypto_sign_BYTES, '\0');
    unsigned long long len = 0;
    crypto_sign(reinterpret_cast<unsigned char*>(signedMsg.data()), &len,
                reinterpret_cast<const unsigned char*>(message.data()), message.size(), keys.secret.data());
    signedMsg.resize(len);
    std::string out(sodium_base64_encoded_len(signedMsg.size(), kBase64), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(signedMsg.data()),
                      signedMsg.size(), kBase64);
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

Opened openSignedText(std::string_view text, std::string_view publicHex, std::string& message,
                      std::size_t maxBytes) {
    needSodium();
    // The limit is on the encoded text and is tested before buffers of that size are allocated:
    // 1024 characters decode to at most 768 bytes, leaving 704 for the message.
    if (text.empty() || text.size() > maxBytes) return Opened::Malformed;
    std::string bin(text.size(), '\0');
    std::size_t binLen = 0;
    // Decoded bytes are fewer than the characters they came from, so text.size() is room enough.
    // The minimum of 64 bytes keeps the subtraction below from wrapping around.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bin.data()), bin.size(), text.data(), text.size(),
                          nullptr, &binLen, nullptr, kBase64) != 0 ||
        binLen < crypto_sign_BYTES)
        return Opened::Malformed;
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    if (!publicKeyOf(publicHex, pk)) return Opened::BadSignature;
    std::string msg(binLen - crypto_sign_BYTES, '\0');
    unsigned long long msgLen = 0;
    if (crypto_sign_open(reinterpret_cast<unsigned char*>(msg.data()), &msgLen,
                         reinterpret_cast<const unsigned char*>(bin.data()), binLen, pk) != 0)
        return Opened::BadSignature;
    msg.resize(msgLen);
    // The caller's string is assigned only here, so a refused text leaves it as it was.
    message = std::move(msg);
    return Opened::Ok;
}

} // namespace netbase

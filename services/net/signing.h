#pragma once
// Signed texts (Ed25519, libsodium's crypto_sign): a message and its signature as one printable text.
// The back end signs with a secret key it is given (never built in, never logged); whoever checks holds
// only the public key, as hex text.

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace netbase {

struct SigningKeys {
    SigningKeys() = default;
    SigningKeys(const SigningKeys&) = default;
    SigningKeys& operator=(const SigningKeys&) = default;
    ~SigningKeys(); // wipes the secret

    std::array<unsigned char, 64> secret{};
    std::string publicHex;
};

// A fresh random key pair.
SigningKeys newSigningKeys();
// The key pair of a 32-byte seed written as 64 hex digits (white space around them is ignored).
// Throws std::runtime_error with the reason, never with the text itself.
SigningKeys signingKeysFromSeedHex(std::string_view hex);
// The same, from a key file holding the seed's hex digits.
SigningKeys loadSigningKeys(const std::filesystem::path& file);
// Hands the whole text of a key file to `parse` and wipes the text afterwards, however `parse` ends;
// a parse failure is rethrown naming the file.
void readKeyFile(const std::filesystem::path& file, const std::function<void(std::string_view)>& parse);
// True for a public key as 64 hex digits.
bool publicKeyHexValid(std::string_view hex);

// `bytes` random bytes from the system's secure source, as hex text (tokens, one-time ids).
std::string randomHex(std::size_t bytes);

// `message` signed with `keys`, as URL-safe base64 text.
std::string signText(std::string_view message, const SigningKeys& keys);

enum class Opened { Ok, Malformed, BadSignature };
// Checks a text made by signText against the public key and, when it holds, sets `message`. Malformed:
// not such a text at all (or longer than `maxBytes`); BadSignature: well formed but not signed by that
// key's owner (or changed since), and also when the key itself is not valid.
Opened openSignedText(std::string_view text, std::string_view publicHex, std::string& message,
                      std::size_t maxBytes = 4096);

} // namespace netbase

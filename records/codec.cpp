/*
 * Converts a record to file text and back in two layers: fields to JSON, then JSON bytes to
 * Base64. Both directions are driven by the RecordInfo table, whose entries give a member's key,
 * kind and address, so a new field needs no code here unless it brings a new kind. Reading undoes
 * the layers in reverse order and reports a fault through return values and an error text rather
 * than by throwing.
 */
#include "records/codec.h"

#include <array>
#include <limits>
#include <nlohmann/json.hpp>

namespace Vaultmere {

namespace {
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverts kAlphabet at compile time: a character's code leads to its 6-bit value, and -1 marks
// characters outside the alphabet.
constexpr std::array<signed char, 256> decodeTable() {
    std::array<signed char, 256> t{};
    for (auto& v : t)
        v = -1;
    for (std::size_t i = 0; i < kAlphabet.size(); ++i)
        t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    return t;
}
constexpr auto kDecode = decodeTable();

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
} // namespace

std::string base64Encode(std::string_view bytes) {
    std::string out;
    // Rounds up to whole groups of three bytes, four characters for each: 4 bytes need (4 + 2) / 3
    // * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                     (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                     static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    std::size_t rest = bytes.size() - i;
    // One leftover byte fills only two digits. "A" is 65, so v is 0x410000, both digits are 16 and
    // the result is "QQ==".
    if (rest == 1) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        unsigned v =
            (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// An empty or all-blank text gives an empty string, not nullopt; decodeFile relies on that
// difference to tell Empty from Damaged.
std::optional<std::string> base64Decode(std::string_view text) {
    std::string digits;
    digits.reserve(text.size());
    for (char c : text)
        if (!isBlank(c)) digits += c;
    if (digits.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(digits.size() / 4 * 3);
    for (std::size_t i = 0; i < digits.size(); i += 4) {
        bool last = i + 4 == digits.size();
        int pad = 0;
        unsigned v = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            char c = digits[i + j];
            if (c == '=') {
                // Padding only closes the last group, and only its final one or two places.
                if (!last || j < 2) return std::nullopt;
                ++pad;
                // Padding shifts in zero bits, so the real bits end up where a full group has
                // them: "QQ==" gives 0x410000 again, and with pad at 2 only the top byte, "A", is
                // written.
                v <<= 6;
                continue;
            }
            // Refuses a digit after padding, as in "QQ=A".
            if (pad > 0) return std::nullopt;
            // The cast keeps the index in 0 to 255; a plain char may be negative for bytes above
            // 127.
            signed char d = kDecode[static_cast<unsigned char>(c)];
            if (d < 0) return std::nullopt;
            v = (v << 6) | static_cast<unsigned>(d);
        }
        out += static_cast<char>((v >> 16) & 0xFF);
        if (pad < 2) out += static_cast<char>((v >> 8) & 0xFF);
        if (pad < 1) out += static_cast<char>(v & 0xFF);
    }
    return out;
}

std::string toJson(const RecordInfo& info, const void* record) {
    // The ordered variant keeps the order of insertion, which is the declaration order; the plain
    // json type would sort the keys.
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const FieldEntry& f : info.fields) {
        // The accessor takes a mutable pointer, but the member is only read here.
        void* p = f.at(const_cast<void*>(record));
        switch (f.kind) {
        case FieldKind::Int:
            j[std::string(f.name)] = *static_cast<const Int*>(p);
            break;
        case FieldKind::Bool:
            j[std::string(f.name)] = *static_cast<const bool*>(p);
            break;
        case FieldKind::Text:
            j[std::string(f.name)] = *static_cast<const Text*>(p);
            break;
        }
    }
    // A text that is not valid UTF-8 is written with U+FFFD in place of the bad bytes rather than failing
    // the whole save.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool fromJson(const RecordInfo& info, void* record, std::string_view json, std::string& error) {
    // The last argument turns exceptions off, so bad input comes back as a discarded value.
    nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
    if (j.is_discarded()) {
        error = "not a JSON text";
        return false;
    }
    if (!j.is_object()) {
        error = "JSON text is not an object";
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const FieldEntry* f = info.find(it.key());
        if (!f) continue; // a member this record does not have
        const auto& v = it.value();
        void* p = f->at(record);
        switch (f->kind) {
        case FieldKind::Int: {
            // The parser stores non-negative whole numbers as unsigned. They are tested first
            // because is_number_integer is true for them too, and a huge one would not survive the
            // conversion to a signed 64-bit value. 2147483647 fits and 2147483648 does not; 1.0 is
            // a floating-point value and is refused.
            bool fits = false;
            if (v.is_number_unsigned())
                fits = v.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<Int>::max());
            else if (v.is_number_integer()) {
                auto n = v.get<std::int64_t>();
                fits = n >= std::numeric_limits<Int>::min() && n <= std::numeric_limits<Int>::max();
            }
            if (!fits) {
                error = "member \"" + it.key() + "\" is not a 32-bit whole number";
                return false;
            }
            *static_cast<Int*>(p) = static_cast<Int>(v.get<std::int64_t>());
            break;
        }
        case FieldKind::Bool:
            // There is no conversion between kinds, so 0 or 1 for a Bool member is refused.
            if (!v.is_boolean()) {
                error = "member \"" + it.key() + "\" is not true or false";
                return false;
            }
            *static_cast<bool*>(p) = v.get<bool>();
            break;
        case FieldKind::Text:
            if (!v.is_string()) {
                error = "member \"" + it.key() + "\" is not a text";
                return false;
            }
            *static_cast<Text*>(p) = v.get<std::string>();
            break;
        }
    }
    return true;
}

std::string encodeFile(const RecordInfo& info, const void* record) {
    return base64Encode(toJson(info, record));
}

DecodeOutcome decodeFile(const RecordInfo& info, void* record, std::string_view fileText,
                         std::string& error) {
    auto bytes = base64Decode(fileText);
    if (!bytes) {
        error = "file is not Base64 text";
        return DecodeOutcome::Damaged;
    }
    // Must come before fromJson, which would report an empty text as a fault.
    if (bytes->empty()) return DecodeOutcome::Empty;
    if (!fromJson(info, record, *bytes, error)) return DecodeOutcome::Damaged;
    return DecodeOutcome::Ok;
}

} // namespace Vaultmere

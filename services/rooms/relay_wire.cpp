#include "services/rooms/relay_wire.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace rooms {

namespace {

// The sender's stamp adds at most this much (a comma and "s": with a 32-bit number).
constexpr std::size_t kStampBytes = 16;

// One pass over the bytes. Every check fails by returning false: the message then takes the long way.
class Scan {
  public:
    explicit Scan(std::string_view t) : p_(t.data()), end_(t.data() + t.size()) {}

    void space() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r'))
            ++p_;
    }
    bool eat(char c) {
        space();
        if (p_ == end_ || *p_ != c) return false;
        ++p_;
        return true;
    }
    bool peek(char c) {
        space();
        return p_ != end_ && *p_ == c;
    }
    bool done() {
        space();
        return p_ == end_;
    }

    // A text: `raw` is its bytes between the quotes and `escaped` whether any escape is among them;
    // `bytes` its length once unescaped. Refused: \u escapes (left to the full parser, which knows
    // surrogate pairs), raw control characters and ill-formed UTF-8, as decode() refuses them.
    bool text(std::string_view& raw, std::size_t& bytes, bool& escaped) {
        if (!eat('"')) return false;
        const char* start = p_;
        bytes = 0;
        escaped = false;
        while (p_ < end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                raw = std::string_view(start, static_cast<std::size_t>(p_ - start));
                ++p_;
                return true;
            }
            if (c == '\\') {
                if (end_ - p_ < 2) return false;
                switch (p_[1]) {
                case '"':
                case '\\':
                case '/':
                case 'b':
                case 'f':
                case 'n':
                case 'r':
                case 't':
                    break;
                default:
                    return false;
                }
                escaped = true;
                p_ += 2;
                ++bytes;
                continue;
            }
            if (c < 0x20) return false;
            const int n = utf8Length(c);
            if (n == 0 || !utf8Tail(n)) return false;
            p_ += n;
            bytes += static_cast<std::size_t>(n);
        }
        return false;
    }

    // A short name: a text of 1 to kMaxNameLength bytes.
    bool name() {
        std::string_view raw;
        std::size_t bytes = 0;
        bool escaped = false;
        return text(raw, bytes, escaped) && bytes >= 1 && bytes <= kMaxNameLength;
    }

    // A text with no escapes, for comparing with a word.
    bool word(std::string_view& raw) {
        std::size_t bytes = 0;
        bool escaped = false;
        return text(raw, bytes, escaped) && !escaped;
    }

    // One argument: a 32-bit int, a finite float within float's range, a bool or a text.
    bool scalar() {
        space();
        if (p_ == end_) return false;
        if (*p_ == '"') {
            std::string_view raw;
            std::size_t bytes = 0;
            bool escaped = false;
            return text(raw, bytes, escaped);
        }
        if (literal("true") || literal("false")) return true;
        return number();
    }

    // A JSON number, by its grammar (no leading zeros, digits after a point and in an exponent).
    bool number() {
        const char* start = p_;
        if (p_ < end_ && *p_ == '-') ++p_;
        if (p_ == end_) return false;
        if (*p_ == '0')
            ++p_;
        else if (!digits())
            return false;
        bool whole = true;
        if (p_ < end_ && *p_ == '.') {
            ++p_;
            if (!digits()) return false;
            whole = false;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (!digits()) return false;
            whole = false;
        }
        if (whole) {
            // Ten digits hold every 32-bit int; more, or a value past the range, is left to decode().
            const char* d = *start == '-' ? start + 1 : start;
            if (p_ - d > 10) return false;
            std::int64_t v = 0;
            for (const char* q = d; q < p_; ++q)
                v = v * 10 + (*q - '0');
            if (*start == '-') v = -v;
            return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
        }
        double v = 0;
        auto r = std::from_chars(start, p_, v);
        return r.ec == std::errc() && r.ptr == p_ && std::isfinite(v) &&
               std::fabs(v) <= std::numeric_limits<float>::max();
    }

  private:
    bool literal(std::string_view w) {
        if (static_cast<std::size_t>(end_ - p_) < w.size() || std::string_view(p_, w.size()) != w)
            return false;
        p_ += w.size();
        return true;
    }
    bool digits() {
        const char* start = p_;
        while (p_ < end_ && *p_ >= '0' && *p_ <= '9')
            ++p_;
        return p_ > start;
    }
    static int utf8Length(unsigned char c) {
        if (c < 0x80) return 1;
        if (c >= 0xc2 && c <= 0xdf) return 2;
        if (c >= 0xe0 && c <= 0xef) return 3;
        if (c >= 0xf0 && c <= 0xf4) return 4;
        return 0;
    }
    // The continuation bytes of a sequence of n starting at p_, without overlong forms, surrogates or
    // code points past U+10FFFF.
    bool utf8Tail(int n) {
        if (end_ - p_ < n) return false;
        const auto b0 = static_cast<unsigned char>(p_[0]);
        for (int i = 1; i < n; ++i)
            if ((static_cast<unsigned char>(p_[i]) & 0xc0) != 0x80) return false;
        if (n < 3) return true;
        const auto b1 = static_cast<unsigned char>(p_[1]);
        if (b0 == 0xe0 && b1 < 0xa0) return false;
        if (b0 == 0xed && b1 > 0x9f) return false;
        if (b0 == 0xf0 && b1 < 0x90) return false;
        if (b0 == 0xf4 && b1 > 0x8f) return false;
        return true;
    }

    const char* p_;
    const char* end_;
};

// The fields of the two kinds, as bits of what a message has shown.
constexpr unsigned K = 1, E = 2, N = 4, T = 8, A = 16;

} // namespace

std::optional<RelayedHead> scanRelayed(std::string_view text) {
    if (text.size() + kStampBytes > kMaxMessageBytes) return std::nullopt;
    Scan s(text);
    if (!s.eat('{')) return std::nullopt;
    unsigned seen = 0;
    std::optional<Kind> kind;
    Target target = Target::All;
    bool argsList = false;
    if (!s.peek('}')) do {
            std::string_view key;
            if (!s.word(key) || !s.eat(':')) return std::nullopt;
            unsigned f = key == "k"   ? K
                         : key == "e" ? E
                         : key == "n" ? N
                         : key == "t" ? T
                         : key == "a" ? A
                                      : 0;
            if (f == 0 || (seen & f)) return std::nullopt; // unknown (the sender's "s" too) or repeated
            seen |= f;
            std::string_view w;
            switch (f) {
            case K:
                if (!s.word(w)) return std::nullopt;
                if (w == "call")
                    kind = Kind::Call;
                else if (w == "anim")
                    kind = Kind::Anim;
                else
                    return std::nullopt;
                break;
            case E:
            case N:
                if (!s.name()) return std::nullopt;
                break;
            case T:
                if (!s.word(w)) return std::nullopt;
                if (w == "all")
                    target = Target::All;
                else if (w == "others")
                    target = Target::Others;
                else
                    return std::nullopt;
                break;
            case A: {
                // Up to kMaxCallArgs entries, each taken by `one`, then `close`.
                auto entries = [&](char close, auto one) {
                    if (s.eat(close)) return true;
                    std::size_t count = 0;
                    do
                        if (++count > kMaxCallArgs || !one()) return false;
                    while (s.eat(','));
                    return s.eat(close);
                };
                bool ok = false;
                if (s.eat('[')) {
                    argsList = true;
                    ok = entries(']', [&] { return s.scalar(); });
                } else if (s.eat('{')) {
                    ok = entries('}', [&] { return s.name() && s.eat(':') && s.scalar(); });
                }
                if (!ok) return std::nullopt;
                break;
            }
            }
        } while (s.eat(','));
    if (!s.eat('}') || !s.done() || !kind) return std::nullopt;
    if (*kind == Kind::Call) {
        // "e", "n" and "t" required; the arguments, when there, a list.
        if ((seen & (E | N | T)) != (E | N | T) || ((seen & A) && !argsList)) return std::nullopt;
    } else {
        // "e" and an object of parameters; nothing of a call's.
        if (seen != (K | E | A) || argsList) return std::nullopt;
    }
    return RelayedHead{*kind, target};
}

void stampSender(std::string_view text, int player, std::string& out) {
    const std::size_t brace = text.find('{');
    char digits[16];
    auto r = std::to_chars(digits, digits + sizeof digits, player);
    out.clear();
    out.append(text.substr(0, brace + 1));
    out.append("\"s\":");
    out.append(digits, static_cast<std::size_t>(r.ptr - digits));
    out.push_back(',');
    out.append(text.substr(brace + 1));
}

} // namespace rooms

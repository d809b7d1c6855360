/*
 * Turns a CallLog into line-based text and back. Writer and reader share one grammar: escaped and
 * argText produce words without spaces, which words, unescaped and argOf take apart again. The
 * reader fills a CallLog record by record and gives up at the first bad line, reporting its
 * number. A change to a record's layout has to be made on both sides, and kVersion is what tells
 * the layouts apart.
 */
#include "rules/call_log.h"

#include <bit>
#include <cstdio>
#include <istream>
#include <ostream>
#include <sstream>

namespace tt {
namespace {

constexpr const char* kMagic = "toytactics-battle-log";

// Everything but Blue lands in slot 0, so callers must reject Side::None first or its data would
// overwrite red's.
int sideIndex(Side s) {
    return s == Side::Blue ? 1 : 0;
}

std::string escaped(const std::string& s) {
    std::string out;
    // Unsigned, so bytes from 0x80 up are not taken for negative control codes and UTF-8 text
    // passes unchanged. Escaping '%' itself keeps the coding reversible: "a b%" becomes
    // "a%20b%25".
    for (unsigned char c : s) {
        if (c == '%' || c == ' ' || c < 0x20 || c == 0x7f) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::optional<std::string> unescaped(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // Both hex digits must be present: "%4" at the end of the text is refused.
        if (i + 2 >= s.size()) return std::nullopt;
        unsigned v = 0;
        if (std::sscanf(s.substr(i + 1, 2).c_str(), "%2x", &v) != 1) return std::nullopt;
        out += static_cast<char>(v);
        // Skips the two digits; the loop's own increment steps past the '%'.
        i += 2;
    }
    return out;
}

std::string argText(const rooms::Value& v) {
    if (auto* i = std::get_if<int>(&v)) return "i:" + std::to_string(*i);
    if (auto* f = std::get_if<float>(&v)) {
        char buf[16];
        // The bit pattern brings back exactly the same float, which rounded decimal text might
        // not; 1.5 is written f:3fc00000.
        std::snprintf(buf, sizeof buf, "%08x", std::bit_cast<std::uint32_t>(*f));
        return std::string("f:") + buf;
    }
    if (auto* b = std::get_if<bool>(&v)) return *b ? "b:1" : "b:0";
    return "s:" + escaped(std::get<std::string>(v));
}

std::optional<rooms::Value> argOf(const std::string& w) {
    if (w.size() < 2 || w[1] != ':') return std::nullopt;
    const std::string body = w.substr(2);
    // stoi and stoul throw on text without digits or on an out-of-range value; the catch below
    // turns both into nullopt.
    try {
        switch (w[0]) {
        case 'i': {
            std::size_t used = 0;
            const int v = std::stoi(body, &used);
            // stoi stops at the first non-digit, so "12x" would pass as 12 without this check.
            if (used != body.size()) return std::nullopt;
            return rooms::Value{v};
        }
        case 'f': {
            if (body.size() != 8) return std::nullopt;
            const auto bits = static_cast<std::uint32_t>(std::stoul(body, nullptr, 16));
            return rooms::Value{std::bit_cast<float>(bits)};
        }
        case 'b':
            if (body != "0" && body != "1") return std::nullopt;
            return rooms::Value{body == "1"};
        case 's':
            if (auto t = unescaped(body)) return rooms::Value{*t};
            return std::nullopt;
        default:
            return std::nullopt;
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Splits on any run of whitespace, which is why text must be escaped before it is written.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// Whole-word decimal parse: trailing characters, missing digits and overflow all give nullopt.
std::optional<long> number(const std::string& w) {
    try {
        std::size_t used = 0;
        const long v = std::stol(w, &used);
        if (used != w.size()) return std::nullopt;
        return v;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

// The reader needs the header first and the end record last, and refuses calls whose ticks
// decrease, so log.calls must already be in tick order.
void writeCallLog(std::ostream& out, const CallLog& log) {
    out << kMagic << ' ' << CallLog::kVersion << '\n';
    for (int i = 0; i < 2; ++i)
        out << "side " << (i == 0 ? "red" : "blue") << ' ' << escaped(log.race[i]) << ' '
            << log.castleLevel[i] << '\n';
    for (int i = 0; i < 2; ++i)
        for (const auto& s : log.slots[i])
            out << "slot " << (i == 0 ? "red" : "blue") << ' ' << escaped(s.toy) << ' ' << s.level << ' '
                << s.count << '\n';
    out << "seed " << log.seed << '\n';
    out << "computer " << (log.computer ? 1 : 0) << '\n';
    out << "rules " << log.placeTime << ' ' << log.countTime << ' ' << log.maxTurn << '\n';
    for (const auto& c : log.calls) {
        out << "call " << c.tick << ' '
            << (c.side == Side::Blue  ? "blue"
                : c.side == Side::Red ? "red"
                                      : "none")
            << ' '
            << (c.computer ? 2
                : c.direct ? 1
                           : 0)
            << ' ' << escaped(c.name);
        for (const auto& a : c.args)
            out << ' ' << argText(a);
        out << '\n';
    }
    // Left out when empty, since the reader expects a digest word after "end".
    if (!log.endDigest.empty()) out << "end " << escaped(log.endDigest) << '\n';
}

std::string callLogText(const CallLog& log) {
    std::ostringstream o;
    writeCallLog(o, log);
    return o.str();
}

std::optional<CallLog> readCallLog(std::istream& in, std::string& error) {
    CallLog log;
    std::string line;
    int n = 0;
    // Returns an empty optional of the reader's own result type, so each check can report and
    // leave in one statement; n is captured by reference and gives the current line.
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(n) + ": " + why;
        return std::optional<CallLog>();
    };
    auto sideOf = [](const std::string& w) {
        return w == "red" ? Side::Red : w == "blue" ? Side::Blue : Side::None;
    };
    bool header = false, ended = false;
    while (std::getline(in, line)) {
        ++n;
        // getline removes only the '\n'; without this a blank line in a CRLF file would not count
        // as empty below.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank lines are skipped after being counted, so error numbers still match the file.
        if (line.empty()) continue;
        const auto w = words(line);
        if (!header) {
            if (w.size() != 2 || w[0] != kMagic) return fail("not a battle log");
            if (w[1] != std::to_string(CallLog::kVersion))
                return fail("log version " + w[1] + " is not known");
            header = true;
            continue;
        }
        if (ended) return fail("nothing may follow the end record");
        if (w[0] == "side") {
            // The word count guards each index, here and in the records below; a wrong count
            // yields None or nullopt and falls into the same error as a bad value.
            const Side s = w.size() == 4 ? sideOf(w[1]) : Side::None;
            const auto lv = w.size() == 4 ? number(w[3]) : std::nullopt;
            const auto race = w.size() == 4 ? unescaped(w[2]) : std::nullopt;
            if (s == Side::None || !lv || !race)
                return fail("a side record is: side <red|blue> <race> <level>");
            log.race[sideIndex(s)] = *race;
            log.castleLevel[sideIndex(s)] = static_cast<int>(*lv);
        } else if (w[0] == "slot") {
            const Side s = w.size() == 5 ? sideOf(w[1]) : Side::None;
            const auto toy = w.size() == 5 ? unescaped(w[2]) : std::nullopt;
            const auto lv = w.size() == 5 ? number(w[3]) : std::nullopt;
            const auto count = w.size() == 5 ? number(w[4]) : std::nullopt;
            if (s == Side::None || !toy || !lv || !count)
                return fail("a slot record is: slot <red|blue> <toy> <level> <units>");
            // Appended in file order, so line order is slot order; a repeated side record, by
            // contrast, replaces the earlier one.
            log.slots[sideIndex(s)].push_back({*toy, static_cast<int>(*lv), static_cast<int>(*count)});
        } else if (w[0] == "seed") {
            // Parsed apart from number() because the seed is an unsigned 64-bit value that may
            // exceed a long. Throwing on a wrong word count shares the one error path.
            try {
                std::size_t used = 0;
                if (w.size() != 2) throw std::invalid_argument("seed");
                log.seed = std::stoull(w[1], &used);
                if (used != w[1].size()) throw std::invalid_argument("seed");
            } catch (const std::exception&) {
                return fail("a seed record is: seed <decimal>");
            }
        } else if (w[0] == "computer") {
            if (w.size() != 2 || (w[1] != "0" && w[1] != "1"))
                return fail("a computer record is: computer <0|1>");
            log.computer = w[1] == "1";
        } else if (w[0] == "rules") {
            const auto a = w.size() == 4 ? number(w[1]) : std::nullopt;
            const auto b = w.size() == 4 ? number(w[2]) : std::nullopt;
            const auto c = w.size() == 4 ? number(w[3]) : std::nullopt;
            // Zero is refused as well as negative values, so all three limits are at least 1.
            if (!a || !b || !c || *a <= 0 || *b <= 0 || *c <= 0)
                return fail("a rules record is: rules <placement seconds> <turn seconds> <last turn>");
            log.placeTime = static_cast<int>(*a);
            log.countTime = static_cast<int>(*b);
            log.maxTurn = static_cast<int>(*c);
        } else if (w[0] == "call") {
            // Five words make a call without arguments; arguments start at w[5].
            if (w.size() < 5) return fail("a call record is: call <tick> <side> <how> <name> <argument>...");
            LoggedCall c;
            const auto tick = number(w[1]);
            const auto name = unescaped(w[4]);
            if (!tick || *tick < 0 || (w[3] != "0" && w[3] != "1" && w[3] != "2") || !name)
                return fail("a call record is: call <tick> <side> <how> <name> <argument>...");
            // Equal ticks are allowed and keep their file order: 240, 240, 241 passes, while 240,
            // 239 fails.
            if (!log.calls.empty() && *tick < log.calls.back().tick) return fail("calls go back in time");
            c.tick = *tick;
            c.side = sideOf(w[2]);
            // Undoes the writer's digit: 0 sets neither flag, 1 sets direct, 2 sets direct and
            // computer.
            c.direct = w[3] != "0";
            c.computer = w[3] == "2";
            c.name = *name;
            for (std::size_t i = 5; i < w.size(); ++i) {
                auto a = argOf(w[i]);
                if (!a) return fail("argument '" + w[i] + "' is not i:, f:, b: or s:");
                c.args.push_back(std::move(*a));
            }
            // Exactly kMaxCallArgs arguments still pass.
            if (c.args.size() > rooms::kMaxCallArgs) return fail("too many arguments");
            log.calls.push_back(std::move(c));
        } else if (w[0] == "end") {
            const auto d = w.size() == 2 ? unescaped(w[1]) : std::nullopt;
            if (!d) return fail("an end record is: end <digest>");
            log.endDigest = *d;
            ended = true;
        } else {
            return fail("unknown record '" + w[0] + "'");
        }
    }
    if (!header) {
        n = 0;
        return fail("empty log");
    }
    // Records that never appeared leave the CallLog defaults, such as seed 1 and level 1, and a
    // log without an end record is accepted with an empty endDigest.
    return log;
}

} // namespace tt

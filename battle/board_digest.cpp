/*
 * Writes the state of a battle as text in one fixed order and either keeps that text or folds it
 * into a 64-bit hash as it is produced. One template, writeBoard, makes the character sequence for
 * both uses, and the sink inside Out decides what becomes of it, so text and hash cannot drift
 * apart. The order and wording are part of the result: changing either changes the digests, and
 * two clients can be compared only while they write alike.
 */
#include "battle/board_digest.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "battle/battle_hub.h"
#include "battle/castle_hub.h"
#include "battle/house.h"
#include "battle/toy.h"
#include "battle/toy_magazine.h"
#include "engine/world.h"

namespace tt {

namespace {
// The board is written every tick when the state hash is kept: appends, not streams (a stream per unit
// was most of its cost), and for the hash straight into the hash, no text at all. Numbers and flags
// read as a stream writes them ("1"/"0" for flags).
constexpr std::uint64_t kFnvStart = 1469598103934665603ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

struct TextSink {
    std::string s;
    void put(std::string_view v) { s.append(v); }
};
// The hash depends on the bytes alone, not on how they are split into calls: putting "ab" equals
// putting "a" and then "b". Reading them as unsigned char keeps bytes above 127, as in Korean
// names, the same on platforms where plain char is signed.
struct HashSink {
    std::uint64_t h = kFnvStart;
    void put(std::string_view v) {
        for (unsigned char c : v) {
            h ^= c;
            h *= kFnvPrime;
        }
    }
};

template <class Sink> struct Out {
    Sink sink;
    Out& operator<<(std::string_view v) {
        sink.put(v);
        return *this;
    }
    // Without this overload a string literal would convert to bool rather than to string_view, and
    // be written as "1".
    Out& operator<<(const char* v) { return *this << std::string_view(v); }
    Out& operator<<(const std::string& v) { return *this << std::string_view(v); }
    Out& operator<<(char c) { return *this << std::string_view(&c, 1); }
    Out& operator<<(bool b) { return *this << (b ? '1' : '0'); }
    Out& operator<<(int v) {
        // The longest 32-bit value, -2147483648, takes 11 characters, so the conversion always
        // fits; to_chars adds no terminator, hence the explicit length.
        char buf[16];
        const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
        return *this << std::string_view(buf, static_cast<std::size_t>(end - buf));
    }
};

template <class Sink> void writeBoard(const BattleHub& hub, Out<Sink>& out) {
    out << "turn " << hub.state().turn << " phase " << hub.state().cycle.word() << " end "
        << hub.state().cycle.ended() << "\n";
    // Units in the order of their lines: by side word, then name. A line starts with both, and a name
    // is followed by a space, which sorts before any character of a name.
    struct Entry {
        std::string_view side;
        const eng::Object* body;
        const tt::toy* unit;
    };
    std::vector<Entry> units;
    for (Side s : {Side::Red, Side::Blue}) {
        auto* team = hub.team(s);
        if (!team) continue;
        for (int i = 0; i < team->childCount(); ++i) {
            auto* body = team->child(i);
            if (body->destroyed()) continue;
            if (auto* u = body->getComponent<tt::toy>()) units.push_back({sideWord(s), body, u});
        }
    }
    // Units with the same side and name keep their child order under the team, so for them that
    // order shows in the text.
    std::stable_sort(units.begin(), units.end(), [](const Entry& a, const Entry& b) {
        return a.side != b.side ? a.side < b.side : a.body->name() < b.body->name();
    });
    for (const Entry& e : units) {
        const tt::toy* u = e.unit;
        auto* m = u->move.get();
        // A unit without a live move object keeps its line, with "-" for both tile and tag. If
        // only the parent is missing, the tile is "-" and the tag is still written.
        const bool onBoard = m && !m->destroyed();
        out << e.side << " " << e.body->name() << " @"
            << (onBoard && m->parent() ? std::string_view(m->parent()->name()) : std::string_view("-"))
            << " tag " << (onBoard ? std::string_view(m->tag()) : std::string_view("-")) << " lives "
            << u->lives << "/" << u->firstLives << " dmg " << u->damage << " me " << u->moveEnergy
            << " shield " << u->shield << " lock " << u->lockMove << u->lockAttack << " tomb " << u->tomb
            << "\n";
    }
    // Both bounds are inclusive. Children are written in sibling order, unsorted, so that order is
    // part of the result too.
    for (int x = 0; x <= hub.CubeX; ++x)
        for (int z = 0; z <= hub.CubeZ; ++z) {
            auto* t = hub.tile({x, z});
            if (!t || t->childCount() == 0) continue;
            out << t->name() << ":";
            for (int i = 0; i < t->childCount(); ++i) {
                auto* c = t->child(i);
                if (c->destroyed()) continue;
                out << " " << c->name() << "[" << c->tag() << "]";
                // A house with 3 lives adds "=3"; a collapsed one with none left adds "=0x".
                if (auto* h = c->getComponent<HouseHub>())
                    out << "=" << h->lives << (h->collapsed() ? "x" : "");
            }
            out << "\n";
        }
    for (Side s : {Side::Red, Side::Blue})
        if (auto* c = hub.castle(s))
            out << "castle " << sideWord(s) << " " << c->lives << "/" << c->firstLives << " fallen "
                << c->fallen() << " drain " << c->draining() << " giveUp " << c->giveUp << "\n";
    if (auto* rec = hub.ToyMagazine.get())
        for (Side s : {Side::Red, Side::Blue}) {
            out << "slots " << sideWord(s);
            for (auto& p : rec->deck(s))
                out << " " << p.name << "x" << p.sumCount;
            out << "\n";
        }
    if (auto* fires = hub.EndTermAct.get())
        for (int i = 0; i < fires->childCount(); ++i) {
            auto* f = fires->child(i);
            if (f->destroyed()) continue;
            out << "effect " << f->name() << " " << f->transform().tileX() << "," << f->transform().tileZ();
            if (auto* ft = f->getComponent<FireTile>()) out << " dmg " << ft->damage << " term " << ft->term;
            out << "\n";
        }
}
} // namespace

std::string boardText(const BattleHub& hub) {
    Out<TextSink> out;
    writeBoard(hub, out);
    // The string is a member of a local, which is not moved on return by itself; the explicit move
    // saves copying the whole text.
    return std::move(out.sink.s);
}

std::uint64_t boardHash(const BattleHub& hub, std::string_view more) {
    Out<HashSink> out;
    writeBoard(hub, out);
    // Nothing separates `more` from the board's last line. With an empty `more` the result is the
    // number that boardDigest prints in hex.
    out << more;
    return out.sink.h;
}

std::string digestOf(const std::string& text) {
    HashSink hash;
    hash.put(text);
    char buf[17];
    // Leading zeros are kept, so a hash of 0xab still gives 16 digits; the buffer's 17th byte
    // holds the terminator.
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(hash.h));
    return buf;
}

std::string boardDigest(const BattleHub& hub) {
    return digestOf(boardText(hub));
}

} // namespace tt

#include "battle/board_digest.h"

#include <algorithm>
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
// The text is built every tick when the state hash is kept: appends, not streams (a stream per unit was
// most of its cost). Numbers and flags read as a stream writes them ("1"/"0" for flags).
struct Text {
    std::string s;
    Text& operator<<(std::string_view v) {
        s.append(v);
        return *this;
    }
    Text& operator<<(const char* v) { return *this << std::string_view(v); }
    Text& operator<<(const std::string& v) { return *this << std::string_view(v); }
    Text& operator<<(char c) {
        s.push_back(c);
        return *this;
    }
    Text& operator<<(bool b) { return *this << (b ? '1' : '0'); }
    Text& operator<<(int v) {
        char buf[16];
        const int n = std::snprintf(buf, sizeof buf, "%d", v);
        s.append(buf, static_cast<std::size_t>(n));
        return *this;
    }
};
} // namespace

std::string boardText(const BattleHub& hub) {
    Text out;
    out << "turn " << hub.turn << " phase " << hub.termStatue() << " end " << hub.EndGameBool() << "\n";
    std::vector<std::string> units;
    for (Side s : {Side::Red, Side::Blue}) {
        auto* team = hub.team(s);
        if (!team) continue;
        for (int i = 0; i < team->childCount(); ++i) {
            auto* body = team->child(i);
            if (body->destroyed()) continue;
            auto* u = body->getComponent<tt::toy>();
            if (!u) continue;
            Text l;
            auto* m = u->move.get();
            const bool onBoard = m && !m->destroyed();
            l << sideWord(s) << " " << body->name() << " @"
              << (onBoard && m->parent() ? m->parent()->name() : std::string("-")) << " tag "
              << (onBoard ? m->tag() : std::string("-")) << " lives " << u->lives << "/" << u->firstLives
              << " dmg " << u->damage << " me " << u->moveEnergy << " shield " << u->shield << " lock "
              << u->lockMove << u->lockAttack << " tomb " << u->tomb;
            units.push_back(std::move(l.s));
        }
    }
    std::sort(units.begin(), units.end());
    for (auto& l : units)
        out << l << "\n";
    for (int x = 0; x <= hub.CubeX; ++x)
        for (int z = 0; z <= hub.CubeZ; ++z) {
            auto* t = hub.tile({x, z});
            if (!t || t->childCount() == 0) continue;
            out << t->name() << ":";
            for (int i = 0; i < t->childCount(); ++i) {
                auto* c = t->child(i);
                if (c->destroyed()) continue;
                out << " " << c->name() << "[" << c->tag() << "]";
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
    return std::move(out.s);
}

std::string digestOf(const std::string& text) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

std::string boardDigest(const BattleHub& hub) {
    return digestOf(boardText(hub));
}

} // namespace tt

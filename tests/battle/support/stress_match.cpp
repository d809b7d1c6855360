#include "tests/battle/support/stress_match.h"

#include <algorithm>
#include <random>
#include <sstream>

#include "battle/battle_hub.h"
#include "battle/board_digest.h"
#include "battle/castle_hub.h"
#include "battle/count_hub.h"
#include "battle/toy.h"
#include "battle/toy_magazine.h"
#include "rules/call_log.h"
#include "rules/ticks.h"
#include "rules/toy_table.h"
#include "services/rooms/local_hub.h"
#include "services/rooms/room_client.h"
#include "settlement/battle_replay.h"

namespace tt::testing {
namespace {

const char* const kRaces[] = {"HUMAN", "ELF", "UNDEAD", "GOBLINE"};

DeckSpec randomDeck(std::mt19937_64& rng) {
    auto toys = toyTable();
    DeckSpec d;
    d.race = kRaces[rng() % 4];
    d.castleLevel = 1 + static_cast<int>(rng() % 10);
    for (int i = 0; i < 8; ++i) {
        const auto& t = toys[rng() % toys.size()];
        d.slots.emplace_back(std::string(t.name), 1 + static_cast<int>(rng() % 5),
                             1 + static_cast<int>(rng() % 3));
    }
    return d;
}

struct Script {
    TwoClientMatch& m;
    std::mt19937_64& rng;
    StressResult& r;
    bool leaving = false;
    Side gone = Side::None; // the side whose player quit

    int pick(int n) { return n <= 0 ? 0 : static_cast<int>(rng() % static_cast<uint64_t>(n)); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }
    // Both clients, or the one still playing once the other player quit.
    bool both(const std::function<bool(MatchClient&)>& f) {
        return (gone == Side::Red || f(m.red())) && (gone == Side::Blue || f(m.blue()));
    }
    MatchClient& playing() { return m.client(gone == Side::Red ? Side::Blue : Side::Red); }
    bool ended() {
        return both([](MatchClient& c) { return c.hub().matchOver(); });
    }
    // A player whose match is over taps no more on the board: the result screen covers it.
    bool over(Side s) { return s == gone || m.client(s).hub().matchOver(); }

    // A player quits: its client leaves the room. The other player is told and keeps playing alone,
    // driving both sides from here.
    void leave(Side who) {
        goneAt = static_cast<long>(m.client(who).hub().tickHashes().size());
        m.client(who).hub().outTo();
        gone = r.left = who;
        MatchClient& stays = playing();
        eng::Object* notice = nullptr;
        m.until(
            [&] {
                notice = stays.hub().Canvas ? stays.hub().Canvas->findChild("userOutBattle(Clone)") : nullptr;
                return notice != nullptr || stays.hub().matchOver();
            },
            3);
        if (eng::Object* keep = notice ? notice->findChild("Keep") : nullptr)
            if (auto* b = keep->getComponent<eng::Button>()) b->press();
        // Its leaving has reached the room and the other client: the departed client, compared no
        // further, draws no more frames.
        m.park(who);
    }

    // The state hashes of every tick both clients have run so far; false (with the first difference)
    // when apart. At the end also the whole boards, which show what differs.
    long checked = 0;
    long goneAt = -1; // the ticks the departed client had run when its player quit
    bool compare(const char* when) {
        const auto& ha = m.red().hub().tickHashes();
        const auto& hb = m.blue().hub().tickHashes();
        long n = static_cast<long>(std::min(ha.size(), hb.size()));
        if (goneAt >= 0) n = std::min(n, goneAt);
        for (; checked < n; ++checked)
            if (ha[static_cast<std::size_t>(checked)] != hb[static_cast<std::size_t>(checked)]) {
                if (!r.desynced)
                    r.detail =
                        std::string(when) + ": the battle state differs at tick " + std::to_string(checked);
                r.desynced = true;
                checked = n;
                break;
            }
        r.ticksCompared = checked;
        if (std::string_view(when) != "the end" || gone != Side::None) return !r.desynced;
        const std::string a = boardText(m.red().hub()), b = boardText(m.blue().hub());
        if (a == b) return !r.desynced;
        if (!r.desynced) {
            std::ostringstream o;
            auto lines = [](const std::string& t) {
                std::vector<std::string> v;
                std::istringstream in(t);
                for (std::string l; std::getline(in, l);)
                    v.push_back(l);
                return v;
            };
            const auto la = lines(a), lb = lines(b);
            o << when << " turn " << m.red().hub().state().turn << ": only on red:";
            for (auto& l : la)
                if (std::find(lb.begin(), lb.end(), l) == lb.end()) o << "\n  " << l;
            o << "\nonly on blue:";
            for (auto& l : lb)
                if (std::find(la.begin(), la.end(), l) == la.end()) o << "\n  " << l;
            r.detail = o.str();
        }
        r.desynced = true;
        return false;
    }

    void place(Side s) {
        auto& c = m.client(s);
        const int n = 2 + pick(5);
        for (int i = 0; i < n && !over(s); ++i) {
            c.hub().changeStatue(pick(8));
            const int z = s == Side::Red ? 8 + pick(6) : 1 + pick(6);
            m.tap(s, pick(c.hub().CubeX + 1), z);
        }
    }

    void moveSome(Side s, int n) {
        auto& c = m.client(s);
        for (int i = 0; i < n && !over(s); ++i) {
            std::vector<std::pair<int, int>> mine;
            for (int x = 0; x <= c.hub().CubeX; ++x)
                for (int z = 0; z <= c.hub().CubeZ; ++z) {
                    auto* t = c.tile(x, z);
                    if (t && t->childCount() && t->child(0)->tag() == unitTag(s)) mine.emplace_back(x, z);
                }
            if (mine.empty()) return;
            auto [x, z] = mine[static_cast<std::size_t>(pick(static_cast<int>(mine.size())))];
            m.tap(s, x, z);
            std::vector<std::pair<int, int>> offered;
            for (int tx = 0; tx <= c.hub().CubeX; ++tx)
                for (int tz = 0; tz <= c.hub().CubeZ; ++tz)
                    if (auto* t = c.tile(tx, tz); t && t->tag() == "pointTile") offered.emplace_back(tx, tz);
            if (offered.empty() || over(s)) continue;
            auto [tx, tz] = offered[static_cast<std::size_t>(pick(static_cast<int>(offered.size())))];
            m.tap(s, tx, tz);
            m.seconds(0.2f + 0.1f * pick(5));
        }
    }

    void castleShot(Side s, bool moveMeanwhile) {
        auto& c = m.client(s);
        eng::Object* point = nullptr;
        const int row = s == Side::Red ? c.hub().CubeZ : 0;
        for (int x = 0; x <= c.hub().CubeX && !point; ++x)
            if (auto* t = c.tile(x, row); t && t->childCount() && t->child(0)->tag() == castleTag(s))
                point = t->child(0);
        if (!point || over(s)) return;
        c.press(point->transform().position() + eng::Vec3{0, 0.9f, 0});
        m.seconds(0.8f + 0.4f * pick(6));
        c.release();
        m.nextFrameOf(s);
        if (moveMeanwhile) moveSome(s, 1);
    }

    // The side in turn plays its move phase; true once both clients have started the next turn (or the
    // match ended).
    void turn(Side s) {
        auto& c = m.client(s);
        const int turnNo = c.hub().state().turn;
        if (leaving && gone == Side::None && turnNo > 6 && chance(0.25)) {
            leave(chance(0.5) ? s : otherSide(s));
            if (ended()) return;
        }
        if (gone == Side::None && turnNo > 6 && chance(0.04)) {
            // Either side gives up, in its own move phase or while the other side's plays.
            const Side who = chance(0.5) ? s : otherSide(s);
            auto& g = m.client(who);
            MatchRules rules = g.hub().state().rules();
            rules.giveUpTurn = 0;
            g.hub().setRules(rules);
            if (chance(0.5)) m.seconds(0.5f * pick(6));
            g.hub().ShootTheGiveUp();
        }
        if (ended()) return;
        // Nobody plays the departed side's turn: its time runs out on the client still playing.
        const bool idle = s == gone || chance(0.15);
        if (!idle) {
            moveSome(s, 1 + pick(5));
            if (chance(0.35)) castleShot(s, chance(0.5));
        }
        if (!idle && !ended()) {
            m.until([&] { return c.hub().countTerm->endTurnOpen() || ended(); }, 5);
            c.hub().countTerm->CloseTurn();
        }
        const std::string next(sideWord(otherSide(s)));
        m.until(
            [&] {
                return ended() || both([&](MatchClient& k) {
                           return k.hub().state().cycle.word() == next && k.hub().state().turn > turnNo;
                       });
            },
            90);
    }
};

std::string endKindOf(BattleHub& hub) {
    switch (hub.state().cycle.endCause()) {
    case EndCause::TurnLimit:
        return "turn-limit";
    case EndCause::Dispute:
        return "dispute";
    case EndCause::Castle:
        for (Side s : {Side::Red, Side::Blue})
            if (auto* c = hub.castle(s); c && (c->draining() || c->giveUp))
                return c->giveUp ? "give-up" : "out-of-units";
        return "castle";
    case EndCause::None:
        break;
    }
    return "none";
}

} // namespace

StressResult stressMatch(uint64_t seed, const StressConfig& cfg, int maxTurn) {
    StressResult r;
    std::mt19937_64 rng(seed);
    DeckSpec red = randomDeck(rng), blue = randomDeck(rng);
    if (cfg.toy)
        for (DeckSpec* d : {&red, &blue})
            for (std::size_t i = 0; i < d->slots.size(); i += 4) // the rest stay mixed: targets for it
                for (std::size_t k = i; k < i + 3 && k < d->slots.size(); ++k)
                    std::get<0>(d->slots[k]) = cfg.toy;
    TwoClientMatch m(red, blue);
    m.roomHub().setLatencyFrames(cfg.delay);
    FrameClock rc = cfg.red, bc = cfg.blue;
    rc.seed ^= seed * 7919;
    bc.seed ^= seed * 104729;
    m.clocks(rc, bc);
    for (auto* c : {&m.red(), &m.blue()}) {
        c->hub().keepTickHashes = true;
        c->hub().setRules({.maxTurn = maxTurn, .placementTicks = ticks::of(4), .turnTicks = ticks::of(8)});
    }
    Script sc{m, rng, r, cfg.leaving};
    m.untilBoth([](const BattleHub& h) { return !h.zoom().MainCameraMove; }, 10);
    m.red().hub().StartGame();
    m.until([&] { return sc.both([](MatchClient& c) { return c.hub().state().cycle.word() == "all"; }); }, 3);
    sc.place(Side::Red);
    sc.place(Side::Blue);
    int lastCompared = -1;
    for (int guard = 0; guard < 4 * maxTurn + 8 && !sc.ended(); ++guard) {
        if (!m.until(
                [&] {
                    return sc.ended() || (sc.both([&](MatchClient& c) {
                               return c.hub().state().turn > lastCompared &&
                                      c.hub().state().cycle.inTurn() != Side::None &&
                                      c.hub().state().cycle.word() != "all";
                           }) && (sc.gone != Side::None ||
                                  m.red().hub().state().turn == m.blue().hub().state().turn));
                },
                120)) {
            r.detail = "no turn start on both clients (turn " + std::to_string(m.red().hub().state().turn) +
                       "/" + std::to_string(m.blue().hub().state().turn) + ")";
            break;
        }
        if (sc.ended()) break;
        lastCompared = sc.playing().hub().state().turn;
        sc.compare("turn start");
        sc.turn(sc.playing().hub().state().cycle.inTurn());
    }
    r.turns = sc.playing().hub().state().turn;
    // The end: both clients over, settled, and their digests compared.
    m.until(
        [&] {
            return sc.both([](MatchClient& c) { return c.hub().verdict() != BattleHub::Verdict::Pending; });
        },
        30);
    m.seconds(3); // the result screen opens a moment after the end
    r.ended = sc.ended() && sc.both([](MatchClient& c) { return c.endCanvasActivations() == 1; });
    if (!r.ended && r.detail.empty()) {
        std::ostringstream o;
        o << "the match did not end once on both clients:";
        for (auto* c : {&m.red(), &m.blue()})
            o << " [turn " << c->hub().state().turn << " " << c->hub().state().cycle.word() << " over "
              << c->hub().matchOver() << " end " << c->hub().state().cycle.ended() << " canvas "
              << c->endCanvasActivations() << "]";
        r.detail = o.str();
    }
    // The ended boards stand still once what the end started has played out.
    m.until([&] { return sc.both([](MatchClient& c) { return c.hub().boardSettled(); }); }, 15);
    sc.compare("the end");
    r.endKind = endKindOf(sc.playing().hub());
    r.stalls = m.stalls();
    r.longestHold = m.longestHold();
    r.log = callLogText(sc.playing().hub().callLog());
    r.endDigest = sc.playing().hub().ownDigest();
    std::string why;
    std::istringstream text(r.log);
    if (auto log = readCallLog(text, why)) {
        // The end is what has to agree; the replay's hash at every tick only says where it parted, so it
        // is kept (a second replay) only when the ends differ.
        ReplayResult replayed = replayBattle(*log, {}, /*tickHashes=*/false);
        r.replayAgrees = replayed.ok && replayed.digest == r.endDigest && !r.endDigest.empty();
        if (!r.replayAgrees && r.detail.empty()) {
            replayed = replayBattle(*log);
            const auto& own = sc.playing().hub().tickHashes();
            std::size_t t = 0;
            while (t < own.size() && t < replayed.tickHashes.size() && own[t] == replayed.tickHashes[t])
                ++t;
            r.detail = "the replay differs from tick " + std::to_string(t) + ": " +
                       (replayed.ok ? describe(replayed) : replayed.error) + " against the clients' " +
                       r.endDigest;
        }
    } else if (r.detail.empty()) {
        r.detail = "red's call log does not read back: " + why;
    }
    r.disputed = !sc.both([](MatchClient& c) { return c.hub().verdict() == BattleHub::Verdict::Agreed; });
    for (auto* c : {&m.red(), &m.blue()})
        for (const auto& e : c->world().log().entries())
            if (e.kind == eng::LogKind::Error) {
                if (r.errors++ == 0 && r.detail.empty())
                    r.detail = std::string("error on ") + (c == &m.red() ? "red" : "blue") + ": " + e.message;
            }
    // The players leave the room (if the result screen has not taken them out already): its record ends.
    for (auto* c : {&m.red(), &m.blue()})
        rooms::roomClient(c->world()).disconnect();
    if (!m.records.empty()) r.record = m.records.front().text;
    r.decks[0] = red;
    r.decks[1] = blue;
    return r;
}

} // namespace tt::testing

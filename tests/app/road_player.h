// One player on the whole road of the game, driven only by taps and drags at what is drawn: to the
// lobby with a new account, a deck edited on the toy panel, the fight button, the Zero game, the
// battle (ended the quickest honest way: the turns closed with their button, then the give-up once it
// is offered) and the result screen, whose figures must be what the player's back-end rows now hold.
//
// For the relayed roads the player also runs in a child process of the test executable: `paceLikeAPhone`
// sets its frame rate, `Meeting` the word two such players pass through files so that one presses
// Fight first and the other joins its room, and `Rows` / `Shown` travel to the parent as text lines.
#pragma once

#include "road_fixture.h"

#include "battle/reward_hub.h"
#include "battle/toy_magazine.h"
#include "engine/ui.h"
#include "match/launcher.h"
#include "records/records.h"
#include "services/backend/reply.h"
#include "services/backend/world_client.h"

#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace roadtest {

inline constexpr const char* kSlotWords[8] = {"first", "second", "third",   "fourth",
                                              "fifth", "sixth",  "seventh", "eighth"};

// Findings a player process hands to the test that started it, as one line of numbers: `T::each`
// visits the fields in order.
template <class T> std::string lineOfNumbers(T fields) {
    std::ostringstream o;
    fields.each([&](auto& v) { o << v << ' '; });
    return o.str();
}
template <class T> T parseNumbers(const std::string& text) {
    T fields;
    std::istringstream in(text);
    fields.each([&](auto& v) { in >> v; });
    if (!in) ADD_FAILURE() << "not a line of findings: " << text;
    return fields;
}

// The back-end columns the result writes.
struct Rows {
    std::int64_t rating = 0, timeChips = 0, windowRating = 0;
    std::int64_t outcome[3] = {}; // userWindow win, loose, draw
    std::int64_t checks[3] = {};  // userTicket checkBronz, checkSilver, checkGold: news for the lobby
    std::int64_t tickets[3] = {}; // userTicket bronz, silver, gold

    template <class F> void each(F f) {
        for (auto* v : {&rating, &timeChips, &windowRating})
            f(*v);
        for (auto* list : {&outcome, &checks, &tickets})
            for (auto& v : *list)
                f(v);
    }
    std::string line() const { return lineOfNumbers(*this); }
    static Rows parse(const std::string& text) { return parseNumbers<Rows>(text); }
};

// What the result screen shows of the settlement.
struct Shown {
    std::int64_t ratingFrom = -1, ratingTo = -1, chips = -1, ticketsPerKind = 0;
    bool outcome[3] = {}; // the Victory / Defeat / Draw title shown
    bool ticket[3] = {};  // the bronze / silver / gold ticket shown

    template <class F> void each(F f) {
        for (auto* v : {&ratingFrom, &ratingTo, &chips, &ticketsPerKind})
            f(*v);
        for (auto* list : {&outcome, &ticket})
            for (bool& b : *list)
                f(b);
    }
    std::string line() const { return lineOfNumbers(*this); }
    static Shown parse(const std::string& text) { return parseNumbers<Shown>(text); }
};

// The rows after a match must be the rows before it moved by what the result screen showed. Once the
// lobby is back, it has taken the tickets' news (`newsTaken`): the counts stay, the news is gone.
inline void expectRowsMatchTheScreen(const Rows& before, const Rows& after, const Shown& shown,
                                     bool newsTaken = false) {
    EXPECT_EQ(shown.ratingFrom, before.rating);
    EXPECT_EQ(shown.ratingTo, after.rating);
    EXPECT_EQ(after.windowRating, after.rating);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(after.outcome[k], before.outcome[k] + (shown.outcome[k] ? 1 : 0)) << "outcome " << k;
    for (int k = 0; k < 3; ++k) {
        const std::int64_t earned = shown.ticket[k] ? shown.ticketsPerKind : 0;
        EXPECT_EQ(after.tickets[k], before.tickets[k] + earned) << "ticket kind " << k;
        EXPECT_EQ(after.checks[k], newsTaken ? 0 : before.checks[k] + earned) << "ticket news " << k;
    }
    // The chips are the winner's panel, but every outcome writes them: the text is what is written.
    EXPECT_EQ(after.timeChips, before.timeChips + shown.chips);
    // One match counted: one outcome more.
    EXPECT_EQ(after.outcome[0] + after.outcome[1] + after.outcome[2],
              before.outcome[0] + before.outcome[1] + before.outcome[2] + 1);
}

inline std::int64_t column(const backend::Reply& r, const char* name) {
    auto rows = backend::replyRows(r);
    EXPECT_EQ(rows.size(), 1u) << name;
    return rows.empty() ? -1 : backend::columnInt(rows.front(), name).value_or(-1);
}

// The rows as the player's own session reads them.
inline Rows readRows(eng::World& w) {
    backend::Client& c = backend::client(w);
    Rows r;
    const backend::Reply info = c.readOwnRows("userInfo"), window = c.readOwnRows("userWindow"),
                         ticket = c.readOwnRows("userTicket");
    r.rating = column(info, "thumbUp");
    r.timeChips = column(info, "timeChip");
    r.windowRating = column(window, "thumbUp");
    const char* outcomes[3] = {"win", "loose", "draw"};
    const char* checks[3] = {"checkBronz", "checkSilver", "checkGold"};
    const char* tickets[3] = {"bronz", "silver", "gold"};
    for (int k = 0; k < 3; ++k) {
        r.outcome[k] = column(window, outcomes[k]);
        r.checks[k] = column(ticket, checks[k]);
        r.tickets[k] = column(ticket, tickets[k]);
    }
    return r;
}

// The deck as "gameData" keeps it, in slot order: "name:level" words.
inline std::vector<std::string> savedDeck(eng::World& w) {
    const Vaultmere::GameSd g = Vaultmere::Saver::of(w).Load<Vaultmere::GameSd>("gameData");
    std::vector<std::string> out;
    for (const char* slot : kSlotWords)
        out.push_back(Vaultmere::getText(g, std::string(slot) + "Slot").valueOr({}) + ":" +
                      std::to_string(Vaultmere::getInt(g, std::string(slot) + "LV").valueOr(0)));
    return out;
}

inline std::vector<std::string> boardDeck(const tt::ToyMagazine& m, tt::Side s) {
    std::vector<std::string> out;
    for (const auto& p : m.deck(s))
        out.push_back(p.name + ":" + std::to_string(p.level));
    return out;
}

inline std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& w : words)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

// The rest of the line that starts with "key " in a player's findings; "?" when there is none.
inline std::string lineOf(const std::string& text, const std::string& key) {
    const std::string head = key + " ";
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
        if (text.compare(at, head.size(), head) == 0)
            return text.substr(at + head.size(), text.find('\n', at) - at - head.size());
        if (text.find('\n', at) == std::string::npos) break;
    }
    return "?";
}

// Two phones, two frame rates, both a little unsteady; the same clock speed, so their timers agree.
// `who` 1, 2, 3...: each its own rate and its own unsteadiness.
inline void paceLikeAPhone(Road& t, int who) {
    static constexpr float kRates[] = {30, 45, 24};
    static constexpr unsigned kSeeds[] = {11, 29, 47};
    const int k = (who - 1) % 3;
    t.dt = 1.f / kRates[k];
    t.jitter = 0.35f;
    t.jitterRng.seed(kSeeds[k]);
    t.paceAt(6);
}

// Like two people side by side, two player processes speak through files named after them: each says
// when it is in the lobby; the first presses Fight once the other is there too and says when its room
// is open, and only then does the second press.
struct Meeting {
    Road& t;
    bool first;
    std::string own, other; // file name stems of this player and of the other

    void say(const std::string& what) const { std::ofstream(own + "." + what) << what; }
    bool heard(const std::string& what, float seconds = 20) const {
        return t.until([&] { return fs::exists(other + "." + what); }, seconds * t.speed);
    }
    // Before the press on the battle panel: the second waits for the first's room.
    void waitForRoom() const { ASSERT_TRUE(first || heard("room")) << "the other player opened no room"; }
    // After the press: the first says its room is open.
    void roomOpen() const {
        if (!first) return;
        ASSERT_TRUE(t.until(
            [&] {
                auto* l = t.world->findComponent<tt::Launcher>();
                return l && l->inRoom;
            },
            20 * t.speed)) // a loaded machine may take a while to reach the relay
            << "no room opened";
        say("room");
    }
};

class Player {
  public:
    explicit Player(Road& road) : t(road) {}

    // Start-up to the lobby, a new account made by taps.
    void toTheLobby(const std::string& nick) {
        t.start();
        ASSERT_NO_FATAL_FAILURE(t.signUpNewPlayer(nick));
        ASSERT_EQ(t.runToNextScene(60), 100.f);
        ASSERT_EQ(t.world->activeScene(), "Lobby");
        // A new account's first lobby opens under the guided tutorial (its own road test follows it);
        // this player quits and comes back, and the plain lobby opens.
        ASSERT_NO_FATAL_FAILURE(t.comeBackToTheLobby());
        ASSERT_TRUE(t.until([&] { return t.shown(lobby("NavBar/ToyBtn")); }, 5));
        before = readRows(*t.world);
    }

    // On the toy panel, the deck picture of cell `from` dragged onto cell `to`: the two toys swap.
    void swapCells(int from, int to) {
        t.tap(lobby("NavBar/ToyBtn"));
        t.until([] { return false; }, 0.5f);
        eng::Object* slots = deckSlots();
        ASSERT_NE(slots, nullptr) << "no deck panel on the toy panel";
        const auto deck = savedDeck(*t.world);
        t.screen->press(
            eng::screenRectOf(*slots->findChild(std::string(kSlotWords[from]) + "Slot")).center());
        t.screen->moveTo(eng::screenRectOf(*slots->findChild(std::string(kSlotWords[to]) + "Slot")).center(),
                         10);
        t.screen->release();
        t.until([] { return false; }, 0.2f);
        const auto edited = savedDeck(*t.world);
        EXPECT_EQ(edited[from], deck[to]) << "the drag did not move the deck";
        EXPECT_EQ(edited[to], deck[from]);
    }

    // The fight button, the matching screen and the Zero game, up to the battle's board. `ready` runs
    // on the battle panel just before the press, `pressed` once the matching screen is up.
    void fight(float matchingSeconds, const std::function<void()>& ready = nullptr,
               const std::function<void()>& pressed = nullptr) {
        ownDeck = savedDeck(*t.world);
        t.tap(lobby("NavBar/BattleBtn"));
        if (ready) ready();
        // The wait for an opponent runs at the wall clock's pace, as on a phone: the room's waiting
        // time is a player's patience, while the other player's joining (through two relays and their
        // shared directory) takes what the machine gives it. Sped up, a loaded machine's join came
        // after the computer had stepped in.
        const float pace = t.speed;
        if (pace > 0) t.paceAt(1);
        t.tap(lobby("Main/Sub3/Scaler/GoFight"));
        ASSERT_TRUE(t.until([&] { return t.world->find("MatchingLine") != nullptr; }, 3)) << "no matching";
        if (pressed) pressed();
        ASSERT_TRUE(t.until([&] { return t.world->activeScene() == "Zero"; }, matchingSeconds)) << "no Zero";
        if (pace > 0) t.paceAt(pace);
        ASSERT_TRUE(t.until([&] { return t.world->activeScene() == "battle"; }, 200)) << "no battle";
        tt::ToyMagazine* m = tt::findToyMagazine(*t.world);
        ASSERT_NE(m, nullptr);
        side = m->localSide();
        EXPECT_EQ(joined(boardDeck(*m, side)), joined(ownDeck)) << "the board is not the edited deck";
        opponentDeck = boardDeck(*m, tt::otherSide(side));
    }
    // The same, as one of two players of a relayed match meeting through `m`.
    void fight(const Meeting& m) {
        fight(
            30, [&] { m.waitForRoom(); }, [&] { m.roomOpen(); });
    }

    // The battle by taps until the result screen has written the result.
    void playToTheResult(bool givesUp) {
        float nextTap = 0;
        bool gaveUp = false;
        const bool shownResult = t.until(
            [&] {
                tt::RewardHub* r = tt::findRewardHub(*t.world);
                if (r && r->stage() != tt::RewardHub::Stage::Idle) return true;
                if (t.world->time() < nextTap) return false;
                nextTap = t.world->time() + 1.f;
                if (eng::Object* ok = canvas("giveUpBattle(Clone)/Ok"); ok && ok->activeInHierarchy()) {
                    t.screen->click(*ok);
                    gaveUp = true;
                } else if (eng::Object* g = canvas("ThreeButton/GiveUp");
                           givesUp && !gaveUp && g && g->activeInHierarchy()) {
                    t.screen->click(*g);
                } else {
                    closeTheTurn();
                }
                return false;
            },
            900);
        ASSERT_TRUE(shownResult) << "no result screen";
        ASSERT_TRUE(t.until(
            [&] {
                auto s = tt::findRewardHub(*t.world)->stage();
                return s != tt::RewardHub::Stage::Verdict && s != tt::RewardHub::Stage::Gauges &&
                       s != tt::RewardHub::Stage::Writing;
            },
            60));
        ASSERT_EQ(tt::findRewardHub(*t.world)->stage(), tt::RewardHub::Stage::Done)
            << "the settlement did not finish; the back end's last line: "
            << (t.storeLog.empty() ? std::string("none") : t.storeLog.back());
        t.until([] { return false; }, 0.5f);
        EXPECT_TRUE(tt::findRewardHub(*t.world)->lobbyHeld()) << "the lobby is not waiting behind the screen";
        t.check("result screen");
    }

    // Taps the end-turn button when it is shown; true when it was.
    bool closeTheTurn() {
        for (const char* end : {"ThreeButton/EndTurn", "TwoButton/EndTurn"})
            if (eng::Object* b = canvas(end); b && b->activeInHierarchy()) {
                t.screen->click(*b);
                return true;
            }
        return false;
    }

    // What the result screen shows of the settlement.
    Shown resultShown() {
        tt::RewardHub& r = *tt::findRewardHub(*t.world);
        Shown s;
        std::smatch m;
        const std::string rating = shownText(r.RatingText.get());
        if (std::regex_search(rating, m, std::regex("(\\d+) → (\\d+)"))) {
            s.ratingFrom = std::stoll(m[1]);
            s.ratingTo = std::stoll(m[2]);
        } else {
            ADD_FAILURE() << "no rating change shown: " << rating;
        }
        for (int k = 0; k < 3; ++k) {
            s.outcome[k] = r.outcomeTitle[k] && r.outcomeTitle[k]->activeInHierarchy();
            s.ticket[k] = r.ticket[k] && r.ticket[k]->activeInHierarchy();
        }
        if (r.TicketText && r.TicketText->activeInHierarchy()) {
            const std::string tickets = shownText(r.TicketText.get());
            if (std::regex_search(tickets, m, std::regex("(\\d+)")))
                s.ticketsPerKind = std::stoi(m[1]);
            else
                ADD_FAILURE() << "no ticket count shown: " << tickets;
        }
        const std::string chips = shownText(r.TimeChipText.get());
        if (std::regex_search(chips, m, std::regex("(\\d+)")))
            s.chips = std::stoll(m[1]);
        else
            ADD_FAILURE() << "no chips shown: " << chips;
        return s;
    }

    // What the result screen shows must be what the rows now hold; then the way back to the lobby.
    void rowsMatchTheScreenAndBack() {
        shown = resultShown();
        after = readRows(*t.world);
        expectRowsMatchTheScreen(before, after, shown);
        t.screen->click(*tt::findRewardHub(*t.world)->BattleOver);
        ASSERT_TRUE(t.until([&] { return t.world->activeScene() == "Lobby"; }, 3)) << "not back in the lobby";
        ASSERT_NO_FATAL_FAILURE(backInTheLobby());
        // The header counts what the server now holds, without a restart.
        EXPECT_EQ(t.text(lobby("HeaderMain/TimeChip/Value")), std::to_string(after.timeChips));
        EXPECT_EQ(t.text(lobby("HeaderMain/Thumbs/Value")), std::to_string(after.rating));
    }

    // The lobby again after a match, ready for the next.
    void backInTheLobby() {
        ASSERT_TRUE(t.until([&] { return t.shown(lobby("Main/Sub3/Scaler/GoFight")); }, 10));
        EXPECT_EQ(t.world->find(tt::kToyMagazineObject), nullptr) << "the match record outlived the battle";
        t.check("lobby after the match");
    }

    eng::Object* canvas(const std::string& path) {
        eng::Object* c = t.world->find("Canvas");
        return c ? c->findChild(path) : nullptr;
    }

    Road& t;
    Rows before, after;
    Shown shown;
    tt::Side side = tt::Side::Red;
    std::vector<std::string> ownDeck, opponentDeck;

  private:
    static std::string lobby(const std::string& path) { return "LobbyCanvas/Scaler/" + path; }
    static std::string shownText(eng::Object* o) {
        auto* text = o ? o->getComponent<eng::Text>() : nullptr;
        return text ? text->text : std::string();
    }
    eng::Object* deckSlots() {
        eng::Object* sub = t.world->find("LobbyCanvas");
        sub = sub ? sub->findChild("Scaler/Main/Sub1") : nullptr;
        if (!sub) return nullptr;
        std::vector<eng::Object*> open{sub};
        while (!open.empty()) {
            eng::Object* o = open.back();
            open.pop_back();
            if (eng::Object* s = o->findChild("Slot/firstSlot"); s && s->getComponent<eng::RectTransform>())
                return o->findChild("Slot");
            for (int i = 0; i < o->childCount(); ++i)
                open.push_back(o->child(i));
        }
        return nullptr;
    }
};

} // namespace roadtest

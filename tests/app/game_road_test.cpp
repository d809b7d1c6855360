// The whole road of the game as players meet it, from an empty data folder, driven only by taps and
// drags at what is drawn: the account made on the start-up's pages, the lobby, a deck edited on the
// toy panel, the fight button, the matching screen, the Zero game, the battle (ended the quickest
// honest way: the turns closed with their button, then the give-up once it is offered), the result
// screen and the way back to the lobby. Afterwards the player's back-end rows must hold what the
// result screen showed, and the battle must have begun with the deck as edited.
//
// Against the computer the game runs in this process, with no room service. Relayed, two copies of
// this test executable play each other as two separate processes over a toytactics-rooms server on a
// free loopback port, each with its own data folder and back end, at different jittered frame rates and
// each behind a line that delays what it carries by a different time.
#include "child_process.h"
#include "delay_proxy.h"
#include "road_fixture.h"

#include "battle/reward_hub.h"
#include "battle/toy_magazine.h"
#include "engine/ui.h"
#include "match/launcher.h"
#include "records/records.h"
#include "services/backend/reply.h"
#include "services/backend/world_client.h"

#include <cstdlib>
#include <regex>

using namespace roadtest;

namespace {

constexpr const char* kSlotWords[8] = {"first", "second", "third",   "fourth",
                                       "fifth", "sixth",  "seventh", "eighth"};

// The back-end columns the result writes, read through the player's own session.
struct Rows {
    std::int64_t rating = 0, timeChips = 0, windowRating = 0;
    std::int64_t outcome[3] = {}; // userWindow win, loose, draw
    std::int64_t checks[3] = {};  // userTicket checkBronz, checkSilver, checkGold
};

std::int64_t column(const backend::Reply& r, const char* name) {
    auto rows = backend::replyRows(r);
    EXPECT_EQ(rows.size(), 1u) << name;
    return rows.empty() ? -1 : backend::columnInt(rows.front(), name).value_or(-1);
}

Rows readRows(eng::World& w) {
    backend::Client& c = backend::client(w);
    Rows r;
    const backend::Reply info = c.readOwnRows("userInfo"), window = c.readOwnRows("userWindow"),
                         ticket = c.readOwnRows("userTicket");
    r.rating = column(info, "thumbUp");
    r.timeChips = column(info, "timeChip");
    r.windowRating = column(window, "thumbUp");
    const char* outcomes[3] = {"win", "loose", "draw"};
    const char* checks[3] = {"checkBronz", "checkSilver", "checkGold"};
    for (int k = 0; k < 3; ++k) {
        r.outcome[k] = column(window, outcomes[k]);
        r.checks[k] = column(ticket, checks[k]);
    }
    return r;
}

// The deck as "gameData" keeps it, in slot order: "name:level" words.
std::vector<std::string> savedDeck(eng::World& w) {
    const Vaultmere::GameSd g = Vaultmere::Saver::of(w).Load<Vaultmere::GameSd>("gameData");
    std::vector<std::string> out;
    for (const char* slot : kSlotWords)
        out.push_back(Vaultmere::getText(g, std::string(slot) + "Slot").valueOr({}) + ":" +
                      std::to_string(Vaultmere::getInt(g, std::string(slot) + "LV").valueOr(0)));
    return out;
}

std::vector<std::string> boardDeck(const tt::ToyMagazine& m, tt::Side s) {
    std::vector<std::string> out;
    for (const auto& p : m.deck(s))
        out.push_back(p.name + ":" + std::to_string(p.level));
    return out;
}

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& w : words)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

// One player on the road. `givesUp`: this player gives up once it may; the other only closes its turns.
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
        t.tap(lobby("Main/Sub3/Scaler/GoFight"));
        ASSERT_TRUE(t.until([&] { return t.world->find("MatchingLine") != nullptr; }, 3)) << "no matching";
        if (pressed) pressed();
        ASSERT_TRUE(t.until([&] { return t.world->activeScene() == "Zero"; }, matchingSeconds)) << "no Zero";
        ASSERT_TRUE(t.until([&] { return t.world->activeScene() == "battle"; }, 200)) << "no battle";
        tt::ToyMagazine* m = tt::findToyMagazine(*t.world);
        ASSERT_NE(m, nullptr);
        side = m->localSide();
        EXPECT_EQ(joined(boardDeck(*m, side)), joined(ownDeck)) << "the board is not the edited deck";
        opponentDeck = boardDeck(*m, tt::otherSide(side));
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
                    for (const char* end : {"ThreeButton/EndTurn", "TwoButton/EndTurn"})
                        if (eng::Object* b = canvas(end); b && b->activeInHierarchy()) {
                            t.screen->click(*b);
                            break;
                        }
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
        ASSERT_EQ(tt::findRewardHub(*t.world)->stage(), tt::RewardHub::Stage::Done);
        t.until([] { return false; }, 0.5f);
        EXPECT_TRUE(tt::findRewardHub(*t.world)->lobbyHeld()) << "the lobby is not waiting behind the screen";
        t.check("result screen");
    }

    // What the result screen shows must be what the rows now hold; then the way back to the lobby.
    void rowsMatchTheScreenAndBack() {
        tt::RewardHub& r = *tt::findRewardHub(*t.world);
        const Rows after = readRows(*t.world);
        const std::string rating = shownText(r.RatingText.get());
        std::smatch m;
        ASSERT_TRUE(std::regex_search(rating, m, std::regex("(\\d+) → (\\d+)"))) << rating;
        EXPECT_EQ(std::stoll(m[1]), before.rating);
        EXPECT_EQ(std::stoll(m[2]), after.rating);
        EXPECT_EQ(after.windowRating, after.rating);
        for (int k = 0; k < 3; ++k) {
            const bool titled = r.outcomeTitle[k] && r.outcomeTitle[k]->activeInHierarchy();
            EXPECT_EQ(after.outcome[k], before.outcome[k] + (titled ? 1 : 0)) << "outcome " << k;
        }
        int perKind = 0;
        if (r.TicketText && r.TicketText->activeInHierarchy()) {
            const std::string tickets = shownText(r.TicketText.get());
            ASSERT_TRUE(std::regex_search(tickets, m, std::regex("(\\d+)"))) << tickets;
            perKind = std::stoi(m[1]);
        }
        for (int k = 0; k < 3; ++k) {
            const bool shown = r.ticket[k] && r.ticket[k]->activeInHierarchy();
            EXPECT_EQ(after.checks[k], before.checks[k] + (shown ? perKind : 0)) << "ticket kind " << k;
        }
        // The chips are the winner's panel, but every outcome writes them: the text is what is written.
        const std::string chips = shownText(r.TimeChipText.get());
        ASSERT_TRUE(std::regex_search(chips, m, std::regex("(\\d+)"))) << chips;
        EXPECT_EQ(after.timeChips, before.timeChips + std::stoll(m[1]));
        // One match counted: one outcome more.
        EXPECT_EQ(after.outcome[0] + after.outcome[1] + after.outcome[2],
                  before.outcome[0] + before.outcome[1] + before.outcome[2] + 1);

        t.screen->click(*r.BattleOver);
        ASSERT_TRUE(t.until([&] { return t.world->activeScene() == "Lobby"; }, 3)) << "not back in the lobby";
        ASSERT_TRUE(t.until([&] { return t.shown(lobby("Main/Sub3/Scaler/GoFight")); }, 10));
        EXPECT_EQ(t.world->find(tt::kToyMagazineObject), nullptr) << "the match record outlived the battle";
        t.check("lobby after the match");
    }

    Road& t;
    Rows before;
    tt::Side side = tt::Side::Red;
    std::vector<std::string> ownDeck, opponentDeck;

  private:
    static std::string lobby(const std::string& path) { return "LobbyCanvas/Scaler/" + path; }
    eng::Object* canvas(const std::string& path) {
        eng::Object* c = t.world->find("Canvas");
        return c ? c->findChild(path) : nullptr;
    }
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

TEST_F(Road, AgainstTheComputerTheWholeRoadSettlesWhatTheResultScreenShows) {
    Player p(*this);
    ASSERT_NO_FATAL_FAILURE(p.toTheLobby("Mina"));
    ASSERT_NO_FATAL_FAILURE(p.swapCells(0, 1));
    // No room service: the computer steps in after the matching screen's wait.
    ASSERT_NO_FATAL_FAILURE(p.fight(60));
    EXPECT_EQ(p.side, tt::Side::Red);
    ASSERT_NO_FATAL_FAILURE(p.playToTheResult(true));
    ASSERT_NO_FATAL_FAILURE(p.rowsMatchTheScreenAndBack());
}

// ---- relayed: two processes ----------------------------------------------------------------------

// One player of the relayed road, run in a process of its own by the test below (disabled otherwise).
// The environment names the relay, the player and the file the player's findings go to.
TEST_F(Road, DISABLED_RelayedPlayer) {
    const char* relayText = std::getenv("TT_ROAD_RELAY");
    const char* who = std::getenv("TT_ROAD_PLAYER");
    const char* out = std::getenv("TT_ROAD_OUT");
    ASSERT_TRUE(relayText && who && out) << "run by RelayedRoad only";
    const std::string r = relayText;
    relay.host = r.substr(0, r.rfind(':'));
    relay.port = static_cast<std::uint16_t>(std::stoi(r.substr(r.rfind(':') + 1)));
    const bool first = std::string(who) == "1";
    // Two phones, two frame rates, both a little unsteady; the same clock speed, so their timers agree.
    speed = 6;
    dt = first ? 1.f / 30 : 1.f / 45;
    jitter = 0.35f;
    jitterRng.seed(first ? 11 : 29);
    pacedSince = std::chrono::steady_clock::now();
    Player p(*this);
    // Like two people side by side: each says when it is in the lobby; the first presses Fight once
    // the other is there too and says when its room is open, and only then does the second press.
    const std::string own = out, other = std::getenv("TT_ROAD_OTHER") ? std::getenv("TT_ROAD_OTHER") : "";
    auto say = [&](const char* what) { std::ofstream(own + "." + what) << what; };
    auto heard = [&](const char* what) {
        return until([&] { return fs::exists(other + "." + what); }, 20 * speed);
    };
    ASSERT_NO_FATAL_FAILURE(p.toTheLobby(first ? "Mina" : "Jun"));
    ASSERT_NO_FATAL_FAILURE(first ? p.swapCells(0, 1) : p.swapCells(5, 4));
    say("lobby");
    ASSERT_TRUE(heard("lobby")) << "the other player never reached the lobby";
    auto waitForRoom = [&] { ASSERT_TRUE(first || heard("room")) << "the other player opened no room"; };
    auto roomOpen = [&] {
        if (!first) return;
        ASSERT_TRUE(until(
            [&] {
                auto* l = world->findComponent<tt::Launcher>();
                return l && l->inRoom;
            },
            5 * speed))
            << "no room opened";
        say("room");
    };
    ASSERT_NO_FATAL_FAILURE(p.fight(30, waitForRoom, roomOpen));
    {
        std::ofstream o(out);
        o << "side " << (p.side == tt::Side::Red ? "red" : "blue") << "\n"
          << "own " << joined(p.ownDeck) << "\n"
          << "opponent " << joined(p.opponentDeck) << "\n";
    }
    ASSERT_NO_FATAL_FAILURE(p.playToTheResult(first));
    ASSERT_NO_FATAL_FAILURE(p.rowsMatchTheScreenAndBack());
    std::ofstream(out, std::ios::app) << "done\n";
}

std::string lineOf(const std::string& text, const std::string& key) {
    const auto at = text.find(key + " ");
    if (at == std::string::npos) return "?";
    return text.substr(at + key.size() + 1, text.find('\n', at) - at - key.size() - 1);
}

TEST(RelayedRoad, TwoProcessesPlayEachOtherAndEachDeckArrivesAsEdited) {
    childkit::TempDir tmp;
    childkit::Process rooms(TT_ROOMS_EXE, {"--port", "0", "--folder", (tmp.path / "rooms").string()},
                            tmp.path);
    ASSERT_TRUE(rooms.waitForOutput("listening on 127.0.0.1:", std::chrono::seconds(20))) << rooms.err();
    std::smatch m;
    const std::string listening = rooms.out();
    ASSERT_TRUE(std::regex_search(listening, m, std::regex("listening on 127\\.0\\.0\\.1:(\\d+)")));
    // Each player reaches the relay over a slow line of its own: every byte held 20 ms one way for the
    // first, 45 ms for the second.
    const auto roomsPort = static_cast<std::uint16_t>(std::stoi(m[1].str()));
    childkit::DelayProxy lineOne(roomsPort, std::chrono::milliseconds(20)),
        lineTwo(roomsPort, std::chrono::milliseconds(45));
    ASSERT_NE(lineOne.port(), 0);
    ASSERT_NE(lineTwo.port(), 0);

    std::vector<std::unique_ptr<childkit::Process>> players;
    for (const char* who : {"1", "2"}) {
        const std::string relay =
            "127.0.0.1:" + std::to_string(who[0] == '1' ? lineOne.port() : lineTwo.port());
        players.push_back(std::make_unique<childkit::Process>(
            "/proc/self/exe",
            std::vector<std::string>{"--gtest_filter=Road.DISABLED_RelayedPlayer",
                                     "--gtest_also_run_disabled_tests"},
            tmp.path,
            std::vector<std::string>{
                "TT_ROAD_RELAY=" + relay, std::string("TT_ROAD_PLAYER=") + who,
                "TT_ROAD_OUT=" + (tmp.path / (std::string("player") + who)).string(),
                "TT_ROAD_OTHER=" +
                    (tmp.path / (std::string("player") + (who[0] == '1' ? "2" : "1"))).string()}));
    }
    for (auto& p : players) {
        const int code = p->wait(std::chrono::seconds(100));
        EXPECT_EQ(code, 0) << p->out() << p->err();
    }
    const std::string a = childkit::readFile(tmp.path / "player1"),
                      b = childkit::readFile(tmp.path / "player2");
    EXPECT_NE(a.find("done"), std::string::npos) << a;
    EXPECT_NE(b.find("done"), std::string::npos) << b;
    EXPECT_NE(lineOf(a, "side"), lineOf(b, "side")) << "both players on one side";
    // Each player's edited deck is the one on the other's board, toy by toy and level by level.
    EXPECT_EQ(lineOf(a, "own"), lineOf(b, "opponent"));
    EXPECT_EQ(lineOf(b, "own"), lineOf(a, "opponent"));
    rooms.signal(SIGTERM);
    EXPECT_EQ(rooms.wait(std::chrono::seconds(10)), 0);
}

} // namespace

// The rule book's chapter demos as a reader plays them: each starts from its page's button, steps on
// with real taps on the Next buttons it shows, acts on its board or on the Zero-game display, turns the
// book to the next page at its end, and leaves nothing behind when its page is left.
#include "tutorial/support/book_host.h"

#include "engine/animator.h"
#include "engine/testing.h"
#include "match/memory_of_t.h"
#include "previews/preview_stage.h"
#include "tutorial/rule_demos_attack.h"
#include "tutorial/rule_demos_moves.h"
#include "tutorial/rule_demos_zero.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using tt::testing::BookHost;

// Plays the chapter demos by tapping through the book, with each test starting from a freshly
// opened one. A chapter is started from its page's button, which creates a demo object and a
// panel; the test then waits for the Next buttons and looks at the demo's component, the cards or
// the board between taps. TutorialMain holds the page and the thumbs that the demos change, so it
// is read alongside them. Leaving a page, by its last Next or by an arrow, must remove what the
// demo made.
class RuleDemos : public BookHost {
  protected:
    void SetUp() override {
        BookHost::SetUp();
        openBook();
    }
    // chapterCount starts at 0 for page 1, so page 5 is reached once it is 4. This only turns
    // right: from a later page it does nothing, and a test that goes back has to tap left itself.
    void goToPage(int page) {
        while (main()->chapterCount + 1 < page)
            tap("Board/RightButton");
    }
    void startChapter(int page) {
        goToPage(page);
        tap("Board/Pages/Chapter" + std::to_string(page) + "/StartButton");
    }
    std::string label() { return eng::testkit::textAt(w, at("Board/Chapter")); }
    eng::Object* demo(const std::string& name) { return w.find(name + "(Clone)"); }
    // Waits for a page's Next button (shown a second after its page) and taps it.
    void next(const std::string& canvasName, const std::string& panel, const std::string& page) {
        const std::string path = "Board/" + canvasName + "/" + panel + "/" + page + "/Next";
        // A fatal assertion ends this helper but not the test that called it, so after a missing
        // button the test goes on and may report more failures.
        ASSERT_TRUE(w.runUntil([&] { return shown(path); }, 5)) << page << "'s Next never showed";
        tap(path);
    }
    std::string statue(int card) {
        eng::Object* o =
            eng::testkit::objectAt(w, at("Board/ZeroCanvas/CardSpace/Card" + std::to_string(card)));
        auto* c = o ? o->getComponent<tt::CardMove>() : nullptr;
        // A missing card reads as "(none)", which is neither of the real states and therefore
        // fails any comparison with them.
        return c ? c->Statue : "(none)";
    }
    int markedCard() {
        int marked = 0;
        for (int n = 1; n <= 4; ++n)
            if (statue(n) == "Sum") marked = marked ? -1 : n;
        return marked;
    }
    // After a page was left: nothing of the demo is left a frame later, and no call it scheduled waits.
    void expectGone(const std::string& demoName, const std::string& panel, int callsBefore) {
        // The step lets the removal finish, so objects that go at the end of the frame are not
        // counted.
        w.step();
        EXPECT_EQ(count(demoName + "(Clone)"), 0) << demoName;
        EXPECT_EQ(count(panel), 0) << panel;
        EXPECT_EQ(count("moveSign(Clone)"), 0);
        EXPECT_EQ(count("targetSign(Clone)"), 0);
        EXPECT_LE(w.pendingCallCount(), callsBefore) << "a step of the stopped demo still waits";
        // Unlike the waiting calls, routines have no baseline: not one may still run.
        EXPECT_EQ(w.runningRoutineCount(), 0);
    }
    int calls() {
        // Steps first so that calls already due are not counted as waiting.
        w.step();
        return w.pendingCallCount();
    }
};

TEST_F(RuleDemos, ChapterOneMovesTheThumbsByItselfAndTurnsThePageAtFifteenSeconds) {
    startChapter(1);
    tt::TutorialMain* m = main();
    ASSERT_NE(demo("TutorialFirst"), nullptr);
    EXPECT_TRUE(shown("Board/ZeroCanvas/MovingThumbs/Right"));
    EXPECT_FALSE(shown("Board/Pages/Chapter1")) << "the page makes way for its demo";
    w.step();
    EXPECT_EQ(markedCard(), 4);
    // Half a second into each second: the right thumb folds at 1, 3, 5 s and rises at 2, 4, 6 s; the
    // left folds at 8, 10, 12 s and rises at 9, 11, 13 s.
    struct At {
        float t;
        int right, left;
    } timeline[] = {{0.5f, 1, 1}, {1.5f, 0, 1}, {2.5f, 1, 1}, {3.5f, 0, 1},  {5.5f, 0, 1},  {6.5f, 1, 1},
                    {7.5f, 1, 1}, {8.5f, 1, 0}, {9.5f, 1, 1}, {12.5f, 1, 0}, {13.5f, 1, 1}, {14.5f, 1, 1}};
    float now = 0.05f; // the tap's own pause
    for (const At& a : timeline) {
        // The timeline holds times since the start, so each wait is the difference from the last
        // one: 0.45 s to the first entry, then 1 s to the second.
        w.runFor(a.t - now);
        now = a.t;
        SCOPED_TRACE(a.t);
        EXPECT_EQ(m->rightThumbRed, a.right);
        EXPECT_EQ(m->leftThumbRed, a.left);
        // The blue player's two thumbs stay up and give the fixed 2. With the right thumb folded
        // and the left one up the sum is 2 + 0 + 1 = 3.
        EXPECT_EQ(markedCard(), 2 + a.right + a.left) << "the card of the sum follows";
        EXPECT_EQ(label(), "ch.1");
    }
    EXPECT_TRUE(shown("Board/ZeroCanvas/MovingThumbs/Left"));
    // The last entry was at 14.5 s, so this waits 0.7 s more and passes the turn at fifteen
    // seconds.
    w.runFor(15.2f - now);
    EXPECT_EQ(label(), "ch.2") << "the book turned by itself";
    EXPECT_TRUE(shown("Board/Pages/Chapter2"));
    EXPECT_EQ(count("TutorialFirst(Clone)"), 0);
    EXPECT_EQ(count("MovingThumbs"), 0);
    EXPECT_EQ(eng::testkit::errorCount(w), 0);
}

TEST_F(RuleDemos, StartingAChapterAgainMakesOneDemoOnePanelAndOneCount) {
    startChapter(1);
    tap("Board/RightButton");
    EXPECT_EQ(label(), "ch.2");
    tap("Board/LeftButton");
    // The first run was cut short by paging away, so leftovers from it would show up here as a
    // second demo, panel or count.
    startChapter(1);
    w.step();
    EXPECT_EQ(count("TutorialFirst(Clone)"), 1);
    EXPECT_EQ(count("MovingThumbs"), 1);
    EXPECT_EQ(count("Counting"), 1);
}

TEST_F(RuleDemos, ChapterFiveShowsEachPiecesMovesAndTheKingsWalk) {
    startChapter(5);
    eng::Object* root = demo("TutorialFifth");
    ASSERT_NE(root, nullptr);
    auto* s = root->getComponent<tt::TutorialFifth>();
    auto* board = root->getComponent<tt::ControllerCam>();
    const std::string c = "BattleCanvas", p = "battleFirst";
    EXPECT_TRUE(shown("Board/BattleCanvas/battleFirst/DemoView")) << "the board is seen in the panel";

    next(c, p, "First");
    // A second tap at once cannot skip a page: the next page's button is not there yet.
    eng::testkit::tapUi(w, at("Board/BattleCanvas/battleFirst/Second/Next"));
    w.step();
    EXPECT_TRUE(shown("Board/BattleCanvas/battleFirst/Second"));
    EXPECT_FALSE(shown("Board/BattleCanvas/battleFirst/Third"));
    next(c, p, "Second");
    next(c, p, "Third");
    EXPECT_TRUE(s->pawn->activeSelf());
    EXPECT_TRUE(board->footSign.empty()) << "the pawn first shows without footprints";

    struct Page {
        const char* page;
        // A pointer to member lets each row name the field of its piece, which is looked up on the
        // demo component when its page comes.
        eng::ObjectRef tt::TutorialFifth::*piece;
        // These are lower bounds, not exact counts. The queen's 18 is the rook's 9 and the
        // bishop's 9 together.
        std::size_t minimum; // footprints at least
    } pages[] = {{"Fourth", &tt::TutorialFifth::pawn, 3},  {"Fifth", &tt::TutorialFifth::rook, 9},
                 {"Sixth", &tt::TutorialFifth::bishop, 9}, {"Seventh", &tt::TutorialFifth::knight, 8},
                 {"Eigth", &tt::TutorialFifth::queen, 18}, {"Nine", &tt::TutorialFifth::king, 8}};
    std::set<eng::Object*> pieces;
    for (const Page& pg : pages) {
        SCOPED_TRACE(pg.page);
        next(c, p, pg.page);
        eng::Object* piece = (s->*pg.piece).get();
        // Collected so that the six pages can be shown to use six different objects, not one piece
        // under several names.
        pieces.insert(piece);
        int showing = 0;
        for (auto f : {&tt::TutorialFifth::pawn, &tt::TutorialFifth::rook, &tt::TutorialFifth::bishop,
                       &tt::TutorialFifth::knight, &tt::TutorialFifth::queen, &tt::TutorialFifth::king})
            showing += (s->*f)->activeSelf();
        // The sum counts active pieces, so a piece left over from the page before makes it 2.
        EXPECT_EQ(showing, 1) << "one piece at a time";
        EXPECT_TRUE(piece->activeSelf());
        EXPECT_EQ(board->MovingToy.get(), piece);
        EXPECT_GE(board->footSign.size(), pg.minimum);
        std::set<std::pair<int, int>> tiles;
        for (auto& f : board->footSign)
            tiles.insert({f->transform().tileX(), f->transform().tileZ()});
        // A set drops repeats, so equal sizes mean that each footprint stands on a tile of its
        // own.
        EXPECT_EQ(tiles.size(), board->footSign.size()) << "no tile marked twice";
    }
    EXPECT_EQ(pieces.size(), 6u);
    // Remembered before the next tap, because the list is then compared with itself one page
    // later.
    const std::size_t kingSteps = board->footSign.size();
    next(c, p, "Ten");
    EXPECT_EQ(board->footSign.size(), kingSteps) << "the king's footprints stay through page Eleven";
    next(c, p, "Eleven");
    EXPECT_TRUE(board->footSign.empty()) << "they go as the walk begins";
    EXPECT_TRUE(board->walking());
    // The wait is capped at 5 s, and the king's tile is only meaningful after the walk has ended.
    ASSERT_TRUE(w.runUntil([&] { return !board->walking(); }, 5));
    EXPECT_EQ(s->king->transform().tileX(), s->movingSpot->transform().tileX());
    EXPECT_EQ(s->king->transform().tileZ(), s->movingSpot->transform().tileZ());
    next(c, p, "Twelve");
    EXPECT_EQ(label(), "ch.6");
    EXPECT_TRUE(shown("Board/Pages/Chapter6"));
    expectGone("TutorialFifth", "battleFirst", calls());
    EXPECT_EQ(eng::testkit::errorCount(w), 0);
}

TEST_F(RuleDemos, LeavingAPageInTheMiddleLeavesNothingBehind) {
    struct Case {
        int page;
        const char* demo;
        const char* panel;
        int nexts; // Next taps before leaving
        bool left;
    } cases[] = {{5, "TutorialFifth", "battleFirst", 6, true},
                 {6, "TutorialSixth", "battleSecond", 2, false},
                 {7, "TutorialSeventh", "battleThird", 1, true},
                 {2, "TutorialSecond", "SecondToyGet", 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.demo);
        // Taken before the chapter starts, so any call the demo schedules and leaves behind pushes
        // the later count above it.
        const int before = calls();
        startChapter(c.page);
        const bool zero = c.page <= 4;
        const char* names[] = {"First", "Second", "Third", "Fourth", "Fifth", "Sixth", "Seventh"};
        for (int i = 0; i < c.nexts; ++i)
            next(zero ? "ZeroCanvas" : "BattleCanvas", c.panel, names[i]);
        // The wait ends in the middle of the demo on purpose, so that there is running work to be
        // stopped.
        w.runFor(zero ? 2.f : 1.2f); // the attacks, the aim, the count are under way
        // No pause after this tap: expectGone takes one step itself, so the cleanup is checked
        // right away and not after things had time to run out.
        tap(c.left ? "Board/LeftButton" : "Board/RightButton", 0);
        expectGone(c.demo, c.panel, before);
        // Leaving page 5 to the left gives ch.4, and leaving page 6 to the right gives ch.7.
        EXPECT_EQ(label(), "ch." + std::to_string(c.page + (c.left ? -1 : 1)));
        if (zero) {
            EXPECT_TRUE(shown("Board/ZeroCanvas/Counting")) << "the count stays until the next Zero chapter";
        }
        // A delayed step that outlived its demo would now fire on objects that are gone and be
        // logged as an error.
        w.runFor(3);
        EXPECT_EQ(eng::testkit::errorCount(w), 0);
        // Goes back to page 1, since startChapter only pages forward and the last case, page 2,
        // lies before the one ahead of it.
        while (main()->chapterCount > 0)
            tap("Board/LeftButton");
    }
}

TEST_F(RuleDemos, ChapterSixStrikesInTurnAndMarksTheAttackArea) {
    startChapter(6);
    eng::Object* root = demo("TutorialSixth");
    ASSERT_NE(root, nullptr);
    auto* s = root->getComponent<tt::TutorialSixth>();
    const std::string c = "BattleCanvas", p = "battleSecond";
    next(c, p, "First");
    // Looks the figure up by name on every call, so the number is the current one.
    auto lives = [&](const char* name) { return root->findChild(name)->getComponent<tt::ToyCam>()->lives; };
    next(c, p, "Second"); // the click starts the attacks
    EXPECT_TRUE(shown("Board/BattleCanvas/battleSecond/RedAttack"));
    EXPECT_FALSE(shown("Board/BattleCanvas/battleSecond/Second"));
    EXPECT_EQ(s->AttackCount, 1);
    // The attack count rises once in each 1.5 s wait, from 1 at the click to 3.
    w.runFor(1.5f);
    EXPECT_EQ(s->AttackCount, 2);
    w.runFor(1.5f);
    EXPECT_EQ(s->AttackCount, 3);
    // The waits since the click now add up to 5.8 s, just short of the area's moment; the next 0.3
    // s carries them past 6 s.
    w.runFor(2.8f);
    EXPECT_FALSE(shown("Board/BattleCanvas/battleSecond/Third")) << "the area comes 6 s after the click";
    w.runFor(0.3f);
    EXPECT_TRUE(shown("Board/BattleCanvas/battleSecond/Third"));
    EXPECT_TRUE(shown("Board/BattleCanvas/battleSecond/RedAttack")) << "nothing is hidden";
    // Seven by seven is 49 tiles, less the middle one itself.
    EXPECT_EQ(s->AttackSign.size(), 48u) << "the 7 x 7 square around the middle tile";
    // Every blow landed with the attacker's full damage: the second enemy by the shot, the third and the
    // first by the two-target blow, which was the first enemy's second and lethal one.
    EXPECT_EQ(lives("Enemy2"), 40);
    EXPECT_EQ(lives("Enemy3"), 40);
    EXPECT_TRUE(root->findChild("Enemy1")->getComponent<tt::ToyCam>()->dead());
    next(c, p, "Third");
    // The markers are removed with the tap, and this step lets them leave the world before they
    // are counted by name.
    w.step();
    EXPECT_TRUE(s->AttackSign.empty());
    EXPECT_EQ(count("targetSign(Clone)"), 0);
    next(c, p, "Fourth");
    EXPECT_EQ(label(), "ch.7");
    expectGone("TutorialSixth", "battleSecond", calls());
    EXPECT_EQ(eng::testkit::errorCount(w), 0);
}

TEST_F(RuleDemos, ChapterSevenScattersTheBoardAimsAndShootsAVolley) {
    startChapter(7);
    eng::Object* root = demo("TutorialSeventh");
    ASSERT_NE(root, nullptr);
    auto* s = root->getComponent<tt::TutorialSeventh>();
    // The board is filled a little after the start, so the pots are read only after this wait.
    w.runFor(1.1f);
    ASSERT_EQ(s->enemyPot.size(), 12u);
    ASSERT_EQ(s->minePot.size(), 12u);
    std::set<eng::Object*> tiles;
    for (auto* pot : {&s->enemyPot, &s->minePot})
        for (auto& a : *pot) {
            // An actor is a child of the tile it stands on, so its parent tells the place.
            eng::Object* t = a->parent();
            tiles.insert(t);
            EXPECT_NE(t->tag(), "redCastle");
            // CubeZ is the limit for the scatter: actors stand only on rows below it.
            EXPECT_LT(t->transform().tileZ(), s->CubeZ);
        }
    // Twelve enemies and twelve of the player's own make 24 tiles, but only if no tile was used
    // twice across the two pots.
    EXPECT_EQ(tiles.size(), 24u) << "one actor a tile";

    const std::string c = "BattleCanvas", p = "battleThird";
    EXPECT_TRUE(s->footSign.empty()) << "no aim before page Second";
    next(c, p, "First");
    // Long enough for the aim to fill up and then keep replacing its oldest spots.
    w.runFor(12);
    // Once 14 stand, every draw drops the oldest (and adds its own tile when it may): 13 or 14 stand.
    EXPECT_LE(s->footSign.size(), 14u);
    EXPECT_GE(s->footSign.size(), 13u);
    std::set<eng::Object*> aimed;
    for (auto& t : s->arrowSpot) {
        aimed.insert(t.get());
        // A castle tile may be aimed at only while nothing stands on it.
        EXPECT_FALSE(t->tag() == "redCastle" && t->childCount() > 0);
    }
    EXPECT_EQ(aimed.size(), s->arrowSpot.size()) << "no tile aimed at twice";

    next(c, p, "Second"); // the volley
    EXPECT_TRUE(s->shooter->getComponent<eng::Animator>()->getBool("shoted"));
    EXPECT_EQ(count("Arrow(Clone)"), 1) << "the first arrow leaves at the click";
    // The shooter's flag stays set for the length of the volley, so its fall marks the end; the
    // wait gives up after 3 s.
    ASSERT_TRUE(w.runUntil([&] { return !s->shooter->getComponent<eng::Animator>()->getBool("shoted"); }, 3));
    EXPECT_EQ(count("targetSign(Clone)"), 0) << "the markers go with the last step";
    EXPECT_TRUE(s->arrowSpot.empty());
    // Arrows still fly when the shooting ends, so damage is counted only after they have had time
    // to arrive.
    w.runFor(3); // the last arrows land
    // Each aimed tile took one arrow: whoever stood there lost one arrow's damage, nobody more.
    int hit = 0;
    for (auto* pot : {&s->enemyPot, &s->minePot})
        for (auto& a : *pot) {
            // Figures begin with 100 lives, so one left at 40 has lost 60, which is one arrow.
            const int lost = 100 - a->getComponent<tt::ToyCam>()->lives;
            EXPECT_TRUE(lost == 0 || lost == 60) << a->name() << " lost " << lost;
            hit += lost > 0;
        }
    // Without this the loop above would also pass if no arrow had hurt anybody.
    EXPECT_GT(hit, 0);
    next(c, p, "Third");
    EXPECT_EQ(label(), "ch.8");
    EXPECT_TRUE(shown("Board/Pages/Chapter8"));
    EXPECT_FALSE(eng::testkit::objectAt(w, at("Board/Pages/Chapter8/StartButton")));
    expectGone("TutorialSeventh", "battleThird", calls());
    EXPECT_EQ(eng::testkit::errorCount(w), 0);
}

// The capsules in a side's pot of a Zero-game demo, and how many of them show a toy's figure.
int capsules(eng::Object* demoRoot, const char* side, const std::string& toy = {}) {
    // A missing demo or pot leaves this null, and the count is then 0 instead of a crash. That
    // lets tests poll it while the capsules are yet to drop.
    eng::Object* pot = demoRoot ? demoRoot->findChild(std::string("Pot/") + side + "/toyPot/toys") : nullptr;
    int n = 0;
    for (int i = 0; pot && i < pot->childCount(); ++i) {
        eng::Object* figure = pot->child(i)->findChild("husks/" + toy);
        // With no toy named, every capsule counts and the figure is ignored. With a name, a
        // capsule counts only if that figure exists and is active.
        n += toy.empty() || (figure && figure->activeSelf());
    }
    return n;
}

bool flagOf(eng::Object* o, const char* flag) {
    auto* a = o ? o->getComponent<eng::Animator>() : nullptr;
    // A missing object or animator also reads as false, so the tests see a flag true before they
    // rely on it being false.
    return a && a->getBool(flag);
}

TEST_F(RuleDemos, ChapterTwoFoldsBothThumbsAndThePotDropsBothSidesToys) {
    startChapter(2);
    eng::Object* root = demo("TutorialSecond");
    ASSERT_NE(root, nullptr);
    auto* s = root->getComponent<tt::TutorialSecond>();
    eng::Object* cards = eng::testkit::objectAt(w, at("Board/ZeroCanvas/CardSpace"));
    const std::string c = "ZeroCanvas", p = "SecondToyGet";
    w.step();
    EXPECT_EQ(markedCard(), 4);
    next(c, p, "First");
    EXPECT_EQ(markedCard(), 4);
    next(c, p, "Second");
    w.step();
    // The blue player's thumbs still stand, so the sum is 0 + 0 + 1 + 1 = 2.
    EXPECT_EQ(markedCard(), 2) << "both of the player's thumbs folded";
    EXPECT_TRUE(flagOf(s->RightHand.get(), "Fist"));
    next(c, p, "Third");
    w.runFor(1.1f);
    EXPECT_TRUE(shown("Board/ZeroCanvas/Counting"));
    // With the 1.1 s before, this is 4.1 s after the tap, when the count has run out and the cards
    // and the pot have changed.
    w.runFor(3);
    EXPECT_FALSE(shown("Board/ZeroCanvas/Counting"));
    EXPECT_TRUE(flagOf(cards, "out")) << "the cards make way for the drop";
    EXPECT_TRUE(flagOf(s->Pot.get(), "popUp"));
    // The capsules appear some time after the pot's flag is set, so their number is polled for up
    // to 2 s.
    ASSERT_TRUE(w.runUntil([&] { return capsules(root, "redPot") > 0; }, 2));
    // Counting by figure checks the kind of toy together with the number.
    EXPECT_EQ(capsules(root, "redPot", s->redSpawnToy), s->redSpawnCount);
    EXPECT_EQ(capsules(root, "bluePot", s->blueSpawnToy), s->blueSpawnCount);
    next(c, p, "Fourth");
    EXPECT_FALSE(flagOf(cards, "out"));
    EXPECT_EQ(label(), "ch.3");
    EXPECT_EQ(eng::testkit::errorCount(w), 0);
}

TEST_F(RuleDemos, ChapterThreeGuessesThreeAndWinsTheStarToy) {
    startChapter(3);
    eng::Object* root = demo("TutorialThird");
    ASSERT_NE(root, nullptr);
    auto* s = root->getComponent<tt::TutorialThird>();
    tt::TutorialMain* m = main();
    eng::Object* cards = eng::testkit::objectAt(w, at("Board/ZeroCanvas/CardSpace"));
    const std::string c = "ZeroCanvas", p = "ThirdToyGet";
    const std::string marks = "Board/ZeroCanvas/ThirdToyGet/First/toyRoundPot/toyRound";
    float now = 0.05f;
    // The guess moves from 4 down to 1, a step every two seconds. Each reading falls between two
    // changes, so a small delay does not matter.
    for (auto [t, guess] : {std::pair{1.5f, 4}, {3.5f, 3}, {5.5f, 2}, {7.5f, 1}}) {
        w.runFor(t - now);
        now = t;
        EXPECT_EQ(m->KarmyNum, guess);
        // The round mark must follow the guess, with the other three hidden.
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(shown(marks + std::to_string(n)), n == guess) << "at " << t;
    }
    next(c, p, "First");
    for (int n = 1; n <= 4; ++n)
        EXPECT_FALSE(shown(marks + std::to_string(n)));
    w.step();
    EXPECT_EQ(markedCard(), 3) << "one thumb folded: the sum 3 meets the guess 3";
    EXPECT_EQ(m->KarmyNum, 3);
    next(c, p, "Second");
    next(c, p, "Third");
    // Waits out the count that follows the tap on the third page before looking at the cards.
    w.runFor(4.1f);
    EXPECT_TRUE(flagOf(cards, "Special"));
    w.runFor(1);
    EXPECT_FALSE(shown("Board/ZeroCanvas/FirstPlayerGuess"));
    ASSERT_TRUE(w.runUntil([&] { return capsules(root, "redPot") > 0; }, 2));
    // Red gets its ordinary toys and the star toys as well, while blue gets only its ordinary
    // ones.
    EXPECT_EQ(capsules(root, "redPot"), s->redSpawnCount + s->redSpawnStarCount);
    EXPECT_EQ(capsules(root, "redPot", s->redSpawnStarToy), s->redSpawnStarCount) << "the star toy";
    EXPECT_EQ(capsules(root, "bluePot"), s->blueSpawnCount);
    next(c, p, "Fourth");
    EXPECT_FALSE(flagOf(cards, "Special"));
    EXPECT_EQ(label(), "ch.4");
    // The guess display stays hidden in the later demos while the book is open.
    startChapter(4);
    EXPECT_FALSE(shown("Board/ZeroCanvas/FirstPlayerGuess"));
    EXPECT_EQ(eng::testkit::errorCount(w), 0);
}

TEST_F(RuleDemos, ChapterFourCountsDownOpensTheCardsAndDropsLuckyToys) {
    startChapter(4);
    eng::Object* root = demo("TutorialFourth");
    ASSERT_NE(root, nullptr);
    auto* s = root->getComponent<tt::TutorialFourth>();
    const std::string c = "ZeroCanvas", p = "ZeroToyGet";
    const std::string shuffle = "Board/ZeroCanvas/ZeroToyGet/shuffleCard";
    w.step();
    EXPECT_EQ(markedCard(), 0) << "a sum of zero marks no card";
    next(c, p, "First");
    EXPECT_TRUE(shown("Board/ZeroCanvas/Counting"));
    // The shuffled cards come up once the count of about three seconds is over.
    w.runFor(3.05f);
    EXPECT_TRUE(shown(shuffle));
    for (const char* n : {"2", "1", "0"}) {
        // The first wait is 5 s and the others 1 s, so the clock is read at 2, 1 and 0 as it runs
        // down.
        w.runFor(n[0] == '2' ? 5.f : 1.f);
        EXPECT_EQ(eng::testkit::textAt(w, at(shuffle + "/Time/Time")), n);
    }
    next(c, p, "Second");
    EXPECT_TRUE(flagOf(eng::testkit::objectAt(w, at(shuffle)), "Fold")) << "the cards open";
    // The opened cards stay in view for about two seconds before they are hidden.
    w.runFor(2.05f);
    EXPECT_FALSE(shown(shuffle));
    ASSERT_TRUE(w.runUntil([&] { return capsules(root, "redPot") > 0; }, 2));
    // The red pot holds both kinds together, so its total is the sum of the two counts.
    EXPECT_EQ(capsules(root, "redPot"), s->redSpawnCount + s->redStarSpawnCount);
    // On the blue side only the capsules showing the star toy are counted, so its ordinary toys do
    // not affect the result.
    EXPECT_EQ(capsules(root, "bluePot", s->blueStarSpawnToy), s->blueStarSpawnCount) << "the lucky toy";
    next(c, p, "Third");
    EXPECT_EQ(label(), "ch.5");
    EXPECT_EQ(eng::testkit::errorCount(w), 0);
}

} // namespace

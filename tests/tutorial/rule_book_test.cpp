// The rule book as a player drives it: opened from the settings popup, paged with its arrows, read in
// Korean and English, its Zero-game display following the thumbs, and closed with nothing left behind.
#include "tutorial/support/book_host.h"

#include "engine/testing.h"
#include "match/memory_of_t.h"
#include "records/captions.h"
#include "tutorial/rule_book_rules.h"

#include <gtest/gtest.h>

namespace {

using tt::testing::BookHost;
using Vaultmere::Language;
namespace rb = tt::rulebook;

// Opens the rule book in a running world and works it through taps on its arrows and close button,
// reading back the label, the page on show and the dots. The helpers turn object paths into values
// that the tests can compare. One test bypasses the taps and writes the thumb fields of
// TutorialMain directly, then steps the world so that the number cards can follow. The book has to
// be open before the helpers are used, since their paths lie inside it.
class RuleBook : public BookHost {
  protected:
    std::string label() { return eng::testkit::textAt(w, at("Board/Chapter")); }
    // The one chapter page on show (1 … 8), 0 when none or several.
    int pageShown() {
        int page = 0, shownPages = 0;
        for (int i = 1; i <= rb::kPages; ++i)
            if (shown("Board/Pages/Chapter" + std::to_string(i))) {
                page = i;
                ++shownPages;
            }
        // Counting the open pages catches a turn that shows the new page without hiding the old
        // one; that reads as 0 and fails the comparison.
        return shownPages == 1 ? page : 0;
    }
    eng::Color dot(int page) {
        return eng::testkit::colorAt(w, at("Board/Slider/Dot" + std::to_string(page)));
    }
    static eng::Color colour(rb::Rgba c) { return eng::Color::rgb8(c.r, c.g, c.b, c.a); }
    void expectDots(int lit, rb::Rgba c) {
        for (int i = 1; i <= rb::kPages; ++i) {
            // Every dot but the lit one must be idle. Colours are floats made from bytes, hence
            // the small tolerance; alpha is not compared.
            const eng::Color want = colour(i == lit ? c : rb::kDotIdle), got = dot(i);
            EXPECT_NEAR(got.r, want.r, 1e-3) << "dot " << i;
            EXPECT_NEAR(got.g, want.g, 1e-3) << "dot " << i;
            EXPECT_NEAR(got.b, want.b, 1e-3) << "dot " << i;
        }
    }
    tt::CardMove* card(int n) {
        eng::Object* o = eng::testkit::objectAt(w, at("Board/ZeroCanvas/CardSpace/Card" + std::to_string(n)));
        // Gives null when the card or its component is absent, so callers assert on it first.
        return o ? o->getComponent<tt::CardMove>() : nullptr;
    }
};

TEST_F(RuleBook, OpensOnPageOneAndPagesWithItsArrows) {
    openBook();
    EXPECT_EQ(label(), "ch.1");
    EXPECT_EQ(pageShown(), 1);
    expectDots(1, rb::kDotZero);

    tap("Board/LeftButton");
    EXPECT_EQ(label(), "ch.1") << "no page before the first";
    EXPECT_EQ(pageShown(), 1);
    expectDots(1, rb::kDotZero);

    for (int page = 2; page <= rb::kPages; ++page) {
        tap("Board/RightButton");
        EXPECT_EQ(label(), "ch." + std::to_string(page));
        EXPECT_EQ(pageShown(), page);
        expectDots(page, page <= 4 ? rb::kDotZero : rb::kDotBattle);
    }
    tap("Board/RightButton");
    EXPECT_EQ(label(), "ch.8") << "no page after the last";
    EXPECT_EQ(pageShown(), 8);
    expectDots(8, rb::kDotLast);

    // Four taps, for 7, 6, 5 and 4, lead from page 8 back to page 4, where the dot must have its
    // Zero colour again.
    for (int page = 7; page >= 4; --page)
        tap("Board/LeftButton");
    EXPECT_EQ(label(), "ch.4");
    expectDots(4, rb::kDotZero);
    EXPECT_FALSE(shown("Board/ZeroCanvas")) << "paging alone shows no demo canvas";
    EXPECT_FALSE(shown("Board/BattleCanvas"));
}

TEST_F(RuleBook, EveryChapterReadsInKoreanAndEnglish) {
    openBook();
    for (Language l : {Language::Korean, Language::English}) {
        Vaultmere::setLanguage(w, l);
        // The new language reaches the texts already on screen through this refresh, so it has to
        // follow setLanguage and come before the reading.
        Vaultmere::refreshCaptions(w);
        for (int page = 1; page <= rb::kPages; ++page) {
            SCOPED_TRACE(page);
            const std::string p = "Board/Pages/Chapter" + std::to_string(page) + "/";
            const std::string title = "ruleBook.page" + std::to_string(page) + ".title";
            const std::string body = "ruleBook.page" + std::to_string(page) + ".body";
            // An absent caption could be empty on both sides and still compare equal, so the title
            // must have text first.
            ASSERT_FALSE(Vaultmere::caption(title, l).empty());
            EXPECT_EQ(eng::testkit::textAt(w, at(p + "Title")), Vaultmere::caption(title, l));
            EXPECT_EQ(eng::testkit::textAt(w, at(p + "Body")), Vaultmere::caption(body, l));
            // Catches a body whose English entry is only a copy of the Korean one.
            EXPECT_NE(Vaultmere::caption(body, Language::Korean),
                      Vaultmere::caption(body, Language::English));
            // Pages 1 to 7 start a demo; page 8 has none.
            EXPECT_EQ(eng::testkit::objectAt(w, at(p + "StartButton")) != nullptr, page <= 7);
        }
    }
}

TEST_F(RuleBook, TheNumberCardsFollowTheThumbSumAndTheGuess) {
    openBook();
    tt::TutorialMain* m = main();
    ASSERT_NE(m, nullptr);
    struct Step {
        int rr, lr, rb, lb;
        int marked; // 0: none
    } steps[] = {{1, 1, 1, 1, 4}, {0, 1, 1, 1, 3}, {1, 1, 1, 1, 4}, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 1}};
    // The sums go 4, 3, 4, 0, 1, down and up again, so a card that keeps its old mark is noticed.
    // With 0, 1, 1, 1 the sum is 3 and card 3 alone reads "Sum".
    for (const Step& s : steps) {
        m->rightThumbRed = s.rr;
        m->leftThumbRed = s.lr;
        m->rightThumbBlue = s.rb;
        m->leftThumbBlue = s.lb;
        // The cards pick up the new thumbs during a step, so reading them before it would show the
        // previous sum.
        w.step();
        for (int n = 1; n <= 4; ++n) {
            ASSERT_NE(card(n), nullptr);
            EXPECT_EQ(card(n)->Statue, n == s.marked ? "Sum" : "Idle") << "card " << n;
        }
    }
    // The guess of 3 differs from the last sum of 1, which shows that the chosen card is tracked
    // apart from the marked one.
    m->chooseThird();
    EXPECT_EQ(m->KarmyNum, 3);
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(card(n)->Choose, n == 3);
    // The pointer eases to the guess, arrives within the tolerance and then stays put.
    eng::Object* pointer = eng::testkit::objectAt(w, at("Board/ZeroCanvas/FirstPlayerGuess/starLine"));
    ASSERT_NE(pointer, nullptr);
    w.runFor(3);
    EXPECT_LE(eng::angle(pointer->transform().localRotation, m->targetRotation), rb::kPointerTolerance);
    const eng::Quat settled = pointer->transform().localRotation;
    w.runFor(0.5f);
    // The comparison is exact because a pointer that has arrived must no longer be moved at all.
    EXPECT_EQ(pointer->transform().localRotation.z, settled.z);
    EXPECT_EQ(pointer->transform().localRotation.w, settled.w);
}

TEST_F(RuleBook, ClosingLeavesNothingBehind) {
    openBook();
    // Taken with the book open, so closing may lower the number of waiting calls but must not
    // leave more of them.
    const int callsBefore = w.pendingCallCount();
    tap("Board/CloseButton", 1.0f);
    EXPECT_EQ(book(), nullptr);
    EXPECT_EQ(count("Tutorial(Clone)"), 0);
    EXPECT_LE(w.pendingCallCount(), callsBefore);
    EXPECT_EQ(eng::testkit::errorCount(w), 0);
}

} // namespace

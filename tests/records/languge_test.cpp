// The language holder and the two language labels.
#include <gtest/gtest.h>

#include "engine/world.h"
#include "records/languge.h"
#include "records/templates.h"

using namespace Vaultmere;

namespace {
struct LangugeTest : ::testing::Test {
    eng::World world;
    // Registered first, because holder() creates its object from one of these templates.
    LangugeTest() { records::registerTemplates(world); }

    // The World owns the holder. The reference stays useful while that object lives, so a test can
    // switch the language later.
    Languge& holder(const std::string& value) {
        eng::Object* o = world.instantiate(kLangugeTemplate);
        o->setName(kLangugeObject);
        auto* l = o->getComponent<Languge>();
        l->language = value;
        return *l;
    }
    // An element with a text, labelled while inactive, then shown.
    template <class Label>
    eng::Text& element(const std::string& start, const std::function<void(Label&)>& setUp,
                       eng::Object* parent = nullptr) {
        // Starts inactive because showing the object is what runs the label; by then setUp must
        // have filled its lists.
        eng::Object& o = world.createObject("label", parent, false);
        auto& t = o.addComponent<eng::Text>(start);
        // Neither of the two language fonts, so a font set by the label can be told from one left
        // alone.
        t.font = "Font/Other";
        setUp(o.addComponent<Label>());
        o.setActive(true);
        return t;
    }
};
} // namespace

TEST_F(LangugeTest, StatuePicksTheEntryAndFontOfTheLanguage) {
    struct Case {
        std::string language;
        bool changeFont;
        std::string text, font;
    };
    // Entry 0 is English and entry 1 is Korean. An empty or unknown language such as "Japanese"
    // falls back to entry 0 and the English font. Without changeFont the text still changes but
    // the font stays.
    const Case cases[] = {{"Korean", true, "시작", kKoreanFont},   {"English", true, "Start", kEnglishFont},
                          {"", true, "Start", kEnglishFont},       {"Japanese", true, "Start", kEnglishFont},
                          {"Korean", false, "시작", "Font/Other"}, {"English", false, "Start", "Font/Other"}};
    for (const auto& c : cases) {
        // A World of its own for each case, so only one holder exists in it.
        eng::World w;
        records::registerTemplates(w);
        eng::Object* h = w.instantiate(kLangugeTemplate);
        h->setName(kLangugeObject);
        h->getComponent<Languge>()->language = c.language;
        eng::Object& o = w.createObject("label", nullptr, false);
        auto& t = o.addComponent<eng::Text>("?");
        t.font = "Font/Other";
        auto& l = o.addComponent<LangugeStatue>();
        l.targetLanguge = {"Start", "시작"};
        l.changeFont = c.changeFont;
        o.setActive(true);
        EXPECT_EQ(t.text, c.text) << c.language;
        EXPECT_EQ(t.font, c.font) << c.language;
        EXPECT_TRUE(l.Languge);
    }
}

TEST_F(LangugeTest, StatueLeavesTheTextWithoutHolderOrEntry) {
    // No holder exists yet, so the label changes neither text nor font, although changeFont is
    // set.
    auto& none = element<LangugeStatue>("old", [](LangugeStatue& l) {
        l.targetLanguge = {"Start", "시작"};
        l.changeFont = true;
    });
    EXPECT_EQ(none.text, "old");
    EXPECT_EQ(none.font, "Font/Other");
    holder("Korean");
    auto& shortList = element<LangugeStatue>("old", [](LangugeStatue& l) {
        // Korean needs entry 1, but the list ends at entry 0. The font stays as well, so the old
        // text is not shown in a font meant for another.
        l.targetLanguge = {"Start"};
        l.changeFont = true;
    });
    EXPECT_EQ(shortList.text, "old");
    EXPECT_EQ(shortList.font, "Font/Other");
}

TEST_F(LangugeTest, ToyNameActsOnlyForKorean) {
    Languge& h = holder("English");
    auto setUp = [](LangugeToyName& l) {
        l.EnglishName = {"Adam", "Baba"};
        l.KoreanName = {"아담", "바바"};
        l.changeFont = true;
    };
    auto& english = element<LangugeToyName>("Adam", setUp);
    EXPECT_EQ(english.text, "Adam");
    // For English the label does nothing at all, not even with changeFont set.
    EXPECT_EQ(english.font, "Font/Other");

    // Labels made from here on read the new value from the same holder.
    h.language = "Korean";
    auto& korean = element<LangugeToyName>("Baba", setUp);
    EXPECT_EQ(korean.text, "바바");
    EXPECT_EQ(korean.font, kKoreanFont);
    auto& unmatched = element<LangugeToyName>("Zeki", setUp);
    EXPECT_EQ(unmatched.text, "Zeki");
    EXPECT_EQ(unmatched.font, kKoreanFont); // the font changes whether or not a name matched
}

TEST_F(LangugeTest, ToyNameKeepsComparingAfterAMatchAndSkipsMissingKoreanEntries) {
    holder("Korean");
    auto& chained = element<LangugeToyName>("A", [](LangugeToyName& l) {
        // The comparing goes on with the replaced text: "A" matches entry 0 and becomes "B", which
        // then matches entry 1 and becomes "C". Stopping at the first match would give "B".
        l.EnglishName = {"A", "B"};
        l.KoreanName = {"B", "C"};
    });
    EXPECT_EQ(chained.text, "C");
    auto& missing = element<LangugeToyName>("Rex", [](LangugeToyName& l) {
        // "Rex" matches entry 1, but the Korean list has only entry 0, so the text stays.
        l.EnglishName = {"Adam", "Rex"};
        l.KoreanName = {"아담"};
    });
    EXPECT_EQ(missing.text, "Rex");
}

TEST_F(LangugeTest, ReEnablingAParentRunsTheLabelsAgain) {
    Languge& h = holder("English");
    eng::Object& panel = world.createObject("panel");
    auto& t = element<LangugeStatue>(
        "?",
        [](LangugeStatue& l) {
            l.targetLanguge = {"Start", "시작"};
        },
        &panel);
    EXPECT_EQ(t.text, "Start");
    h.language = "Korean";
    // Only the parent is switched off and on; that is enough for the label below it to read the
    // language again.
    panel.setActive(false);
    panel.setActive(true);
    EXPECT_EQ(t.text, "시작");
}

TEST_F(LangugeTest, HolderTemplateIsKeptAcrossSceneLoads) {
    world.scenes().add("Lobby", [](eng::World&) {});
    holder("Korean");
    world.loadScene("Lobby");
    world.step();
    // The holder must have outlived the load with its value, without the test adding anything to
    // keep it: that comes with the template.
    ASSERT_NE(findLanguge(world), nullptr);
    EXPECT_EQ(findLanguge(world)->language, "Korean");
}

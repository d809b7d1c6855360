// The caption table: every caption has both wordings and one key; a language follows the holder and
// the locale; values fill a caption's gaps in order; a label made from a caption follows a language
// change the next time it is shown.
#include <gtest/gtest.h>

#include "engine/testing.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "records/captions.h"

#include <set>

using namespace Vaultmere;

TEST(Captions, EveryCaptionHasOneKeyAndBothWordingsWithTheSameGaps) {
    std::set<std::string_view> keys;
    auto gaps = [](std::string_view s) {
        int n = 0;
        for (std::size_t i = s.find("{}"); i != std::string_view::npos; i = s.find("{}", i + 2))
            ++n;
        return n;
    };
    for (const CaptionEntry& e : allCaptions()) {
        SCOPED_TRACE(std::string(e.key));
        EXPECT_TRUE(keys.insert(e.key).second) << "the key is there twice";
        EXPECT_FALSE(e.english.empty());
        EXPECT_FALSE(e.korean.empty());
        EXPECT_EQ(gaps(e.english), gaps(e.korean));
        EXPECT_TRUE(hasCaption(e.key));
    }
    // An unknown key shows nothing rather than itself.
    EXPECT_FALSE(hasCaption("battle.noSuchCaption"));
    EXPECT_EQ(caption("battle.noSuchCaption", Language::English), "");
}

TEST(Captions, TheLanguageComesFromTheHolderAndTheLocale) {
    struct Case {
        std::string_view locale;
        Language language;
    } cases[] = {
        {"ko_KR.UTF-8", Language::Korean}, {"ko", Language::Korean}, {"en_US.UTF-8", Language::English},
        {"C", Language::English},          {"", Language::English},  {"k", Language::English}};
    for (const Case& c : cases)
        EXPECT_EQ(languageForLocale(c.locale), c.language) << c.locale;

    eng::World w;
    EXPECT_EQ(languageOf(w), Language::English) << "no holder: English";
    setLanguage(w, Language::Korean);
    EXPECT_EQ(findLanguge(w)->language, "Korean");
    EXPECT_EQ(captionFor(w, "battle.endTurn"), "턴 종료");
    setLanguage(w, Language::English);
    EXPECT_EQ(w.findComponents<Languge>().size(), 1u) << "a second holder was made";
    EXPECT_EQ(captionFor(w, "battle.endTurn"), "End turn");
}

TEST(Captions, ValuesFillTheGapsInOrder) {
    EXPECT_EQ(formatCaption("{} · {}", {"Adam", "Pawn"}), "Adam · Pawn");
    EXPECT_EQ(formatCaption("Lv {}", {"3"}), "Lv 3");
    EXPECT_EQ(formatCaption("Lv {}", {}), "Lv ") << "a missing value leaves the gap empty";
    EXPECT_EQ(formatCaption("{", {"x"}), "{");
    eng::World w;
    setLanguage(w, Language::Korean);
    EXPECT_EQ(formatCaptionFor(w, "battle.unitInfo", {"Adam", "폰"}), "Adam · 폰");
}

TEST(Captions, ALabelFollowsALanguageChangeWhenShownAgain) {
    eng::World w;
    setLanguage(w, Language::English);
    eng::Object& o = w.createObject("Button");
    eng::Text& t = captionLabel(o, "common.cancel");
    EXPECT_EQ(t.text, "Cancel");
    setLanguage(w, Language::Korean);
    o.setActive(false);
    o.setActive(true);
    EXPECT_EQ(t.text, "취소");
}

// A caption on an input field is its placeholder; a label's caption can change; a key the table lacks
// shows nothing and says so in the log.
TEST(Captions, AFieldTakesItsCaptionAsPlaceholderAndAMissingKeyIsLogged) {
    eng::World w;
    setLanguage(w, Language::English);
    eng::Object& field = w.createObject("Field");
    auto& input = field.addComponent<eng::InputField>();
    captionKey(field, "account.email.placeholder");
    EXPECT_EQ(input.placeholder, "E-mail address");
    setLanguage(w, Language::Korean);
    refreshCaptions(w);
    EXPECT_EQ(input.placeholder, "이메일 주소");

    eng::Object& label = w.createObject("Label");
    eng::Text& t = captionLabel(label, "common.ok");
    captionKey(label, "common.close");
    EXPECT_EQ(t.text, "닫기");
    EXPECT_FALSE(t.richText) << "a caption is never read as markup";
    EXPECT_EQ(eng::testkit::errorCount(w), 0);
    captionKey(label, "account.noSuchCaption");
    EXPECT_EQ(t.text, "");
    EXPECT_EQ(eng::testkit::errorCount(w), 1);
}

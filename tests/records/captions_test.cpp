// The caption table: every caption has both wordings and one key; a language follows the holder and
// the locale; values fill a caption's gaps in order; a label made from a caption follows a language
// change the next time it is shown.
#include <gtest/gtest.h>

#include "engine/testing.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "records/captions.h"

#include <filesystem>
#include <fstream>
#include <regex>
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
        // A player reads words, never a code name ("+10 timeChip").
        static const std::regex codeName("[a-z][A-Z]");
        EXPECT_FALSE(std::regex_search(std::string(e.english), codeName)) << e.english;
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

// Every caption key the game's sources name is in the table. A key is a literal whose first word is one
// of the table's groups ("lobby.", "zero." ...); a literal the code completes at run time ("zero.phrase"
// + n, "ruleBook.ch2" + "." + page, one ending in ".") must begin at least one key. File names that
// happen to share a group's word ("castle.csv") are no keys.
TEST(Captions, EveryKeyTheSourcesNameIsInTheTable) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(TT_DATA_DIR).parent_path();
    std::set<std::string, std::less<>> groups;
    for (const CaptionEntry& e : allCaptions())
        groups.insert(std::string(e.key.substr(0, e.key.find('.'))));
    auto beginsAKey = [](std::string_view prefix) {
        for (const CaptionEntry& e : allCaptions())
            if (e.key.starts_with(prefix) && e.key.size() > prefix.size()) return true;
        return false;
    };
    const std::set<std::string_view> fileKinds = {"csv", "json", "png", "txt", "db", "wav", "ogg"};
    const std::regex literal(R"re("([A-Za-z]+)\.([A-Za-z0-9_.]*)"(\s*\+)?)re");
    const std::set<std::string_view> skipped = {"tests", "build",   "bench", "fuzz", "data",
                                                "docs",  "scripts", "cmake", ".git"};
    int files = 0;
    for (const fs::directory_entry& top : fs::directory_iterator(root)) {
        if (!top.is_directory() || skipped.contains(top.path().filename().string())) continue;
        for (const fs::directory_entry& f : fs::recursive_directory_iterator(top.path())) {
            const std::string ext = f.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            if (f.path().filename() == "captions.cpp") continue; // the table itself
            ++files;
            std::ifstream in(f.path());
            std::string line;
            for (int n = 1; std::getline(in, line); ++n) {
                for (std::sregex_iterator m(line.begin(), line.end(), literal), end; m != end; ++m) {
                    if (!groups.contains((*m)[1].str())) continue;
                    const std::string key = (*m)[1].str() + "." + (*m)[2].str();
                    const std::string last = key.substr(key.rfind('.') + 1);
                    if (fileKinds.contains(last)) continue;
                    const bool completed = (*m)[3].matched || key.ends_with('.');
                    const bool ok = hasCaption(key) || beginsAKey(completed ? key : key + ".");
                    EXPECT_TRUE(ok) << fs::relative(f.path(), root).string() << ":" << n << " names \"" << key
                                    << "\", which has no caption";
                }
            }
        }
    }
    EXPECT_GT(files, 100) << "the sources were not found under " << root;
}

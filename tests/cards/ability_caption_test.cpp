// The ability captions of the detail popup: the figure worked out from the lives or damage shown, in
// the player's language.
#include <gtest/gtest.h>

#include "cards/toy_popups.h"
#include "records/captions.h"

namespace tt {
namespace {

TEST(AbilityCaption, FiguresFromLivesAndDamage) {
    eng::World w;
    Vaultmere::setLanguage(w, Vaultmere::Language::English);
    struct Case {
        const char* toy;
        std::string shown;
    } cases[] = {
        {"Adam", "House  Live   151"},    // lives 101 x 1.5
        {"Esteban", "Fire  Damage   13"}, // damage 33 x 0.4
        {"Hunter", "One  Dog  Damage   13"},
        {"Rex", "Heal  Around   13  After  3  Turn"},
        {"Vincent", "Vincent  Hog  Attack   16"}, // x 0.5
        {"Yaro", "Yaro  Poison  Attack   8"},     // x 0.25
        {"Tailor", "Tailor  Heal   033"},         // the damage text as it stands
        {"Baba", "Baba  prison"},
        {"Zeki", "Zeki"},
    };
    for (const Case& c : cases) {
        eng::Text t;
        t.text = abilityCaption(w, c.toy, "101", c.toy == std::string("Tailor") ? "033" : "33");
        EXPECT_EQ(t.plainText(), c.shown) << c.toy;
    }
    EXPECT_EQ(abilityCaption(w, "Adam", "101", "33").substr(0, 29), "House  Live   <color=#D44D4D>");
    EXPECT_EQ(abilityCaption(w, "Nobody", "1", "1"), "");
    EXPECT_EQ(abilityCaption(w, "Matthew", "1", "1"), "") << "the lobby spells him Mattew";
}

TEST(AbilityCaption, KoreanAndAnyOtherLanguage) {
    eng::World w;
    Vaultmere::setLanguage(w, Vaultmere::Language::Korean);
    EXPECT_EQ(abilityCaption(w, "Rex", "0", "33"),
              "주변의  아군을  치유   <color=#F9FF75>13</color>  3  턴  지난후");
    EXPECT_EQ(abilityCaption(w, "Mattew", "0", "0"), "메튜  그림자  분신술");
    Vaultmere::findLanguge(w)->language = "French";
    EXPECT_EQ(abilityCaption(w, "Mattew", "0", "0"), "Matthew  Shadow  Doppelganger");
}

} // namespace
} // namespace tt

// What a public "userWindow" row puts on the profile card: every picture from the game's own tables of
// races, toys and grades (a word outside them, however it is spelt, shows the neutral picture), figures
// only when they are whole numbers, and no card for a row without its nickname or a column it shows.
#include <gtest/gtest.h>

#include "lobby/profile_card.h"
#include "match/rating_grades.h"
#include "services/backend/reply.h"
#include "ui/kit.h"

namespace {

using backend::cellN;
using backend::cellS;
using backend::Json;

// A complete row as the back end sends it: the starter deck, a human castle at level 1.
Json fullRow() {
    // Each test starts from this row and changes only the columns it is about, so a missing card
    // or an odd text can be traced to that change.
    Json row = Json::object();
    row["inDate"] = cellS("row-1");
    row["nickname"] = cellS("Mina");
    // Filled from the card's own column list, so a figure added there is in this row too and does
    // not make every case fail as a missing column.
    for (const char* c : tt::kProfileFigures)
        row[c] = cellN(7);
    row["castle"] = cellS("HUMAN");
    row["castleLV"] = cellN(1);
    const char* slots[] = {"first", "second", "third", "fourth", "fifth", "sixth", "seventh", "eighth"};
    const char* toys[] = {"Adam", "Eve", "Vudoz", "Davod", "Esteban", "Justin", "Farrell", "Baba"};
    // The slot word is the stem of three columns: k = 4 writes "fifthSlot" with Esteban,
    // "fifthTag" with knight and "fifthLv" with 1.
    for (int k = 0; k < 8; ++k) {
        row[std::string(slots[k]) + "Slot"] = cellS(toys[k]);
        row[std::string(slots[k]) + "Tag"] = cellS(k < 4 ? "pawn" : "knight");
        row[std::string(slots[k]) + "Lv"] = cellN(1);
    }
    return row;
}

// One changed column and its outcome. A null value and a null expectation are separate signals: an
// empty nickname is a present value that still gives no card.
struct CardCase {
    const char* what;
    const char* column;
    Json value;           // null: the column is removed
    const char* expected; // what the card shows for it; nullptr: no card
};

// Where each column lands on the card.
std::string shown(const tt::Profile& p, const std::string& column) {
    // Slots count from 0 on the card, so the "fifth" columns are read from slots[4].
    if (column == "castle") return p.castle;
    if (column == "castleLV") return p.castleLevel;
    if (column == "nickname") return p.nickname;
    if (column == "fifthSlot") return p.slots[4].picture;
    if (column == "fifthTag") return p.slots[4].mark;
    if (column == "fifthLv") return p.slots[4].level;
    // The card's figures stand in the same order as kProfileFigures, so the index of the name is
    // also the index of the text.
    for (std::size_t i = 0; i < tt::kProfileFigures.size(); ++i)
        if (column == tt::kProfileFigures[i]) return p.figures[i];
    // A mistyped column in a case ends here and fails the comparison, rather than passing
    // unnoticed.
    return "<not on the card>";
}

class ProfileRow : public ::testing::TestWithParam<CardCase> {};

// Changes one column of a complete row and looks at that column's place on the card, or at the
// refusal and its reason.
TEST_P(ProfileRow, ShowsOnlyTheGamesOwnWords) {
    const CardCase& c = GetParam();
    Json row = fullRow();
    // A default-made Json() is null, which is how a case asks for the column to be absent.
    if (c.value.is_null())
        row.erase(c.column);
    else
        row[c.column] = c.value;
    const tt::ProfileRead read = tt::profileOfRow(row);
    if (!c.expected) {
        EXPECT_FALSE(read.profile) << c.what;
        EXPECT_NE(read.problem, "");
        // There is no card to look at in these cases, and reading one would dereference an empty
        // optional.
        return;
    }
    // ASSERT, because the next line dereferences the profile.
    ASSERT_TRUE(read.profile) << c.what << ": " << read.problem;
    EXPECT_EQ(shown(*read.profile, c.column), c.expected) << c.what;
}

// Race words are matched in any letter case and lose their LOCK ending, so ELFLOCK shows
// Castle/ELF; toy names must match exactly, so "gili" is neutral where "Gili" has its picture.
// Numbers may arrive as text: "3" shows LV 3, while unreadable ones show a dash and still leave a
// card. Only a missing column or an empty nickname refuses it. Cases are named by index because
// gtest allows only letters, digits and underscores in these names, and the descriptions have
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileRow,
    ::testing::Values(CardCase{"a race word", "castle", cellS("GOBLINE"), "Castle/GOBLINE"},
                      CardCase{"the back end's lower-case default", "castle", cellS("human"), "Castle/HUMAN"},
                      CardCase{"a locked race shows its castle", "castle", cellS("ELFLOCK"), "Castle/ELF"},
                      CardCase{"a race word with a path", "castle", cellS("HUMAN/../../Loading/Button"),
                               tt::kNeutralPicture},
                      CardCase{"an unknown race", "castle", cellS("DRAGON"), tt::kNeutralPicture},
                      CardCase{"a toy", "fifthSlot", cellS("Gili"), "Common_Toy/SquarePic/Gili"},
                      CardCase{"a toy name that is a path", "fifthSlot", cellS("../Castle/HUMAN"),
                               tt::kNeutralPicture},
                      CardCase{"a toy name in another case", "fifthSlot", cellS("gili"), tt::kNeutralPicture},
                      CardCase{"an empty slot", "fifthSlot", cellS(""), tt::kNeutralPicture},
                      CardCase{"a grade word", "fifthTag", cellS("queen"), "Glyph/queen"},
                      CardCase{"an unknown grade word", "fifthTag", cellS("emperor"), tt::kNeutralPicture},
                      CardCase{"a slot level", "fifthLv", cellN(12), "LV 12"},
                      CardCase{"a slot level that is no number", "fifthLv", cellS("<b>9</b>"), "LV -"},
                      CardCase{"the castle level", "castleLV", cellS("3"), "LV 3"},
                      CardCase{"a figure written as text", "win", cellS("41"), "41"},
                      CardCase{"a figure that is no number", "gold", cellS("lots"), "-"},
                      CardCase{"a nickname with markup stays as it is", "nickname",
                               cellS("<color=red>Mi</color>"), "<color=red>Mi</color>"},
                      CardCase{"no nickname", "nickname", Json(), nullptr},
                      CardCase{"an empty nickname", "nickname", cellS(""), nullptr},
                      CardCase{"a figure missing", "draw", Json(), nullptr},
                      CardCase{"a slot's level missing", "eighthLv", Json(), nullptr},
                      CardCase{"the castle missing", "castle", Json(), nullptr}),
    [](const ::testing::TestParamInfo<CardCase>& i) { return "case" + std::to_string(i.index); });

// The slot tint comes from the slot's grade word, the badge from the thumbUp total; the two are
// worked out apart from each other.
TEST(ProfileRowAlso, GradeMarksTintTheSlotAndTheTotalGivesTheBadge) {
    Json row = fullRow();
    row["fifthTag"] = cellS("king");
    row["sixthTag"] = cellS("emperor");
    row["thumbUp"] = cellN(2500);
    tt::ProfileRead read = tt::profileOfRow(row);
    ASSERT_TRUE(read.profile);
    EXPECT_EQ(read.profile->slots[4].tint, ui::gradeTint("king"));
    EXPECT_FALSE(read.profile->slots[5].tint) << "a foreign grade word leaves the slot's own colour";
    EXPECT_EQ(read.profile->slots[5].mark, tt::kNeutralPicture);
    EXPECT_EQ(read.profile->grade, 26) << "2500 starts the first silver grade";

    // An unreadable total differs from a missing one: the card is still made, without a badge and
    // with a dash in the first figure, which is thumbUp.
    row["thumbUp"] = cellS("many");
    read = tt::profileOfRow(row);
    ASSERT_TRUE(read.profile);
    EXPECT_FALSE(read.profile->grade) << "no badge for a total that is no number";
    EXPECT_EQ(read.profile->figures[0], "-");

    // A reply that is not an object has no columns to read and gives no card.
    EXPECT_FALSE(tt::profileOfRow(Json::array()).profile);
}

} // namespace

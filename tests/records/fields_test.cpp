// Field lookup by names built at run time, and the debug text forms.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "records/game_fields.h"
#include "records/records.h"
#include "records/rows.h"
#include "records/toys.h"

using namespace Vaultmere;

TEST(FieldLookup, EveryDeclaredFieldIsFoundByItsName) {
    for (const RecordInfo* info :
         {&GameSd::info(), &ChartSd::info(), &CastleSd::info(), &ShopSd::info(), &GuildSd::info(),
          &SoundSd::info(), &MatthewSd::info(), &ToyPuppet::info(), &RandomList::info()}) {
        // Walks every entry of each listed record, so a field added to one of them later is
        // covered without touching this test.
        for (const FieldEntry& f : info->fields) {
            const FieldEntry* found = info->find(f.name);
            ASSERT_NE(found, nullptr) << info->tag << "." << f.name;
            // Compares addresses, not names: if two fields shared a name, the lookup would return
            // the same entry for both and one of them would fail here.
            EXPECT_EQ(found, &f);
        }
    }
}

TEST(FieldLookup, BuiltNamesReadAndWriteTheRightMember) {
    CastleSd c;
    c.EcLi3 = 700;
    c.HcLi10 = 1200;
    // The name is the race letter, the middle part and the number, joined without padding: 'E',
    // "cLi" and 3 give "EcLi3".
    EXPECT_EQ(castleField('E', "cLi", 3), "EcLi3");
    EXPECT_EQ(getInt(c, castleField('E', "cLi", 3)).valueOr(-1), 700);
    EXPECT_EQ(getInt(c, castleField('H', "cLi", 10)).valueOr(-1), 1200);
    // The field exists but was never set, so it reads 0. The fallback -1 would mean that the name
    // was not found.
    EXPECT_EQ(getInt(c, "HcLi11").valueOr(-1), 0);
    EXPECT_EQ(getInt(c, "EneTi0").valueOr(-1), 0);
    EXPECT_EQ(setInt(c, castleField('G', "neTi", 13), 42), FieldError::None);
    EXPECT_EQ(c.GneTi13, 42);

    MatthewSd m;
    // All 13 pairs are written before any is read, each with its own value. A write to "liv13"
    // that landed in liv1 or liv3 would therefore show: liv3 must still be 300 and liv13 must be
    // 1300.
    for (int n = 1; n <= 13; ++n) {
        ASSERT_EQ(setInt(m, levelField("liv", n), n * 100), FieldError::None);
        ASSERT_EQ(setInt(m, levelField("needTime", n), -n), FieldError::None);
    }
    EXPECT_EQ(m.liv3, 300);
    EXPECT_EQ(m.liv13, 1300);
    EXPECT_EQ(m.needTime12, -12);
    EXPECT_EQ(getInt(m, "liv12").valueOr(0), 1200);

    GameSd g;
    // The player record spells this toy "Mattew", so the built name must too.
    EXPECT_EQ(setInt(g, std::string("Mattew") + "Co", 3), FieldError::None);
    EXPECT_EQ(g.MattewCo, 3);
    EXPECT_EQ(setText(g, "GraceTime", "2026-01-02 03:04:05"), FieldError::None);
    EXPECT_EQ(g.GraceTime, "2026-01-02 03:04:05");
    EXPECT_EQ(setBool(g, "Tutorial", true), FieldError::None);
    EXPECT_TRUE(g.Tutorial);
}

TEST(FieldLookup, UnknownNamesAndWrongKindsAreErrorValues) {
    struct Case {
        const char* name;
        FieldError error;
    };
    MatthewSd m;
    // Levels run from 1 to 13 and names must match exactly: a leading zero, another case, a
    // trailing space or an empty name is unknown. "vs" does exist but holds a text, so asking for
    // a number gives WrongKind instead.
    const Case toyCases[] = {{"liv0", FieldError::UnknownName},  {"liv14", FieldError::UnknownName},
                             {"liv03", FieldError::UnknownName}, {"Liv3", FieldError::UnknownName},
                             {"", FieldError::UnknownName},      {"liv3 ", FieldError::UnknownName},
                             {"vs", FieldError::WrongKind}};
    for (const auto& c : toyCases) {
        auto r = getInt(m, c.name);
        EXPECT_FALSE(r) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name;
        // A failed read gives the caller's fallback, and a failed write below returns the same
        // error as the read.
        EXPECT_EQ(r.valueOr(-7), -7);
        EXPECT_EQ(setInt(m, c.name, 1), c.error) << c.name;
    }
    GameSd g;
    // The spelling differs by record: this one has "MattewCo", while the guild record has
    // "MatthewCount". That is why "MattewCount" is unknown to the guild further down.
    EXPECT_EQ(getInt(g, "MatthewCo").error, FieldError::UnknownName);
    EXPECT_EQ(getInt(g, "hcastle1").error, FieldError::UnknownName);
    EXPECT_EQ(setText(g, "AdamCo", "3"), FieldError::WrongKind);
    // A refused write leaves the field as it was.
    EXPECT_EQ(g.AdamCo, 0);
    GuildSd guild;
    for (const char* n : {"RudyCount", "RyanCount", "WallaceCount", "MattewCount"})
        EXPECT_EQ(getInt(guild, n).error, FieldError::UnknownName) << n;
    EXPECT_FALSE(describe(FieldError::UnknownName).empty());
}

TEST(DebugText, TagThenNameValuePairsInOrder) {
    EXPECT_EQ(SoundSd{}.toString(), "[SoundData] bgm: 1, sfx: 1");
    AdamSd a;
    a.vs = "pawn";
    a.tl = 1;
    // rfind with start position 0 can only match at the very beginning, so this is a prefix test
    // that leaves the rest of the long text open.
    EXPECT_EQ(a.toString().rfind("[AdamData] mve: 0, vs: pawn, tl: 1, attd: 0", 0), 0u);
    EXPECT_EQ(MatthewSd{}.toString().rfind("[MatthewData] ", 0), 0u);
    // The tag in the brackets is the record's own and need not resemble the type's name. An empty
    // text shows as nothing between the colon and the comma.
    EXPECT_EQ(GameSd{}.toString().rfind("[ArmyData] user: , firstSlot: ", 0), 0u);
    // A bool is written as a word, a number as digits.
    EXPECT_NE(GameSd{}.toString().find("Tutorial: false, checkComment: 0"), std::string::npos);
    EXPECT_EQ(ChartSd{}.toString().rfind("[ChartData] ShopInfo: ", 0), 0u);
    EXPECT_EQ(CastleSd{}.toString().rfind("[CastleData] HcAa1: 0", 0), 0u);
    EXPECT_EQ(ShopSd{}.toString().rfind("[ShopData] ", 0), 0u);
    EXPECT_EQ(GuildSd{}.toString().rfind("[GuildData] ", 0), 0u);
    EXPECT_EQ((ToyPuppet{"Mattew", 2, 3, 0}).toString(),
              "[ToyPuppet] name: Mattew, level: 2, count: 3, sumCount: 0");
    EXPECT_EQ((RandomList{"hcastle1", 1, 5, 0, "castle"}).toString(),
              "[RandomList] name: hcastle1, count: 1, timeChip: 5, time: 0, grade: castle");
}

TEST(Toys, TableMatchesTheChartsAndSpellings) {
    ASSERT_EQ(toys().size(), 39u);
    int withRecord = 0;
    for (const ToyInfo& t : toys()) {
        // Of the 39 toys exactly one has no save id and is skipped; the count of 38 below makes
        // sure that no other slips through.
        if (t.saveId.empty()) continue;
        ++withRecord;
        // The lookup must lead back to this very row, so no two toys with a record can share a
        // stat index.
        EXPECT_EQ(toyByStatIndex(t.statIndex), &t);
    }
    EXPECT_EQ(withRecord, 38);
    // Both spellings reach one and the same row, whose save id uses "matthew". Other names need
    // the exact case, as "adam" below shows.
    EXPECT_EQ(findToy("Mattew"), findToy("Matthew"));
    EXPECT_EQ(findToy("Mattew")->saveId, "matthewData");
    EXPECT_EQ(findToy("Mattew")->statIndex, 19);
    EXPECT_EQ(findToy("Mattew")->saveId, MatthewSd::saveId);
    EXPECT_EQ(findToy("Zaza")->saveId, ZazaSd::saveId);
    EXPECT_EQ(findToy("Zeki")->statIndex, -1);
    EXPECT_EQ(findToy("adam"), nullptr);
    EXPECT_EQ(findToy(""), nullptr);
    // An index without a toy gives null.
    EXPECT_EQ(toyByStatIndex(38), nullptr);
    struct Tl {
        const char* toy;
        Int tl;
    };
    for (Tl c : {Tl{"Baba", 3}, Tl{"Baxter", 2}, Tl{"Rudy", 2}, Tl{"Ryan", 1}, Tl{"Bianca", 0}, Tl{"Adam", 1},
                 Tl{"Zaza", 3}})
        EXPECT_EQ(findToy(c.toy)->tl, c.tl) << c.toy;
    // Davod comes after Farrell and Vudoz after Gili: chart order, not the alphabet.
    EXPECT_EQ(findToy("Davod")->statIndex, 10);
    EXPECT_EQ(findToy("Vudoz")->statIndex, 12);
}

TEST(RewardRows, SameNamesMergeInFirstSeenOrder) {
    const RandomList rows[] = {{"Adam", 1, 5, 0, "pawn"},
                               {"hcastle2", 1, 0, 0, "castle"},
                               {"Adam", 1, 5, 2, "rook"},
                               {"Grace", 1, 0, 0, "queen"}};
    // The two Adam rows become one line in the place of the first: count 1 + 1 = 2, time chips 5 +
    // 5 = 10, time 0 + 2 = 2. The grade is not merged; the first row's "pawn" stays and "rook" is
    // dropped.
    auto lines = mergeRewardRows(rows);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], (RandomList{"Adam", 2, 10, 2, "pawn"}));
    EXPECT_EQ(lines[1], (RandomList{"hcastle2", 1, 0, 0, "castle"}));
    EXPECT_EQ(lines[2].name, "Grace");
}

// The typed tables of the player record: each member is the field whose file key the family's name makes
// ("Adam" + "Ra" is AdamRa, slot 3's units are thirdCO), and every toy of the roster has its row.
TEST(GameFields, EveryTableMemberIsTheFieldOfItsFamilyName) {
    GameSd g;
    // Gives the address of the named member inside g, or null for an unknown name. The checks
    // below compare it with the address that a table's member pointer yields in the same g, so
    // equality means the same field, not just an equal value. An unknown name cannot pass, because
    // a member's address is never null.
    const auto at = [&](const std::string& name) {
        const FieldEntry* f = GameSd::info().find(name);
        return f ? f->at(&g) : nullptr;
    };
    // Must hold before the loop, which uses one index for both tables.
    ASSERT_EQ(toyFieldTable().size(), toys().size());
    for (std::size_t i = 0; i < toys().size(); ++i) {
        const ToyFields& t = toyFieldTable()[i];
        EXPECT_EQ(t.toy, toys()[i].name) << "roster order";
        const std::string n(t.toy);
        EXPECT_EQ(&(g.*t.level), at(n + "Level")) << n;
        EXPECT_EQ(&(g.*t.co), at(n + "Co")) << n;
        EXPECT_EQ(&(g.*t.ra), at(n + "Ra")) << n;
        EXPECT_EQ(&(g.*t.qt), at(n + "Qt")) << n;
        // The lookup returns the table's own row, not a copy.
        EXPECT_EQ(toyFields(n), &t);
    }
    EXPECT_EQ(toyFields("Matthew"), nullptr) << "the stat record's spelling";
    EXPECT_EQ(toyFields("adam"), nullptr);

    const std::pair<char, const char*> races[] = {
        {'h', "Human"}, {'e', "Elf"}, {'g', "Goblin"}, {'u', "Undead"}};
    for (const auto& [letter, word] : races) {
        const RaceFields* r = raceFields(letter);
        ASSERT_NE(r, nullptr) << letter;
        EXPECT_EQ(&(g.*r->level), at(std::string(word) + "Lv"));
        EXPECT_EQ(&(g.*r->counter), at(std::string(word) + "CT"));
        // The table counts pieces from 0 and the file keys from 1: for 'h', pieces[0] is
        // "hCastle1" and pieces[8] is "hCastle9".
        for (std::size_t i = 0; i < 9; ++i)
            EXPECT_EQ(&(g.*r->pieces[i]), at(std::string(1, letter) + "Castle" + std::to_string(i + 1)));
    }
    // Only the small letter is a race here, although the castle record's field names begin with
    // capital ones.
    EXPECT_EQ(raceFields('H'), nullptr);

    // The words stand in slot order, so slots[2] = "third" must match row 2 and its "thirdCO".
    const char* slots[] = {"first", "second", "third", "fourth", "fifth", "sixth", "seventh", "eighth"};
    for (std::size_t i = 0; i < 8; ++i) {
        const DeckSlotFields& s = deckSlotFields()[i];
        const std::string w = slots[i];
        EXPECT_EQ(&(g.*s.toy), at(w + "Slot"));
        EXPECT_EQ(&(g.*s.level), at(w + "LV"));
        EXPECT_EQ(&(g.*s.units), at(w + "CO"));
        EXPECT_EQ(&(g.*s.tag), at(w + "Tag"));
    }

    ASSERT_EQ(timedToyFieldTable().size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        const TimedToyFields& t = timedToyFieldTable()[i];
        EXPECT_EQ(t.toy, kTimedToys[i]) << "the record's order";
        EXPECT_EQ(&(g.*t.time), at(std::string(t.toy) + "Time"));
        EXPECT_EQ(&(g.*t.evl), at(std::string(t.toy) + "Evl"));
    }
    EXPECT_EQ(timedToyFields("Zeki"), nullptr) << "only ever sold for good";
    // A known toy with nothing counted gives 0, an unknown name gives no value, so the two cannot
    // be confused.
    EXPECT_EQ(toyCounter(g, "Zeki", &ToyFields::co), 0);
    EXPECT_EQ(toyCounter(g, "Zekii", &ToyFields::co), std::nullopt);
}

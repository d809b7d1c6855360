// The save-file format, byte for byte, and the reading rules.
#include <gtest/gtest.h>

#include <climits>

#include "records/codec.h"
#include "records/records.h"

using namespace Vaultmere;

// Each case runs both ways, so one table checks the encoder and the decoder against each other and
// against fixed text.
TEST(Base64, StandardVectorsRoundTrip) {
    struct Case {
        std::string plain, encoded;
    };
    // Lengths one to six go twice through the three padding states: one byte over a group of three
    // gives "==", two give "=", none gives no padding. The last case passes its length of 3
    // because a plain C string would end at the zero byte. Its bits 111111 111111 111000 000000
    // are 63, 63, 56 and 0, hence "//4A", which also covers bytes that are no text.
    const Case cases[] = {{"", ""},
                          {"f", "Zg=="},
                          {"fo", "Zm8="},
                          {"foo", "Zm9v"},
                          {"foob", "Zm9vYg=="},
                          {"fooba", "Zm9vYmE="},
                          {"foobar", "Zm9vYmFy"},
                          {std::string("\xff\xfe\x00", 3), "//4A"}};
    for (const auto& c : cases) {
        EXPECT_EQ(base64Encode(c.plain), c.encoded) << c.plain;
        auto back = base64Decode(c.encoded);
        // Stops the test here on failure, since the next line reads the optional.
        ASSERT_TRUE(back) << c.encoded;
        EXPECT_EQ(*back, c.plain);
    }
}

TEST(Base64, DecoderSkipsWhiteSpaceAndRejectsTheRest) {
    // White space may stand between any two characters, even within a group or between the two
    // padding signs.
    EXPECT_EQ(base64Decode("Zm9v\nYmFy\r\n"), "foobar");
    EXPECT_EQ(base64Decode(" Zm 9v\tYg = = "), "foob");
    // In turn: too little padding, too much, padding at the front, data after a padded group, a
    // sign outside the alphabet, the "-" of the URL alphabet, a vertical tab, which is not among
    // the skipped white space, and a letter after the padding.
    for (const char* bad : {"Zg=", "Z===", "=Zg=", "Zg==Zm8=", "Zm9v!", "Zm-v", "Zm9v\v", "Zg=a"})
        EXPECT_FALSE(base64Decode(bad)) << bad;
}

TEST(SaveFormat, DefaultSoundRecordIsExactlyTheKnownBytes) {
    EXPECT_EQ(toJson(SoundSd{}), R"({"bgm":1,"sfx":1})");
    // The JSON is 17 bytes: five groups of three and two bytes over, so 24 characters with one "="
    // at the end.
    EXPECT_EQ(encodeFile(SoundSd{}), "eyJiZ20iOjEsInNmeCI6MX0=");
    SoundSd off;
    off.bgm = 0;
    EXPECT_EQ(toJson(off), R"({"bgm":0,"sfx":1})");
}

TEST(SaveFormat, FieldCountsAndKeyPositions) {
    // Adding or removing a field changes one of these counts, and with it the layout that existing
    // save files have.
    EXPECT_EQ(GameSd::info().fields.size(), 295u);
    EXPECT_EQ(ChartSd::info().fields.size(), 13u);
    EXPECT_EQ(CastleSd::info().fields.size(), 211u);
    EXPECT_EQ(ShopSd::info().fields.size(), 56u);
    EXPECT_EQ(GuildSd::info().fields.size(), 72u);
    EXPECT_EQ(SoundSd::info().fields.size(), 2u);
    EXPECT_EQ(AdamSd::info().fields.size(), 59u);
    EXPECT_EQ(ZazaSd::info().fields.size(), 59u);

    struct Pos {
        const RecordInfo& info;
        std::size_t pos; // 1-based, as in the file
        std::string_view name;
    };
    // The positions catch a field that was moved while the count stayed the same. The castle
    // record shows the pattern: 16 fields for each number, so number 2 starts at 17 and number 13
    // ends at 13 * 16 = 208, and three fields of number 0 follow, which makes 211.
    const Pos cases[] = {
        {GameSd::info(), 1, "user"},
        {GameSd::info(), 2, "firstSlot"},
        {GameSd::info(), 10, "firstLV"},
        {GameSd::info(), 18, "firstCO"},
        {GameSd::info(), 26, "first"},
        {GameSd::info(), 33, "eighth"},
        {GameSd::info(), 34, "ground"},
        {GameSd::info(), 36, "AdamLevel"},
        {GameSd::info(), 55, "MattewLevel"},
        {GameSd::info(), 74, "ZekiLevel"},
        {GameSd::info(), 94, "MattewCo"},
        {GameSd::info(), 114, "AdamRa"},
        {GameSd::info(), 191, "ZekiQt"},
        {GameSd::info(), 194, "GoblinLv"},
        {GameSd::info(), 203, "TTAN"},
        {GameSd::info(), 208, "userName"},
        {GameSd::info(), 210, "hCastle1"},
        {GameSd::info(), 228, "gCastle1"},
        {GameSd::info(), 245, "uCastle9"},
        {GameSd::info(), 248, "userNewTimeChip"},
        {GameSd::info(), 249, "firstTag"},
        {GameSd::info(), 262, "sixthTimeGift"},
        {GameSd::info(), 263, "GraceTime"},
        {GameSd::info(), 280, "ZekiEvl"},
        {GameSd::info(), 281, "userInfoIndate"},
        {GameSd::info(), 288, "BronzOpenDate"},
        {GameSd::info(), 292, "ChatNo"},
        {GameSd::info(), 294, "Tutorial"},
        {GameSd::info(), 295, "checkComment"},
        {CastleSd::info(), 1, "HcAa1"},
        {CastleSd::info(), 5, "EcAa1"},
        {CastleSd::info(), 9, "UcAa1"},
        {CastleSd::info(), 16, "GneTi1"},
        {CastleSd::info(), 17, "HcAa2"},
        {CastleSd::info(), 208, "GneTi13"},
        {CastleSd::info(), 209, "EneTi0"},
        {CastleSd::info(), 210, "GneTi0"},
        {CastleSd::info(), 211, "UneTi0"},
        {ShopSd::info(), 1, "MoneyMountineVa"},
        {ShopSd::info(), 24, "BronzeTicketPu"},
        {ShopSd::info(), 26, "Toyclassify0"},
        {ShopSd::info(), 38, "Puzzleclassify0"},
        {ShopSd::info(), 56, "packageSecond"},
        {ChartSd::info(), 5, "BronzTicket"},
        {ChartSd::info(), 7, "GoldTicket"},
        {GuildSd::info(), 37, "AdamCount"},
        {GuildSd::info(), 56, "MatthewCount"},
        {GuildSd::info(), 72, "ZekiCount"},
        {AdamSd::info(), 7, "qt"},
        {AdamSd::info(), 8, "liv1"},
        {AdamSd::info(), 59, "needTime13"},
    };
    // Position 295 reads fields[294], the last of 295, so a case may not go beyond the record's
    // count.
    for (const auto& c : cases)
        EXPECT_EQ(c.info.fields[c.pos - 1].name, c.name) << c.info.tag << " #" << c.pos;
}

TEST(SaveFormat, ExtremeValuesAndAwkwardTextsRoundTrip) {
    GameSd g;
    // Quote, backslash, line break, tab and a control byte need escaping in JSON. The space after
    // \x01 matters: without it the compiler would take the "c" as another hex digit.
    g.user = "quote \" back\\slash / line\nbreak\ttab \x01 ctrl";
    g.userName = "장난감 전술";
    // The two ends of the 32-bit range must survive, as must a negative number and both bool
    // values.
    g.firstLV = INT_MIN;
    g.secondLV = INT_MAX;
    g.thirdLV = -1;
    g.Tutorial = true;
    g.ChatNo = false;
    g.language = "Korean";
    std::string file = encodeFile(g);
    // The whole file is one unbroken line of Base64; the line break in the user text is hidden
    // inside the encoding.
    EXPECT_EQ(file.find_first_of("\r\n "), std::string::npos);

    GameSd back;
    std::string error;
    ASSERT_EQ(decodeFile(GameSd::info(), &back, file, error), DecodeOutcome::Ok) << error;
    EXPECT_EQ(back, g);
    // The smallest number is written out in plain decimal digits, with no clamping or exponent.
    EXPECT_NE(toJson(g).find(R"("firstLV":-2147483648)"), std::string::npos);
}

TEST(SaveFormat, ReaderToleratesOrderUnknownAndMissingMembers) {
    struct Case {
        const char* json;
        Int bgm, sfx;
    };
    const Case cases[] = {
        {R"({"sfx":0,"bgm":0})", 0, 0},                          // any order
        {R"({"sfx":0})", 1, 0},                                  // missing member keeps its default
        {R"({"bgm":0,"volume":7,"sfx":1,"x":{"y":[1]}})", 0, 1}, // unknown members ignored
        {R"( { "bgm" : 2 , "sfx" : 0 } )", 2, 0},                // white space in the JSON text
        {R"({})", 1, 1},
    };
    for (const auto& c : cases) {
        // A new record for each case, so the 1 expected for an absent member is the default and
        // cannot be a value left by the case before.
        SoundSd s;
        std::string error;
        ASSERT_EQ(decodeFile(SoundSd::info(), &s, base64Encode(c.json), error), DecodeOutcome::Ok) << c.json;
        EXPECT_EQ(s.bgm, c.bgm) << c.json;
        EXPECT_EQ(s.sfx, c.sfx) << c.json;
    }
    GameSd g;
    std::string error;
    ASSERT_TRUE(fromJson(GameSd::info(), &g, R"({"userName":"\uD55C\u0041","MatthewCo":5})", error));
    EXPECT_EQ(g.userName, "한A"); // \u escapes, surrogate pairs aside
    EXPECT_EQ(g.MattewCo, 0);     // "MatthewCo" is not a field of the player record
}

TEST(SaveFormat, DamagedContentIsReportedNotThrown) {
    struct Case {
        std::string fileText;
        const char* why;
    };
    // The first text already fails as Base64. The others are encoded properly, so their fault lies
    // in the JSON or in a value: 2147483648 is one more than a 32-bit number holds, -2147483649
    // one less. The number fields take neither fractions, bools, texts nor null.
    const Case cases[] = {
        {"not base64 at all!", "not Base64"},
        {base64Encode("{\"bgm\":1"), "cut JSON"},
        {base64Encode("[1,2]"), "not an object"},
        {base64Encode("{\"bgm\":\"1\"}"), "text for a number"},
        {base64Encode("{\"bgm\":1.5}"), "fraction"},
        {base64Encode("{\"bgm\":2147483648}"), "beyond 32 bits"},
        {base64Encode("{\"bgm\":-2147483649}"), "below 32 bits"},
        {base64Encode("{\"bgm\":true}"), "bool for a number"},
        {base64Encode("{\"bgm\":null}"), "null"},
        {base64Encode("{\"bgm\":1,\"sfx\":\"\xff\"}"), "bad UTF-8"},
        {base64Encode("   "), "only white space"},
    };
    for (const auto& c : cases) {
        SoundSd s;
        // Starts empty, so a text found in it afterwards comes from this very call.
        std::string error;
        EXPECT_EQ(decodeFile(SoundSd::info(), &s, c.fileText, error), DecodeOutcome::Damaged) << c.why;
        EXPECT_FALSE(error.empty()) << c.why;
    }
    GameSd g;
    std::string error;
    // Kinds are strict in the other direction too: 1 does not pass for true, and a number does not
    // pass for a text.
    EXPECT_FALSE(fromJson(GameSd::info(), &g, R"({"Tutorial":1})", error));
    EXPECT_FALSE(fromJson(GameSd::info(), &g, R"({"user":5})", error));
}

TEST(SaveFormat, EmptyTextIsNotDamage) {
    // Blank here means the file text itself. Three spaces wrapped in Base64, as in the test above,
    // are damage instead, so a caller can tell an empty file from a broken one.
    for (const char* t : {"", " \n", "\r\n\t"}) {
        SoundSd s;
        std::string error;
        EXPECT_EQ(decodeFile(SoundSd::info(), &s, t, error), DecodeOutcome::Empty);
    }
}

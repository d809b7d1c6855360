/*
 * Checks how command-line words become options or an error text, and how the default data
 * directory is chosen from the environment. The parsing tests pass their words through one small
 * helper; accepted lines are asserted ok before their values are read, so a refusal ends the test
 * with its error shown. Refused lines sit in a table that pairs each with a piece of text its
 * error must contain. The last test changes process-wide environment variables and puts values
 * back at its end.
 */
#include "frontend/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The vector parameter lets tests write a bare braced list, including {} for no words at all, and
// keeps the words' array alive during the call.
front::ParsedOptions parse(std::vector<const char*> args) {
    return front::parseOptions(args);
}

TEST(Options, NoArgumentsOpensTheWindowWithDefaults) {
    auto r = parse({});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_FALSE(r.options.headless);
    EXPECT_TRUE(r.options.screenshot.empty());
    EXPECT_FALSE(r.options.after);
    EXPECT_FALSE(r.options.seed);
    EXPECT_TRUE(r.options.dataDir.empty());
    EXPECT_EQ(r.options.width, 720);
    EXPECT_EQ(r.options.height, 1280);
}

TEST(Options, ReadsEveryOptionInBothSpellings) {
    auto r = parse({"--data-dir", "/tmp/d", "--screenshot=shot.png", "--after", "2.5", "--seed=42", "--font",
                    "f.ttf", "--size", "360x640"});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.options.dataDir, "/tmp/d");
    EXPECT_EQ(r.options.screenshot, "shot.png");
    EXPECT_FLOAT_EQ(*r.options.after, 2.5f);
    EXPECT_EQ(*r.options.seed, 42u);
    EXPECT_EQ(r.options.font, "f.ttf");
    EXPECT_EQ(r.options.width, 360);
    EXPECT_EQ(r.options.height, 640);

    // Zero is the smallest delay accepted, as -1 is refused below. --after also stands without
    // --screenshot, though --screenshot needs --after.
    auto h = parse({"--headless", "--after=0"});
    ASSERT_TRUE(h.ok()) << h.error;
    EXPECT_TRUE(h.options.headless);
    EXPECT_FLOAT_EQ(*h.options.after, 0.f);
}

TEST(Options, TheLanguageIsKoreanOrEnglish) {
    struct Case {
        const char* value;
        const char* language;
    } cases[] = {{"ko", "Korean"}, {"korean", "Korean"}, {"en", "English"}, {"English", "English"}};
    for (const Case& c : cases) {
        auto r = parse({"--language", c.value});
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(r.options.language, c.language) << c.value;
    }
    EXPECT_EQ(parse({}).options.language, "") << "unset: the saved choice or the system's";
}

TEST(Options, HelpWinsOverEverythingElse) {
    // The last line would be refused for its missing --after if --help did not win. Naming the
    // first element's type lets the bare lists after it convert to vectors.
    for (auto args : {std::vector<const char*>{"--help"}, {"-h"}, {"--screenshot", "x.png", "--help"}}) {
        auto r = parse(args);
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_TRUE(r.options.help);
    }
    EXPECT_NE(front::usageText("toytactics").find("--screenshot FILE.png"), std::string::npos);
}

TEST(Options, RejectsMalformedCommandLines) {
    struct Case {
        std::vector<const char*> args;
        const char* expect; // part of the error text
    };
    // Edge values: the longest seed exceeds 64 bits, "nan" and "inf" are refused as delays, and
    // "0x100" has a width of 0.
    const Case cases[] = {
        {{"--frobnicate"}, "unknown option"},
        {{"game.png"}, "unknown option"},
        {{"--data-dir"}, "--data-dir"},
        {{"--data-dir="}, "--data-dir"},
        {{"--seed", "-3"}, "--seed"},
        {{"--seed", "12abc"}, "--seed"},
        {{"--seed", "99999999999999999999999"}, "--seed"},
        {{"--after", "soon"}, "--after"},
        {{"--after", "-1"}, "--after"},
        {{"--after", "nan"}, "--after"},
        {{"--after", "inf"}, "--after"},
        {{"--size", "720"}, "--size"},
        {{"--size", "0x100"}, "--size"},
        {{"--size", "100000x100"}, "--size"},
        {{"--screenshot", "a.png"}, "--after"},
        {{"--screenshot", "a.png", "--after", "1", "--headless"}, "exclude"},
        {{"--headless=yes"}, "takes no value"},
        {{"--language", "fr"}, "--language"},
        {{"--language"}, "--language"},
    };
    for (const auto& c : cases) {
        auto r = parse(c.args);
        EXPECT_FALSE(r.ok()) << c.args[0];
        EXPECT_NE(r.error.find(c.expect), std::string::npos) << r.error;
    }
}

TEST(Options, DefaultDataDirFollowsXdgThenHome) {
    // Copied into strings because setenv and unsetenv may invalidate the pointer getenv returned.
    std::string oldX = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
    std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
    setenv("XDG_DATA_HOME", "/x/data", 1);
    EXPECT_EQ(front::defaultDataDir(), "/x/data/toytactics");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/p", 1);
    EXPECT_EQ(front::defaultDataDir(), "/home/p/.local/share/toytactics");
    if (!oldX.empty()) setenv("XDG_DATA_HOME", oldX.c_str(), 1);
    setenv("HOME", oldHome.c_str(), 1);
}

} // namespace

// The art catalogue: a bad catalogue is refused with a reason, never half read; look-ups, state
// variants and the palette's style sheet; and the shipped art itself: every file draws, uses only the
// palette's colours, and the 39 toys differ from each other at a glance.
#include "frontend/art_book.h"
#include "frontend/art_catalogue.h"
#include "frontend/display.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char* kSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 10"><rect class="side-red" width="20" height="10"/></svg>)";

class Catalogue : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tt_art_cat_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "sub");
        write("sub/a.svg", kSvg);
        write("palette.json", R"({"side": {"red": "#ff0000", "blue": "#0000ff80"}, "ink": "#102030"})");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    fs::path dir;
};

TEST_F(Catalogue, AGoodCatalogueAnswersNamesVariantsAndColours) {
    write("catalogue.json", R"({"palette": "palette.json", "images": {"Zero/Thumb": "sub/a.svg",
        "Zero/Thumb@Up": "sub/a.svg", "Castle/ELF": "sub/a.svg"}})");
    front::ArtCatalogue c;
    std::string e;
    ASSERT_TRUE(c.load(dir, e)) << e;
    EXPECT_TRUE(c.has("Castle/ELF"));
    EXPECT_FALSE(c.has("Castle/ORC"));
    EXPECT_FALSE(c.has("castle/elf")); // names are exact
    ASSERT_TRUE(c.file("Castle/ELF"));
    EXPECT_EQ(*c.file("Castle/ELF"), dir / "sub/a.svg");
    struct {
        const char* name;
        const char* state;
        const char* drawn;
    } cases[] = {{"Zero/Thumb", "Up", "Zero/Thumb@Up"},
                 {"Zero/Thumb", "Down", "Zero/Thumb"},
                 {"Zero/Thumb", "", "Zero/Thumb"},
                 {"Zero/Pot", "Up", ""},
                 {"Castle/ELF", "Idle", "Castle/ELF"}};
    for (auto& k : cases)
        EXPECT_EQ(c.resolve(k.name, k.state), k.drawn) << k.name << "@" << k.state;
    EXPECT_EQ(c.colour("side.red"), (front::ArtColour{255, 0, 0, 255}));
    EXPECT_EQ(c.colour("side.blue"), (front::ArtColour{0, 0, 255, 128}));
    EXPECT_EQ(c.colour("ink"), (front::ArtColour{16, 32, 48, 255}));
    EXPECT_FALSE(c.colour("side"));
    EXPECT_NE(c.styleSheet().find(".side-red{fill:#ff0000}"), std::string::npos) << c.styleSheet();
    EXPECT_NE(c.styleSheet().find(".side-red-line{stroke:#ff0000}"), std::string::npos);
    EXPECT_NE(c.styleSheet().find(".side-blue{fill:#0000ff;fill-opacity:0.50"), std::string::npos);
}

TEST_F(Catalogue, ABadCatalogueIsRefusedWithItsReasonAndLeavesNothingBehind) {
    struct {
        const char* what;
        const char* catalogue;
        const char* palette;
        const char* reason;
    } cases[] = {
        {"not JSON", "{\"images\": ", nullptr, "not a JSON object"},
        {"no images", R"({"palette": "palette.json"})", nullptr, "no \"images\""},
        {"a missing file", R"({"images": {"A": "sub/none.svg"}})", nullptr, "missing file"},
        {"a file outside the folder", R"({"images": {"A": "../a.svg"}})", nullptr, "outside the art folder"},
        {"an absolute path", R"({"images": {"A": "/etc/passwd"}})", nullptr, "outside the art folder"},
        {"a file that is not a string", R"({"images": {"A": 3}})", nullptr, "not a string"},
        {"a missing palette", R"({"palette": "none.json", "images": {}})", nullptr, "cannot read"},
        {"a bad colour", R"({"palette": "palette.json", "images": {}})", R"({"side": {"red": "red"}})",
         "not #rrggbb"},
        {"a short colour", R"({"palette": "palette.json", "images": {}})", R"({"red": "#fff"})",
         "not #rrggbb"},
        {"a dotted key", R"({"palette": "palette.json", "images": {}})", R"({"a.b": "#ffffff"})",
         "not a plain word"},
    };
    for (auto& k : cases) {
        write("catalogue.json", k.catalogue);
        if (k.palette) write("palette.json", k.palette);
        front::ArtCatalogue c;
        std::string good;
        // A catalogue read before stays only until the next load: a failed load empties it.
        write("catalogue.json", R"({"images": {"Before": "sub/a.svg"}})");
        ASSERT_TRUE(c.load(dir, good)) << good;
        write("catalogue.json", k.catalogue);
        std::string e;
        EXPECT_FALSE(c.load(dir, e)) << k.what;
        EXPECT_NE(e.find(k.reason), std::string::npos) << k.what << ": " << e;
        EXPECT_TRUE(c.empty()) << k.what;
        EXPECT_FALSE(c.has("Before")) << k.what;
    }
}

TEST(ArtColourText, OnlyHashAndSixOrEightHexDigitsAreColours) {
    struct {
        const char* text;
        std::optional<front::ArtColour> colour;
    } cases[] = {{"#000000", front::ArtColour{0, 0, 0, 255}},
                 {"#FFaa01", front::ArtColour{255, 170, 1, 255}},
                 {"#01020304", front::ArtColour{1, 2, 3, 4}},
                 {"000000", std::nullopt},
                 {"#00000", std::nullopt},
                 {"#0000000", std::nullopt},
                 {"#00000g", std::nullopt},
                 {"", std::nullopt}};
    for (auto& k : cases)
        EXPECT_EQ(front::parseArtColour(k.text), k.colour) << k.text;
}

// --- the shipped art -------------------------------------------------------------------------------

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ShippedArt, EveryFileUsesOnlyThePalettesColourClasses) {
    const front::ArtCatalogue& cat = front::ArtCatalogue::shipped();
    ASSERT_FALSE(cat.empty()) << front::ArtCatalogue::shippedError();
    // A class the palette lacks would leave its shape black: every class must be one of the sheet's.
    std::set<std::string> known;
    const std::regex rule(R"(\.([A-Za-z0-9_-]+)\{)");
    const std::string& css = cat.styleSheet();
    for (auto it = std::sregex_iterator(css.begin(), css.end(), rule); it != std::sregex_iterator(); ++it)
        known.insert((*it)[1]);
    std::set<fs::path> files;
    for (const auto& n : cat.names())
        files.insert(*cat.file(n));
    const std::regex classes(R"(class="([^"]*)\")");
    for (const fs::path& f : files) {
        const std::string text = slurp(f);
        EXPECT_EQ(text.find("<text"), std::string::npos) << f << ": text in art depends on fonts";
        for (auto it = std::sregex_iterator(text.begin(), text.end(), classes); it != std::sregex_iterator();
             ++it) {
            std::istringstream words((*it)[1].str());
            for (std::string w; words >> w;)
                EXPECT_TRUE(known.count(w)) << f << " uses class " << w << ", which the palette lacks";
        }
    }
}

class ShippedBook : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(sdl.ok()) << sdl.error();
        std::string e;
        display = front::Display::openOffscreen(64, 64, e);
        ASSERT_TRUE(display) << e;
        book = std::make_unique<front::ArtBook>(display->renderer());
    }
    // Share of a picture's pixels with some ink.
    static double inked(const front::ArtImage& img) {
        std::size_t n = 0;
        for (std::uint32_t p : img.premultiplied)
            n += (p >> 24) > 32;
        return double(n) / double(img.premultiplied.size());
    }
    front::SdlSession sdl{false};
    std::unique_ptr<front::Display> display;
    std::unique_ptr<front::ArtBook> book;
};

TEST_F(ShippedBook, EveryNameDrawsSomethingAndIsKeptPerSize) {
    for (const std::string& n : book->catalogue().names()) {
        const front::ArtImage* img = book->picture(n, 48, 48);
        ASSERT_TRUE(img) << n;
        EXPECT_TRUE(img->texture) << n;
        EXPECT_GT(inked(*img), 0.005) << n << " draws (almost) nothing";
    }
    EXPECT_TRUE(book->errors().empty());
    EXPECT_TRUE(book->missing().empty());
    book->endFrame(); // a frame's rasterising spent many times over: sizes of their own from the next
    // The same size again is the same picture; another size is another.
    const front::ArtImage* a = book->picture("Castle/ELF", 80, 40);
    EXPECT_EQ(book->picture("Castle/ELF", 80, 40), a);
    EXPECT_NE(book->picture("Castle/ELF", 160, 80), a);
    ASSERT_TRUE(book->picture("Castle/ELF", 160, 80));
    EXPECT_EQ(book->picture("Castle/ELF", 160, 80)->w, front::ArtBook::rasterSide(160));
    EXPECT_FLOAT_EQ(book->aspect("Castle/ELF"), 2.f);
}

// A figure walking towards the camera is drawn a little larger each frame. Its rasters come from fixed
// steps: a couple of dozen for a tenfold zoom instead of one a frame, each at least the size drawn (it
// is scaled down into its box, never blown up) and at most a step above it.
TEST_F(ShippedBook, AFigureZoomingInReusesAFewRastersEachAtMostAStepAboveItsSize) {
    const long before = book->rasterised();
    int frames = 0;
    for (int side = 100; side <= 1000; side += 3, ++frames) {
        const front::ArtImage* img = book->picture("Character/Justin", side, side * 3 / 2);
        ASSERT_TRUE(img) << side;
        EXPECT_GE(img->w, side);
        EXPECT_GE(img->h, side * 3 / 2);
        EXPECT_LE(img->w, side * 1.13 + 4) << side;
        book->endFrame();
    }
    EXPECT_LE(book->rasterised() - before, 2 * 21) << "rasters for " << frames << " frames";
    // Small sides are kept to the pixel sizes drawn, give or take a few pixels.
    for (int side : {1, 4, 5, 17, 32})
        EXPECT_EQ(front::ArtBook::rasterSide(side), std::max(4, (side + 3) / 4 * 4)) << side;
}

// A size drawn frame after frame (a button, a background) settles on a raster of exactly its size after
// half a second, copied unscaled from then on; until then a step's raster serves.
TEST_F(ShippedBook, ASizeDrawnSteadilySettlesOnARasterOfItsOwnSize) {
    const long before = book->rasterised();
    const front::ArtImage* first = book->picture("Castle/ELF", 250, 125);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->w, front::ArtBook::rasterSide(250));
    const front::ArtImage* last = first;
    for (int frame = 0; frame < 40; ++frame) {
        book->endFrame();
        last = book->picture("Castle/ELF", 250, 125);
    }
    ASSERT_TRUE(last);
    EXPECT_EQ(last->w, 250);
    EXPECT_EQ(last->h, 125);
    EXPECT_EQ(book->rasterised() - before, 2);
    // A frame without it starts the count again.
    book->endFrame();
    book->endFrame();
    EXPECT_EQ(book->picture("Castle/ELF", 250, 125), last) << "the kept raster is still used";
}

// Rasterising is bounded per frame: a screen of new sizes is spread over frames, the kept size of a
// picture standing in (scaled) until its own comes; a picture never seen before is always made.
TEST_F(ShippedBook, PastAFramesRasterisingBudgetAKeptSizeStandsIn) {
    const front::ArtImage* kept = book->picture("Board/Rock", 600, 600);
    ASSERT_TRUE(kept);
    book->endFrame();
    ASSERT_TRUE(book->picture("Castle/ELF", 900, 900));
    const long made = book->rasterised();
    EXPECT_EQ(book->picture("Board/Rock", 1000, 1000), kept)
        << "the budget is spent: the kept size stands in";
    const front::ArtImage* fresh = book->picture("Board/House", 1000, 1000);
    ASSERT_TRUE(fresh) << "nothing kept to stand in: made all the same";
    EXPECT_EQ(book->rasterised(), made + 1);
    book->endFrame();
    const front::ArtImage* own = book->picture("Board/Rock", 1000, 1000);
    ASSERT_TRUE(own);
    EXPECT_GE(own->w, 1000) << "the next frame makes its own size";
}

TEST_F(ShippedBook, ANameWithoutArtIsNullAndRememberedNeverDrawnAsSomethingElse) {
    EXPECT_EQ(book->picture("Texture/no_such_picture", 32, 32), nullptr);
    EXPECT_EQ(book->picture("Castle/ELF", 0, 32), nullptr);
    EXPECT_EQ(book->picture("Castle/ELF", 100000, 32), nullptr); // refused, not allocated
    EXPECT_EQ(book->missing(), (std::set<std::string, std::less<>>{"Texture/no_such_picture"}));
}

TEST_F(ShippedBook, SizesUnusedForAWhileOrPastTheBoundAreDropped) {
    // Room for about two 64-pixel rasters (pixels and texture, 8 bytes a pixel).
    const std::size_t bound = 64 * 64 * 8 * 2;
    book->setLimits(bound);
    for (int s : {64, 32, 48, 64, 40}) {
        ASSERT_TRUE(book->picture("Board/Rock", s, s));
        book->endFrame();
    }
    EXPECT_LE(book->cachedBytes(), bound);
    EXPECT_LT(book->cachedImages(), 4u) << "nothing went past the bound";
    const long made = book->rasterised();
    ASSERT_TRUE(book->picture("Board/Rock", 40, 40));
    ASSERT_TRUE(book->picture("Board/Rock", 64, 64));
    EXPECT_EQ(book->rasterised(), made) << "the sizes used last were the ones kept";
    for (int i = 0; i < 300; ++i)
        book->endFrame();
    EXPECT_EQ(book->cachedImages(), 0u);
    EXPECT_EQ(book->cachedBytes(), 0u);
}

// A new scene lets every raster go with the old one's pictures; the pictures still draw afterwards.
TEST_F(ShippedBook, ReleasedRastersAreGoneAndDrawnAgainOnDemand) {
    ASSERT_TRUE(book->picture("Castle/ELF", 200, 100));
    ASSERT_TRUE(book->picture("Board/Rock", 64, 64));
    book->release();
    EXPECT_EQ(book->cachedImages(), 0u);
    EXPECT_EQ(book->cachedBytes(), 0u);
    const front::ArtImage* again = book->picture("Castle/ELF", 200, 100);
    ASSERT_TRUE(again);
    EXPECT_GT(inked(*again), 0.005);
    EXPECT_TRUE(book->errors().empty());
}

TEST_F(ShippedBook, TheThirtyNineToysEachLookTheirOwn) {
    // Small as on a crowded board: each pair must differ in a good share of its pixels' colours.
    std::vector<std::pair<std::string, std::vector<std::uint32_t>>> toys;
    for (const std::string& n : book->catalogue().names())
        if (n.rfind("Character/", 0) == 0 && n.find('/', 10) == std::string::npos)
            toys.push_back({n, book->picture(n, 32, 32)->premultiplied});
    ASSERT_EQ(toys.size(), 39u);
    auto distance = [](const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
        double d = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            for (int s : {0, 8, 16, 24})
                d += std::abs(int((a[i] >> s) & 0xff) - int((b[i] >> s) & 0xff));
        return d / double(a.size() * 4);
    };
    for (std::size_t i = 0; i < toys.size(); ++i)
        for (std::size_t j = i + 1; j < toys.size(); ++j)
            EXPECT_GT(distance(toys[i].second, toys[j].second), 6.0)
                << toys[i].first << " and " << toys[j].first;
}

} // namespace

// Every picture the game names has art: the templates registered by the records, the battle and the
// match screens, the battle scene as it is played and the Zero scene as it runs, and the families of
// names built at run time (a unit's cloth for its side, a deck card's picture, a thumb count). Each
// scene is also drawn with the art book, which must not have been asked for a name it lacks.
#include "app/game_setup.h"
#include "frontend/art_book.h"
#include "frontend/art_catalogue.h"
#include "frontend/art_check.h"
#include "frontend/canvas_fit.h"
#include "frontend/display.h"
#include "frontend/fonts.h"
#include "frontend/painter.h"
#include "frontend/world_view.h"

#include "battle/battle_hub.h"
#include "battle/toy_magazine.h"
#include "engine/presentation.h"
#include "engine/testing.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "match/lobby_deck.h"
#include "match/zero_chat.h"
#include "match/zero_scene.h"
#include "records/templates.h"
#include "rules/chess_kind.h"
#include "rules/toy_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <unistd.h>

namespace {

std::vector<std::string> lacking(const std::set<std::string>& names) {
    return front::namesWithoutArt(names);
}

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& n : v)
        s += "\n  " + n;
    return s;
}

class GameArt : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(front::ArtCatalogue::shippedError().empty()) << front::ArtCatalogue::shippedError();
        dir = std::filesystem::temp_directory_path() / ("tt_front_art_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        front::Options o;
        o.seed = 11;
        world = std::make_unique<eng::World>(app::worldOptions(o, dir.string()));
        app::startSeededBattle(*world);
        records::registerTemplates(*world);
        tt::registerMatchScreens(*world);
    }
    void TearDown() override {
        world.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Draws the World off screen with the art book; the names it asked for and lacked.
    std::set<std::string, std::less<>> drawnMissing() {
        if (!display) {
            std::string e;
            display = front::Display::openOffscreen(360, 640, e);
            EXPECT_TRUE(display) << e;
            fonts = std::make_unique<front::FontSet>(front::findFont("", front::defaultFontCandidates(), e));
            painter = std::make_unique<front::Painter>(display->renderer(), fonts.get());
            art = std::make_unique<front::ArtBook>(display->renderer());
            view = std::make_unique<front::WorldView>(*painter, art.get());
        }
        painter->setFit(front::fitCanvas(app::kScreenWidth, app::kScreenHeight, 360, 640));
        view->draw(*world);
        EXPECT_TRUE(art->errors().empty()) << joined(art->errors());
        return art->missing();
    }
    tt::BattleHub* hub() { return tt::findBattleHub(*world); }

    front::SdlSession sdl{false};
    std::filesystem::path dir;
    std::unique_ptr<eng::World> world;
    std::unique_ptr<front::Display> display;
    std::unique_ptr<front::FontSet> fonts;
    std::unique_ptr<front::Painter> painter;
    std::unique_ptr<front::ArtBook> art;
    std::unique_ptr<front::WorldView> view;
};

TEST_F(GameArt, EveryTemplateNamesOnlyPicturesWithArt) {
    std::set<std::string> names;
    const auto paths = world->templates().paths();
    ASSERT_FALSE(paths.empty());
    for (const std::string& path : paths) {
        // Built under an inactive holder, so nothing in it wakes up: only what it names is read.
        eng::Object& holder = world->createObject("ArtCheck", nullptr, false);
        eng::Object& root = world->createObject(path.substr(path.find_last_of('/') + 1), &holder);
        (*world->templates().find(path))(*world, root);
        front::pictureNames(holder, names);
        world->destroy(holder);
    }
    // The units' templates name their toys, the castles their races: the walk saw them.
    EXPECT_TRUE(names.count("Character/Adam"));
    EXPECT_TRUE(names.count("Castle/ELF"));
    EXPECT_EQ(lacking(names), std::vector<std::string>{}) << joined(lacking(names));
}

TEST_F(GameArt, TheBattleAsPlayedAndTheZeroGameAsItRunsNameAndDrawOnlyPicturesWithArt) {
    ASSERT_TRUE(world->runUntil([&] { return hub() && hub()->state().cycle.word() == "all"; }, 6));
    for (auto [tile, slot] : {std::pair{"28", 0}, {"48", 1}, {"68", 4}, {"39", 6}})
        hub()->redTeamSpawnAI(tile, slot);
    for (auto [tile, slot] : {std::pair{"47", 0}, {"27", 1}})
        hub()->blueTeamSpawnAI(tile, slot);
    world->runFor(1.0f);
    std::set<std::string> names = front::pictureNames(*world);
    EXPECT_TRUE(names.count("Board/Tile"));
    EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                            [](const std::string& n) { return n.rfind("Character/BattleCloth/", 0) == 0; }));
    EXPECT_EQ(drawnMissing(), (std::set<std::string, std::less<>>{}));

    // The Zero game, from its entry, for a few seconds: hands, pot, cards and capsules.
    world->loadScene("Zero");
    world->runFor(6.0f);
    names.merge(front::pictureNames(*world));
    EXPECT_TRUE(names.count("Zero/Pot"));
    EXPECT_TRUE(names.count("Texture/number_card_1"));
    EXPECT_EQ(lacking(names), std::vector<std::string>{}) << joined(lacking(names));
    EXPECT_EQ(drawnMissing(), (std::set<std::string, std::less<>>{}));
}

// Names put together at run time, from the tables they are built from.
TEST(GameArtFamilies, EveryNameBuiltAtRunTimeHasArt) {
    const front::ArtCatalogue& cat = front::ArtCatalogue::shipped();
    ASSERT_FALSE(cat.empty()) << front::ArtCatalogue::shippedError();
    std::vector<std::string> names;
    for (const tt::ToyEntry& t : tt::toyTable()) {
        const std::string n(t.name);
        for (const char* family : {"Character/", "Common_Toy/SquarePic/", "Common_Toy/SquarePic_black/"})
            names.push_back(family + n);
        names.push_back("Character/BattleCloth/" + n + "Red");
        names.push_back("Character/BattleCloth/" + n + "Blue");
        if (t.kind) names.push_back("Glyph/" + std::string(tt::chessKindName(*t.kind)));
    }
    for (const std::string& tag : tt::starterLobbyDeck("x").tags)
        for (const char* state : {"_slot_a", "_slot_d"})
            names.push_back("Texture/Sub1/toy_slot/ch_board_" + tag + state);
    for (int n = 0; n <= 4; ++n)
        names.push_back("Texture/finger_count_" + std::to_string(n));
    for (int n = 0; n < tt::kEmoteCount; ++n)
        names.push_back(tt::emoteSprite(n)); // an emote as a chat bubble shows it
    for (int band = 1; band <= 3; ++band)
        names.push_back("Texture/zero_call_" + std::to_string(band));
    for (const char* side : {"red", "blue"}) {
        names.push_back(std::string("Texture/card-back_") + side);
        names.push_back(std::string("Texture/zero_count_") + side);
        names.push_back(std::string("Texture/zero_slot_") + side + "_team");
    }
    for (const char* race : {"HUMAN", "ELF", "UNDEAD", "GOBLINE"})
        names.push_back(std::string("Castle/") + race);
    // The front end's own: the sides' frames and a button's face.
    for (const char* own : {"Token/Red", "Token/Blue", "UI/button"})
        names.push_back(own);
    std::vector<std::string> missing;
    for (const auto& n : names)
        if (!cat.has(n)) missing.push_back(n);
    EXPECT_EQ(missing, std::vector<std::string>{}) << joined(missing);
}

} // namespace

// The public profile card as the player opens it: a tap on the nickname in the lobby's header reads the
// player's public row from the back end and shows it, in English and Korean, on both stores, with the
// screen check and screenshots (docs/screenshots/). Words the row holds outside the game's tables show the
// neutral picture; a later lookup that fails still opens the card by the id found before; a failed read opens
// nothing; the close button closes it.
#include "frontend/lobby_account.h"
#include "frontend/screen_check.h"

#include "engine/testing.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "lobby/grade_ladder.h"
#include "lobby/lobby_scene.h"
#include "lobby/profile_card.h"
#include "records/captions.h"
#include "records/records.h"
#include "records/saver.h"
#include "services/backend/fault_service.h"
#include "services/backend/world_client.h"
#include "services/backend_fixture.h"
#include "ui/kit.h"

#include <gtest/gtest.h>

namespace {

using betest::Store;
using Vaultmere::Language;

class ProfileCardScreen : public betest::BackendTest,
                          public ::testing::WithParamInterface<std::tuple<Store, Language>> {
  protected:
    Store store() const override { return std::get<0>(GetParam()); }
    Language language() const { return std::get<1>(GetParam()); }

    void SetUp() override {
        BackendTest::SetUp();
        if (IsSkipped()) return;
        faults = std::make_unique<backend::FaultService>(*service);
        backend::Client& c = backend::attach(world, *faults);
        nick = language() == Language::Korean ? "미나" : "Mina";
        lobbytest::Rows rows;
        rows.userInfo = {{"thumbUp", std::int64_t{2600}}};
        // The public row as battles left it; two of its words are not the game's: a toy name that is a
        // path and a grade word the game has none of.
        rows.userWindow = {{"Nick", nick},
                           {"thumbUp", std::int64_t{2600}},
                           {"MaxThumbUp", std::int64_t{3100}},
                           {"win", std::int64_t{12}},
                           {"loose", std::int64_t{5}},
                           {"draw", std::int64_t{1}},
                           {"gold", std::int64_t{2}},
                           {"silver", std::int64_t{3}},
                           {"bronz", std::int64_t{4}},
                           {"castle", "UNDEAD"},
                           {"castleLV", std::int64_t{2}},
                           {"fifthSlot", "Gili"},
                           {"fifthTag", "king"},
                           {"fifthLv", std::int64_t{5}},
                           {"sixthSlot", "../../Loading/Button"},
                           {"seventhTag", "emperor"}};
        Vaultmere::GameSd g = lobbytest::signUp(*service, c, "id_profile", nick, std::move(rows));
        g.userLv = 4;
        g.TTAN = 2600; // the rating the phone held already: no new-grade ladder over the lobby
        Vaultmere::setLanguage(world, language());
        screen = lobbytest::openLobby(world, g, 20);
    }
    void TearDown() override {
        session.close();
        BackendTest::TearDown();
    }
    std::string shot(const char* name) const {
        return std::string(name) + (language() == Language::Korean ? "-ko.png" : "-en.png");
    }
    eng::Object& at(const std::string& path) {
        eng::Object* o = eng::testkit::objectAt(world, path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    std::string textOf(const std::string& path) { return eng::testkit::textAt(world, path); }
    std::vector<eng::Object*> cards() {
        std::vector<eng::Object*> out;
        eng::Object* canvas = world.find("LobbyCanvas");
        for (int i = 0; canvas && i < canvas->childCount(); ++i)
            if (eng::Object* c = canvas->child(i); c->name() == tt::kProfileCard && !c->destroyed())
                out.push_back(c);
        return out;
    }
    void openByTap() {
        screen->click(at(std::string("LobbyCanvas/") + tt::kProfileButton));
        screen->frames(5);
    }
    void closeByTap() {
        screen->click(at(std::string("LobbyCanvas/") + tt::kProfileCard + "/Board/Close"));
        screen->frames(30);
    }
    std::string gamerId() {
        backend::Reply r = backend::client(world).gamerIdByNickname(nick);
        auto rows = backend::replyRows(r);
        return rows.empty() ? std::string() : backend::columnText(rows[0], "inDate");
    }
    std::string sprite(const std::string& path) {
        eng::Object* o = eng::testkit::objectAt(world, path);
        auto* img = o ? o->getComponent<eng::Image>() : nullptr;
        return img ? img->sprite : "<none>";
    }

    lobbytest::LobbySession session;
    eng::World& world = session.world;
    std::unique_ptr<backend::FaultService>& faults = session.faults;
    std::unique_ptr<front::ScreenSession>& screen = session.screen;
    std::string nick;
};

TEST_P(ProfileCardScreen, TheNicknameOpensThePublicRecordWithOnlyTheGamesOwnPictures) {
    EXPECT_TRUE(cards().empty());
    openByTap();
    ASSERT_EQ(cards().size(), 1u);
    const std::string card = std::string("LobbyCanvas/") + tt::kProfileCard + "/Board/";
    EXPECT_EQ(textOf(card + "Nick"), nick);
    const std::pair<const char*, const char*> figures[] = {
        {"thumbUp", "2600"}, {"MaxThumbUp", "3100"}, {"win", "12"},   {"loose", "5"},
        {"draw", "1"},       {"gold", "2"},          {"silver", "3"}, {"bronz", "4"}};
    for (auto [name, value] : figures)
        EXPECT_EQ(textOf(card + name), value) << name;
    EXPECT_EQ(sprite(card + "castle"), "Castle/UNDEAD");
    EXPECT_EQ(textOf(card + "castleLV"), "LV 2");
    // The starter slots the row kept, the king written by a battle, and the two foreign words.
    EXPECT_EQ(sprite(card + "toySlot/First/picture"), "Common_Toy/SquarePic/Adam");
    EXPECT_EQ(sprite(card + "toySlot/Fifth/picture"), "Common_Toy/SquarePic/Gili");
    EXPECT_EQ(sprite(card + "toySlot/Fifth/ability/mark"), "Glyph/king");
    EXPECT_EQ(textOf(card + "toySlot/Fifth/level/level"), "LV 5");
    auto* kingBack = at(card + "toySlot/Fifth/ability").getComponent<eng::Image>();
    EXPECT_EQ(kingBack->color, *ui::gradeTint("king"));
    EXPECT_EQ(sprite(card + "toySlot/Sixth/picture"), tt::kNeutralPicture);
    EXPECT_EQ(sprite(card + "toySlot/Seventh/ability/mark"), tt::kNeutralPicture);
    auto* foreignBack = at(card + "toySlot/Seventh/ability").getComponent<eng::Image>();
    EXPECT_EQ(foreignBack->color, ui::kInlay) << "a foreign grade word tints nothing";
    // The badge of the total's grade: 2600 is the first silver grade.
    auto* info = cards()[0]->getComponent<tt::UserInfo>();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->gradeNum, tt::kGradeRule.gradeOf(2600));
    EXPECT_EQ(at(card + "GradeBack/Grade").childCount(), 1);
    EXPECT_EQ(front::describe(screen->check({}, shot("profile-card"))), "");

    closeByTap();
    EXPECT_TRUE(cards().empty());
}

TEST_P(ProfileCardScreen, ALaterLookupThatFailsReadsByTheIdFoundBeforeAndAFailedReadOpensNothing) {
    // Before any lookup came through there is no id: no card.
    faults->fail(backend::op::kGamerIdByNickname, "404", "", "gamer not found");
    openByTap();
    EXPECT_TRUE(cards().empty());

    openByTap();
    ASSERT_EQ(cards().size(), 1u);
    closeByTap();

    faults->fail(backend::op::kGamerIdByNickname, "404", "", "gamer not found");
    openByTap();
    EXPECT_EQ(cards().size(), 1u) << "the id found before serves";
    closeByTap();

    faults->fail(backend::op::kReadPublicRows, "500", "", "down");
    openByTap();
    EXPECT_TRUE(cards().empty());
    EXPECT_EQ(front::describe(screen->check({})), "") << "the lobby as it was";

    // A reply of two rows (an account that signed up twice) makes two cards; a row without its owner's
    // nickname makes none.
    backend::Reply two = backend::client(world).readPublicRows("userWindow", gamerId());
    ASSERT_EQ(backend::replyRows(two).size(), 1u);
    backend::Json rows = backend::Json::array(
        {backend::replyRows(two)[0], backend::replyRows(two)[0], backend::replyRows(two)[0]});
    rows[1]["nickname"] = backend::cellS("Other");
    rows[2].erase("nickname");
    faults->respond(backend::op::kReadPublicRows, backend::Reply::okWith({{"rows", rows}}));
    openByTap();
    ASSERT_EQ(cards().size(), 2u);
    EXPECT_EQ(eng::testkit::textAt(world, "LobbyCanvas/" + std::string(tt::kProfileCard) + "/Board/Nick"),
              nick);
    const auto* second = cards()[1]->findChild("Board/Nick")->getComponent<eng::Text>();
    EXPECT_EQ(second->text, "Other");
    EXPECT_FALSE(second->richText) << "a nickname is never read as markup";
}

INSTANTIATE_TEST_SUITE_P(Stores, ProfileCardScreen,
                         ::testing::Combine(::testing::Values(Store::Sqlite, Store::Postgres),
                                            ::testing::Values(Language::English, Language::Korean)),
                         [](const ::testing::TestParamInfo<std::tuple<Store, Language>>& i) {
                             return std::string(std::get<0>(i.param) == Store::Sqlite ? "SQLite"
                                                                                      : "PostgreSQL") +
                                    (std::get<1>(i.param) == Language::Korean ? "Korean" : "English");
                         });

} // namespace

// Roads of a new player through the game as it builds itself (app::startGame, then the lobby's boot),
// in English and Korean: the account's e-mail page showing the domain as it is sent, the lobby chat with
// another player (Ben, on a client of his own against the same back end), the tutorial's deck refill and
// the castle picker's front display.
#include "road_fixture.h"

#include "engine/testing.h"
#include "engine/ui.h"
#include "records/captions.h"
#include "records/saver.h"
#include "social/chat_rules.h"
#include "social/social_panel.h"

using namespace roadtest;

namespace {

constexpr const char* kEmail = "Canvas/blackOut/SignIn/DtSignEmail/";
constexpr const char* kChat = "LobbyCanvas/Scaler/Main/Sub5/Scaler/Page0/";

class SocialRoad : public Road, public ::testing::WithParamInterface<const char*> {
  protected:
    bool korean() const { return std::string(GetParam()) == "Korean"; }
    std::string shot(const std::string& name) const { return name + (korean() ? "-ko" : "-en") + ".png"; }
    void startInLanguage() {
        start();
        world->device().systemLanguage = GetParam();
    }
    // A new account to its first lobby (under the tutorial), then the game started again into the
    // plain lobby, as the player coming back.
    void toTheLobby() {
        startInLanguage();
        ASSERT_NO_FATAL_FAILURE(signUpNewPlayer());
        ASSERT_EQ(runToNextScene(), 100.f);
        ASSERT_NO_FATAL_FAILURE(comeBackToTheLobby());
    }
    // Ben, signed in on a client of his own.
    backend::Client& benSignsIn() {
        if (!ben) {
            ben = std::make_unique<backend::Client>(*store);
            EXPECT_TRUE(ben->initialize().ok());
            backend::Reply up = ben->customSignUp("id_ben", "pw_ben_secret");
            EXPECT_TRUE(up.ok()) << up.status;
            EXPECT_TRUE(ben->storeTokens(up).ok());
            EXPECT_TRUE(ben->createNickname("ben").ok());
        }
        return *ben;
    }
    // Ben in the first channel, where the game puts Mina.
    backend::Chat& benJoins() {
        backend::Chat& chat = benSignsIn().chat();
        const auto rows = chat.channelList(backend::ChannelType::Public).json["rows"];
        EXPECT_EQ(chat.join(backend::ChannelType::Public, rows[0].value("serverHostName", ""), 0,
                            rows[0].value("uuid", ""))
                      .category,
                  0);
        return chat;
    }
    void TearDown() override {
        ben.reset();
        Road::TearDown();
    }
    void frames(float seconds) {
        world->runUntil([] { return false; }, seconds, dt);
    }
    std::unique_ptr<backend::Client> ben;
};

// The e-mail page converts an internationalised domain to the ASCII form it is sent in and shows that
// form in the field; a domain the conversion refuses stays as typed, with the warning.
TEST_P(SocialRoad, TheEmailFieldShowsTheDomainAsItIsSent) {
    startInLanguage();
    ASSERT_TRUE(waitFor("Canvas/blackOut/LogIn/servicesSignUp"));
    tap("Canvas/blackOut/LogIn/servicesSignUp");
    ASSERT_TRUE(waitFor("Canvas/blackOut/SignIn/nickName/NicknameInput"));
    typeInto("Canvas/blackOut/SignIn/nickName/NicknameInput", "Mina");
    tap("Canvas/blackOut/SignIn/nickName/NickNameButton");
    ASSERT_TRUE(waitFor(std::string(kEmail) + "input_email"));

    const std::string tooLong = "mina@" + std::string(64, 'a') + ".com";
    typeInto(std::string(kEmail) + "input_email", tooLong);
    tap(std::string(kEmail) + "EmailButton");
    EXPECT_EQ(warningShown(), "InvalidEmail(Clone)");
    EXPECT_EQ(text(std::string(kEmail) + "input_email"), tooLong);
    tap("Canvas/warning(Clone)/panel/InvalidEmail(Clone)/Close");
    until([&] { return warningShown().empty(); }, 2);

    typeInto(std::string(kEmail) + "input_email", "mina@한국.kr");
    tap(std::string(kEmail) + "EmailButton");
    EXPECT_EQ(text(std::string(kEmail) + "input_email"), "mina@xn--3e0b707e.kr");
    EXPECT_EQ(warningShown(), "");
    check("e-mail page with the converted domain", shot("account-email-ascii"));
    EXPECT_EQ(runToNextScene(), 100.f);
    EXPECT_EQ(world->activeScene(), "Lobby");
}

INSTANTIATE_TEST_SUITE_P(Languages, SocialRoad, ::testing::Values("English", "Korean"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace

// The lobby's settings popup, grade ladder and alert panel as a player sees and drives them, on a bare
// lobby canvas, off screen: every page passes the screen check in English and Korean, and is driven by
// taps at what is drawn and typing on the keyboard. With TT_SCREENSHOT_DIR set the pages are written
// there (docs/screenshots/ comes from here).
#include "frontend/screen_check.h"

#include "engine/audio.h"
#include "engine/testing.h"
#include "engine/world.h"
#include "lobby/grade_screen.h"
#include "lobby/lobby_claims.h"
#include "lobby/lobby_sv.h"
#include "lobby/review_prompt.h"
#include "lobby/settings_popup.h"
#include "lobby/small_popups.h"
#include "records/captions.h"
#include "records/saver.h"
#include "records/sound.h"
#include "records/templates.h"
#include "services/backend/fault_service.h"
#include "services/backend/sqlite_service.h"
#include "services/backend/world_client.h"
#include "ui/kit.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <filesystem>
#include <random>

namespace {

namespace fs = std::filesystem;
using Vaultmere::Language;

class LobbyPopups : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("tt_lobby_popups_" + std::to_string(rd()));
        fs::create_directories(dir);
        backend::SqliteOptions o;
        o.folder = dir / "backend";
        o.pwhashOps = crypto_pwhash_OPSLIMIT_MIN;
        o.pwhashMem = crypto_pwhash_MEMLIMIT_MIN;
        o.log = [](const std::string&) {};
        store = std::make_unique<backend::SqliteService>(o);
        faults = std::make_unique<backend::FaultService>(*store);
        world = std::make_unique<eng::World>(
            eng::WorldOptions().withSeed(5).withDataDir(dir / "data").withScreen(1080, 1920));
        records::registerTemplates(*world);
        world->scenes().add("Loading", [](eng::World&) {});
        backend::Client& be = backend::attach(*world, *faults);
        ASSERT_TRUE(be.initialize().ok());
        backend::Reply up = be.customSignUp("mina01", "correct-horse");
        ASSERT_TRUE(up.ok()) << up.status << " " << up.message;
        ASSERT_TRUE(be.storeTokens(up).ok());
        ASSERT_TRUE(be.createNickname("Mina").ok());
        Vaultmere::GameSd g;
        g.userInfoIndate = be.insertRow("userInfo", {}).json.value("inDate", "");
        g.userTicketIndate = be.insertRow("userTicket", {}).json.value("inDate", "");
        ASSERT_TRUE(Vaultmere::Saver::of(*world).Save(g, "gameData"));

        Vaultmere::setLanguage(*world, Language::English);
        Vaultmere::buildSoundSv(*world, "Sound/Bgm/Lobby");
        lobby = &world->createObject(tt::kLobbySvObject).addComponent<tt::LobbySv>();
        lobby->LobbySvAwake();
        canvas = &world->createObject("LobbyCanvas");
        canvas->addComponent<eng::Canvas>();
        canvas->addComponent<eng::RectTransform>().stretch();
        ui::panel(*canvas, "Background", {0, 0}, {0, 0}, eng::Color::rgb8(34, 46, 64))
            .getComponent<eng::RectTransform>()
            ->stretch();
        // A label of the lobby behind the popup, as the header shows one.
        ui::caption(*canvas, "HeaderTitle", "settings.title", {400, 100}, {0, 860}, 50);
        screen = std::make_unique<front::ScreenSession>(*world);
        ASSERT_TRUE(screen->ok()) << screen->error();
        world->step();
    }
    void TearDown() override {
        screen.reset();
        world.reset();
        faults.reset();
        store.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    eng::Object& ui(const std::string& path) {
        eng::Object* o = canvas->findChild(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? *o : *canvas;
    }
    bool shown(const std::string& path) {
        eng::Object* o = canvas->findChild(path);
        return o && o->activeInHierarchy();
    }
    std::string text(const std::string& path) {
        auto* t = ui(path).getComponent<eng::Text>();
        return t ? t->text : "<no text>";
    }
    void tap(const std::string& path) {
        ASSERT_TRUE(shown(path)) << path << " is not shown";
        screen->click(ui(path));
        world->runFor(0.05f);
    }
    void typeInto(const std::string& path, const std::string& s) {
        tap(path);
        screen->typeText(s);
    }
    void expectClean(const char* moment, const char* shot) {
        SCOPED_TRACE(moment);
        EXPECT_EQ(front::describe(screen->check({}, shot)), "");
    }
    std::string caption(const char* key, Language l) { return std::string(Vaultmere::caption(key, l)); }
    Vaultmere::Sound& sound() { return *Vaultmere::findSound(*world); }
    void openSettings() {
        tt::openSettingsPopup(*world, *canvas);
        world->runFor(0.1f);
        ASSERT_TRUE(shown("Setting/Board/SettingWindow"));
    }

    fs::path dir;
    std::unique_ptr<backend::SqliteService> store;
    std::unique_ptr<backend::FaultService> faults;
    std::unique_ptr<eng::World> world;
    std::unique_ptr<front::ScreenSession> screen;
    tt::LobbySv* lobby = nullptr;
    eng::Object* canvas = nullptr;
};

constexpr const char* kPage = "Setting/Board/SettingWindow/";
constexpr const char* kPwPage = "Setting/Board/ChangingPwWindow/";

// The switches act at once: the music source stops and starts, the player is told, the marks follow and
// the choice is saved for the next start.
TEST_F(LobbyPopups, TheSoundSwitchesAreHeardAtOnceAndSaved) {
    openSettings();
    expectClean("settings", "lobby-settings.png");
    auto* music = world->find(Vaultmere::kSoundSvObject)->getComponent<eng::AudioSource>();
    ASSERT_TRUE(music && music->isActiveAndEnabled());
    EXPECT_TRUE(shown(std::string(kPage) + "BgmButton/On"));

    tap(std::string(kPage) + "BgmButton");
    EXPECT_EQ(sound().bgm, 0);
    EXPECT_FALSE(music->isActiveAndEnabled()) << "the music plays on";
    EXPECT_FALSE(world->audio().musicOn);
    EXPECT_FALSE(shown(std::string(kPage) + "BgmButton/On"));
    EXPECT_TRUE(shown(std::string(kPage) + "BgmButton/Off"));
    EXPECT_EQ(Vaultmere::Saver::of(*world).Load<Vaultmere::SoundSd>("SoundData").bgm, 0);
    expectClean("music off", "lobby-settings-music-off.png");

    tap(std::string(kPage) + "SfxButton");
    EXPECT_EQ(sound().sfx, 0);
    EXPECT_FALSE(world->audio().effectsOn);
    const auto saved = Vaultmere::Saver::of(*world).Load<Vaultmere::SoundSd>("SoundData");
    EXPECT_EQ(saved.sfx, 0);
    EXPECT_EQ(saved.bgm, 0) << "switching the effects undid the music switch";

    tap(std::string(kPage) + "BgmButton");
    tap(std::string(kPage) + "SfxButton");
    EXPECT_EQ(sound().bgm, 1);
    EXPECT_EQ(sound().sfx, 1);
    EXPECT_TRUE(music->isActiveAndEnabled());
    EXPECT_TRUE(shown(std::string(kPage) + "SfxButton/On"));

    // A popup opened later shows the switches as they are.
    tap(std::string(kPage) + "BgmButton");
    tap(std::string(kPage) + "CloseButton");
    world->runFor(0.5f);
    EXPECT_FALSE(canvas->findChild("Setting")) << "the popup did not close";
    openSettings();
    EXPECT_TRUE(shown(std::string(kPage) + "BgmButton/Off"));
}

// The language buttons switch every label on the screen at once, the lobby's behind the popup too, and
// the choice is saved; choosing the language in force again changes nothing but is harmless.
TEST_F(LobbyPopups, TheLanguageChangesEveryLabelAtOnceAndIsSaved) {
    openSettings();
    const std::string pot = std::string(kPage) + "LangugeButttonPot/";
    EXPECT_EQ(eng::testkit::colorAt(*world, "LobbyCanvas/" + pot + "English").r, tt::kLanguageSelected.r);
    for (int round = 0; round < 2; ++round) {
        tap(pot + "Korean");
        EXPECT_EQ(text(std::string(kPage) + "Title"), caption("settings.title", Language::Korean));
        EXPECT_EQ(text(std::string(kPage) + "LogOutButton/Label"),
                  caption("settings.logOut", Language::Korean));
        EXPECT_EQ(text("HeaderTitle"), caption("settings.title", Language::Korean))
            << "a label behind stayed";
        EXPECT_EQ(Vaultmere::Saver::of(*world).Load<Vaultmere::GameSd>("gameData").language, "Korean");
        EXPECT_EQ(Vaultmere::findLanguge(*world)->language, "Korean");
        EXPECT_EQ(eng::testkit::colorAt(*world, "LobbyCanvas/" + pot + "Korean").r, tt::kLanguageSelected.r);
        EXPECT_EQ(eng::testkit::colorAt(*world, "LobbyCanvas/" + pot + "English").r,
                  tt::kLanguageNotSelected.r);
    }
    expectClean("settings in Korean", "lobby-settings-ko.png");
    tap(std::string(kPage) + "ChangePwButton");
    EXPECT_EQ(ui(std::string(kPwPage) + "OldPassword").getComponent<eng::InputField>()->placeholder,
              caption("settings.password.old", Language::Korean));
    expectClean("password page in Korean", "lobby-settings-password-ko.png");
    tap(std::string(kPwPage) + "BackButton");
    tap(pot + "English");
    EXPECT_EQ(text(std::string(kPage) + "Title"), "Settings");
    EXPECT_EQ(text("HeaderTitle"), "Settings");
    EXPECT_EQ(Vaultmere::Saver::of(*world).Load<Vaultmere::GameSd>("gameData").language, "English");
}

// The password change as a player makes it: typed into the masked fields, sent by the button, answered
// on the page; the fields are empty after each try, and only the right current password changes it.
TEST_F(LobbyPopups, ThePasswordIsChangedByTapsAndNoPasswordStaysOnScreen) {
    openSettings();
    tap(std::string(kPage) + "ChangePwButton");
    EXPECT_FALSE(shown(std::string(kPage) + "Title"));
    auto field = [&](const char* name) {
        return ui(std::string(kPwPage) + name).getComponent<eng::InputField>();
    };
    EXPECT_EQ(field("NewPassword")->contentType, eng::InputField::Content::Password);

    struct Try {
        const char *old, *fresh, *answer;
    } tries[] = {
        {"wrong-horse", "battery-staple", "settings.password.wrong"},
        {"correct-horse", "short", "settings.password.short"},
        {"correct-horse", "battery-staple", "settings.password.changed"},
    };
    for (const Try& t : tries) {
        SCOPED_TRACE(t.answer);
        world->audio().clear();
        typeInto(std::string(kPwPage) + "OldPassword", t.old);
        typeInto(std::string(kPwPage) + "NewPassword", t.fresh);
        EXPECT_EQ(field("NewPassword")->text(), t.fresh);
        int clicks = 0;
        for (int k = 1; k <= tt::kKeyClicks; ++k)
            clicks += world->audio().plays("Sound/Sfx/Key" + std::to_string(k));
        EXPECT_GT(clicks, 0) << "typing made no key click";
        if (std::string(t.answer) == "settings.password.changed")
            expectClean("typed", "lobby-settings-password.png");
        tap(std::string(kPwPage) + "ChangeButton");
        world->runFor(0.2f);
        EXPECT_EQ(text(std::string(kPwPage) + "PwStatus"), caption(t.answer, Language::English));
        EXPECT_EQ(field("OldPassword")->text(), "");
        EXPECT_EQ(field("NewPassword")->text(), "");
    }
    expectClean("changed", "lobby-settings-password-done.png");
    backend::Client other(*store);
    ASSERT_TRUE(other.initialize().ok());
    EXPECT_FALSE(other.customLogin("mina01", "correct-horse").ok());
    EXPECT_TRUE(other.customLogin("mina01", "battery-staple").ok());

    // Of a longer list of key clicks only the first seven are ever played.
    auto* setting = canvas->findChild("Setting")->getComponent<tt::Setting>();
    setting->KeyBoardSound.push_back("Sound/Sfx/Key8");
    setting->KeyBoardSound.push_back("Sound/Sfx/Key9");
    world->audio().clear();
    tap(std::string(kPwPage) + "OldPassword");
    for (char key : std::string("a-long-run-of-keys-typed-one-by-one"))
        screen->typeText(std::string(1, key));
    EXPECT_GE(world->audio().plays(), 30);
    EXPECT_EQ(world->audio().plays("Sound/Sfx/Key8") + world->audio().plays("Sound/Sfx/Key9"), 0);

    // Empty fields send nothing; with the effects off the keys are silent.
    tap(std::string(kPwPage) + "ChangeButton");
    EXPECT_EQ(text(std::string(kPwPage) + "PwStatus"),
              caption("settings.password.changed", Language::English));
    tap(std::string(kPwPage) + "BackButton");
    tap(std::string(kPage) + "SfxButton");
    tap(std::string(kPage) + "ChangePwButton");
    EXPECT_FALSE(shown(std::string(kPwPage) + "PwStatus")) << "the last answer is shown on a new visit";
    world->audio().clear();
    typeInto(std::string(kPwPage) + "OldPassword", "abc");
    EXPECT_EQ(world->audio().plays(), 0);
}

// A refused log-out stays in the lobby and says so; one that succeeds leaves for "Loading".
TEST_F(LobbyPopups, LogOutLeavesForLoadingAndAFailureSaysSo) {
    openSettings();
    faults->fail(backend::op::kLogout, "500", "", "down");
    tap(std::string(kPage) + "LogOutButton");
    world->runFor(0.2f);
    EXPECT_FALSE(world->sceneLoadPending());
    EXPECT_EQ(text(std::string(kPage) + "LogOutStatus"),
              caption("settings.logOut.failed", Language::English));
    expectClean("log-out failed", "lobby-settings-logout-failed.png");
    EXPECT_TRUE(backend::client(*world).signedIn());

    tap(std::string(kPage) + "LogOutButton");
    EXPECT_TRUE(world->runUntil([&] { return world->activeScene() == "Loading"; }, 1));
    EXPECT_FALSE(backend::client(*world).signedIn());
}

// The rule book and the tutorial are offered where the game has them; the tutorial starts once however
// often it is asked for, and the popup closes for it.
TEST_F(LobbyPopups, TheRuleBookAndTheTutorialOpenFromThePopup) {
    openSettings();
    EXPECT_FALSE(canvas->findChild("Setting/Board/SettingWindow/RuleBook")) << "offered without a rule book";
    world->destroy(*canvas->findChild("Setting"));
    world->templates().add(tt::kRuleBookTemplate, [](eng::World&, eng::Object& root) {
        ui::panel(root, "Page", {800, 800}, {0, 0}, eng::Color::white());
        root.setActive(false);
    });
    world->templates().add(tt::kTutorialTemplate,
                           [](eng::World&, eng::Object& root) { root.setActive(false); });
    world->step();
    openSettings();
    expectClean("with the rule book and the tutorial", "lobby-settings-tutorial.png");
    tap(std::string(kPage) + "RuleBook");
    eng::Object* last = canvas->child(canvas->childCount() - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->name(), "Tutorial(Clone)");
    world->destroy(*last);
    world->step();
    tap(std::string(kPage) + "TutorialButton");
    world->runFor(0.5f);
    EXPECT_NE(world->find(tt::kTutorialObject), nullptr);
    EXPECT_FALSE(canvas->findChild("Setting"));
    openSettings();
    tap(std::string(kPage) + "TutorialButton");
    world->runFor(0.5f);
    int tutorials = 0;
    for (eng::Object* r : world->roots())
        tutorials += r->name() == tt::kTutorialObject && !r->destroyed();
    EXPECT_EQ(tutorials, 1);
}

// The badge shows the player's grade and opens the ladder on the player's row; each row shows the first
// total of its grade.
TEST_F(LobbyPopups, TheBadgeOpensTheLadderOnThePlayersRow) {
    eng::Object& spot = ui::panel(*canvas, "BadgeSpot", {180, 180}, {-400, 780}, eng::Color::clear());
    for (auto [rating, grade] : {std::pair{2600, 26}, {0, 1}, {99999, 75}}) {
        SCOPED_TRACE(rating);
        lobby->thumbCh(rating);
        tt::placeGradeBadge(*world, spot);
        world->step();
        ASSERT_TRUE(shown("BadgeSpot/GradeBadge"));
        eng::Object& badge = ui("BadgeSpot/GradeBadge");
        int badges = 0;
        for (int i = 0; i < badge.childCount(); ++i)
            badges += !badge.child(i)->destroyed();
        EXPECT_EQ(badges, 1);
        EXPECT_EQ(badge.child(badge.childCount() - 1)->name(), "Grade" + std::to_string(grade) + "(Clone)");
        tap("BadgeSpot/GradeBadge");
        world->step();
        ASSERT_TRUE(shown("GradeChange/Board/Scroll/Content"));
        eng::Object& row = ui("GradeChange/Board/Scroll/Content/grade" + std::to_string(grade));
        EXPECT_TRUE(row.findChild("MyMark")->activeInHierarchy());
        const eng::Rect list = eng::screenRectOf(ui("GradeChange/Board/Scroll"));
        EXPECT_TRUE(list.contains(eng::screenRectOf(row).center())) << "the player's row is out of sight";
        if (grade == 26) {
            expectClean("ladder", "lobby-grade-ladder.png");
            EXPECT_EQ(text("GradeChange/Board/Scroll/Content/grade26/ThumbsUpBack/Text"), "2500");
        }
        tap("GradeChange/Board/CloseButton");
        world->step();
        EXPECT_FALSE(canvas->findChild("GradeChange"));
    }
}

// The new-grade ladder scrolls to the new row, which shows its badge and the mark on arrival; closing it
// runs the follow-up once.
TEST_F(LobbyPopups, TheNewGradeLadderScrollsToTheNewRow) {
    Vaultmere::setLanguage(*world, Language::Korean);
    lobby->thumbCh(700);
    int followUps = 0;
    tt::openGradeLadder(*world, *canvas, [&] { ++followUps; });
    world->step();
    const std::string row = "GradeChange/Board/Scroll/Content/grade8/";
    EXPECT_FALSE(shown(row + "Grade")) << "the badge shows before the scroll arrives";
    ASSERT_TRUE(world->runUntil([&] { return shown(row + "NewMark"); }, 5));
    EXPECT_TRUE(shown(row + "Grade"));
    world->step();
    expectClean("new grade in Korean", "lobby-grade-new-ko.png");
    tap("GradeChange/Board/CloseButton");
    world->step();
    EXPECT_EQ(followUps, 1);
    EXPECT_FALSE(canvas->findChild("GradeChange"));
}

// The alert panel: shown twice, it shows the last text and closes with one tap of its button.
TEST_F(LobbyPopups, TheAlertPanelShowsTheLastTextAndClosesWithOneTap) {
    tt::showAlert(*world, *canvas, "first");
    tt::showAlert(*world, *canvas, Vaultmere::captionFor(*world, "settings.password.changed"));
    EXPECT_EQ(tt::ModalPanel::Instance(*world), ui("AlertPanel").getComponent<tt::ModalPanel>());
    EXPECT_EQ(text("AlertPanel/Panel/Board/Alert"), "Your password was changed.");
    EXPECT_EQ(ui("AlertPanel/Panel/Board/Button").getComponent<eng::Button>()->onClick->callCount(), 1);
    world->step();
    expectClean("alert", "lobby-alert.png");
    tap("AlertPanel/Panel/Board/Button");
    EXPECT_FALSE(shown("AlertPanel/Panel"));
    EXPECT_NE(tt::ModalPanel::Instance(*world), nullptr) << "the panel is kept for the next alert";
}

// The review prompt: a star and the store page are remembered; coming back to the game pays the reward
// once, with a thank-you, however often the game is paused and resumed, and a later prompt pays nothing.
TEST_F(LobbyPopups, TheReviewPromptPaysOnceWhenThePlayerComesBack) {
    auto money = [&] {
        backend::Client c(*store);
        EXPECT_TRUE(c.initialize().ok());
        EXPECT_TRUE(c.customLogin("mina01", "correct-horse").ok());
        // A login of its own, which signs this device out: the last look of the test.
        auto rows = backend::replyRows(c.readOwnRows("userInfo"));
        return rows.empty() ? -1 : backend::columnInt(rows[0], "money").value_or(-1);
    };
    tt::openReviewPrompt(*canvas);
    world->runFor(0.1f);
    expectClean("review prompt", "lobby-review.png");
    tap("StarChecker/Board/Stars/Star4");
    EXPECT_EQ(Vaultmere::Saver::of(*world).Load<Vaultmere::GameSd>("gameData").checkComment, 4);
    EXPECT_EQ(ui("StarChecker/Board/Stars/Star4").getComponent<eng::Image>()->color.r,
              ui("StarChecker/Board/Stars/Star1").getComponent<eng::Image>()->color.r);
    tap("StarChecker/Board/Comment");
    ASSERT_EQ(world->device().openedUrls.size(), 1u);
    EXPECT_EQ(world->device().openedUrls[0], tt::kReviewStorePage);

    for (int resume = 0; resume < 2; ++resume) {
        world->notifyPause(true);
        world->notifyPause(false);
        world->step();
    }
    EXPECT_TRUE(shown("AlertPanel/Panel"));
    EXPECT_EQ(text("AlertPanel/Panel/Board/Alert"), caption("review.thanks", Language::English));
    EXPECT_EQ(lobby->record().userPig, tt::kReviewReward);
    EXPECT_EQ(Vaultmere::Saver::of(*world).Load<Vaultmere::GameSd>("gameData").checkComment,
              tt::kReviewRewarded);
    world->runFor(0.5f);
    EXPECT_FALSE(canvas->findChild("StarChecker")) << "the prompt stays after the return";
    tap("AlertPanel/Panel/Board/Button");

    // Another prompt, another return: nothing more is paid.
    tt::openReviewPrompt(*canvas);
    world->runFor(0.1f);
    world->notifyPause(true);
    world->notifyPause(false);
    world->runFor(0.5f);
    EXPECT_FALSE(shown("AlertPanel/Panel"));
    EXPECT_EQ(lobby->record().userPig, tt::kReviewReward);
    EXPECT_EQ(money(), tt::kReviewReward);

    // "Not now" starts the count again and closes.
    Vaultmere::setLanguage(*world, Language::Korean);
    tt::openReviewPrompt(*canvas);
    world->runFor(0.1f);
    expectClean("review prompt in Korean", "lobby-review-ko.png");
    tap("StarChecker/Board/NotNow");
    world->runFor(0.5f);
    EXPECT_FALSE(canvas->findChild("StarChecker"));
    EXPECT_EQ(Vaultmere::Saver::of(*world).Load<Vaultmere::GameSd>("gameData").checkComment, 0);
}

// A button with a cool-down takes no press during it and works again after it.
TEST_F(LobbyPopups, AButtonRestsForItsInterval) {
    int presses = 0;
    eng::Object& b = ui::button(*canvas, "Coupon", "common.ok", {300, 120}, {0, 0},
                                {ui::Face::Flat, ui::kButton}, [&] { ++presses; });
    tt::addButtonInterval(b, 1.f);
    world->step();
    tap("Coupon");
    tap("Coupon");
    EXPECT_EQ(presses, 1);
    world->runFor(1.f);
    tap("Coupon");
    EXPECT_EQ(presses, 2);
}

} // namespace

// The "Loading" scene and the start-up's templates, built in code. Layout on the 1080 x 1920 portrait
// canvas; every caption from the caption table (records/captions.cpp), every image by name.
#include "records/dont_destory.h"
#include "records/sound.h"
#include "startup/loading.h"
#include "startup/screen_kit.h"

namespace startup {

namespace {

// Layout values, in one place: the bar sits in the lower third, the panels in the middle.
constexpr eng::Vec2 kBarSize{840, 44};
constexpr float kBarY = 420;
constexpr eng::Vec2 kPanelSize{900, 620};
constexpr eng::Vec2 kButtonSize{620, 130};
constexpr eng::Vec2 kFieldSize{720, 120};
const eng::Color kBackdrop = eng::Color::rgb8(22, 26, 38);
const eng::Color kPanel = eng::Color::rgb8(245, 236, 214);
const eng::Color kInk = eng::Color::rgb8(60, 44, 30);
const eng::Color kButton = eng::Color::rgb8(255, 196, 64);

void buildUpdatePanel(eng::Object& canvas, eng::Object& loading) {
    eng::Object& p = kit::panel(canvas, "updateVersion", kPanelSize, {0, 0}, kPanel, "Loading/UpdateBoard");
    kit::label(p, "Text", "loading.update", {800, 200}, {0, 150}, 54, kInk);
    kit::button(p, "updateGo", "loading.update.go", kButtonSize, {0, -60}, kButton, loading,
                "goToUpdateButton");
    kit::button(p, "updateNope", "loading.update.nope", kButtonSize, {0, -220}, kButton, loading,
                "updateNopeButton");
    p.setActive(false);
}

// The account screen's pages share one board, placed between the scene's title and its bar (whose texts
// stay clear of the pages'); each page is laid out top to bottom on it.
constexpr eng::Vec2 kAccountBoard{900, 800};
constexpr eng::Vec2 kAccountBoardAt{0, -30};
constexpr eng::Vec2 kWideButton{760, 110};
constexpr eng::Vec2 kHalfButton{400, 110};
constexpr eng::Vec2 kLineSize{800, 80};

eng::Object& accountPage(eng::Object& signIn, const char* name, const char* titleKey) {
    eng::Object& p = kit::panel(signIn, name, kAccountBoard, {0, 0}, kPanel, "");
    kit::label(p, "Title", titleKey, {800, 100}, {0, 330}, 50, kInk);
    p.setActive(false);
    return p;
}

eng::Object& passwordField(eng::Object& page, const char* name, const char* key, eng::Vec2 offset) {
    eng::Object& f = kit::field(page, name, key, kFieldSize, offset);
    f.getComponent<eng::InputField>()->contentType = eng::InputField::Content::Password;
    return f;
}

eng::Object& emailField(eng::Object& page, const char* name, eng::Vec2 offset) {
    eng::Object& f = kit::field(page, name, "account.email.placeholder", kFieldSize, offset);
    f.getComponent<eng::InputField>()->contentType = eng::InputField::Content::Email;
    return f;
}

// Enter (the phone keyboard's Done) in a page's last field does what the page's OK button does.
void submitsWith(eng::Object& field, eng::Object& screen, const char* op) {
    field.getComponent<eng::InputField>()->onSubmit.add(screen.ref(), op);
}

void backButton(eng::Object& page, eng::Object& screen) {
    kit::button(page, "Back", "account.back", kHalfButton, {0, -320}, kButton, screen, "BackToFirst");
}

void buildAccountScreen(eng::Object& canvas) {
    eng::Object& screen = kit::panel(canvas, "blackOut", {0, 0}, {0, 0}, eng::Color::rgb8(12, 14, 20, 235),
                                     "Loading/AccountBackdrop");
    screen.getComponent<eng::RectTransform>()->stretch();
    screen.addComponent<BlackOut>();
    kit::label(screen, "Title", "account.title", {900, 140}, {0, 700}, 72, eng::Color::white());

    eng::Object& logIn =
        kit::panel(screen, "LogIn", kAccountBoard, kAccountBoardAt, kPanel, "Loading/AccountBoard");
    kit::button(logIn, "servicesSignUp", "account.servicesSignUp", kWideButton, {0, 310}, kButton, screen,
                "ServicesSignUp");
    kit::button(logIn, "servicesLogIn", "account.servicesLogIn", kWideButton, {0, 180}, kButton, screen,
                "ServicesLogIn");
    kit::button(logIn, "customSignUp", "account.customSignUp", kWideButton, {0, 50}, kButton, screen,
                "CustomSignUpPage");
    kit::button(logIn, "customLogIn", "account.customLogIn", kWideButton, {0, -80}, kButton, screen,
                "CustomLogInPage");
    kit::button(logIn, "findId", "account.forgotId", kHalfButton, {-215, -260}, kButton, screen,
                "FindIdPage");
    kit::button(logIn, "findPassword", "account.forgotPassword", kHalfButton, {215, -260}, kButton, screen,
                "FindPasswordPage");

    eng::Object& signIn =
        kit::panel(screen, "SignIn", kAccountBoard, kAccountBoardAt, kPanel, "Loading/AccountBoard");
    // The ID/password page, for a sign-up or a login (BlackOut sets its title).
    eng::Object& idPage = accountPage(signIn, "firstButton", "account.customSignUp");
    kit::field(idPage, "idInput", "account.id.placeholder", kFieldSize, {0, 200});
    submitsWith(passwordField(idPage, "passwordInput", "account.password.placeholder", {0, 70}), screen,
                "CustomSubmit");
    kit::button(idPage, "customOk", "common.ok", kButtonSize, {0, -65}, kButton, screen, "CustomSubmit");
    kit::label(idPage, "CustomInfo", "account.password.short", kLineSize, {0, -190}, 40, kInk)
        .setActive(false);
    backButton(idPage, screen);

    eng::Object& nickPage = accountPage(signIn, "nickName", "account.nickname.title");
    submitsWith(kit::field(nickPage, "NicknameInput", "account.nickname.placeholder", kFieldSize, {0, 200}),
                screen, "CreateNickname");
    kit::button(nickPage, "NickNameButton", "common.ok", kButtonSize, {0, 50}, kButton, screen,
                "CreateNickname");
    kit::label(nickPage, "NickNameInfo", "account.nickname.saving", kLineSize, {0, -80}, 40, kInk)
        .setActive(false);

    eng::Object& mailPage = accountPage(signIn, "DtSignEmail", "account.email.title");
    submitsWith(emailField(mailPage, "input_email", {0, 200}), screen, "SubMitEmail");
    kit::button(mailPage, "EmailButton", "common.ok", kButtonSize, {0, 50}, kButton, screen, "SubMitEmail");
    kit::label(mailPage, "EmailInfo", "account.email.saving", kLineSize, {0, -80}, 40, kInk).setActive(false);

    // Recovery: the ID by e-mail; a reset code by ID and e-mail, then the code with a new password.
    eng::Object& findId = accountPage(signIn, "findId", "account.findId.title");
    submitsWith(emailField(findId, "input_emailFindId", {0, 200}), screen, "FindId");
    kit::button(findId, "FindIdButton", "common.ok", kButtonSize, {0, 50}, kButton, screen, "FindId");
    kit::label(findId, "placeHolderId", "account.findId.sent", {800, 130}, {0, -120}, 40, kInk)
        .setActive(false);
    backButton(findId, screen);

    eng::Object& findPassword = accountPage(signIn, "findPassword", "account.findPassword.title");
    kit::field(findPassword, "input_idFindPassword", "account.id.placeholder", kFieldSize, {0, 200});
    submitsWith(emailField(findPassword, "input_emailFindPassword", {0, 70}), screen, "FindPassword");
    kit::button(findPassword, "FindPasswordButton", "common.ok", kButtonSize, {0, -65}, kButton, screen,
                "FindPassword");
    backButton(findPassword, screen);

    eng::Object& code = accountPage(signIn, "resetCode", "account.resetCode.title");
    kit::label(code, "placeHolderPassword", "account.resetCode.sent", {800, 90}, {0, 240}, 34, kInk)
        .setActive(false);
    kit::field(code, "input_resetCode", "account.resetCode.placeholder", kFieldSize, {0, 125});
    submitsWith(passwordField(code, "input_newPassword", "account.newPassword.placeholder", {0, -5}), screen,
                "ConfirmReset");
    kit::button(code, "ResetButton", "common.ok", {620, 110}, {0, -130}, kButton, screen, "ConfirmReset");
    kit::label(code, "ResetInfo", "account.resetCode.wrong", {800, 70}, {0, -225}, 36, kInk).setActive(false);
    backButton(code, screen);

    signIn.setActive(false);
    screen.setActive(false);
}

void buildLoading(eng::World& w, const LoadingSettings& settings) {
    Vaultmere::buildSoundSv(w, "Sound/Bgm/Loading");
    eng::Object& canvas = w.createObject("Canvas");
    canvas.addComponent<eng::Canvas>();
    canvas.addComponent<eng::RectTransform>().stretch();
    auto& bg = kit::panel(canvas, "Background", {0, 0}, {0, 0}, kBackdrop, "Loading/Background");
    bg.getComponent<eng::RectTransform>()->stretch();
    kit::label(canvas, "Title", "loading.title", {1000, 220}, {0, 420}, 110, eng::Color::rgb8(255, 214, 90));

    eng::Object& barObj = kit::panel(canvas, "LoadingBar", kBarSize, {0, kBarY - 960},
                                     eng::Color::rgb8(60, 64, 80), "Loading/BarBack");
    auto& slider = barObj.addComponent<eng::Slider>();
    slider.minValue = 0;
    slider.maxValue = 100;
    slider.interactable = false;
    eng::Object& fill =
        kit::panel(barObj, "Fill", {0, 0}, {0, 0}, eng::Color::rgb8(110, 210, 120), "Loading/BarFill");
    fill.getComponent<eng::RectTransform>()->stretch();
    auto* fillImage = fill.getComponent<eng::Image>();
    fillImage->filled = true;
    fillImage->setFill(0);
    fillImage->raycastTarget = false;
    eng::Object& percent =
        kit::text(canvas, "Percent", "0%", {300, 80}, {0, kBarY - 960 + 70}, 48, eng::Color::white());
    eng::Object& status = kit::label(canvas, "Status", "loading.status.receivingUser", {1000, 80},
                                     {0, kBarY - 960 - 80}, 40, eng::Color::rgb8(220, 224, 235));

    eng::Object& loading = w.createObject("Loading", nullptr, false);
    eng::Object& maintenance =
        kit::panel(canvas, "serverMaintainance", kPanelSize, {0, 0}, kPanel, "Loading/MaintenanceBoard");
    kit::label(maintenance, "Text", "loading.maintenance", {800, 400}, {0, 0}, 54, kInk);
    maintenance.setActive(false);
    buildUpdatePanel(canvas, loading);
    buildAccountScreen(canvas);

    auto& sv = loading.addComponent<LoadingSv>();
    (void)sv;
    auto& bar = loading.addComponent<LoddingSlider>();
    bar.nextScene = settings.nextScene;
    bar.loadingBar = eng::ObjectRef(&barObj);
    bar.loadingPercent = eng::ObjectRef(&percent);
    bar.LoadingText = eng::ObjectRef(&status);
    loading.addComponent<ChartRoad>();
    auto& front = loading.addComponent<FrontInfo>();
    front.blackOut = eng::ObjectRef(canvas.findChild("blackOut"));
    front.serverMaintainance = eng::ObjectRef(&maintenance);
    front.updateVersion = eng::ObjectRef(canvas.findChild("updateVersion"));
    front.updateNope = eng::ObjectRef(canvas.findChild("updateVersion/updateNope"));
    loading.setActive(true);
}

// A warning board: its caption and a close button, with a retry button for a failure that can be tried
// again.
void addBoard(eng::World& w, const std::string& name, bool retry) {
    w.templates().add(std::string(kLoadingBoards) + name, [name, retry](eng::World&, eng::Object& root) {
        root.addComponent<eng::RectTransform>().stretch();
        kit::label(root, "Text", "warning." + name, {800, 300}, {0, 100}, 50, kInk);
        if (retry) {
            kit::actionButton(root, "Retry", "warning.retry", {360, 120}, {-200, -200}, kButton,
                              [](eng::Object& b) {
                                  if (auto* io = b.getComponentInParent<InfoOuter>()) io->Retry();
                              });
            kit::actionButton(root, "Close", "common.close", {360, 120}, {200, -200}, kButton,
                              [](eng::Object& b) {
                                  if (auto* io = b.getComponentInParent<InfoOuter>()) io->Out();
                              });
        } else {
            kit::actionButton(root, "Close", "common.close", {460, 120}, {0, -200}, kButton,
                              [](eng::Object& b) {
                                  if (auto* io = b.getComponentInParent<InfoOuter>()) io->Out();
                              });
        }
    });
}

} // namespace

void registerStartup(eng::World& world, LoadingSettings settings) {
    world.scenes().add(kLoadingScene, [settings](eng::World& w) { buildLoading(w, settings); });

    world.templates().add(kInternetCheckTemplate, [](eng::World&, eng::Object& root) {
        root.addComponent<InternetChecker>();
        root.addComponent<Vaultmere::DontDestory>();
    });
    world.templates().add(kWarningTemplate, [](eng::World&, eng::Object& root) {
        // Stored hidden: it shows its board once the caller has set LoadLine and shows it.
        auto& rt = root.addComponent<eng::RectTransform>();
        rt.stretch();
        // Enlarged past the canvas so the dimmed backdrop covers the whole screen.
        rt.setOffsetMin({-100, -100});
        rt.setOffsetMax({100, 100});
        root.addComponent<eng::Image>("Load/Warning/Dim").color = eng::Color::rgb8(0, 0, 0, 150);
        root.addComponent<eng::AudioSource>("Sound/Sfx/Warning", false);
        kit::panel(root, "panel", kPanelSize, {0, 0}, kPanel, "Load/Warning/Board");
        root.addComponent<InfoOuter>();
        root.setActive(false);
    });
    for (const char* name :
         {"anotherDivice", "blockedUser", "alreadyExists", "nicknameTooLong", "nicknameSpaceWorning",
          "InvalidEmail", "unsignedId", "invalidIdOrPassward", "Limited5Times", "requestFailed"})
        addBoard(world, name, false);
    for (const char* name : {"signInFailed", "readFailed", "copyFailed", "chartFailed"})
        addBoard(world, name, true);
    world.templates().add(kOfflineWarningTemplate, [](eng::World&, eng::Object& root) {
        root.addComponent<eng::RectTransform>().stretch();
        root.addComponent<eng::Image>("Load/Warning/Dim").color = eng::Color::rgb8(0, 0, 0, 150);
        eng::Object& p = kit::panel(root, "panel", {900, 300}, {0, 0}, kPanel, "Load/Warning/Board");
        kit::label(p, "Text", "warning.InternetCheck", {820, 220}, {0, 0}, 50, kInk);
        root.setActive(false);
    });
    // A short line along the top while the back end fails over: the game goes on under it, so it dims
    // nothing and takes no taps.
    world.templates().add(kReconnectingTemplate, [](eng::World&, eng::Object& root) {
        auto& rt = root.addComponent<eng::RectTransform>();
        rt.anchorMin = rt.anchorMax = {0.5f, 1};
        rt.sizeDelta = {620, 90};
        rt.anchoredPosition = {0, -150};
        auto& board = root.addComponent<eng::Image>("Load/Warning/Board");
        board.color = kPanel;
        board.raycastTarget = false;
        kit::label(root, "Text", "warning.reconnecting", {580, 80}, {0, 0}, 44, kInk);
        root.setActive(false);
    });
}

} // namespace startup

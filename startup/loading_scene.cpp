// The "Loading" scene and the start-up's templates, built in code. Layout on the 1080 x 1920 portrait
// canvas; every caption from startup/captions.cpp, every image by name.
#include "records/dont_destory.h"
#include "records/sound.h"
#include "startup/captions.h"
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

void buildAccountScreen(eng::Object& canvas) {
    eng::Object& screen = kit::panel(canvas, "blackOut", {0, 0}, {0, 0}, eng::Color::rgb8(12, 14, 20, 235),
                                     "Loading/AccountBackdrop");
    screen.getComponent<eng::RectTransform>()->stretch();
    auto& black = screen.addComponent<BlackOut>();
    (void)black;
    kit::label(screen, "Title", "account.title", {900, 140}, {0, 700}, 72, eng::Color::white());

    eng::Object& logIn = kit::panel(screen, "LogIn", {900, 700}, {0, 0}, kPanel, "Loading/AccountBoard");
    kit::button(logIn, "servicesSignUp", "account.servicesSignUp", {760, 130}, {0, 240}, kButton, screen,
                "ServicesSignUp");
    kit::button(logIn, "servicesLogIn", "account.servicesLogIn", {760, 130}, {0, 80}, kButton, screen,
                "ServicesLogIn");
    kit::button(logIn, "customSignUp", "account.customSignUp", {760, 130}, {0, -80}, kButton, screen,
                "CustomSignUpPage");
    kit::button(logIn, "customLogIn", "account.customLogIn", {760, 130}, {0, -240}, kButton, screen,
                "CustomLogInPage");

    eng::Object& signIn = kit::panel(screen, "SignIn", {900, 700}, {0, 0}, kPanel, "Loading/AccountBoard");
    // The ID/password page, for a sign-up or a login (BlackOut sets its title).
    eng::Object& idPage = kit::panel(signIn, "firstButton", {900, 700}, {0, 0}, kPanel, "");
    kit::label(idPage, "Title", "account.customSignUp", {800, 120}, {0, 260}, 56, kInk);
    kit::field(idPage, "idInput", "account.id.placeholder", kFieldSize, {0, 120});
    auto& pw = kit::field(idPage, "passwordInput", "account.password.placeholder", kFieldSize, {0, -20});
    pw.getComponent<eng::InputField>()->contentType = eng::InputField::Content::Password;
    kit::button(idPage, "customOk", "account.ok", kButtonSize, {0, -170}, kButton, screen, "CustomSubmit");
    kit::label(idPage, "CustomInfo", "account.password.short", {800, 80}, {0, -300}, 40, kInk)
        .setActive(false);
    idPage.setActive(false);

    eng::Object& nickPage = kit::panel(signIn, "nickName", {900, 700}, {0, 0}, kPanel, "");
    kit::label(nickPage, "Title", "account.nickname.title", {800, 120}, {0, 230}, 56, kInk);
    kit::field(nickPage, "NicknameInput", "account.nickname.placeholder", kFieldSize, {0, 60});
    kit::button(nickPage, "NickNameButton", "account.ok", kButtonSize, {0, -120}, kButton, screen,
                "CreateNickname");
    kit::label(nickPage, "NickNameInfo", "account.nickname.saving", {800, 80}, {0, -260}, 40, kInk)
        .setActive(false);
    nickPage.setActive(false);

    eng::Object& mailPage = kit::panel(signIn, "DtSignEmail", {900, 700}, {0, 0}, kPanel, "");
    kit::label(mailPage, "Title", "account.email.title", {800, 120}, {0, 230}, 56, kInk);
    auto& mail = kit::field(mailPage, "input_email", "account.email.placeholder", kFieldSize, {0, 60});
    mail.getComponent<eng::InputField>()->contentType = eng::InputField::Content::Email;
    kit::button(mailPage, "EmailButton", "account.ok", kButtonSize, {0, -120}, kButton, screen,
                "SubMitEmail");
    kit::label(mailPage, "EmailInfo", "account.email.saving", {800, 80}, {0, -260}, 40, kInk)
        .setActive(false);
    mailPage.setActive(false);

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
            kit::actionButton(root, "Close", "warning.close", {360, 120}, {200, -200}, kButton,
                              [](eng::Object& b) {
                                  if (auto* io = b.getComponentInParent<InfoOuter>()) io->Out();
                              });
        } else {
            kit::actionButton(root, "Close", "warning.close", {460, 120}, {0, -200}, kButton,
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
          "InvalidEmail", "unsignedId", "invalidIdOrPassward", "Limited5Times"})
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
}

} // namespace startup

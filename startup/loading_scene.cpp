// The "Loading" scene and the start-up's templates, built in code. Layout on the 1080 x 1920 portrait
// canvas; every caption from the caption table (records/captions.cpp), every image by name.
#include "records/dont_destory.h"
#include "records/sound.h"
#include "startup/loading.h"
#include "ui/kit.h"
#include "ui/op_name.h"
#include "ui/scenes.h"
#include "ui/warning.h"

namespace startup {

namespace {

// Layout values, in one place: the bar sits in the lower third, the panels in the middle.
constexpr eng::Vec2 kBarSize{840, 44};
// Height of the bar above the bottom edge. Offsets below are taken from the canvas centre, 960 up,
// so the bar is placed at 420 - 960 = -540.
constexpr float kBarY = 420;
constexpr eng::Vec2 kPanelSize{900, 620};
constexpr eng::Vec2 kButtonSize{620, 130};
constexpr eng::Vec2 kFieldSize{720, 120};
using ui::kBackdrop;
using ui::kButton;
const eng::Color kPanel = ui::kNotice;
const eng::Color kInk = ui::kNoticeInk;

// Builds the hidden update panel. Its buttons name the "Loading" object and an operation of
// FrontInfo, which is why that object is passed in; buildLoading attaches the component itself
// only after this call.
void buildUpdatePanel(eng::Object& canvas, eng::Object& loading) {
    eng::Object& p = ui::panel(canvas, "updateVersion", kPanelSize, {0, 0}, kPanel, "Loading/UpdateBoard");
    ui::caption(p, "Text", "loading.update", {800, 200}, {0, 150}, 54, kInk);
    ui::button(p, "updateGo", "loading.update.go", kButtonSize, {0, -60}, {ui::Face::Drawn, kButton},
               {loading, ui::opName<&FrontInfo::goToUpdateButton>()});
    ui::button(p, "updateNope", "loading.update.nope", kButtonSize, {0, -220}, {ui::Face::Drawn, kButton},
               {loading, ui::opName<&FrontInfo::updateNopeButton>()});
    p.setActive(false);
}

// The account screen's pages share one board, placed between the scene's title and its bar (whose texts
// stay clear of the pages'); each page is laid out top to bottom on it.
constexpr eng::Vec2 kAccountBoard{900, 800};
// The board reaches down to -30 - 400 = -430, which is exactly the top of the percent text (centre
// -470, half height 40). A taller or lower board would cover that text.
constexpr eng::Vec2 kAccountBoardAt{0, -30};
constexpr eng::Vec2 kWideButton{760, 110};
constexpr eng::Vec2 kHalfButton{400, 110};
constexpr eng::Vec2 kLineSize{800, 80};

// Makes one hidden page that fills the board. The title sits at the top, from 280 to 380 of the
// 400 above the centre, so page contents have to start below 280.
eng::Object& accountPage(eng::Object& signIn, const char* name, const char* titleKey) {
    eng::Object& p = ui::panel(signIn, name, kAccountBoard, {0, 0}, kPanel, "");
    ui::caption(p, "Title", titleKey, {800, 100}, {0, 330}, 50, kInk);
    p.setActive(false);
    return p;
}

// Returns the field so that the caller can also hang a submit action on it, as the ID page and the
// reset page do.
eng::Object& passwordField(eng::Object& page, const char* name, const char* key, eng::Vec2 offset) {
    eng::Object& f = ui::field(page, name, key, kFieldSize, offset);
    f.getComponent<eng::InputField>()->contentType = eng::InputField::Content::Password;
    return f;
}

eng::Object& emailField(eng::Object& page, const char* name, eng::Vec2 offset) {
    eng::Object& f = ui::field(page, name, "account.email.placeholder", kFieldSize, offset);
    f.getComponent<eng::InputField>()->contentType = eng::InputField::Content::Email;
    return f;
}

// Enter (the phone keyboard's Done) in a page's last field does what the page's OK button does.
void submitsWith(eng::Object& field, eng::Object& screen, std::string_view op) {
    // The operation name arrives as a view and is copied into a string for the listener; the
    // screen is passed as a reference handle.
    field.getComponent<eng::InputField>()->onSubmit.add(screen.ref(), std::string(op));
}

// Used by the ID/password page and the recovery pages. The nickname and e-mail pages get no Back
// button, so a player there has only the OK button and Enter. Its top edge is at -320 + 55 = -265,
// the lower limit for the lines above it.
void backButton(eng::Object& page, eng::Object& screen) {
    ui::button(page, "Back", "account.back", kHalfButton, {0, -320}, {ui::Face::Drawn, kButton},
               {screen, ui::opName<&BlackOut::BackToFirst>()});
}

// Builds the account screen as two boards in the same place: "LogIn" with the first choices and
// "SignIn" with the pages. "LogIn" stays active inside the hidden screen, so activating the screen
// alone shows the first choices; a page needs "SignIn" and the page itself switched on too.
void buildAccountScreen(eng::Object& canvas) {
    eng::Object& screen = ui::panel(canvas, "blackOut", {0, 0}, {0, 0}, eng::Color::rgb8(12, 14, 20, 235),
                                    "Loading/AccountBackdrop");
    // The zero size passed above is only a placeholder; stretching makes the backdrop cover the
    // canvas.
    screen.getComponent<eng::RectTransform>()->stretch();
    // One BlackOut serves every page: all the buttons and submit actions below target this object,
    // and its TT_OPS list holds each operation they name.
    screen.addComponent<BlackOut>();
    ui::caption(screen, "Title", "account.title", {900, 140}, {0, 700}, 72, eng::Color::white());

    eng::Object& logIn =
        ui::panel(screen, "LogIn", kAccountBoard, kAccountBoardAt, kPanel, "Loading/AccountBoard");
    ui::button(logIn, "servicesSignUp", "account.servicesSignUp", kWideButton, {0, 310},
               {ui::Face::Drawn, kButton}, {screen, ui::opName<&BlackOut::ServicesSignUp>()});
    ui::button(logIn, "servicesLogIn", "account.servicesLogIn", kWideButton, {0, 180},
               {ui::Face::Drawn, kButton}, {screen, ui::opName<&BlackOut::ServicesLogIn>()});
    ui::button(logIn, "customSignUp", "account.customSignUp", kWideButton, {0, 50},
               {ui::Face::Drawn, kButton}, {screen, ui::opName<&BlackOut::CustomSignUpPage>()});
    ui::button(logIn, "customLogIn", "account.customLogIn", kWideButton, {0, -80}, {ui::Face::Drawn, kButton},
               {screen, ui::opName<&BlackOut::CustomLogInPage>()});
    // The two half-width buttons share a row: 400 wide at -215 and 215, they leave a gap of 30 in
    // the middle and end at 415, inside the board's half width of 450.
    ui::button(logIn, "findId", "account.forgotId", kHalfButton, {-215, -260}, {ui::Face::Drawn, kButton},
               {screen, ui::opName<&BlackOut::FindIdPage>()});
    ui::button(logIn, "findPassword", "account.forgotPassword", kHalfButton, {215, -260},
               {ui::Face::Drawn, kButton}, {screen, ui::opName<&BlackOut::FindPasswordPage>()});

    eng::Object& signIn =
        ui::panel(screen, "SignIn", kAccountBoard, kAccountBoardAt, kPanel, "Loading/AccountBoard");
    // The ID/password page, for a sign-up or a login (BlackOut sets its title).
    eng::Object& idPage = accountPage(signIn, "firstButton", "account.customSignUp");
    ui::field(idPage, "idInput", "account.id.placeholder", kFieldSize, {0, 200});
    // Enter is wired to the password field and not to the ID field above, so finishing the ID does
    // not submit the page before a password is typed.
    submitsWith(passwordField(idPage, "passwordInput", "account.password.placeholder", {0, 70}), screen,
                ui::opName<&BlackOut::CustomSubmit>());
    ui::button(idPage, "customOk", "common.ok", kButtonSize, {0, -65}, {ui::Face::Drawn, kButton},
               {screen, ui::opName<&BlackOut::CustomSubmit>()});
    // Message lines are built with a first text and hidden until needed. This one spans -150 to
    // -230, between the OK button, which ends at -130, and Back, which begins at -265.
    ui::caption(idPage, "CustomInfo", "account.password.short", kLineSize, {0, -190}, 40, kInk)
        .setActive(false);
    backButton(idPage, screen);

    eng::Object& nickPage = accountPage(signIn, "nickName", "account.nickname.title");
    // The only field of this page is also its last, so Enter in it and the OK button run the same
    // operation.
    submitsWith(ui::field(nickPage, "NicknameInput", "account.nickname.placeholder", kFieldSize, {0, 200}),
                screen, ui::opName<&BlackOut::CreateNickname>());
    ui::button(nickPage, "NickNameButton", "common.ok", kButtonSize, {0, 50}, {ui::Face::Drawn, kButton},
               {screen, ui::opName<&BlackOut::CreateNickname>()});
    ui::caption(nickPage, "NickNameInfo", "account.nickname.saving", kLineSize, {0, -80}, 40, kInk)
        .setActive(false);

    eng::Object& mailPage = accountPage(signIn, "DtSignEmail", "account.email.title");
    submitsWith(emailField(mailPage, "input_email", {0, 200}), screen, ui::opName<&BlackOut::SubMitEmail>());
    ui::button(mailPage, "EmailButton", "common.ok", kButtonSize, {0, 50}, {ui::Face::Drawn, kButton},
               {screen, ui::opName<&BlackOut::SubMitEmail>()});
    ui::caption(mailPage, "EmailInfo", "account.email.saving", kLineSize, {0, -80}, 40, kInk)
        .setActive(false);

    // Recovery: the ID by e-mail; a reset code by ID and e-mail, then the code with a new password.
    eng::Object& findId = accountPage(signIn, "findId", "account.findId.title");
    submitsWith(emailField(findId, "input_emailFindId", {0, 200}), screen, ui::opName<&BlackOut::FindId>());
    ui::button(findId, "FindIdButton", "common.ok", kButtonSize, {0, 50}, {ui::Face::Drawn, kButton},
               {screen, ui::opName<&BlackOut::FindId>()});
    // This line is 130 high for a longer text; it spans -55 to -185 and stays clear of the OK
    // button above, which ends at -15.
    ui::caption(findId, "placeHolderId", "account.findId.sent", {800, 130}, {0, -120}, 40, kInk)
        .setActive(false);
    backButton(findId, screen);

    eng::Object& findPassword = accountPage(signIn, "findPassword", "account.findPassword.title");
    // Asks for the ID as well as the address. The page has no message line: the one about the sent
    // code is on the "resetCode" page.
    ui::field(findPassword, "input_idFindPassword", "account.id.placeholder", kFieldSize, {0, 200});
    submitsWith(emailField(findPassword, "input_emailFindPassword", {0, 70}), screen,
                ui::opName<&BlackOut::FindPassword>());
    ui::button(findPassword, "FindPasswordButton", "common.ok", kButtonSize, {0, -65},
               {ui::Face::Drawn, kButton}, {screen, ui::opName<&BlackOut::FindPassword>()});
    backButton(findPassword, screen);

    eng::Object& code = accountPage(signIn, "resetCode", "account.resetCode.title");
    ui::caption(code, "placeHolderPassword", "account.resetCode.sent", {800, 90}, {0, 240}, 34, kInk)
        .setActive(false);
    ui::field(code, "input_resetCode", "account.resetCode.placeholder", kFieldSize, {0, 125});
    submitsWith(passwordField(code, "input_newPassword", "account.newPassword.placeholder", {0, -5}), screen,
                ui::opName<&BlackOut::ConfirmReset>());
    // Lower than the usual button because this page holds the most rows. At 110 high it spans -75
    // to -185, between the password field ending at -65 and the message starting at -190; the
    // usual 130 would overlap that message by 5.
    ui::button(code, "ResetButton", "common.ok", {620, 110}, {0, -130}, {ui::Face::Drawn, kButton},
               {screen, ui::opName<&BlackOut::ConfirmReset>()});
    ui::caption(code, "ResetInfo", "account.resetCode.wrong", {800, 70}, {0, -225}, 36, kInk)
        .setActive(false);
    backButton(code, screen);

    // Hidden so that "LogIn", which lies in the same place, is the board seen first.
    signIn.setActive(false);
    screen.setActive(false);
}

// Builds the whole scene from the back to the front: background, title and bar first, then the
// panels and the account screen that have to cover them. The components are added and given their
// references last.
void buildLoading(eng::World& w, const LoadingSettings& settings) {
    Vaultmere::buildSoundSv(w, "Sound/Bgm/Loading");
    eng::Object& canvas = w.createObject("Canvas");
    canvas.addComponent<eng::Canvas>();
    canvas.addComponent<eng::RectTransform>().stretch();
    auto& bg = ui::panel(canvas, "Background", {0, 0}, {0, 0}, kBackdrop, "Loading/Background");
    bg.getComponent<eng::RectTransform>()->stretch();
    ui::caption(canvas, "Title", "loading.title", {1000, 220}, {0, 420}, 110, eng::Color::rgb8(255, 214, 90));

    eng::Object& barObj = ui::panel(canvas, "LoadingBar", kBarSize, {0, kBarY - 960},
                                    eng::Color::rgb8(60, 64, 80), "Loading/BarBack");
    auto& slider = barObj.addComponent<eng::Slider>();
    // The range matches LoadingBar's value, 0 to 100, so the value needs no scaling for the
    // slider. The slider only displays: interactable is off, so a player cannot drag the progress.
    slider.minValue = 0;
    slider.maxValue = 100;
    slider.interactable = false;
    eng::Object& fill =
        ui::panel(barObj, "Fill", {0, 0}, {0, 0}, eng::Color::rgb8(110, 210, 120), "Loading/BarFill");
    fill.getComponent<eng::RectTransform>()->stretch();
    auto* fillImage = fill.getComponent<eng::Image>();
    fillImage->filled = true;
    fillImage->setFill(0);
    fillImage->raycastTarget = false;
    // Plain text and not a caption key, since a number needs no translation; it starts with what
    // the bar shows at value 0.
    eng::Object& percent =
        ui::text(canvas, "Percent", "0%", {300, 80}, {0, kBarY - 960 + 70}, 48, eng::Color::white());
    eng::Object& status = ui::caption(canvas, "Status", "loading.status.receivingUser", {1000, 80},
                                      {0, kBarY - 960 - 80}, 40, eng::Color::rgb8(220, 224, 235));

    // Created inactive and switched on in the last line, so that its components do not start
    // before the next scene's name and the object references are set. It has to exist this early
    // because the update panel's buttons point to it.
    eng::Object& loading = w.createObject("Loading", nullptr, false);
    eng::Object& maintenance =
        ui::panel(canvas, "serverMaintainance", kPanelSize, {0, 0}, kPanel, "Loading/MaintenanceBoard");
    ui::caption(maintenance, "Text", "loading.maintenance", {800, 400}, {0, 0}, 54, kInk);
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
    // Added after the components it works with: its sv() and slider() helpers return the LoadingSv
    // and LoddingSlider attached above.
    auto& front = loading.addComponent<FrontInfo>();
    // These look-ups go by name, with "/" leading from a panel to its child, so the strings must
    // match the names given in buildUpdatePanel and buildAccountScreen. Renaming an object means
    // changing both places.
    front.blackOut = eng::ObjectRef(canvas.findChild("blackOut"));
    front.serverMaintainance = eng::ObjectRef(&maintenance);
    front.updateVersion = eng::ObjectRef(canvas.findChild("updateVersion"));
    front.updateNope = eng::ObjectRef(canvas.findChild("updateVersion/updateNope"));
    loading.setActive(true);
}

} // namespace

// Only registers; the scene is built when it is loaded. The builder captures the settings by value
// because it runs after this function has returned and its parameter is gone.
void registerStartup(eng::World& world, LoadingSettings settings) {
    world.scenes().add(ui::kLoadingScene, [settings](eng::World& w) { buildLoading(w, settings); });

    ui::registerWarningFrame(world);
    tt::registerWatchdog(world);
    // One name makes both keys: "blockedUser" gives the board "Load/Warning/Loading/blockedUser"
    // and the caption "warning.blockedUser". The spellings, odd ones included, are therefore part
    // of the keys and must change together with the caption table and the code that shows the
    // board.
    for (const char* name :
         {"anotherDivice", "blockedUser", "alreadyExists", "nicknameTooLong", "nicknameSpaceWorning",
          "InvalidEmail", "unsignedId", "invalidIdOrPassward", "Limited5Times", "requestFailed"})
        ui::addWarningBoard(world, {std::string(kLoadingBoards) + name, std::string("warning.") + name});
    // These boards differ from the ones above in the extra true; a new name has to go in the list
    // with the matching setting.
    for (const char* name : {"signInFailed", "readFailed", "copyFailed", "chartFailed"})
        ui::addWarningBoard(world,
                            {std::string(kLoadingBoards) + name, std::string("warning.") + name, true});
}

} // namespace startup

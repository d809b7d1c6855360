/*
 * Builds the settings popup and handles its presses: music and effects, language, rule book,
 * tutorial, password change and log-out. The popup has two pages on one board, of which one is
 * shown at a time; the handlers reach pages, pictures and status lines through references that
 * openSettingsPopup fills before it activates the root. Switches and language act at once and then
 * redraw from the new state. Password change and log-out wait for a reply, each with a flag that
 * blocks a second request meanwhile.
 */
#include "lobby/settings_popup.h"

#include "engine/input.h"

#include "lobby/small_popups.h"
#include "records/captions.h"
#include "records/languge.h"
#include "startup/account_ops.h"
#include "ui/kit.h"

namespace tt {

namespace {

// Layout of the popup on the 1080 x 1920 canvas, in one place.
constexpr eng::Vec2 kBoardSize{920, 1360};
constexpr eng::Vec2 kRowButton{300, 110};
constexpr eng::Vec2 kWideButton{660, 120};
// Two of these stand side by side at x -200 and 200: they cover -390 to -10 and 10 to 390, which
// leaves a gap of 20.
constexpr eng::Vec2 kHalfButton{380, 120};
constexpr eng::Vec2 kFieldSize{700, 110};
constexpr float kTitleY = 580;
constexpr float kRowStep = 155;

// An empty reference is skipped, so callers may pass parts that were not built or are already
// gone.
void setActive(const eng::ObjectRef& r, bool on) {
    if (eng::Object* o = r.get()) o->setActive(on);
}

// A switch row: its caption on the left, a button on the right with an "on" and an "off" picture.
eng::Object& switchRow(eng::Object& page, const std::string& name, const std::string& key, float y,
                       const std::string& onIcon, std::function<void()> press) {
    ui::caption(page, name + "Label", key, {420, 100}, {-200, y}, 46);
    eng::Object& b = ui::panel(page, name, kRowButton, {240, y}, ui::kInlay);
    b.addComponent<eng::Button>().onClick->addListener(std::move(press));
    // Both pictures lie on the same spot; showSwitches keeps exactly one of them active. The names
    // "On" and "Off" are what openSettingsPopup looks up afterwards.
    ui::panel(b, "On", {90, 90}, {0, 0}, eng::Color::white(), onIcon)
        .getComponent<eng::Image>()
        ->preserveAspect = true;
    ui::panel(b, "Off", {90, 90}, {0, 0}, eng::Color::white(), "Icon/Mute")
        .getComponent<eng::Image>()
        ->preserveAspect = true;
    return b;
}

} // namespace

// ------------------------------------------------------------------------------------------ Setting

void Setting::enabled() {
    if (!Sound) Sound = eng::Ref<Vaultmere::Sound>(Vaultmere::findSound(world()));
    if (!LobbySv) LobbySv = eng::Ref<tt::LobbySv>(findLobbySv(world()));
    showSwitches();
    const Vaultmere::Languge* holder = Vaultmere::findLanguge(world());
    colourLanguages(holder ? holder->language : std::string());
}

// Draws both switches from the Sound object's own values rather than from a copy kept here. With
// no Sound object both rows show the "off" picture.
void Setting::showSwitches() {
    const Vaultmere::Sound* s = Sound.get();
    const bool bgm = s && s->bgm != 0, sfx = s && s->sfx != 0;
    setActive(bgmSound, bgm);
    setActive(bgmOff, !bgm);
    setActive(sfxSound, sfx);
    setActive(sfxOff, !sfx);
}

// The direction comes from the current value, not from the picture shown, so a change made
// elsewhere cannot turn the press the wrong way round.
void Setting::Bgm() {
    Vaultmere::Sound* s = Sound.get();
    if (!s) return;
    if (s->bgm != 0)
        s->TurnOffBgm();
    else
        s->TurnOnBgm();
    showSwitches();
}

void Setting::Sfx() {
    Vaultmere::Sound* s = Sound.get();
    if (!s) return;
    if (s->sfx != 0)
        s->TurnOffSfx();
    else
        s->TurnOnSfx();
    showSwitches();
}

// Buttons are matched by object name, which is the language word itself: for "English" the child
// of that name gets kLanguageSelected and "Korean" gets kLanguageNotSelected. Renaming a button
// would lose its mark.
void Setting::colourLanguages(const std::string& selected) {
    eng::Object* pot = langugeButttonPot.get();
    if (!pot) return;
    for (int i = 0; i < pot->childCount(); ++i)
        if (auto* img = pot->child(i)->getComponent<eng::Image>())
            img->color = pot->child(i)->name() == selected ? kLanguageSelected : kLanguageNotSelected;
}

// Accepts just the two words the buttons carry; another one is logged and changes nothing. The
// lobby makes the change when there is one, otherwise the language is set directly.
void Setting::changeLanguage(const std::string& data) {
    if (data != "Korean" && data != "English") {
        world().log().warning("settings: no language \"" + data + "\"");
        return;
    }
    if (tt::LobbySv* lobby = LobbySv.get())
        lobby->changeLanguage(data);
    else
        Vaultmere::setLanguage(world(), Vaultmere::languageFromName(data));
    colourLanguages(data);
    // Comes after the language has been set, so that the texts already on screen are refilled for
    // the new one.
    refreshLabels(world());
}

// Runs on each change of a password field. It stays silent when the effects are off, when there is
// no Sound object, or when the click list or the audio source is missing.
void Setting::KeyboardSound() {
    const Vaultmere::Sound* s = Sound.get();
    if (!s || s->sfx == 0 || KeyBoardSound.empty()) return;
    // The smaller of the two counts bounds the draw, so a list shorter than kKeyClicks is not
    // indexed by the constant.
    const int n = std::min<int>(kKeyClicks, static_cast<int>(KeyBoardSound.size()));
    auto* source = object().getComponent<eng::AudioSource>();
    if (!source) return;
    source->clip = KeyBoardSound[static_cast<std::size_t>(world().random().range(0, n))];
    source->play();
}

void Setting::ReadTutorial() {
    if (!world().templates().has(kRuleBookTemplate)) return;
    // The book becomes a sibling of the popup, not its child, so closing the popup does not take
    // the book along. As last sibling it is drawn above the popup.
    eng::Object* canvas = object().parent();
    if (eng::Object* book = world().instantiate(kRuleBookTemplate, canvas)) {
        book->setAsLastSibling();
        book->setActive(true);
    }
}

void Setting::ActionTutorial() {
    // One guided tutorial at a time: a second would drive the same screens against the first.
    if (world().find(kTutorialObject)) {
        world().log().info("settings: the tutorial is running already");
    } else if (world().templates().has(kTutorialTemplate)) {
        if (eng::Object* t = world().instantiate(kTutorialTemplate)) t->setActive(true);
    }
    // Reached on every path: the popup also closes when a tutorial is already running or the
    // template is absent.
    Out();
}

void Setting::ChangePw() {
    setActive(SettingWindow, false);
    setActive(ChangingPwWindow, true);
    // Clears away the message of an earlier attempt, which would otherwise greet the player on
    // returning to this page.
    setActive(passwordStatus, false);
}

// The Back key goes one step back: from the password page to the settings page, and from there out
// of the popup.
void Setting::update() {
    if (!world().input().keyDown(eng::Key::Back)) return;
    if (eng::Object* pw = ChangingPwWindow.get(); pw && pw->activeSelf())
        BackToSetting();
    else
        Out();
}

void Setting::BackToSetting() {
    setActive(SettingWindow, true);
    setActive(ChangingPwWindow, false);
}

// True when the field holds text, false when it is empty or when the object or its InputField is
// missing. ChangingPw depends on this meaning: after two true results it uses both fields without
// a further null check.
bool Setting::InputFieldEmptyCheck(const eng::Object* inputField) {
    if (!inputField) return false;
    const auto* f = inputField->getComponent<eng::InputField>();
    return f && !f->text().empty();
}

// Takes a caption key, not finished text, and shows the line, which is built hidden.
void Setting::tell(const eng::ObjectRef& line, const std::string& key) {
    eng::Object* o = line.get();
    if (!o) return;
    Vaultmere::captionLabel(*o, key);
    o->setActive(true);
}

void Setting::ChangingPw() {
    if (changing_ || !InputFieldEmptyCheck(OldPassword.get()) || !InputFieldEmptyCheck(NewPassword.get()))
        return;
    auto* oldField = OldPassword.get()->getComponent<eng::InputField>();
    auto* newField = NewPassword.get()->getComponent<eng::InputField>();
    // Copied before the fields are cleared below; the request needs the values after the screen
    // has lost them.
    const std::string oldPw = oldField->text(), newPw = newField->text();
    // The passwords leave the screen with the request: nothing typed stays in the fields.
    oldField->setText({});
    newField->setText({});
    // Checked before changing_ is set, so a password that is too short sends nothing and leaves
    // the button usable. Both passwords have to be typed again, as the fields are already empty.
    if (newPw.size() < startup::kMinPassword) {
        tell(passwordStatus, "settings.password.short");
        return;
    }
    changing_ = true;
    tell(passwordStatus, "settings.password.sending");
    // The reply may come after the popup was closed, so the callback holds a reference and drops
    // the reply when the popup is gone. Status "400" is reported as a wrong password, other
    // failures with the general message.
    startup::changePassword(world(), oldPw, newPw, [self = eng::Ref<Setting>(this)](const backend::Reply& r) {
        Setting* s = self.get();
        if (!s) return;
        s->changing_ = false;
        s->tell(s->passwordStatus, r.ok()              ? "settings.password.changed"
                                   : r.status == "400" ? "settings.password.wrong"
                                                       : "settings.password.failed");
    });
}

void Setting::LogOut() {
    if (loggingOut_) return;
    // Reset only by a failed reply. After a success it stays set, so further presses do nothing
    // while the scene changes.
    loggingOut_ = true;
    setActive(logOutStatus, false);
    startup::logOut(world(), [self = eng::Ref<Setting>(this)](const backend::Reply& r) {
        // Left for "Loading": the log-out's scene change plays its own sound, once.
        if (r.ok()) return;
        Setting* s = self.get();
        if (!s) return;
        s->loggingOut_ = false;
        s->tell(s->logOutStatus, "settings.logOut.failed");
    });
}

// Only starts the closing; the object is destroyed in Closed().
void Setting::Out() {
    ui::startClosing(object());
}

void Setting::Closed() {
    world().destroy(object());
}

// Runs enabled() again on labels that are already showing, since they would not otherwise be told
// of the new language. Inactive labels are passed over. The captions are refreshed by their own
// call.
void refreshLabels(eng::World& world) {
    for (auto* l : world.findComponents<Vaultmere::LangugeStatue>())
        if (l->isActiveAndEnabled()) l->enabled();
    for (auto* l : world.findComponents<Vaultmere::LangugeToyName>())
        if (l->isActiveAndEnabled()) l->enabled();
    Vaultmere::refreshCaptions(world);
}

// ------------------------------------------------------------------------------------------ the popup

eng::Object& openSettingsPopup(eng::World& world, eng::Object& canvas) {
    eng::Object& root = ui::popupRoot(canvas, kSettingPopup);
    root.setActive(false);
    auto& setting = root.addComponent<Setting>();
    addPopupSounds(root); // its source also plays the key clicks
    for (int i = 1; i <= kKeyClicks; ++i)
        setting.KeyBoardSound.push_back("Sound/Sfx/Key" + std::to_string(i));
    const eng::Ref<Setting> self(&setting);
    // Turns a member function into a press handler. The handler checks the reference first, so it
    // does nothing once the popup is destroyed.
    auto send = [self](void (Setting::*op)()) {
        return [self, op] {
            if (Setting* s = self.get()) (s->*op)();
        };
    };

    eng::Object& board = ui::panel(root, "Board", kBoardSize, {0, 0}, eng::Color::white(), "UI/panel");

    // The settings page.
    eng::Object& page = ui::panel(board, "SettingWindow", kBoardSize, {0, 0}, eng::Color::clear());
    ui::caption(page, "Title", "settings.title", {600, 110}, {0, kTitleY}, 60);
    ui::iconButton(page, "CloseButton", "Icon/Close", {100, 100}, {380, kTitleY}, send(&Setting::Out));
    eng::Object& bgm = switchRow(page, "BgmButton", "settings.music", 410, "Icon/Music", send(&Setting::Bgm));
    eng::Object& sfx =
        switchRow(page, "SfxButton", "settings.effects", 270, "Icon/Sound", send(&Setting::Sfx));
    // These lookups need the child names given in switchRow; a missing child would leave its
    // picture unswitched.
    setting.bgmSound = eng::ObjectRef(bgm.findChild("On"));
    setting.bgmOff = eng::ObjectRef(bgm.findChild("Off"));
    setting.sfxSound = eng::ObjectRef(sfx.findChild("On"));
    setting.sfxOff = eng::ObjectRef(sfx.findChild("Off"));

    ui::caption(page, "LanguageLabel", "settings.language", {600, 90}, {0, 150}, 44, ui::kMutedInk);
    eng::Object& pot = ui::panel(page, "LangugeButttonPot", {800, 130}, {0, 40}, eng::Color::clear());
    // The clear panel only groups the buttons, so it must not take pointer hits itself.
    pot.getComponent<eng::Image>()->raycastTarget = false;
    // The word serves as object name and as argument: colourLanguages matches the name,
    // changeLanguage accepts the argument. A third language needs an entry here and in the check
    // there.
    for (auto [lang, key, x] :
         {std::tuple{"Korean", "settings.korean", -200.f}, std::tuple{"English", "settings.english", 200.f}})
        ui::button(pot, lang, key, kHalfButton, {x, 0}, {ui::Face::Flat, ui::kButton},
                   [self, l = std::string(lang)] {
                       if (Setting* s = self.get()) s->changeLanguage(l);
                   });
    setting.langugeButttonPot = eng::ObjectRef(&pot);

    // The rule book and the tutorial are offered where the game has them; the rows below move up
    // where they are not.
    const bool book = world.templates().has(kRuleBookTemplate);
    const bool tutorial = world.templates().has(kTutorialTemplate);
    // The height of the next row. With a book or a tutorial, that row is at -120, the password
    // button at -275 and log-out at -430; with neither, the last two move up to -120 and -275.
    // When both are offered they share the row at half width, while one alone is wide and centred.
    float y = -120;
    if (book)
        ui::button(page, "RuleBook", "settings.ruleBook", tutorial ? kHalfButton : kWideButton,
                   {tutorial ? -200.f : 0.f, y}, {ui::Face::Flat, ui::kButton}, send(&Setting::ReadTutorial));
    if (tutorial)
        ui::button(page, "TutorialButton", "settings.tutorial", book ? kHalfButton : kWideButton,
                   {book ? 200.f : 0.f, y}, {ui::Face::Flat, ui::kButton}, send(&Setting::ActionTutorial));
    if (book || tutorial) y -= kRowStep;
    ui::button(page, "ChangePwButton", "settings.changePassword", kWideButton, {0, y},
               {ui::Face::Flat, ui::kButton}, send(&Setting::ChangePw));
    y -= kRowStep;
    ui::button(page, "LogOutButton", "settings.logOut", kWideButton, {0, y}, {ui::Face::Flat, ui::kShort},
               send(&Setting::LogOut));
    eng::Object& outLine = ui::caption(page, "LogOutStatus", "settings.logOut.failed", {820, 90},
                                       {0, y - 125}, 36, ui::kMutedInk);
    outLine.setActive(false);
    setting.logOutStatus = eng::ObjectRef(&outLine);
    setting.SettingWindow = eng::ObjectRef(&page);

    // The password page.
    eng::Object& pw = ui::panel(board, "ChangingPwWindow", kBoardSize, {0, 0}, eng::Color::clear());
    ui::caption(pw, "Title", "settings.password.title", {700, 110}, {0, kTitleY}, 56);
    eng::Object& oldField = ui::field(pw, "OldPassword", "settings.password.old", kFieldSize, {0, 360}, {});
    eng::Object& newField = ui::field(pw, "NewPassword", "settings.password.new", kFieldSize, {0, 200}, {});
    // Both fields hide what is typed and click on each change.
    for (eng::Object* f : {&oldField, &newField}) {
        auto* in = f->getComponent<eng::InputField>();
        in->contentType = eng::InputField::Content::Password;
        in->onValueChanged.addListener(send(&Setting::KeyboardSound));
    }
    setting.OldPassword = eng::ObjectRef(&oldField);
    setting.NewPassword = eng::ObjectRef(&newField);
    ui::button(pw, "ChangeButton", "settings.password.change", kWideButton, {0, 30},
               {ui::Face::Flat, ui::kButton}, send(&Setting::ChangingPw));
    eng::Object& pwLine =
        ui::caption(pw, "PwStatus", "settings.password.sending", {820, 140}, {0, -120}, 38, ui::kMutedInk);
    pwLine.setActive(false);
    setting.passwordStatus = eng::ObjectRef(&pwLine);
    ui::button(pw, "BackButton", "settings.back", kWideButton, {0, -300}, {ui::Face::Flat, ui::kButton},
               send(&Setting::BackToSetting));
    // Hidden from the start, so the popup opens on the settings page; ChangePw and BackToSetting
    // swap the two.
    pw.setActive(false);
    setting.ChangingPwWindow = eng::ObjectRef(&pw);

    // Must stay last: enabled() draws the switches and marks the language through the references
    // set above.
    root.setActive(true);
    return root;
}

} // namespace tt

// The settings popup: music and effect switches (heard at once), the language (every label on the
// screen changes at once and the choice is saved), the rule book and the first-run tutorial again, the
// password change and the log-out. `Setting` on the popup's root carries every operation; the popup's
// buttons and fields send them.
//
//   tt::openSettingsPopup(world, *world.find("LobbyCanvas"));   // the lobby's settings button
//
// The log-out and the password change are the account operations of the start-up (account_ops.h). A
// request under way takes no second press; the password page says how its request ended and empties
// both fields whatever the answer, so no password stays on the screen.
#pragma once

#include <string>
#include <vector>

#include "engine/world.h"
#include "lobby/lobby_scene.h" // the tutorial's template and object names
#include "lobby/lobby_sv.h"
#include "records/sound.h"

namespace tt {

inline constexpr const char* kSettingPopup = "Setting";
inline constexpr const char* kRuleBookTemplate = "Load/Notification/Tutorial";
// The key clicks of the password fields: one of the first seven, at random.
inline constexpr int kKeyClicks = 7;

// Colours of the language buttons.
inline const eng::Color kLanguageSelected = eng::Color::rgb8(236, 243, 97);
inline const eng::Color kLanguageNotSelected = eng::Color::rgb8(168, 168, 168);

class Setting : public eng::Component {
  public:
    eng::Ref<Vaultmere::Sound> Sound;
    eng::ObjectRef bgmSound, sfxSound; // shown while music / effects are on
    eng::ObjectRef bgmOff, sfxOff;     // shown while they are off
    eng::ObjectRef NewPassword, OldPassword;
    eng::ObjectRef SettingWindow, ChangingPwWindow;
    std::vector<std::string> KeyBoardSound;
    eng::Ref<tt::LobbySv> LobbySv;
    eng::ObjectRef langugeButttonPot; // children "Korean" and "English"
    eng::ObjectRef passwordStatus, logOutStatus;

    void enabled() override;
    // Escape (a phone's Back) steps back: from the password page to the settings, from there out.
    void update() override;

    void Bgm();
    void Sfx();
    void changeLanguage(const std::string& data);
    void KeyboardSound();
    void ReadTutorial();
    void ActionTutorial();
    void ChangePw();
    void BackToSetting();
    void ChangingPw();
    static bool InputFieldEmptyCheck(const eng::Object* inputField);
    void LogOut();
    void Out();
    void Closed();

    bool passwordChangeUnderWay() const { return changing_; }
    bool logOutUnderWay() const { return loggingOut_; }

    TT_OPS(Setting, eng::Component, TT_OP(Bgm), TT_OP(Sfx), TT_OP(changeLanguage), TT_OP(KeyboardSound),
           TT_OP(ReadTutorial), TT_OP(ActionTutorial), TT_OP(ChangePw), TT_OP(BackToSetting),
           TT_OP(ChangingPw), TT_OP(LogOut), TT_OP(Out), TT_OP(Closed))

  private:
    void showSwitches();
    void colourLanguages(const std::string& selected);
    void tell(const eng::ObjectRef& line, const std::string& key);
    bool changing_ = false;
    bool loggingOut_ = false;
};

// Every label of the World shows the language in force again (after a language change).
void refreshLabels(eng::World& world);

// Builds the popup under `canvas`, drawn over the rest, and shows it; each call makes a new one.
eng::Object& openSettingsPopup(eng::World& world, eng::Object& canvas);

} // namespace tt

// Small pieces the lobby's screens share: the alert panel (one per scene), the coupon popup's opener,
// the button cool-down and the popups' sounds. Every sound here plays only while the effect switch of
// "SoundSv" is on.
//
//   tt::showAlert(world, canvas, Vaultmere::captionFor(world, "coupon.used"));
//   tt::addButtonInterval(*button, 1.5f);      // the button rests 1.5 s after each press
//   tt::addPopupSounds(popupRoot);             // opening, closing and click sounds of a popup
#pragma once

#include <string>

#include "engine/world.h"
#include "records/sound.h"

namespace tt {

inline constexpr const char* kAlertPanelObject = "AlertPanel";
inline constexpr const char* kCouponTemplate = "Load/Notification/CouponChecker";
// The popups' clips.
inline constexpr const char* kPopupOpenClip = "Sound/Sfx/PopupOpen";
inline constexpr const char* kPopupCloseClip = "Sound/Sfx/PopupClose";
inline constexpr const char* kButtonClip = "Sound/Sfx/Button";
inline constexpr const char* kRefusalClip = "Sound/Sfx/Refusal";

// The scene's one alert panel: a text and a button that closes it.
class ModalPanel : public eng::Component {
  public:
    eng::ObjectRef alert;                 // its Text
    eng::ObjectRef button;                // its Button
    eng::ObjectRef alertModalPanelObject; // the panel shown and hidden

    // The World's alert panel: the one found last time while it lives, else the first in the scene
    // (nullptr when there is none).
    static ModalPanel* Instance(eng::World& world);
    void AlertShow(const std::string& text);
    void CloseAlertPanel();

    TT_OPS(ModalPanel, eng::Component, TT_OP(CloseAlertPanel))
};

// Builds the alert panel under `canvas` (hidden) unless the World has one; returns it.
ModalPanel& ensureAlertPanel(eng::World& world, eng::Object& canvas);
// Shows `text` on the alert panel, building it under `canvas` when needed.
void showAlert(eng::World& world, eng::Object& canvas, const std::string& text);

// Opens the coupon popup under `canvas`, enlarged past it on every side; nullptr (logged) when the game
// has no coupon popup.
eng::Object* openCouponPopup(eng::World& world, eng::Object& canvas);

// A button's cool-down: after a press it takes no press for `interval` seconds.
class ButtonInterval : public eng::Component {
  public:
    float interval = 1;
    void ButtonIn();
    void ButtonOut();
    TT_OPS(ButtonInterval, eng::Component, TT_OP(ButtonIn), TT_OP(ButtonOut))
};
ButtonInterval& addButtonInterval(eng::Object& button, float interval);

// Plays its object's audio source each time the object is shown.
class OpenSound : public eng::Component {
  public:
    eng::Ref<Vaultmere::Sound> Sound;
    void enabled() override;
};

// A popup's sounds: its opening sound when shown, its closing sound (on "SoundSv"'s effect source, so
// it is heard after the popup is gone) when hidden, and the button clicks.
class NotificationdSound : public eng::Component {
  public:
    std::string Close = kPopupCloseClip, Button = kButtonClip, Button2 = kRefusalClip;
    eng::ObjectRef SoundSv;

    void enabled() override;
    void disabled() override;
    void ButtonSound();
    void ButtonSound2();
    TT_OPS(NotificationdSound, eng::Component, TT_OP(ButtonSound), TT_OP(ButtonSound2))

  private:
    bool effectsOn() const;
    void playOwn(const std::string& clip);
};

// Sounds of a popup's animation events.
class middleCanvasSfx : public eng::Component {
  public:
    eng::Ref<eng::AudioSource> audio, impact;
    std::string congStart = "Sound/Sfx/Congratulations", Guessboink = "Sound/Sfx/Boink",
                GuessPopup = "Sound/Sfx/PopupOpen";
    eng::Ref<Vaultmere::Sound> Sound;

    void enabled() override;
    void GuessPageS() { play(audio, GuessPopup); }
    void GuessBoinkSfx() { play(audio, Guessboink); }
    void GuessImpacctS() { play(impact, congStart); }
    TT_OPS(middleCanvasSfx, eng::Component, TT_OP(GuessPageS), TT_OP(GuessBoinkSfx), TT_OP(GuessImpacctS))

  private:
    void play(const eng::Ref<eng::AudioSource>& source, const std::string& clip);
};

// Gives a popup root its opening sound and NotificationdSound (the front end clicks every button
// itself; ButtonSound2 is the refusal click a popup plays on purpose).
NotificationdSound& addPopupSounds(eng::Object& popup);

} // namespace tt

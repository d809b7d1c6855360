#pragma once
// The toy detail popup, the level-up popup and the level-up celebration.
//
// - notiCharacter (template "Load/Popup/ToyInfo"): opened by a card's CharacterStatus::show under
//   "LobbyCanvas", named after the toy. Shows the card's figures, the ability caption, the preview slot
//   (filled through rosterHooks().openPreview) and, when the copies cover the next level, the next-level
//   group with the way to the level-up popup.
// - notiLvUpToy (template "Load/Popup/ToyLevelUp"): picks a target level, shows its price, refuses with a
//   warning when it cannot be paid and otherwise writes the level-up (cards/toy_level_up.h); after a
//   success the card is refreshed and the celebration is requested.
// - ToyUp (template "Awake/BackGround/ToyUpBg"): the celebration overlay. The lobby's overlay switcher
//   creates it for its "character" request and hands it the request's texts; a tap (or 30 s) ends it
//   and the switcher shows the lobby again. Without a switcher showToyUp() puts it on the canvas.
#include <functional>
#include <string>

#include "cards/roster_hooks.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "lobby/event_controller.h" // kToyUpTemplate, LobbyOverlay
#include "lobby/warning_boards.h"

namespace tt {

class CharacterStatus;
class LobbySv;

inline constexpr const char* kToyInfoTemplate = "Load/Popup/ToyInfo";
inline constexpr const char* kToyLevelUpTemplate = "Load/Popup/ToyLevelUp";
// The celebration's sounds: the opening jingle, one dance tune per dance, the two counting sounds.
inline constexpr const char* kToyUpJingle = "Sound/Sfx/ToyUp/Start";
inline constexpr const char* kToyUpLiveSound = "Sound/Sfx/ToyUp/Live";
inline constexpr const char* kToyUpAttackSound = "Sound/Sfx/ToyUp/Attack";
inline constexpr const char* kToyUpDanceMusic = "Sound/Bgm/ToyUp/Dance"; // + the dance number
// Dances the figure knows; each showing picks one, and its tune.
inline constexpr int kToyUpDances = 36;
// The jingle plays alone this long before the dance tune starts.
inline constexpr float kToyUpBgmDelay = 1.f;

// The ability caption of a toy in the World's language, its figure worked out from the lives or damage
// the popup shows; Zeki's is his name alone.
std::string abilityCaption(eng::World& w, const std::string& toy, const std::string& live,
                           const std::string& damage);

class notiCharacter : public eng::Component {
  public:
    notiCharacter() = default;
    notiCharacter(const notiCharacter&) = default;
    eng::ObjectRef CharacterName, CharacterPhoto, MainInfo, level, count, ncount, live, Nlive, NGlive, damage,
        Ndamage, NGdamage, NneedTime, NGlevel, moveEnergy, card, CardCount, gradeBack, toyBack, window;
    int attackDistance = 0, moveDistance = 0;
    int Gcount = 0, needCard = 0, nextCard = 0, needTime = 0, gotTime = 0, levelNum = 1;
    std::string grade, toy;
    int liveNum = 0, damageNum = 0, NliveNum = 0, NdamageNum = 0;
    std::string liveText, damageText, NliveText, NdamageText, NneedTimeText;
    eng::ObjectRef toyInfo;
    std::string lvUpToy = kToyLevelUpTemplate;
    PreviewSlot::View view = PreviewSlot::View::Skill;

    void notiCharacterStart();
    void goToUP();
    void Out();
    void Closed();
    void HideCam();
    void OpenCam();
    void ShowSkill();
    void MoveShow();
    void AttackShow();
    void destroyed() override;
    void remapRefs(const eng::CloneMap& m) override;

    TT_OPS(notiCharacter, eng::Component, TT_OP(notiCharacterStart), TT_OP(goToUP), TT_OP(Out), TT_OP(Closed),
           TT_OP(HideCam), TT_OP(OpenCam), TT_OP(ShowSkill), TT_OP(MoveShow), TT_OP(AttackShow))

  private:
    void showView(PreviewSlot::View v);
    std::function<void()> ToyCam; // closes the running preview
};

class notiLvUpToy : public eng::Component {
  public:
    notiLvUpToy() = default;
    notiLvUpToy(const notiLvUpToy&) = default;
    eng::ObjectRef CharacterName, CharacterPhoto, level, live, damage, Nlive, Ndamage, NneedTime, NGlevel,
        card, CardCount, gradeBack, toyBack, Raise, Lower, LevelUp;
    std::string toy, grade;
    int Gcount = 0, needCard = 0, nextCard = 0, needTime = 0, gotTime = 0;
    int levelNum = 1, NlevelNum = 2, minimumLevel = 2;
    int liveNum = 0, damageNum = 0, NliveNum = 0, NdamageNum = 0;
    eng::ObjectRef toyInfo, warning;
    bool cardsShort = false; // the copies gauge is drawing the eye
    int writes = 0;          // level-up writes sent from this popup

    void notiCharacterStart();
    void RightClick();
    void LeftClick();
    void goToUP();
    void Out();
    void Closed();
    void update() override;
    void remapRefs(const eng::CloneMap& m) override;

    TT_OPS(notiLvUpToy, eng::Component, TT_OP(notiCharacterStart), TT_OP(RightClick), TT_OP(LeftClick),
           TT_OP(goToUP), TT_OP(Out), TT_OP(Closed))

  private:
    void showPrice();
    float pulse_ = 0;
};

class ToyUp : public LobbyOverlay {
  public:
    ToyUp() = default;
    ToyUp(const ToyUp&) = default;
    std::string name, grade;
    int levelNum = 0;
    float liveNum = 0, NliveNum = 0, damageNum = 0, NdamageNum = 0;
    int lastLive = 0, lastDamage = 0;
    eng::ObjectRef nameT, level, levelString, live, Nlive, damage, Ndamage, Toy, heart, soward;
    int countSpeed = 12;
    float outTime = 32;
    int random = 0;                   // this showing's dance
    std::function<void()> onFinished; // the overlay switcher's end of the celebration

    // The switcher's "character" request: [toy, level - 1, life, life gain, attack, attack gain, grade].
    void takeRequest(EventController& switcher, const std::vector<std::string>& needData) override;
    void enabled() override;
    void update() override;
    void finish();
    void remapRefs(const eng::CloneMap& m) override;
    TT_OPS(ToyUp, LobbyOverlay, TT_OP(finish))

  private:
    void BgmStart();
    void BgmEnd();
    float bob_ = 0;
    bool counting_ = false;
    float bgmIn_ = -1; // seconds until BgmStart; below 0: none due
};

// Whether a toy popup or the celebration is open.
bool toyPopupOpen(eng::World& w);
// Opens the detail popup of a card (CharacterStatus::show does this).
void openToyDetail(CharacterStatus& card);
// Hands the celebration its request and shows it.
void fillToyUp(eng::Object& overlay, const ToyUpRequest& request);
// The request as the overlay switcher carries it, in the order takeRequest() reads.
std::vector<std::string> toyUpTexts(const ToyUpRequest& request);
// The celebration without an overlay switcher: made once under "LobbyCanvas" (or the first canvas) and
// shown again for each level-up; it hides itself at the end.
eng::Object* showToyUp(eng::World& w, const ToyUpRequest& request);

// The popup, overlay and warning-board templates.
void registerToyPopups(eng::World& w);

} // namespace tt

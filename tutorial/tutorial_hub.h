// The guided first-run tutorial on screen: the box "TutorialBox(Clone)" (kept across scene loads) with
// the hub "TutorialMain" (`TutorialHub`): a full-screen backdrop that takes every touch on the screens
// beneath it, the speech bubble "Bubble" and the pointer "Pointer" that lies over the control the
// player must use. The steps come from tutorial_script.h.
//
// The pointer never adds anything to its target's click: touching it runs the target's own click (or,
// on a roster card, opens its popup) and then the next step, so the lobby's buttons keep exactly the
// handlers they had.
//
// The deck the player is asked to rebuild is kept aside under the save id "tutorialDeck" before the
// deck editor is emptied; should the game end before the refill is done, the next lobby puts the kept
// deck back (restoreTutorialDeck), so no crash leaves the player with a broken deck.
//
//   tt::registerTutorial(world);   // the template the lobby entry and the settings popup create
#pragma once

#include <map>

#include <memory>
#include <string>

#include "engine/ui.h"
#include "engine/world.h"
#include "lobby/lobby_sv.h"
#include "tutorial/tutorial_script.h"

namespace tt {

class ToyMagazine;

inline constexpr const char* kTutorialHubName = "TutorialMain";
inline constexpr const char* kTutorialDeckId = "tutorialDeck";
// The backdrop's alpha while it is shown ("show") and while it lets the screen through ("hide").
inline constexpr float kBackdropShownAlpha = 0.6f;

class TutorialHub : public eng::Component {
  public:
    eng::ObjectRef Bubble, Pointer, pointerPosit;
    eng::Ref<tt::LobbySv> LobbySv;
    std::string fileName = "gameData";
    std::string status;     // the game event watched each frame ("toyPlace"), empty for none
    std::string backStatue; // "hide", "show" or empty
    std::string openWindow; // the toy popup opened by the roster step
    // The Zero game stage (tutorial_zero.h): the tutorial's match record and the thumbs' hint.
    eng::ObjectRef ToyMagazineGA;
    eng::Ref<tt::ToyMagazine> ToyMagazine;
    std::shared_ptr<eng::AnimatorController> thumbsUP;
    std::shared_ptr<eng::AnimatorController> shine; // the glow played on the battle panel's arrows

    void started() override;
    void update() override;

    void bubbleTapped();
    void pointerTapped();
    void ButtonSfx();
    void ChangeAlpha(float alpha);
    // Records the tutorial as done (when the record could be read) and removes the box.
    void EndTutroial();
    // Records the tutorial as done in the player's record; false (the record left as it was) when it
    // could not be read or written.
    bool recordDone();
    // Starts the tutorial at step `step` instead of its first (a stage entered on its own); the lobby
    // start's work is then skipped. False when no step has that name.
    bool startAt(std::string_view step);
    // The game event the current step waits for has happened: the next step runs.
    void statusMet();
    // The end of a Zero game turn, handed over by the pot in a tutorial match.
    void SpawnEnd();
    void LeftHandMove();
    void RightHandMove();
    void setBackdrop(bool on);

    const tutorial::TutorialScript& script() const { return script_; }
    bool backdropOn() const;

    void hideInfoCardSlice();
    TT_OPS(TutorialHub, eng::Component, TT_OP(bubbleTapped), TT_OP(pointerTapped), TT_OP(ButtonSfx),
           TT_OP(EndTutroial), TT_OP(SpawnEnd), TT_OP(LeftHandMove), TT_OP(RightHandMove),
           TT_OP(hideInfoCardSlice))

  private:
    void enter(const tutorial::Step& s);
    void effect(tutorial::Effect e);
    eng::Object* targetOf(std::string_view target);
    void pointAt(eng::Object& target);
    void setNavTouchable(bool on, bool header);
    void emptyDeck();
    void showCardSlider();
    void setArrowsShine(bool on);
    void drawShine();
    bool shining_ = false;
    eng::Vec2 slideFrom_, slideTo_; // the drag hint's way, card to deck
    float slideStart_ = 0;
    std::map<std::string, eng::Color> arrowColors_; // the arrows' own colours, for after the glow
    bool deckFull() const;

    tutorial::TutorialScript script_;
    bool begun_ = false; // a step was entered already (startAt before the first frame)
};

// Places a screen element of the hub over a target as drawn (its centre on the target's), and with
// `fitSize` also sizes it to the target with `margin` canvas units around it.
void placeOver(eng::Object& element, const eng::Object& target, bool fitSize = false, float margin = 0);

// A speech bubble of the box under the hub object: a button whose touch goes to the hub, its text on the
// child "Text".
eng::Object& addBubble(eng::Object& hubObject, const std::string& name, eng::Vec2 at);

// Registers "Load/Tutorial/TutorialBox" and the lobby's start-up check that puts back a deck a crash
// left half refilled.
void registerTutorial(eng::World& world);
// Puts the kept deck back when the saved one has an empty slot; true when it did.
bool restoreTutorialDeck(eng::World& world);

} // namespace tt

// The guided first-run tutorial's script: its numbered steps, what each one waits for and where it
// leads, as one table, and the walk through it (`TutorialScript`), kept apart from any scene so the
// order can be checked on its own. The hub (tutorial_hub.h) shows the steps and feeds the walk with
// the player's touches and the game events it watches.
//
// Also here: the small save rules of the tutorial, each a plain function of what was read.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/saver.h"

namespace tt::tutorial {

// What a step waits for before the next one runs.
enum class Wait {
    Bubble,  // a touch on the speech bubble
    Pointer, // a touch on the pointer laid over the control the player must use
    Status,  // a game event the hub watches every frame (the deck refilled, ...)
    Nothing, // the last step: the script is over
};

// The backdrop's transparency from this step on.
enum class Backdrop { Keep, Hide, Show };

// Extra work a step does when it starts, beyond showing its text.
enum class Effect {
    None,
    ScrollRosterTop, // the roster list scrolled to its first card
    DrawnLast,       // the hub drawn above a popup that just opened
    EmptyDeck,       // the deck is taken out of the deck editor for the player to refill
    StartRefill,     // the backdrop off, the other panels locked, the deck watched
    UnlockNav,       // the five navigation buttons touchable again
    ArrowsShine,     // the glow on the battle panel's two arrows
    ArrowsPlain,     // the arrows' glow taken off
    CloseToyPopup,   // the toy detail popup closes
    CloseCastlePopup,
    Finish, // the tutorial is recorded as done and its box removed
    // The Zero game stage (tutorial_zero.h).
    MoveToZero,   // the tutorial's match record made, the box carried into the Zero game
    HandHints,    // the hints of the player's thumbs shown, left and right by turns
    ZeroOne,      // the first mission: a thumb sum of 3; the first turn starts
    MissionMet,   // a mission's turn ended as asked: its banner hidden, the backdrop back
    CardShine,    // frames follow the two cards the turn's sum picked
    CardsOut,     // the frames gone, the cards put away
    OpenGuessTwo, // the second guess button answers the pointer
    GuessFrames,  // frames on the four guess buttons
    DropFrames,   // the frames gone
    ZeroTwo,      // the second mission: a thumb sum of 2
    RedHandsOff,  // the player's thumbs no longer answer touches
    CenterHint,   // both thumbs shown lowering, for the lucky pick
    HintsOff,     // the thumbs' hints hidden
    ZeroZet,      // the third mission: every thumb down, the lucky pick
    MoveToBattle, // the box carried into the battle with the tutorial's record
    Battle,       // the battle stage does this step's work, by the step's name (tutorial_battle.h)
};

// How the pointer's touch reaches its target.
enum class Touch {
    Shares,    // the target button's own click runs, then the next step
    RosterPop, // the roster card opens its detail popup, then the next step
    Own,       // only the next step runs (the target's own behaviour is not wanted)
};

struct Step {
    std::string_view name; // the step's name ("speach4")
    int text = -1;         // the text entry it shows; -1 keeps the bubble's text
    Wait wait = Wait::Bubble;
    std::string_view target; // the pointer's target (Wait::Pointer): an object path or a marker below
    Touch touch = Touch::Shares;
    Backdrop backdrop = Backdrop::Keep;
    Effect effect = Effect::None;
    bool bubbleShown = true;
    std::string_view next; // the step the wait leads to
};

// Markers for targets that are not fixed paths: the second roster card, a tab of the open toy popup,
// the castle panel's info button.
inline constexpr std::string_view kSecondRosterCard = "@rosterCard1";
inline constexpr std::string_view kToyPopupMoveTab = "@toyPopup/MoveShow";
inline constexpr std::string_view kToyPopupAttackTab = "@toyPopup/AttackShow";

// The lobby stage, from the first text to the fight button.
const std::vector<Step>& lobbySteps();
// The Zero game stage, from the fight button to the load of the battle.
const std::vector<Step>& zeroSteps();
// The battle stage, from the battle's set-up to the way back to the lobby.
const std::vector<Step>& battleSteps();
// A step of any stage by name.
const Step* findStep(std::string_view name);
// The caption key of text entry `n` ("tutorial.text.4").
std::string textKey(int n);

// The walk through the steps. Inputs that the current step does not wait for are ignored, so a stray
// touch or a second touch never skips a step.
class TutorialScript {
  public:
    enum class Input { BubbleTap, PointerTap, StatusMet };

    TutorialScript() : current_(findStep("start")) {}
    // Goes straight to step `name` (a stage entered on its own); false, staying put, when none has it.
    bool jump(std::string_view name);
    const Step& step() const { return *current_; }
    bool over() const { return current_->wait == Wait::Nothing; }
    // Moves on when `in` is what the current step waits for; returns the new step, or nothing.
    const Step* take(Input in);

  private:
    const Step* current_;
};

// ---- save rules --------------------------------------------------------------------------------------

// The four race words a castle popup exists for.
bool knownRace(std::string_view race);
// The castle level text as a number, or `fallback` when it is empty, not a number or out of range.
int castleLevelOr(std::string_view text, int fallback);
// Whether the end of the tutorial may save the record it read: only a record really read from the
// file; defaults that stand in for a damaged or unreadable file are never saved over it.
bool mayMarkDone(Vaultmere::LoadStatus status);

// The deck slot names kept aside while the player refills the deck; all eight set, or none.
using DeckNames = std::array<std::string, 8>;
// The deck to put back at the next lobby: the kept names when the saved deck has an empty slot (the
// game ended during the refill) and a whole deck was kept; nothing otherwise.
std::optional<DeckNames> deckToRestore(const DeckNames& saved, const DeckNames& kept);

} // namespace tt::tutorial

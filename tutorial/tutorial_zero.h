// The guided tutorial's Zero game stage. The pointer on the lobby's fight button makes the match record
// of a match against the tutorial's own opponent (no room search, no deck or race checks), carries the
// tutorial's box into the "Zero" scene and leads the player through three missions, each a real turn of
// the Zero game: a thumb sum of 3, a thumb sum of 2 after choosing the guess 2, and the lucky pick of a
// turn with every thumb down. The tutorial starts each mission's turn itself; the pot hands the end of
// every turn to the tutorial (TutorialHub::SpawnEnd), which moves on when the mission is met and
// otherwise lets the Zero game play another turn. After the last mission the box is carried into the
// "battle" scene with the same record.
//
// The opponent's thumbs belong to the tutorial: they answer no touch and stand both raised, so the
// player's own two thumbs decide the sum (one lowered: 3, both lowered: 2); for the lucky pick the
// tutorial lowers all four. The computer's hands and guess stay idle in a tutorial match.
//
// The tutorial's match record carries no back-end row ids and the flag `Tutorial`, so nothing of this
// match can be written to the back end; any record it replaces is removed first, and a record or box
// left behind by a tutorial cut short is removed when the lobby starts (clearStrandedTutorial).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "tutorial/tutorial_script.h"

namespace eng {
class AnimatorController;
class Object;
class World;
} // namespace eng

namespace tt {

class TutorialHub;
class ToyMagazine;
struct LobbyDeck;

namespace tutorial {

// The opponent's deck is the player's own in another order: its slot i holds the player's slot
// kOpponentDeckOrder[i] (0-based), so the units the battle stage places are toys the player knows.
inline constexpr std::array<int, 8> kOpponentDeckOrder = {2, 3, 1, 0, 5, 7, 4, 6};
inline constexpr const char* kOpponentRating = "200";
// The Zero game's turn limit in the tutorial: out of reach, the tutorial leaves the game itself.
inline constexpr int kTutorialZeroTurns = 10000;
// Seconds from a missed mission's turn to the next one.
inline constexpr float kRetryAfter = 5;
// Seconds between the two hints of the player's thumbs.
inline constexpr float kHintSwitch = 1;

// Fills the tutorial's match record from the player's lobby values: the player red against the computer
// on blue, both with the player's race and castle level (`castleFallback` when the saved level text is
// no number) and the player's deck at level 1 with nothing granted yet; the flag `Tutorial` set.
void fillTutorialRecord(ToyMagazine& rec, const LobbyDeck& me, int castleFallback,
                        const std::string& opponent);

// The step the end of a Zero turn leads to, for the mission watched (`status`) and the turn's thumb sum:
// the first mission is met only by a sum of exactly 3, the second only by 2, the lucky pick by any
// result. Empty when the turn missed (or no mission is watched) and the Zero game plays another turn.
std::string_view missionOutcome(std::string_view status, int sum);

// The caption key of a mission's banner ("tutorial.mission.1"), empty for a word that is no mission.
std::string_view missionBannerKey(std::string_view status);

// The hint of a thumb: it lowers and rises again, over and over, and reports no thumb value to the game.
std::shared_ptr<eng::AnimatorController> thumbHintController();

} // namespace tutorial

// ---- the stage's scene work, called by the hub ------------------------------------------------------------

// The parts of the box this stage uses: the second bubble, the thumbs' hints, the mission banner and the
// pattern of the highlight frames.
void buildZeroStageParts(eng::Object& hubObject, TutorialHub& hub);
// Before the first step of the stage shows its text: the hub speaks through the second bubble.
void useSecondBubble(TutorialHub& hub);
void zeroStageEffect(TutorialHub& hub, tutorial::Effect effect);
// The hub's per-frame tests of this stage: the Zero scene's set-up once it is there, the card frames.
void zeroStageUpdate(TutorialHub& hub);
// The end of a Zero turn, handed over by the pot.
void zeroStageSpawnEnd(TutorialHub& hub);
// One of the two alternating hints of the player's thumbs (left or right), until the first mission.
void zeroStageHandHint(TutorialHub& hub, bool left);

// At the lobby's start: a tutorial box without its hub (the hub went with a scene left in mid-stage), or
// with a hub still waiting for the Zero game or the battle to open, and a tutorial match record that no
// running tutorial owns are removed, so neither blocks a new tutorial nor is found by the next real match.
void clearStrandedTutorial(eng::World& world);

} // namespace tt

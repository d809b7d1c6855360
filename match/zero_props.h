#pragma once
// The Zero game's props as the table shows them, shared by the Zero game and the rule book's demos: a
// hand with its thumb (animator bool "Fist": true folds the thumb), the pot's opening animation (bool
// "popUp"; the events "ready" and "endSpawn" tell when the capsules fall and when the drop is over)
// and the four number cards (basic and star card, moved by CardMove).

#include <array>
#include <memory>
#include <string>

#include "engine/handle.h"
#include "engine/presentation.h"

namespace eng {
class World;
class Object;
} // namespace eng

namespace tt {

std::shared_ptr<eng::AnimatorController> thumbController();
std::shared_ptr<eng::AnimatorController> potController();

// The box a hand stands in (world units): its picture is drawn as wide as the box.
inline constexpr eng::Vec3 kThumbHandSize{3.4f, 1.9f, 2.4f};

// A hand under `parent` at `at`: a thumb up or a fist as its animator on `controller` stands, and an
// audio source for its sounds.
eng::Object& addThumbHand(eng::World& w, eng::Object& parent, const std::string& name, bool red, eng::Vec3 at,
                          const std::shared_ptr<eng::AnimatorController>& controller);

// The table of the Zero game under `root`: the pot ("Pot", animator on potController) between the two
// sides' trays (each "toyPot", tagged "Pot", with its spawn point above it), the ground and the table.
// The size a dropped capsule has in the scene (its shape is 1.2 × 3 × 1.2 at 1): a few dozen of them
// fit in a tray (12 × 12), and the toy in each is still told apart on a phone.
inline constexpr float kCapsuleScale = 0.8f;

struct PotTable {
    eng::Object* pot = nullptr;
    eng::ObjectRef redSpawnPoint, redSpawnPot, blueSpawnPoint, blueSpawnPot;
};
PotTable addPotTable(eng::World& w, eng::Object& root);

// The four number cards under `area` (a screen element), each a "Card<n>" with its CardMove, its swish
// and its two slots, gliding to the area's "SumPoint" and "SumStarPoint" when marked.
std::array<eng::ObjectRef, 4> addNumberCards(eng::World& w, eng::Object& area);

} // namespace tt

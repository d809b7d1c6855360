#pragma once
// What the longer preview stories share on top of PreviewScript: the sound switch and the open sound,
// the info signs, the turn tables of the hit dispatch, and the one replay per loop. The stage's words
// (strikes, shots, the two-part walk) are PreviewScript's.
//
//   void FooCam::animAttack() {
//       ...the hit by the step word...
//       turnCase({{1, 2, kBlue, 1, ui::opName<&FooCam::Enemy1Attack>(), 1.5f},
//                 {2, 3, kRed, 1, ui::opName<&FooCam::FooAttack>(), 1.5f}});
//   }

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/handle.h"
#include "previews/preview_stage.h"

namespace Vaultmere {
class Sound;
}

namespace eng {
class World;
}

namespace tt {

inline constexpr bool kRed = true, kBlue = false;

// One line of a hit dispatch's turn table: in turn `turn` the story moves on to `next`, shows the
// banner of `red` after `bannerAfter` seconds and runs `step` after `stepAfter` (none when empty). The
// step is named through its member (ui::opName), so a misspelt step fails to compile.
struct TurnCase {
    int turn;
    int next;
    bool red;
    float bannerAfter;
    std::string_view step;
    float stepAfter;
};

class SceneScript : public PreviewScript {
  public:
    eng::Ref<Vaultmere::Sound> Sound;      // the sound switches, looked up once
    std::string openSound = "Sfx/ToyOpen"; // played when actors come into view

    void enabled() override;

  protected:
    // A clip on an actor's own audio source (or the stage root's), only while effects are on.
    void playOn(eng::Object* who, const std::string& clip);
    // Actors come into view with the open sound.
    void open(std::initializer_list<eng::Object*> who);
    // The stage's notice of a sign template in the window, reading a caption when given.
    void sign(std::string_view path, std::string_view captionKey = {});
    // The first line whose turn is the current one runs, and only that one: a line that raises the
    // turn never lets a later line of the same table match in the same hit.
    bool turnCase(std::initializer_list<TurnCase> cases);
    // The loop's replay, once: a blow that lands after the last event adds no second replay.
    void replayAfter(float seconds);
    // An actor shown or hidden; nothing for a missing one.
    static void show(eng::Object* o, bool on);
    static eng::Object* at(const std::vector<eng::ObjectRef>& spots, int i);
    // The story's own line in the stage's journal.
    void note(const std::string& what);
    // Sets a bool or a trigger on an object's animator, when it has one.
    static void flag(eng::Object* o, const std::string& name, bool on);
    static void trigger(eng::Object* o, const std::string& name);
};

// The sign templates of the stories ("Load/ToyInfo/..."), once per World.
void registerSignTemplates(eng::World& w);

} // namespace tt

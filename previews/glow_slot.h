#pragma once
// A glow on an actor of a preview, in one slot of the script: a particle shell emitted from the
// actor's body (a child of the stage root), the body's second material swapped for the glow's, and a
// mark over the actor's head. The shell and the mark are made at each glow and destroyed when it goes,
// so a preview that loops for hours keeps the same objects.

#include <string>

#include "engine/handle.h"
#include "engine/render.h"

namespace eng {
class World;
class Object;
} // namespace eng

namespace tt {

class GlowSlot {
  public:
    // Lights the slot on `toy`: the shell from `shellPath` under `root`, the body material, the mark
    // from `headPath` at local (0, 4, 0). A slot still lit is put out first.
    void light(eng::World& w, eng::Object& root, eng::Object& toy, const eng::Material& skin,
               const std::string& shellPath, const std::string& headPath);
    // The head mark replaced by a stacked one from `headPath` whose particles burst `count` at once.
    void restack(eng::World& w, eng::Object& toy, const std::string& headPath, int count);
    // Puts the slot out; nothing for a slot that was never lit or is already out.
    void clear(eng::World& w);
    bool lit() const { return shell_.get() != nullptr || head_.get() != nullptr; }
    eng::Object* head() const { return head_.get(); }

    static constexpr float kHeadHeight = 4;

  private:
    eng::ObjectRef shell_, head_, body_;
};

// The three templates of a glow of one colour: `<prefix>Shell` (a particle shell), `<prefix>Head` (the
// head mark) and `<prefix>HeadMore` (the stacked mark, its first child bursting particles); each
// registered once per World.
void registerGlowTemplates(eng::World& w, const std::string& prefix, eng::Color colour);

} // namespace tt

#pragma once
// What a lobby popup calls to show a skill preview. The preview's stage is a small scene of its own;
// a view element stretched over the popup's window shows it through the stage's camera, at the
// window's place in the interface. The preview loops by itself until it is closed.
//
//   tt::SkillPreview p = tt::openSkillPreview(world, *window, "Gili");
//   ...
//   p.close(); // the stage, its view, its banners and every step it had scheduled go at once

#include <string>
#include <string_view>
#include <vector>

#include "engine/handle.h"

namespace eng {
class World;
class Object;
} // namespace eng

namespace tt {

class ControllerCam;

class SkillPreview {
  public:
    SkillPreview() = default;
    SkillPreview(eng::World* w, eng::ObjectRef stage, eng::ObjectRef view)
        : world_(w), stage_(stage), view_(view) {}

    bool isOpen() const { return stage_.get() != nullptr; }
    eng::Object* stage() const { return stage_.get(); }
    eng::Object* view() const { return view_.get(); }
    ControllerCam* board() const;
    // Hidden: the story stops; shown again, it starts over from the beginning.
    void setShown(bool shown);
    void close();

  private:
    eng::World* world_ = nullptr;
    eng::ObjectRef stage_, view_;
};

// Registers the preview templates ("Load/ToyCam/<toy>") in a World; called by the openers, once.
void registerSkillPreviews(eng::World& w);
// The toys that have a preview.
std::vector<std::string> previewToys();

// Opens the preview of a toy inside `window` (a screen element with a rectangle). A toy without a
// preview gives a closed SkillPreview and shows nothing.
SkillPreview openSkillPreview(eng::World& w, eng::Object& window, std::string_view toyName);
// Opens a castle's weapon preview ("Human", "Elf", "Gobline" or "Undead") inside `window`; another
// word gives a closed SkillPreview.
SkillPreview openCastlePreview(eng::World& w, eng::Object& window, std::string_view race);

} // namespace tt

/*
 * Installs the openPreview hook, which opens a race's castle preview in the given window and
 * returns a function closing it, empty if none opened.
 */
#include "previews/castle_preview_slot.h"

#include "economy/castle_hooks.h"
#include "engine/world.h"
#include "previews/skill_preview.h"

namespace tt {

void installCastlePreviewSlot(eng::World& w) {
    castleHooks(w).openPreview = [](eng::Object& window, Race race) -> std::function<void()> {
        SkillPreview p = openCastlePreview(window.world(), window, raceNames(race).preview);
        if (!p.isOpen()) return {};
        return [p]() mutable { p.close(); };
    };
}

} // namespace tt

/*
 * Opens a looping preview inside a popup window and hands back a small handle to it. An opener
 * registers the templates, turns the toy or race into a template path, and openStage creates the
 * stage, links it to the window, adds the camera view and starts it. The handle refers to both the
 * stage and the view, because they are separate objects that have to be hidden and destroyed
 * together.
 */
#include "previews/skill_preview.h"

#include "previews/stage_kit.h"

#include "engine/object.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "previews/adam_cam.h"
#include "previews/baba_dino_cams.h"
#include "previews/bishop_cams.h"
#include "previews/bishop_two_cams.h"
#include "previews/castle_cam.h"
#include "previews/charlie_cam.h"
#include "previews/davod_cam.h"
#include "previews/eve_cam.h"
#include "previews/farrell_james_cams.h"
#include "previews/gili_cam.h"
#include "previews/jerome_cam.h"
#include "previews/knight_cams.h"
#include "previews/melee_cams.h"
#include "previews/murphy_cam.h"
#include "previews/poco_cam.h"
#include "previews/preview_stage.h"
#include "previews/queen_cams.h"
#include "previews/rania_cam.h"
#include "previews/rex_cam.h"
#include "previews/rook_rider_cams.h"
#include "previews/stage_kit.h"
#include "previews/umberto_cam.h"
#include "previews/vudoz_cam.h"
#include "previews/waldo_cam.h"

namespace tt {

namespace {
constexpr std::string_view kCastlePath = "Load/CastleCam/";

// An unknown path is logged and gives a closed handle. The stage is activated last, after its
// board knows the window and the view has its camera, so the story's first steps can already place
// banners there.
SkillPreview openStage(eng::World& w, eng::Object& window, const std::string& path) {
    if (!w.templates().has(path)) {
        w.log().info("previews: no preview " + path);
        return {};
    }
    eng::Object* stage = w.instantiate(path);
    // Leaves before the view is created, so a failed stage puts no empty element in the window.
    if (!stage) return {};
    if (auto* board = stage->getComponent<ControllerCam>()) board->window = window;
    eng::Object& view = w.createObject("PreviewView", &window);
    view.addComponent<eng::RectTransform>().stretch();
    if (eng::Object* cam = stage->findChild("PreviewCamera"))
        view.addComponent<eng::CameraView>().camera = cam;
    stage->setActive(true);
    return SkillPreview(&w, eng::ObjectRef(stage), eng::ObjectRef(&view));
}
} // namespace

// Null for a closed preview, and also for a stage that has no ControllerCam.
ControllerCam* SkillPreview::board() const {
    return stage_.get() ? stage_->getComponent<ControllerCam>() : nullptr;
}

void SkillPreview::setShown(bool shown) {
    if (eng::Object* s = stage_.get()) s->setActive(shown);
    if (eng::Object* v = view_.get()) v->setActive(shown);
}

// A default handle has no World and returns at once. After a close both references are empty, so a
// second call destroys nothing. The World is held as a plain pointer and must outlive an open
// preview.
void SkillPreview::close() {
    if (!world_) return;
    if (eng::Object* v = view_.get()) world_->destroy(*v);
    if (eng::Object* s = stage_.get()) {
        // Its scheduled steps die with its components; banners it put in the window go with it.
        s->setActive(false);
        world_->destroy(*s);
    }
    stage_ = {};
    view_ = {};
}

namespace {
// Every toy with a preview, with the call that registers its template (one call may serve several).
struct ToyPreview {
    const char* toy;
    void (*add)(eng::World&);
};
// A row lists the toy in previewToys and gets its templates registered; opening goes by template
// path, not by this table. A new toy therefore needs a row here as well as a template under its
// name.
constexpr ToyPreview kToyPreviews[] = {
    {"Adam", registerAdamPreview},
    {"Charlie", registerCharliePreview},
    {"Eve", registerEvePreview},
    {"Davod", registerDavodPreview},
    {"Gili", registerGiliPreview},
    {"Vudoz", registerVudozPreview},
    {"Jerome", registerJeromePreview},
    {"Murphy", registerMurphyPreview},
    {"Poco", registerPocoPreview},
    {"Rania", registerRaniaPreview},
    {"Rex", registerRexPreview},
    {"Umberto", registerUmbertoPreview},
    {"Waldo", registerWaldoPreview},
    {"Walter", registerMeleePreviews},
    {"Zaza", registerMeleePreviews},
    {"Baba", registerBabaDinoPreviews},
    {"Dino", registerBabaDinoPreviews},
    {"Farrell", registerFarrellJamesPreviews},
    {"James", registerFarrellJamesPreviews},
    {"Rudy", registerRookRiderPreviews},
    {"Vincent", registerRookRiderPreviews},
    {"Wallace", registerRookRiderPreviews},
    {"Baxter", registerBishopPreviews},
    {"Jefferson", registerBishopPreviews},
    {"Ryan", registerBishopPreviews},
    {"Bianca", registerQueenPreviews},
    {"Edgar", registerQueenPreviews},
    {"Grace", registerQueenPreviews},
    {"Sabrina", registerQueenPreviews},
    {"Neal", registerBishopTwoPreviews},
    {"Yaro", registerBishopTwoPreviews},
    {"Rudolph", registerBishopTwoPreviews},
    {"Tailor", registerBishopTwoPreviews},
    {"Justin", registerKnightPreviews},
    {"Mattew", registerKnightPreviews},
    {"Nero", registerKnightPreviews},
    {"Esteban", registerKnightPreviews},
    {"Hunter", registerKnightPreviews},
};
} // namespace

// Shared functions run once per row, so registerKnightPreviews is called five times in one pass,
// and both openers repeat the whole pass. Any function added to the table must accept being called
// again on the same World.
void registerSkillPreviews(eng::World& w) {
    for (const ToyPreview& p : kToyPreviews)
        p.add(w);
    registerCastlePreviews(w);
}

// Names come in table order; the castle previews are not among them.
std::vector<std::string> previewToys() {
    std::vector<std::string> out;
    for (const ToyPreview& p : kToyPreviews)
        out.emplace_back(p.toy);
    return out;
}

SkillPreview openSkillPreview(eng::World& w, eng::Object& window, std::string_view toyName) {
    registerSkillPreviews(w);
    return openStage(w, window, toyCamTemplate(toyName));
}

// The race is appended as it stands: "Elf" looks up "Load/CastleCam/Elf", so spelling and case
// must match the registered template.
SkillPreview openCastlePreview(eng::World& w, eng::Object& window, std::string_view race) {
    registerSkillPreviews(w);
    return openStage(w, window, std::string(kCastlePath) + std::string(race));
}

} // namespace tt

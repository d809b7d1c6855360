/*
 * Runs the small components around a unit: started() captures what each one needs, and update()
 * repeats the per-frame work. The shield marker talks to its unit only through the unit's fields,
 * watching for lives to leave the parked value.
 */
#include "battle/unit_markers.h"

#include "battle/toy.h"
#include "battle/unit_looks.h"
#include "engine/world.h"

namespace tt {

eng::Object* mainCamera(eng::World& w) {
    if (eng::Object* c = w.findWithTag("MainCamera")) return c;
    return w.find("Main Camera");
}

void shieldbuff::started() {
    // The marker must already hang under the unit body here; otherwise toy stays empty and
    // update() does nothing.
    eng::Object* body = object().parent();
    toy = body ? body->getComponent<tt::toy>() : nullptr;
    tt::toy* t = toy.get();
    if (!t) return;
    firstLives = t->lives;
    t->lives = kParkedLives;
    t->shield = true;
}

void shieldbuff::update() {
    tt::toy* t = toy.get();
    if (!t) return;
    // Whatever changed the parked lives is discarded: with 300 lives saved and a full value of
    // 400, lives return to 300 and the bar to 0.75. The broken_ latch keeps the restored lives
    // from counting as another break.
    if (!broken_ && t->lives != kParkedLives) {
        broken_ = true;
        t->lives = firstLives;
        if (eng::Object* bar = t->healthColor.get())
            looks::setFill(bar, t->firstLives > 0 ? static_cast<float>(firstLives) / t->firstLives : 0.f);
        looks::setBool(shield.get(), "Die", true);
        looks::play(object(), destroyer);
        callLater("Spell", 0.2f);
    }
    // Rewritten every frame, after the break too, for as long as the marker exists.
    t->livePer = 1;
}

void shieldbuff::Spell() {
    // The unit is looked up again because it may be gone after the delay.
    if (tt::toy* t = toy.get()) looks::play(t->object(), spelled);
}

void shieldbuff::die() {
    world().destroy(object());
}

void damageBox::update() {
    if (eng::Object* cam = MainCamera.get()) transform().lookAt(cam->transform().position());
}

void skillBox::started() {
    // Copied once; later changes to the outer text are not followed.
    looks::setText(inside.get(), looks::text(outside.get()));
    looks::setColor(inside.get(), inColor);
}

void skillBox::update() {
    if (eng::Object* cam = MainCamera.get()) transform().lookAt(cam->transform().position());
}

void Billboard::started() {
    if (!_camera) _camera = mainCamera(world());
}

void Billboard::update() {
    eng::Object* cam = _camera.get();
    if (!cam) return;
    eng::Vec3 c = cam->transform().position();
    // Aiming at its own x removes any sideways part from the direction.
    transform().lookAt({transform().position().x, c.y, c.z});
}

void LocalScaler::started() {
    Swidth = static_cast<float>(world().options().screenWidth);
    Sheight = static_cast<float>(world().options().screenHeight);
    // The ratio is height over width: 1536x2048 gives 1.7 - 1.33 = 0.37 and a scale near 0.82,
    // while 1080x1920 gives a negative dif and no change.
    dif = Swidth > 0 ? 1.7f - Sheight / Swidth : 0;
    if (dif > 0) {
        if (eng::Object* m = mine.get()) {
            float s = 1 - 0.5f * dif;
            m->transform().localScale = {s, s, s};
        }
    }
}

void RealTimeDestroy::started() {
    world().destroy(object(), time);
}

} // namespace tt

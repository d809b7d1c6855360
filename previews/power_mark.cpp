/*
 * Hangs a glow and a head mark on an actor by cloning the templates held in a PowerLooks, and
 * removes them again. A PowerMark remembers its clones between calls, so it serves one actor at a
 * time, and level 1 has to come first because higher levels add no glow.
 */
#include "previews/power_mark.h"

#include "battle/unit_looks.h"
#include "engine/object.h"
#include "engine/render.h"
#include "engine/world.h"

namespace tt {

void PowerMark::raise(eng::Object& stageRoot, eng::Object& toy, int level, const PowerLooks& looks) {
    eng::World& w = toy.world();
    const eng::Vec3 head{0, looks.headHeight, 0};
    if (level <= 1) {
        // A mark raised twice at the first level replaces its parts rather than piling them up.
        clear();
        if (eng::Object* tpl = looks.SkinOnPr.get()) {
            eng::Object* glow = w.instantiate(*tpl, {}, eng::Quat{}, &stageRoot);
            // The search doesn't stop at a match, so with several "Husk" children the last one is
            // used.
            for (int i = 0; i < toy.childCount(); ++i)
                if (eng::Object* c = toy.child(i); c && c->tag() == "Husk") skinEffect = c;
            if (glow) {
                // The glow gets its skin before it is switched on, so it doesn't start without a
                // shape.
                if (auto* p = glow->getComponent<eng::ParticleSystem>()) p->shapeMesh = skinEffect;
                glow->transform().localPosition = {};
                glow->setActive(true);
                SkinOn = glow;
            }
        }
        looks::setMaterial(skinEffect.get(), 1, looks.skinnedMaterials);
        if (eng::Object* tpl = looks.HeadOnPr.get()) HeadOn = w.instantiate(*tpl, &toy);
    } else {
        // HeadOn is the one reference to the old mark; replacing it without destroying the object
        // would leave both over the head.
        if (eng::Object* old = HeadOn.get()) w.destroy(*old);
        HeadOn = {};
        if (eng::Object* tpl = looks.HeadOnPrMore.get()) {
            eng::Object* mark = w.instantiate(*tpl, &toy);
            // Set before the mark is activated below, so the burst plays with this level's count.
            if (mark && mark->childCount() > 0) looks::setBurst(mark->child(0), level);
            HeadOn = mark;
        }
    }
    if (eng::Object* mark = HeadOn.get()) {
        mark->transform().localPosition = head;
        mark->setActive(true);
    }
}

// The glow hangs under the stage root, not the actor, so it must be destroyed by name. Emptied
// references make a second call harmless.
void PowerMark::clear() {
    looks::setMaterial(skinEffect.get(), 1, "");
    for (eng::ObjectRef* r : {&HeadOn, &SkinOn}) {
        if (eng::Object* o = r->get()) o->world().destroy(*o);
        *r = {};
    }
}

PowerLooks powerLooks(eng::World& w, eng::Object& root, std::string material, float headHeight) {
    PowerLooks l;
    eng::Object& glow = w.createObject("SkinOnPr", &root, false);
    glow.addComponent<eng::ParticleSystem>().loop = true;
    l.SkinOnPr = glow;
    eng::Object& first = w.createObject("HeadOnPr", &root, false);
    first.addComponent<eng::ParticleSystem>().burstCount = 1;
    first.addComponent<eng::Shape>(eng::ShapeKind::Sphere, eng::Color::rgb8(255, 210, 90)).size = {
        0.25f, 0.25f, 0.25f};
    l.HeadOnPr = first;
    eng::Object& more = w.createObject("HeadOnPrMore", &root, false);
    // raise reaches this through child(0), so it must remain the first child.
    w.createObject("burst", &more).addComponent<eng::ParticleSystem>();
    more.addComponent<eng::Shape>(eng::ShapeKind::Sphere, eng::Color::rgb8(255, 150, 60)).size = {
        0.35f, 0.35f, 0.35f};
    l.HeadOnPrMore = more;
    l.skinnedMaterials = std::move(material);
    l.headHeight = headHeight;
    return l;
}

} // namespace tt

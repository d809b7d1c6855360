/*
 * Keeps one glow on one actor: light() makes the shell, the body skin and the head mark, restack()
 * swaps the head mark alone, and clear() takes everything away. clear() works from the three refs
 * held between calls, so light() calls it before overwriting them. A part whose template yields no
 * object is left out, and the others still light.
 */
#include "previews/glow_slot.h"

#include "engine/object.h"
#include "engine/world.h"

namespace tt {

namespace {
// Looks at direct children and keeps the last match. The Renderer test here is what lets light()
// use that component unchecked.
eng::Object* huskOf(eng::Object& toy) {
    eng::Object* found = nullptr;
    for (int i = 0; i < toy.childCount(); ++i)
        if (eng::Object* c = toy.child(i); c && c->tag() == "Husk" && c->getComponent<eng::Renderer>())
            found = c;
    return found;
}
} // namespace

void GlowSlot::light(eng::World& w, eng::Object& root, eng::Object& toy, const eng::Material& skin,
                     const std::string& shellPath, const std::string& headPath) {
    clear(w);
    if (eng::Object* shell = w.instantiate(shellPath, &root)) {
        shell->transform().localPosition = {};
        eng::Object* husk = huskOf(toy);
        // Set before the shell is activated, so it has the body's mesh from the start.
        if (auto* ps = shell->getComponent<eng::ParticleSystem>()) ps->shapeMesh = eng::ObjectRef(husk);
        shell->setActive(true);
        shell_ = eng::ObjectRef(shell);
    }
    if (eng::Object* husk = huskOf(toy)) {
        husk->getComponent<eng::Renderer>()->material(1) = skin;
        body_ = eng::ObjectRef(husk);
    }
    if (eng::Object* head = w.instantiate(headPath, &toy)) {
        head->transform().localPosition = {0, kHeadHeight, 0};
        head->setActive(true);
        head_ = eng::ObjectRef(head);
    }
}

void GlowSlot::restack(eng::World& w, eng::Object& toy, const std::string& headPath, int count) {
    if (eng::Object* old = head_.get()) w.destroy(*old);
    // Emptied before the new mark is made, so a failed instantiate leaves the slot without a mark.
    head_ = {};
    eng::Object* head = w.instantiate(headPath, &toy);
    if (!head) return;
    head->transform().localPosition = {0, kHeadHeight, 0};
    if (eng::Object* first = head->child(0))
        if (auto* ps = first->getComponent<eng::ParticleSystem>()) ps->burstCount = count;
    head->setActive(true);
    head_ = eng::ObjectRef(head);
}

void GlowSlot::clear(eng::World& w) {
    // Slot 1 goes back to a blank Material, not to what it held before light().
    if (eng::Object* body = body_.get())
        if (auto* r = body->getComponent<eng::Renderer>()) r->material(1) = eng::Material{};
    if (eng::Object* head = head_.get()) w.destroy(*head);
    if (eng::Object* shell = shell_.get()) w.destroy(*shell);
    shell_ = head_ = body_ = {};
}

void registerGlowTemplates(eng::World& w, const std::string& prefix, eng::Color colour) {
    eng::TemplateRegistry& t = w.templates();
    // The shell stands for all three templates, so a second call with the same prefix keeps the
    // first colour.
    if (t.has(prefix + "Shell")) return;
    t.add(prefix + "Shell", [colour](eng::World&, eng::Object& root) {
        root.setActive(false);
        auto& ps = root.addComponent<eng::ParticleSystem>();
        ps.loop = true;
        root.addComponent<eng::Shape>(eng::ShapeKind::Sphere, colour).size = {1.1f, 1.6f, 1.1f};
    });
    t.add(prefix + "Head", [colour](eng::World&, eng::Object& root) {
        root.setActive(false);
        root.addComponent<eng::Shape>(eng::ShapeKind::Sphere, colour).size = {0.3f, 0.3f, 0.3f};
    });
    t.add(prefix + "HeadMore", [colour](eng::World& world, eng::Object& root) {
        root.setActive(false);
        root.addComponent<eng::Shape>(eng::ShapeKind::Sphere, colour).size = {0.4f, 0.4f, 0.4f};
        world.createObject("Burst", &root).addComponent<eng::ParticleSystem>();
    });
}

} // namespace tt

/*
 * Finds objects by path, feeds pointer input through world steps and reads back what the scene
 * holds. Path lookups go through objectAt, while UI and object gestures are reduced to screen
 * points and end in tapScreen or dragScreen, which advance the world. pressButton instead calls
 * the button directly and takes no step of its own. When a path finds nothing, the actions log a
 * warning and the readers return a fallback value.
 */
#include "engine/testing.h"

namespace eng::testkit {

Object* objectAt(World& w, std::string_view path) {
    if (Object* o = w.find(path)) return o;
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    // For "Panel/Ok", first is "Panel" and rest is "Ok"; without a slash rest is empty and the
    // named object itself is the answer.
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Any root of that name (active or not), then any object of that name anywhere.
    for (Object* r : w.roots()) {
        if (r->name() != first) continue;
        if (rest.empty()) return r;
        // Several roots may share the name, so a failed child lookup moves on to the next root.
        if (Object* o = r->findChild(rest)) return o;
    }
    for (Object* r : w.roots()) {
        Object* base = r->name() == first ? r : r->findDescendant(first);
        if (!base) continue;
        if (rest.empty()) return base;
        if (Object* o = base->findChild(rest)) return o;
    }
    return nullptr;
}

bool pressButton(World& w, std::string_view path) {
    Object* o = objectAt(w, path);
    if (!o) {
        w.log().warning("pressButton: nothing at \"" + std::string(path) + "\"");
        return false;
    }
    auto* b = o->getComponent<Button>();
    return b && b->press();
}

// Takes two steps of dt: one with the pointer down, one after its release.
void tapScreen(World& w, Vec2 screen, float dt) {
    w.input().pressPointer(screen);
    w.step(dt);
    w.input().releasePointer();
    w.step(dt);
}

void dragScreen(World& w, Vec2 from, Vec2 to, float hold, int steps, float dt) {
    w.input().pressPointer(from);
    w.step(dt);
    // Starts at dt because the press step already counts towards the hold: hold 1 with dt 0.25
    // gives three more steps, four in all. dt must be above 0 whenever hold is.
    for (float t = dt; t < hold; t += dt)
        w.step(dt);
    steps = steps < 1 ? 1 : steps;
    for (int i = 1; i <= steps; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(steps);
        w.input().movePointer({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
        w.step(dt);
    }
    w.input().releasePointer();
    w.step(dt);
}

void dragUi(World& w, std::string_view fromPath, std::string_view toPath, float hold, int steps, float dt) {
    Object* a = objectAt(w, fromPath);
    Object* b = objectAt(w, toPath);
    if (!a || !b) {
        w.log().warning("dragUi: nothing at \"" + std::string(a ? toPath : fromPath) + "\"");
        return;
    }
    // Both centers are taken before the press, so a target that moves during the drag is not
    // followed.
    dragScreen(w, screenRectOf(*a).center(), screenRectOf(*b).center(), hold, steps, dt);
}

void tapUi(World& w, std::string_view path, float dt) {
    Object* o = objectAt(w, path);
    if (!o) {
        w.log().warning("tapUi: nothing at \"" + std::string(path) + "\"");
        return;
    }
    tapScreen(w, screenRectOf(*o).center(), dt);
}

Vec2 tapObject(World& w, const Camera& cam, const Object& target, float dt) {
    Vec3 p = target.transform().position();
    // The collider's center is preferred because the object's origin may lie away from its body,
    // outside what a ray can hit.
    if (auto* c = target.getComponent<Collider>()) p = c->worldCenter();
    Vec3 s = cam.worldToScreenPoint(p);
    Vec2 screen{s.x, s.y};
    tapScreen(w, screen, dt);
    return screen;
}

std::string textAt(World& w, std::string_view path) {
    Object* o = objectAt(w, path);
    if (o) {
        // The order matters: an input field's own text is read only when neither kind of text
        // component is found.
        if (auto* t = o->getComponentInChildren<Text>(true)) return t->text;
        if (auto* t = o->getComponentInChildren<WorldText>(true)) return t->text;
        if (auto* f = o->getComponentInChildren<InputField>(true)) return f->text();
    }
    return "(no text at " + std::string(path) + ")";
}

float fillAt(World& w, std::string_view path) {
    Object* o = objectAt(w, path);
    auto* img = o ? o->getComponent<Image>() : nullptr;
    // -1 marks a missing object or image, which keeps it apart from an empty fill of 0.
    return img ? img->fillAmount() : -1.f;
}

Color colorAt(World& w, std::string_view path) {
    Object* o = objectAt(w, path);
    if (!o) return Color::white();
    if (auto* g = o->getComponent<Graphic>()) return g->color;
    if (auto* t = o->getComponent<WorldText>()) return t->color;
    return Color::white();
}

bool activeAt(World& w, std::string_view path) {
    Object* o = objectAt(w, path);
    return o && o->activeInHierarchy();
}

std::vector<std::string> logMessages(World& w, LogKind kind) {
    std::vector<std::string> out;
    for (auto& e : w.log().entries())
        if (e.kind == kind) out.push_back(e.message);
    return out;
}

int errorCount(World& w) {
    return w.log().count(LogKind::Error) + w.log().count(LogKind::Assert) + w.log().count(LogKind::Exception);
}

int audioPlays(World& w, std::string_view clip) {
    return w.audio().plays(clip);
}

} // namespace eng::testkit

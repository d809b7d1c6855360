/*
 * Builds the screen parts by stacking small builders: place makes the object and its rectangle,
 * panel adds a picture, and button and iconButton add a click and its tap on top of a panel. Each
 * builder returns the new object, so a caller can go on adjusting it or hang children under it.
 * What a button wears comes from one table row per face, which the caller's ButtonLook can
 * override in size and ink. Popup roots are stretched over their canvas instead of placed, and
 * carry an animator that startClosing sets going.
 */
#include "ui/kit.h"

#include <algorithm>
#include <memory>

#include "engine/animator.h"
#include "records/captions.h"

namespace ui {

namespace {

std::shared_ptr<const eng::AnimatorController> closingController() {
    auto c = std::make_shared<eng::AnimatorController>("popup");
    c->addState("Shown", 1, true);
    c->addState("Closing", kCloseSeconds, false);
    c->onBool("close", true, "Closing", "Shown");
    // The event sits at the very end of the Closing state, and both take their time from
    // kCloseSeconds, so a changed length moves them together.
    c->addEvent("Closing", kCloseSeconds, "Closed");
    return c;
}

// How each face draws: its picture, the name of its caption's child, the margin kept between the
// caption and the button's edge, and the caption's size and ink. A card's caption shrinks with a low
// button (the shop's small tiles) so it still fits on one line.
struct FaceStyle {
    const char* image;
    const char* label;
    // The total for both sides: half goes to each edge, so {16, 8} leaves 8 units left and right
    // and 4 above and below.
    eng::Vec2 margin;
    int fontSize;
    float fontPerHeight; // 0: always fontSize; else that share of the height, at most fontSize
    eng::Color ink;
};

// In the order of Face.
const FaceStyle& faceStyle(Face f) {
    // Rows are found by the enumerator's value, so a new Face needs its row at the same position,
    // or the lookup takes another face's row or runs past the end. Being static, the table
    // outlives the reference handed out.
    static const FaceStyle faces[] = {
        {"", "Label", {0, 0}, 40, 0, kInk},                     // Flat
        {"Loading/Button", "Label", {0, 0}, 44, 0, kButtonInk}, // Drawn
        {"UI/button", "Text", {16, 8}, 44, 0.45f, kPaper},      // Card
        {"UI/bar", "Label", {40, 20}, 40, 0, kButtonInk},       // Bar
        {"UI/button", "Label", {0, 0}, 36, 0, kPaper},          // Tile
    };
    return faces[static_cast<int>(f)];
}

} // namespace

std::optional<eng::Color> gradeTint(std::string_view grade) {
    for (const GradeTint& g : kGradeTints)
        if (g.word == grade) return g.color;
    return std::nullopt;
}

eng::Object& place(eng::Object& parent, const std::string& name, eng::Vec2 size, eng::Vec2 offset) {
    eng::World& w = parent.world();
    eng::Object& o = w.createObject(name, &parent);
    auto& rt = o.addComponent<eng::RectTransform>();
    rt.sizeDelta = size;
    rt.anchoredPosition = offset;
    return o;
}

eng::Object& panel(eng::Object& parent, const std::string& name, eng::Vec2 size, eng::Vec2 offset,
                   eng::Color color, const std::string& image) {
    eng::Object& o = place(parent, name, size, offset);
    auto& img = o.addComponent<eng::Image>(image);
    img.color = color;
    return o;
}

eng::Object& caption(eng::Object& parent, const std::string& name, const std::string& key, eng::Vec2 size,
                     eng::Vec2 offset, int fontSize, eng::Color color) {
    eng::Object& o = place(parent, name, size, offset);
    eng::Text& t = Vaultmere::captionLabel(o, key);
    t.fontSize = fontSize;
    t.color = color;
    return o;
}

eng::Object& text(eng::Object& parent, const std::string& name, const std::string& value, eng::Vec2 size,
                  eng::Vec2 offset, int fontSize, eng::Color color) {
    eng::Object& o = place(parent, name, size, offset);
    auto& t = o.addComponent<eng::Text>(value);
    t.fontSize = fontSize;
    t.color = color;
    // Markup in a value set by code then shows as plain characters; figure switches this back on
    // for its own texts.
    t.richText = false;
    return o;
}

eng::Object& figure(eng::Object& parent, const std::string& name, eng::Vec2 size, eng::Vec2 offset,
                    int fontSize, eng::Color color) {
    eng::Object& o = text(parent, name, "", size, offset, fontSize, color);
    o.getComponent<eng::Text>()->richText = true;
    return o;
}

eng::Object& field(eng::Object& parent, const std::string& name, const std::string& placeholderKey,
                   eng::Vec2 size, eng::Vec2 offset, const std::string& image) {
    eng::Object& f = panel(parent, name, size, offset, eng::Color::white(), image);
    f.addComponent<eng::InputField>();
    Vaultmere::captionKey(f, placeholderKey);
    return f;
}

// The button component must already be on the object, as it is used without a check. Each
// constructor fills at most one of the three forms, and an empty Tap or an empty function adds no
// listener.
void Tap::attach(eng::Object& b) const {
    auto& click = *b.getComponent<eng::Button>()->onClick;
    if (plain_) click.addListener(plain_);
    if (withButton_)
        click.addListener([ref = eng::ObjectRef(&b), f = withButton_] {
            if (eng::Object* o = ref.get()) f(*o);
        });
    if (target_) click.add(eng::ObjectRef(target_), op_);
}

eng::Object& button(eng::Object& parent, const std::string& name, const std::string& key, eng::Vec2 size,
                    eng::Vec2 offset, ButtonLook look, Tap tap) {
    const FaceStyle& f = faceStyle(look.face);
    eng::Object& b = panel(parent, name, size, offset, look.color, f.image);
    b.addComponent<eng::Button>();
    tap.attach(b);
    // A size in the look wins, then the share of the height, then the face's own size. A card 50
    // high gets 50 * 0.45 = 22.5, cut to 22; one 120 high would get 54 and is held at 44.
    const int fontSize = look.fontSize > 0 ? look.fontSize
                         : f.fontPerHeight > 0
                             ? static_cast<int>(std::min(size.y * f.fontPerHeight, float(f.fontSize)))
                             : f.fontSize;
    eng::Object& l = caption(b, f.label, key, size - f.margin, {0, 0}, fontSize, look.ink.value_or(f.ink));
    auto& rt = *l.getComponent<eng::RectTransform>();
    // From here the caption follows the button's rectangle, inset by half the margin on each side:
    // a card's offsets become {8, 4} and {-8, -4}.
    rt.stretch();
    rt.setOffsetMin(f.margin * 0.5f);
    rt.setOffsetMax(f.margin * -0.5f);
    return b;
}

eng::Object& iconButton(eng::Object& parent, const std::string& name, const std::string& icon, eng::Vec2 size,
                        eng::Vec2 offset, Tap tap, eng::Color tint) {
    eng::Object& b = panel(parent, name, size, offset, tint, icon);
    b.getComponent<eng::Image>()->preserveAspect = true;
    b.addComponent<eng::Button>();
    tap.attach(b);
    return b;
}

eng::Object& popupRoot(eng::Object& canvas, const std::string& name) {
    eng::Object& root = canvas.world().createObject(name, &canvas);
    auto& rt = root.addComponent<eng::RectTransform>();
    rt.stretch();
    // Negative minimum and positive maximum push the edges outwards, so on a 1080 x 1920 canvas
    // the backdrop measures 1280 x 2120.
    rt.setOffsetMin({-100, -100});
    rt.setOffsetMax({100, 100});
    root.addComponent<eng::Image>().color = kDim;
    root.addComponent<eng::Animator>(closingController());
    root.setAsLastSibling();
    return root;
}

void startClosing(eng::Object& root) {
    // This just sets the flag and returns while the root still exists; a root without an animator
    // is left as it is.
    if (auto* a = root.getComponent<eng::Animator>()) a->setBool("close", true);
}

} // namespace ui

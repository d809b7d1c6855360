#include "cards/panel_kit.h"

#include "records/captions.h"

namespace tt::cardkit {

std::optional<eng::Color> gradeTint(const std::string& grade) {
    if (grade == "pawn") return eng::Color::rgb8(120, 128, 140);
    if (grade == "rook") return eng::Color::rgb8(74, 155, 232);
    if (grade == "bishop") return eng::Color::rgb8(63, 154, 72);
    if (grade == "knight") return eng::Color::rgb8(214, 128, 52);
    if (grade == "queen") return eng::Color::rgb8(164, 94, 224);
    if (grade == "king") return eng::Color::rgb8(200, 150, 50);
    if (grade == "joker") return eng::Color::rgb8(214, 72, 66);
    return std::nullopt;
}

eng::Object& place(eng::Object& parent, const std::string& name, eng::Vec2 size, eng::Vec2 offset) {
    eng::Object& o = parent.world().createObject(name, &parent);
    auto& rt = o.addComponent<eng::RectTransform>();
    rt.sizeDelta = size;
    rt.anchoredPosition = offset;
    return o;
}

eng::Object& box(eng::Object& parent, const std::string& name, eng::Vec2 size, eng::Vec2 offset,
                 eng::Color color, const std::string& sprite) {
    eng::Object& o = place(parent, name, size, offset);
    o.addComponent<eng::Image>(sprite).color = color;
    return o;
}

eng::Object& words(eng::Object& parent, const std::string& name, const std::string& key, eng::Vec2 size,
                   eng::Vec2 offset, int fontSize, eng::Color color) {
    eng::Object& o = place(parent, name, size, offset);
    eng::Text& t = Vaultmere::captionLabel(o, key);
    t.fontSize = fontSize;
    t.color = color;
    return o;
}

eng::Object& figure(eng::Object& parent, const std::string& name, eng::Vec2 size, eng::Vec2 offset,
                    int fontSize, eng::Color color) {
    eng::Object& o = place(parent, name, size, offset);
    auto& t = o.addComponent<eng::Text>();
    t.fontSize = fontSize;
    t.color = color;
    return o;
}

eng::Object& tapButton(eng::Object& parent, const std::string& name, const std::string& key, eng::Vec2 size,
                       eng::Vec2 offset, eng::Color color, std::function<void(eng::Object&)> action) {
    eng::Object& b = box(parent, name, size, offset, color, "UI/button");
    auto& btn = b.addComponent<eng::Button>();
    btn.onClick->addListener([ref = eng::ObjectRef(&b), action] {
        if (eng::Object* o = ref.get()) action(*o);
    });
    words(b, "Text", key, size - eng::Vec2{16, 8}, {0, 0}, static_cast<int>(std::min(size.y * 0.45f, 44.f)),
          kPaper);
    return b;
}

} // namespace tt::cardkit

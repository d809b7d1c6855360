#include "lobby/scroll_drag.h"

#include <algorithm>

#include "engine/input.h"
#include "engine/world.h"

namespace tt {

void ScrollDrag::beginDrag(const eng::PointerEvent& e) {
    auto* sv = object().getComponent<eng::ScrollView>();
    startY_ = e.position.y;
    startContent_ = sv ? sv->contentPosition().y : 0;
}

namespace {
// Screen pixels per canvas unit of the content: its drawn height over its own.
float scaleOf(const eng::Object& content) {
    const auto* crt = content.getComponent<eng::RectTransform>();
    return crt && crt->sizeDelta.y > 0 ? eng::screenRectOf(content).h / crt->sizeDelta.y : 1;
}
} // namespace

void ScrollDrag::scrollTo(float y) {
    auto* sv = object().getComponent<eng::ScrollView>();
    if (!sv || !sv->content) return;
    const float scale = scaleOf(*sv->content);
    const float maxY =
        std::max(0.f, (eng::screenRectOf(*sv->content).h - eng::screenRectOf(object()).h) / scale);
    sv->setContentPosition({sv->contentPosition().x, std::clamp(y, 0.f, maxY)});
}

void ScrollDrag::drag(const eng::PointerEvent& e) {
    auto* sv = object().getComponent<eng::ScrollView>();
    if (!sv || !sv->content) return;
    scrollTo(startContent_ + (e.position.y - startY_) / scaleOf(*sv->content));
}

void ScrollDrag::update() {
    const eng::Input& in = world().input();
    if (in.wheel() == 0) return;
    auto* sv = object().getComponent<eng::ScrollView>();
    if (!sv || !sv->content || !eng::screenRectOf(object()).contains(in.pointerPosition())) return;
    // Only what the pointer is over: a popup above the view keeps the wheel.
    const eng::Object* top = world().service<eng::UiSystem>().raycast(in.pointerPosition());
    if (!top || !top->isChildOf(object())) return;
    // The wheel turned away from the player shows what lies above.
    scrollTo(sv->contentPosition().y - in.wheel() * kWheelStep);
}

} // namespace tt

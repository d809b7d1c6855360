#pragma once
// What makes a scroll view of the lobby scroll: a drag on it or on anything in it that does not take
// the drag itself moves its content up and down, and so does the mouse wheel over it, kept inside the
// content. Every lobby scroll view carries one.
//
//   view.addComponent<eng::ScrollView>().content = content.ref();
//   view.addComponent<tt::ScrollDrag>();

#include "engine/ui.h"

namespace tt {

// How far one wheel notch scrolls, in canvas units: about a row of the roster or the shop.
inline constexpr float kWheelStep = 160;

class ScrollDrag : public eng::PointerHandler {
  public:
    ScrollDrag() = default;
    ScrollDrag(const ScrollDrag&) = default;
    bool handlesDrag() const override { return true; }
    void beginDrag(const eng::PointerEvent& e) override;
    void drag(const eng::PointerEvent& e) override;
    void update() override;

  private:
    // Moves the content to `y` canvas units from its top, kept inside it.
    void scrollTo(float y);
    float startY_ = 0, startContent_ = 0;
};

} // namespace tt

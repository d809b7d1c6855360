#pragma once
// changeUI: paints the Zero screen in the local side's art when it is enabled: the own slot row, the
// opponent's slot, the two count displays and the lucky cards take red art for red, blue art for blue.

#include "engine/component.h"
#include "engine/handle.h"
#include "match/match_ui.h"

#include <vector>

namespace tt {

class changeUI : public eng::Component {
  public:
    std::vector<eng::ObjectRef> mSlot, mSlotBack, mSlotFinger;
    eng::ObjectRef eSlot, roundLeft, roundRight, cardPot;
    mui::Rgba red{200, 40, 40, 255}, blue{40, 90, 200, 255};
    mui::Rgba fingerRed{255, 120, 120, 255}, fingerBlue{120, 170, 255, 255};
    mui::Rgba cardRed{170, 20, 20, 255}, cardBlue{20, 60, 170, 255};

    void enabled() override;
};

} // namespace tt

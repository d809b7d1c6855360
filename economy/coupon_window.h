#pragma once
// The coupon window (template "Load/Notification/CouponChecker"): the player types a code and taps
// confirm; the code is redeemed and its grant written on the back end (economy/coupon_redeem.h), and
// only then credited on the device. A refused or failed code shows its message in the window, which
// stays open for another try.

#include "lobby/small_popups.h" // kCouponTemplate, the name the settings popup opens
#include <string>
#include <vector>

#include "economy/coupon_redeem.h"
#include "engine/world.h"

namespace tt {

class CouponChecker : public eng::Component {
  public:
    CouponChecker() = default;
    CouponChecker(const CouponChecker&) = default;
    std::vector<shop::CouponRow> CpList;
    bool busy = false;

    void enabled() override;
    void Get();
    void Out();
    TT_OPS(CouponChecker, eng::Component, TT_OP(Get), TT_OP(Out))

  private:
    void say(const char* captionKey);
};

void registerCouponWindow(eng::World& world);

} // namespace tt

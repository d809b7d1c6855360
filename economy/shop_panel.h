#pragma once
// The shop page's sale desk and its purchase window.
//
// `upperShop` (on "LobbyCanvas" / "Scaler" / "Main") keeps the six rotating offers: at each lobby
// showing it draws a new set when the change is due (only a full set is kept), restores them from
// "ShopData" onto the desk "SaleDesk" of the shop content and runs the countdown "SlotTime". A tap on
// an offer tile opens the purchase window "ShopBuy"; the window keeps the offer it opened with, so a
// purchase buys what it shows and is refused when the shop has changed the offer since. The buy button
// is off while the write is on its way; the local record changes only after the back end took it.

#include <optional>
#include <string>
#include <vector>

#include "economy/shop_rules.h"
#include "engine/world.h"
#include "lobby/hand_offs.h"

namespace tt {

inline constexpr const char* kShopBuyObject = "ShopBuy";
inline constexpr const char* kSaleDeskPath = "SaleDesk";
// The two package banners under the desk take turns, each shown this long.
inline constexpr float kPackBannerSeconds = 10.f;
inline constexpr const char* kPackBandPath = "PackBand";

class upperShop : public eng::Component {
  public:
    upperShop() = default;
    upperShop(const upperShop&) = default;

    std::vector<shop::Offer> shopList;
    bool checkedShop = false;
    float timeLeft = 0;
    eng::ObjectRef content; // the shop content, handed over by the lobby boot
    // The banner shown next (0 the starter pack, 1 the elf puzzle pack) and the seconds to the swap;
    // the starter pack shows first, for a whole turn.
    int packNum = 0;
    float packTimeLeft = kPackBannerSeconds;

    void wireUpperShop(eng::Object* shopContent);
    void upperShopAwake();
    void blackOut(int pnum);
    void fixedStep() override;

    // Opens the purchase window of offer `pnum` (1 to 6) unless it is sold out.
    void openOffer(int pnum);
    bool soldOut(int pnum) const;

    TT_OPS(upperShop, eng::Component, TT_OP_FOR(handoff::kWireUpperShop, wireUpperShop),
           TT_OP_FOR(handoff::kUpperShopAwake, upperShopAwake), TT_OP(blackOut))

  private:
    eng::DateTime now() const;
    bool refresh(eng::DateTime at);
    void changeShop();
    void showCountdown();
    void swapBanner();
    std::vector<bool> sold_ = std::vector<bool>(shop::kOfferCount, false);
};

// The purchase window of one rotating offer.
class ShopBuyWindow : public eng::Component {
  public:
    ShopBuyWindow() = default;
    ShopBuyWindow(const ShopBuyWindow&) = default;
    int pnum = 0;
    shop::Offer shown;
    eng::ObjectRef shopOwner; // the object carrying upperShop
    bool busy = false;

    void purchase();
    void Out();
    void destroyed() override;
    TT_OPS(ShopBuyWindow, eng::Component, TT_OP(purchase), TT_OP(Out))

  private:
    void say(const char* captionKey);
};

// Shows the caption `captionKey` on the window's "Box" / "Message" line (the shop's windows' warnings).
void showWindowMessage(eng::Object& window, const char* captionKey);

// Adds the sale desk to the shop page and `upperShop` to the lobby.
void registerShop(eng::World& world);

} // namespace tt

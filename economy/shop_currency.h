#pragma once
// The shop page's currency shop: the two packages and six money packs sold through the phone store,
// the three time-chip bundles and the three kinds of tickets sold for money, and the package reveal.
//
// `ShopAnim` (on the shop content) is the lobby's copy of the shop catalogue, loaded from "ShopData"
// at every lobby start, and marks the packages already bought. `inappManager` (also on the content)
// starts store purchases from the buy buttons and grants them through the back end
// (economy/store_layer.h); the grant on the back end comes first, the device's credit, the package
// mark and the reveal after it. At every lobby start it grants what the back end keeps pending and
// the store still holds unconfirmed, once.
//
// `ShopInfo` is the purchase window of a bundle or a ticket kind: the price is read from the
// catalogue copy when the window opens and tested by the server; the buy button is off while the
// write is on its way, so a double press buys once.

#include <string>
#include <string_view>

#include "economy/store_layer.h"
#include "engine/world.h"
#include "lobby/hand_offs.h"
#include "records/records.h"

namespace tt {

inline constexpr const char* kShopInfoObject = "ShopInfo";
inline constexpr const char* kPackageRevealObject = "PackageReveal";
inline constexpr const char* kCurrencyShopPath = "CurrencyShop";
// The line over the money offers that says the store offers nothing here (the desktop's store).
inline constexpr const char* kStoreNoneObject = "StoreNone";

// The World's phone store: what the app (or a test) attached, else one that offers nothing.
void attachStore(eng::World& world, store::StoreProvider& provider);
store::StoreProvider& storeOf(eng::World& world);

// On a group of tiles on the shop's scroll content, which runs on far past the scroll view's viewport:
// each tile is shown only while it stands wholly inside the viewport, so nothing off the view is drawn
// or tapped.
class ViewportTiles : public eng::Component {
  public:
    ViewportTiles() = default;
    ViewportTiles(const ViewportTiles&) = default;
    void lateUpdate() override;
};

class ShopAnim : public eng::Component {
  public:
    ShopAnim() = default;
    ShopAnim(const ShopAnim&) = default;
    Vaultmere::ShopSd shopSd;
    bool packageFirst = false, packageSecond = false;

    void checkShopAwake();
    void BuyingPackageFirst();
    void BuyingpackageSecond();
    // The catalogue's value and price of a product ("HandMoney", "TimeAtm", "GoldenTicket", ...); 0 for
    // any other name.
    int valueOf(std::string_view product) const;
    int priceOf(std::string_view product) const;
    TT_OPS(ShopAnim, eng::Component, TT_OP_FOR(handoff::kCheckShopAwake, checkShopAwake),
           TT_OP(BuyingPackageFirst), TT_OP(BuyingpackageSecond))

  private:
    void bought(bool first); // marks a package sold and stores its flag
    void markPackages();
    void fillTiles();
};

class inappManager : public eng::Component {
  public:
    inappManager() = default;
    inappManager(const inappManager&) = default;
    int productValue = 0;
    bool busy = false;

    // Grants what the back end keeps pending and the store still holds unconfirmed (at lobby start).
    void resumeGrants();
    void BuyProductID(const std::string& productId);
    void packMoneyTimeChip();
    TT_OPS(inappManager, eng::Component, TT_OP(BuyProductID), TT_OP(packMoneyTimeChip))

  private:
    void applied(const store::Purchase& p, const store::ProductGrant& g);
};

// The purchase window of a time-chip bundle ("TimeAtm", "TimeBag", "TimeChip") or a ticket kind
// ("GoldenTicket", "SilverTicket", "BronzeTicket").
class ShopInfo : public eng::Component {
  public:
    ShopInfo() = default;
    ShopInfo(const ShopInfo&) = default;
    std::string productName;
    int productValue = 0, productPurch = 0;
    int ticketCount = 1;
    bool busy = false;

    bool ticket() const;
    void RightClick();
    void LeftClick();
    void TimePurchased();
    void Out();
    TT_OPS(ShopInfo, eng::Component, TT_OP(RightClick), TT_OP(LeftClick), TT_OP(TimePurchased), TT_OP(Out))

  private:
    void showCount();
    void say(const char* captionKey);
};

// The package reveal's timeline (seconds from its showing): the box pops open, its ribbon comes off,
// the pack's book drops in and the congratulation plays; then the reveal idles (the elf pack's nine
// piece counters pop up one after another) until a tap closes it. Long enough for each step to be seen,
// short enough that a player who buys twice is not kept waiting.
inline constexpr float kRevealRibbonAt = 0.35f, kRevealBookAt = 0.7f, kRevealCongratulateAt = 1.1f,
                       kRevealOpenSeconds = 1.5f, kRevealCloseSeconds = 0.3f;
// Each of the elf pack's piece counters pops in this long after the one before it.
inline constexpr float kElfCounterStagger = 0.08f, kElfCounterPopSeconds = 0.25f;
inline constexpr const char* kPopOpenClip = "Sound/Sfx/Package/PopOpen";
inline constexpr const char* kRibbonOpenClip = "Sound/Sfx/Package/RibbonOpen";
inline constexpr const char* kDropBookClip = "Sound/Sfx/Package/DropBook";
inline constexpr const char* kConglatulaClip = "Sound/Sfx/Package/Conglatula";

// The package reveal, on "LobbyCanvas" / "PackageReveal": its animator raises the steps below as
// events; a tap sets "Close" and the closing ends with `close`, which sends "packMoneyTimeChip" to the
// object that granted the pack (its fly-ins) and removes the reveal.
class PackageScript : public eng::Component {
  public:
    PackageScript() = default;
    PackageScript(const PackageScript&) = default;
    eng::ObjectRef packMoneyTimeChip;
    void PopOpen();
    void RibbonOpen();
    void DropBook();
    void Conglatula();
    void puzzlePackIdle();
    void outer();
    void close();
    void update() override;
    TT_OPS(PackageScript, eng::Component, TT_OP(PopOpen), TT_OP(RibbonOpen), TT_OP(DropBook),
           TT_OP(Conglatula), TT_OP(puzzlePackIdle), TT_OP(outer), TT_OP(close))

  private:
    bool closed_ = false;
};

// One of the elf pack's nine piece counters: pops in once its animator is on.
class ElfCounter : public eng::Component {
  public:
    ElfCounter() = default;
    ElfCounter(const ElfCounter&) = default;
    int index = 0;
    void update() override;

  private:
    float t_ = 0;
};

// Opens the reveal of `pack` under "LobbyCanvas", telling `granter` when it closes.
eng::Object* showPackageReveal(eng::World& world, store::ProductGrant pack, eng::Object& granter);
// The shop content, whose store handler answers a closing reveal with the pack's fly-ins (for a
// granter that does not stay, as the coupon window, which closes as the reveal opens).
eng::Object* packFlyInsOf(eng::World& world);

// Adds the currency shop to the shop page.
void registerCurrencyShop(eng::World& world);

} // namespace tt

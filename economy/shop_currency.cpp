/*
 * Builds the currency part of the lobby shop and carries its purchases through. buildCurrency()
 * lays out tiles with blank figures; ShopAnim::checkShopAwake() later loads the saved catalogue,
 * fills them in and resumes unfinished grants. A store product runs from its tile through
 * inappManager::BuyProductID() and StoreGrants to applied(), which updates the lobby and then
 * flies money in or opens the package reveal, a timeline whose events call PackageScript by name.
 * Bundles and tickets open a ShopInfo window instead, which asks the backend first and changes the
 * device's figures only after a good reply.
 */
#include "economy/shop_currency.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <tuple>

#include "economy/fly_in.h"
#include "economy/reward_screens.h"
#include "economy/shop_panel.h"
#include "economy/shop_purchase.h"
#include "engine/animator.h"
#include "engine/audio.h"
#include "lobby/lobby_scene.h"
#include "lobby/lobby_sv.h"
#include "records/captions.h"
#include "records/saver.h"
#include "services/backend/client.h"
#include "services/backend/world_client.h"
#include "ui/kit.h"
#include "ui/op_name.h"
#include "ui/scenes.h"

namespace tt {

namespace {

// Full path of the object that carries both ShopAnim and inappManager. Button callbacks look it up
// at the moment of the click, so it must keep matching the place where buildCurrency() adds the
// two components.
constexpr const char* kContentPath = "LobbyCanvas/Scaler/Main/Sub4/Scaler/Scroll View/Viewport/Content";

// A store product's tile: its id, the catalogue row its value comes from (money packs), the
// package's sold mark and its picture.
struct StoreTile {
    // Also the name of the tile's object, by which markPackages() and fillTiles() find it again.
    const char* productId;
    const char* catalogue; // money packs: the catalogue product
    const char* title;     // packages: the caption of their name
    const char* picture;
};
// Each row fills either the catalogue or the title and leaves the other as "". The code tests the
// first character, so an unused field must be an empty string and not null. A row's index decides
// its place in the grid.
constexpr std::array<StoreTile, 8> kStoreTiles = {{
    {"starterpack", "", "shop.pack.starter", "Common_Toy/SquarePic/Waldo"},
    {"elfpuzzlepack", "", "shop.pack.elf", "Castle/ELF"},
    {"handmoney", "HandMoney", "", "Currency/Gold"},
    {"moneystuff", "BunchMoney", "", "Currency/Gold"},
    {"piggibank", "PiggyBank", "", "Currency/Gold"},
    {"moneysuitcase", "MoneyCase", "", "Currency/Gold"},
    {"moneyinsafe", "MoneySafe", "", "Currency/Gold"},
    {"moneymountine", "MoneyMountine", "", "Currency/Gold"},
}};

// Bundles and tickets, sold for money in a purchase window: the tile's name is the product.
struct MoneyTile {
    // One string serves as the tile's object name, as the key for valueOf() and priceOf(), and as
    // the product name sent to the backend.
    const char* product;
    const char* picture;
    // Null marks a bundle. The code here tests the field only for null, to choose between the
    // ticket and the bundle behaviour.
    const char* ticketColumn; // tickets: their column of "userTicket"
};
constexpr std::array<MoneyTile, 6> kMoneyTiles = {{
    {"TimeAtm", "Currency/TimeChip", nullptr},
    {"TimeBag", "Currency/TimeChip", nullptr},
    {"TimeChip", "Currency/TimeChip", nullptr},
    // The tickets as the battle's rewards draw them.
    {"GoldenTicket", "Reward/GoldTicket", "gold"},
    {"SilverTicket", "Reward/SilverTicket", "silver"},
    {"BronzeTicket", "Reward/BronzTicket", "bronz"},
}};
// Exact, case-sensitive match; null for a product outside the table. The result points into a
// constant table, so it can be kept for as long as the program runs.
const MoneyTile* moneyTile(std::string_view product) {
    for (const MoneyTile& t : kMoneyTiles)
        if (product == t.product) return &t;
    return nullptr;
}

// Store tiles: two rows of four in the money row's band; bundles and tickets: two rows of three below
// the time-chip row.
constexpr eng::Vec2 kStoreTileSize{240, 112};
// The tiles stand 330 apart both ways, which leaves gaps of 30; a larger size needs a wider step
// in buildCurrency().
constexpr eng::Vec2 kMoneyTileSize{300, 300};

// Takes null so that a findChild() result can be passed straight in; an object without a Text is
// left alone too.
void setText(eng::Object* o, const std::string& t) {
    if (!o) return;
    if (auto* text = o->getComponent<eng::Text>()) text->text = t;
}

// Null when the lobby object or its component is absent, so callers test the result before they
// touch any balance.
LobbySv* lobbyOf(eng::World& w) {
    eng::Object* o = w.find(kLobbySvObject);
    return o ? o->getComponent<LobbySv>() : nullptr;
}

ShopAnim* catalogueOf(eng::World& w) {
    eng::Object* o = w.find(kContentPath);
    return o ? o->getComponent<ShopAnim>() : nullptr;
}

// Height of one of the panel's own rows, from which the tiles below are measured. A missing row
// counts as 0, which places the tiles relative to the content's origin instead of failing.
float rowY(eng::Object& content, const char* row) {
    eng::Object* o = content.findChild(row);
    auto* rt = o ? o->getComponent<eng::RectTransform>() : nullptr;
    return rt ? rt->anchoredPosition.y : 0.f;
}

void setInteractable(eng::Object* o, bool on) {
    if (auto* b = o ? o->getComponent<eng::Button>() : nullptr) b->interactable = on;
}

// Creates objects and callbacks only. The numbers stay blank here because the catalogue record is
// loaded later, by checkShopAwake(), which finds the tiles by the names given in this function.
void buildCurrency(eng::World&, eng::Object& root) {
    eng::Object* content = root.findChild("Scroll View/Viewport/Content");
    if (!content) return;
    content->addComponent<ShopAnim>();
    content->addComponent<inappManager>();
    eng::Object& shopRoot = ui::place(*content, kCurrencyShopPath, {1040, 10}, {0, 0});
    shopRoot.addComponent<ViewportTiles>();
    const float money = rowY(*content, "MoneyOffers"), time = rowY(*content, "TimeOffers");
    for (std::size_t i = 0; i < kStoreTiles.size(); ++i) {
        const StoreTile& s = kStoreTiles[i];
        // Four to a row: index 5 is column 1 of row 1, so x is -390 + 260 = -130 and y is money -
        // 110 - 125 = money - 235.
        const float x = -390.f + 260.f * static_cast<float>(i % 4),
                    y = money - 110.f - 125.f * static_cast<float>(i / 4);
        eng::Object& tile = ui::place(shopRoot, s.productId, kStoreTileSize, {x, y});
        ui::panel(tile, "Back", kStoreTileSize, {0, 0}, ui::kBoard, "UI/panel");
        ui::panel(tile, "Picture", {80, 80}, {-70, 0}, eng::Color::rgb8(255, 255, 255), s.picture);
        if (*s.title)
            ui::caption(tile, "Value", s.title, {150, 60}, {45, 22}, 20, ui::kGold);
        else
            ui::figure(tile, "Value", {140, 50}, {45, 25}, 30, ui::kGold);
        // The callback keeps its own copy of the id and finds the manager when pressed, so it
        // holds no pointer to a component that could be gone by then.
        const std::string id = s.productId;
        ui::button(tile, "Buy", "shop.buy", {130, 44}, {45, -28}, {ui::Face::Card, ui::kGood},
                   [id](eng::Object& b) {
                       if (auto* m = b.world().find(kContentPath))
                           if (auto* in = m->getComponent<inappManager>()) in->BuyProductID(id);
                   });
        // Packages can be bought once, so only they get a cover. It starts hidden, and
        // markPackages() switches it from the saved flags.
        if (!*s.catalogue) {
            eng::Object& sold =
                ui::panel(tile, "Sold", kStoreTileSize, {0, 0}, eng::Color::rgb8(0, 0, 0, 170), "UI/panel");
            ui::caption(sold, "Text", "shop.bought", {220, 60}, {0, 0}, 30, ui::kShort);
            sold.setActive(false);
        }
    }
    // Over the money offers, hidden unless the store offers none of them: why their buy buttons are off.
    // (The holder is the tile the viewport shows and hides; the line's own switch is the store's.)
    eng::Object& noneHolder = ui::place(shopRoot, "StoreNote", {900, 50}, {0, money + 70});
    ui::caption(noneHolder, kStoreNoneObject, "shop.store.none", {900, 50}, {0, 0}, 28, ui::kShort)
        .setActive(false);
    for (std::size_t i = 0; i < kMoneyTiles.size(); ++i) {
        const MoneyTile& m = kMoneyTiles[i];
        // Three to a row: index 4 is column 1 of row 1, so x is 0 and y is time - 220 - 330 = time
        // - 550.
        const float x = -330.f + 330.f * static_cast<float>(i % 3),
                    y = time - 220.f - 330.f * static_cast<float>(i / 3);
        eng::Object& tile = ui::place(shopRoot, m.product, kMoneyTileSize, {x, y});
        ui::panel(tile, "Back", kMoneyTileSize, {0, 0}, ui::kBoard, "UI/panel");
        ui::panel(tile, "Picture", {150, 150}, {0, 50}, eng::Color::rgb8(255, 255, 255), m.picture);
        ui::figure(tile, "Value", {200, 50}, {0, -55}, 30, ui::kPaper);
        ui::panel(tile, "CurrencyIcon", {44, 44}, {-70, -110}, eng::Color::rgb8(255, 255, 255),
                  "Currency/Gold");
        ui::figure(tile, "Price", {160, 50}, {30, -110}, 30, ui::kGold);
        const std::string product = m.product;
        eng::Object& open = ui::button(
            tile, "Open", "shop.buy", kMoneyTileSize, {0, 0}, {ui::Face::Card, eng::Color::rgb8(0, 0, 0, 0)},
            [product](eng::Object& b) {
                eng::World& w = b.world();
                // One purchase window at a time: a second press while it is open does nothing.
                if (w.find(std::string("LobbyCanvas/") + kShopInfoObject)) return;
                ShopAnim* cat = catalogueOf(w);
                eng::Object* canvas = w.find(ui::kLobbyCanvas);
                if (!cat || !canvas) return;
                // Cannot be null, because the product name was taken from this same table; that is
                // why it is used below without a test.
                const MoneyTile* mt = moneyTile(product);
                eng::Object& win = w.createObject(kShopInfoObject, canvas);
                win.addComponent<eng::RectTransform>().stretch();
                win.addComponent<eng::Image>("UI/panel").color = eng::Color::rgb8(0, 0, 0, 170);
                eng::Object& panel = ui::panel(win, "Box", {820, 860}, {0, 0}, ui::kBoard, "UI/panel");
                ui::caption(panel, "Title", mt->ticketColumn ? "shop.ticket.title" : "shop.bundle.title",
                            {700, 70}, {0, 340}, 42, ui::kGold);
                // The picture does not take part in raycasts, so it never catches a press meant
                // for a control.
                ui::panel(panel, "Picture", {260, 260}, {0, 150}, eng::Color::rgb8(255, 255, 255),
                          mt->picture)
                    .getComponent<eng::Image>()
                    ->raycastTarget = false;
                ui::figure(panel, "Value", {400, 60}, {0, -20}, 40, ui::kPaper);
                ui::panel(panel, "CurrencyIcon", {60, 60}, {-120, -100}, eng::Color::rgb8(255, 255, 255),
                          "Currency/Gold")
                    .getComponent<eng::Image>()
                    ->raycastTarget = false;
                ui::figure(panel, "Price", {260, 60}, {40, -100}, 40, ui::kGold);
                ui::caption(panel, "Message", "shop.failed", {760, 60}, {0, -180}, 30, ui::kShort)
                    .setActive(false);
                auto& info = win.addComponent<ShopInfo>();
                info.productName = product;
                // Value and price are copied when the window opens. The window shows and
                // multiplies these copies, and they are the fallback when the server's reply names
                // no figures of its own.
                info.productValue = cat->valueOf(product);
                info.productPurch = cat->priceOf(product);
                if (mt->ticketColumn) {
                    // Only tickets can be bought several at a time, so a bundle's window has no
                    // step buttons and its count stays at 1.
                    ui::button(panel, "Minus", "shop.less", {100, 90}, {-260, -20},
                               {ui::Face::Card, ui::kBlueButton}, ui::inParent<&ShopInfo::LeftClick>());
                    ui::button(panel, "Plus", "shop.more", {100, 90}, {260, -20},
                               {ui::Face::Card, ui::kBlueButton}, ui::inParent<&ShopInfo::RightClick>());
                }
                ui::button(panel, "Buy", "shop.buy", {340, 120}, {-190, -300}, {ui::Face::Card, ui::kGood},
                           ui::inParent<&ShopInfo::TimePurchased>());
                ui::button(panel, "Close", "common.close", {340, 120}, {190, -300},
                           {ui::Face::Card, ui::kBlueButton}, ui::inParent<&ShopInfo::Out>());
                info.ticketCount = 1;
                setText(panel.findChild("Price"), std::to_string(info.productPurch));
                setText(panel.findChild("Value"), "x " + std::to_string(info.productValue));
                // For a ticket the line shows how many are being bought, not the catalogue value,
                // in the same form as showCount() writes it later.
                if (mt->ticketColumn) setText(panel.findChild("Value"), "x1");
            });
        // The whole tile is the button; its caption stays hidden behind the picture.
        if (eng::Object* l = open.findChild("Text")) l->setActive(false);
    }
}

// The fly-in of a credit already written and shown: `sprites` icons bring `amount` into the counter,
// which ends on the balance, and its "+amount" alert shows. The time-chip bundles fly a fixed number of
// chips; tickets one per ticket.
void flyIn(eng::World& w, const char* counter, int sprites, int amount) {
    if (sprites <= 0) return;
    eng::Object* c = w.find(std::string("LobbyCanvas/") + counter);
    auto* fx = c ? c->getComponent<CollectingEffectController>() : nullptr;
    if (!fx) return;
    // The counter is switched on before the effect is given its amount and started.
    c->setActive(true);
    fx->setUpperNum(amount);
    const std::string_view to = counter;
    // The counter's object name also chooses the effect, so renaming the object in the lobby needs
    // a change here as well.
    if (to == "time")
        fx->CollectTime(sprites);
    else if (to == "money")
        fx->CollectMoney(sprites);
    else
        fx->CollectItem(sprites); // tickets: one each, under the counter's own alert
}

// One slot per world. The provider is borrowed, not owned, and has to outlive its use by the
// world; the desktop store lives in the slot itself, so storeOf() can return a reference even when
// nothing was attached.
struct StoreSlot {
    store::StoreProvider* provider = nullptr;
    store::DesktopStore desktop;
};

} // namespace

void attachStore(eng::World& world, store::StoreProvider& provider) {
    world.service<StoreSlot>().provider = &provider;
}

// Looked up afresh on each call, so a provider attached later takes effect from the next call on.
store::StoreProvider& storeOf(eng::World& world) {
    StoreSlot& s = world.service<StoreSlot>();
    return s.provider ? *s.provider : s.desktop;
}

// ---- ViewportTiles ---------------------------------------------------------------------------------

void ViewportTiles::lateUpdate() {
    const eng::Object* content = object().parent();
    const eng::Object* port = content ? content->parent() : nullptr;
    if (!port) return;
    const eng::Rect v = eng::screenRectOf(*port);
    for (int i = 0; i < object().childCount(); ++i) {
        eng::Object* tile = object().child(i);
        if (!tile) continue;
        const eng::Rect r = eng::screenRectOf(*tile);
        tile->setActive(r.y >= v.y && r.y + r.h <= v.y + v.h);
    }
}

// ---- ShopAnim ---------------------------------------------------------------------------------------

// The twelve catalogue products, as the record names their fields.
#define TT_SHOP_PRODUCTS(X)                                                                                  \
    X(_, MoneyMountine)                                                                                      \
    X(_, MoneySafe)                                                                                          \
    X(_, MoneyCase)                                                                                          \
    X(_, PiggyBank)                                                                                          \
    X(_, BunchMoney)                                                                                         \
    X(_, HandMoney)                                                                                          \
    X(_, TimeAtm) X(_, TimeBag) X(_, TimeChip) X(_, SilverTicket) X(_, GoldenTicket) X(_, BronzeTicket)

// The list expands to one comparison per product, for example: if p is "PiggyBank", return
// shopSd.PiggyBankVa. A product added to the list therefore needs fields ending in Va and Pu in
// the record, or the build fails. An unknown name gives 0.
int ShopAnim::valueOf(std::string_view p) const {
#define TT_SHOP_VALUE(X, P)                                                                                  \
    if (p == #P) return shopSd.P##Va;
    TT_SHOP_PRODUCTS(TT_SHOP_VALUE)
#undef TT_SHOP_VALUE
    return 0;
}

// Same expansion as valueOf(), reading the Pu fields. The result is only meaningful once
// checkShopAwake() has loaded the record.
int ShopAnim::priceOf(std::string_view p) const {
#define TT_SHOP_PRICE(X, P)                                                                                  \
    if (p == #P) return shopSd.P##Pu;
    TT_SHOP_PRODUCTS(TT_SHOP_PRICE)
#undef TT_SHOP_PRICE
    return 0;
}

void ShopAnim::checkShopAwake() {
    shopSd = Vaultmere::Saver::of(world()).Load<Vaultmere::ShopSd>("ShopData");
    // The sold flags get fields of their own. bought() changes these and the saved record but not
    // shopSd, so after a purchase these are the ones to read.
    packageFirst = shopSd.packageFirst;
    packageSecond = shopSd.packageSecond;
    markPackages();
    fillTiles();
    // Once per lobby load, shown or not: what an earlier run paid for and did not get is granted now.
    if (auto* in = object().getComponent<inappManager>()) in->resumeGrants();
}

// Enables the button of an unsold pack without asking the store, so in checkShopAwake() it has to
// run before fillTiles(), which sets the same button with the store's answer included.
void ShopAnim::markPackages() {
    eng::Object* root = object().findChild(kCurrencyShopPath);
    if (!root) return;
    const std::pair<const char*, bool> packs[] = {{"starterpack", packageFirst},
                                                  {"elfpuzzlepack", packageSecond}};
    for (auto [id, sold] : packs) {
        eng::Object* tile = root->findChild(id);
        if (!tile) continue;
        if (eng::Object* cover = tile->findChild("Sold")) cover->setActive(sold);
        setInteractable(tile->findChild("Buy"), !sold);
    }
}

void ShopAnim::fillTiles() {
    eng::Object* root = object().findChild(kCurrencyShopPath);
    if (!root) return;
    store::StoreProvider& store = storeOf(world());
    bool offered = false;
    for (const StoreTile& s : kStoreTiles) {
        // Asked before the tile is looked up, so a product whose tile is missing still counts as
        // offered and keeps the note hidden.
        offered = offered || store.offers(s.productId);
        eng::Object* tile = root->findChild(s.productId);
        if (!tile) continue;
        // Packages have no catalogue row; their line is a caption with their name and must not be
        // overwritten by a number.
        if (*s.catalogue) setText(tile->findChild("Value"), std::to_string(valueOf(s.catalogue)));
        // A product the store does not offer (the desktop's store offers none) can't be bought.
        const bool sold = (std::string_view(s.productId) == "starterpack" && packageFirst) ||
                          (std::string_view(s.productId) == "elfpuzzlepack" && packageSecond);
        setInteractable(tile->findChild("Buy"), store.offers(s.productId) && !sold);
    }
    // Switches the caption, not its holder, because ViewportTiles would reset the holder in the
    // same frame.
    if (eng::Object* none = root->findChild(std::string("StoreNote/") + kStoreNoneObject))
        none->setActive(!offered);
    for (const MoneyTile& m : kMoneyTiles) {
        eng::Object* tile = root->findChild(m.product);
        if (!tile) continue;
        setText(tile->findChild("Value"), "x " + std::to_string(valueOf(m.product)));
        setText(tile->findChild("Price"), std::to_string(priceOf(m.product)));
    }
}

// The first flag belongs to the starter pack and the second to the elf pack, the same pairing that
// markPackages() and fillTiles() use.
void ShopAnim::BuyingPackageFirst() {
    bought(true);
}

void ShopAnim::BuyingpackageSecond() {
    bought(false);
}

void ShopAnim::bought(bool first) {
    (first ? packageFirst : packageSecond) = true;
    auto& saver = Vaultmere::Saver::of(world());
    // Loads the record again instead of saving shopSd, so the other fields go back as they now
    // stand in the save and only one flag changes.
    Vaultmere::ShopSd sd = saver.Load<Vaultmere::ShopSd>("ShopData");
    (first ? sd.packageFirst : sd.packageSecond) = true;
    saver.Save(sd, "ShopData");
    markPackages();
}

// ---- store purchases ---------------------------------------------------------------------------------

void inappManager::resumeGrants() {
    if (!backend::hasClient(world())) return;
    store::StoreGrants grants(backend::client(world()), storeOf(world()));
    grants.onApplied([this](const store::Purchase& p, const store::ProductGrant& g) { applied(p, g); });
    grants.resume();
}

// Starts one store purchase at a time. It gives up without a message if one is running, if the
// store does not offer the product, or if the backend is absent or does not answer with the user's
// data.
void inappManager::BuyProductID(const std::string& productId) {
    store::StoreProvider& store = storeOf(world());
    if (busy || !store.offers(productId) || !backend::hasClient(world())) return;
    backend::Client& be = backend::client(world());
    // The user's row is fetched first because its inDate goes to the store as the account of the
    // purchase.
    const backend::Reply me = be.userInfo();
    if (!me.ok()) return;
    const std::string account = me.json.value("row", backend::Json::object()).value("inDate", "");
    // Set before the call to the store, so that a store which answers at once, inside buy(), still
    // finds the flag to clear. Set afterwards, it would stay up and block later purchases.
    busy = true;
    // The answer may come after the lobby is gone. The reference then yields null and the callback
    // returns without touching the component.
    eng::ObjectRef self = object().ref();
    store.buy(productId, account, [self](store::Outcome o, const store::Purchase& p) {
        eng::Object* obj = self.get();
        auto* in = obj ? obj->getComponent<inappManager>() : nullptr;
        if (!in) return;
        // Cleared for every outcome, before the test below, so a cancelled purchase can be tried
        // again.
        in->busy = false;
        if (o != store::Outcome::Completed) return; // failed or cancelled in the store: nothing happens
        store::StoreGrants grants(backend::client(in->world()), storeOf(in->world()));
        grants.onApplied([in](const store::Purchase& q, const store::ProductGrant& g) { in->applied(q, g); });
        grants.grant(p); // not granted now: kept pending, granted at the next start
    });
}

// Runs once a grant has been applied and brings the device into line with it. A package updates
// the lobby, marks its tile as sold and opens the reveal, whose fly-ins wait until it closes;
// anything else is treated as a money pack and flies in at once.
void inappManager::applied(const store::Purchase&, const store::ProductGrant& g) {
    LobbySv* lobby = lobbyOf(world());
    if (!lobby) return;
    ShopAnim* cat = object().getComponent<ShopAnim>();
    if (g.package == shop::Package::Starter) {
        lobby->Spack(shop::kPackageMoney, shop::kPackageTimeChips, 20, 20, 20, 10);
        if (cat) cat->BuyingPackageFirst();
        // This object is passed as the granter, so that the reveal can send packMoneyTimeChip back
        // to it on closing.
        showPackageReveal(world(), g, object());
        return;
    }
    if (g.package == shop::Package::ElfPuzzle) {
        lobby->Epack(shop::kPackageMoney, shop::kPackageTimeChips, 2);
        if (cat) cat->BuyingpackageSecond();
        showPackageReveal(world(), g, object());
        return;
    }
    // Starts again from zero and adds up only the money column of userInfo: grants of 500 and 200
    // there give 700, and rows for other tables are passed over. With no money in the grant,
    // nothing is credited or flown in.
    productValue = 0;
    for (const shop::Grant& gr : g.grants)
        if (gr.table == "userInfo" && gr.column == "money") productValue += gr.amount;
    if (productValue <= 0) return;
    lobby->moneyBuy(productValue, lobby->record().userPig);
    flyIn(world(), "money", shop::moneyFlyIn(productValue), productValue);
}

// Called by name from PackageScript::close(). It only plays the fly-ins, since applied() has
// already credited the amounts; each flies 100 sprites whatever the amount.
void inappManager::packMoneyTimeChip() {
    flyIn(world(), "money", 100, shop::kPackageMoney);
    flyIn(world(), "time", 100, shop::kPackageTimeChips);
}

// ---- the package reveal --------------------------------------------------------------------------------

namespace {

// The reveal's timeline. The elf pack's idle state raises `puzzlePackIdle`; the starter pack's idles
// quietly.
std::shared_ptr<const eng::AnimatorController> revealTimeline(bool elf) {
    static const auto build = [](bool withPieces) {
        auto c =
            std::make_shared<eng::AnimatorController>(withPieces ? "ElfPackReveal" : "StarterPackReveal");
        c->addState("Open", kRevealOpenSeconds);
        // Events carry method names taken from the methods themselves. They fire at times measured
        // from the start of the state, and update() uses the same constants to move the box,
        // ribbon and book, so sound and movement stay together.
        c->addEvent("Open", 0, std::string(ui::opName<&PackageScript::PopOpen>()))
            .addEvent("Open", kRevealRibbonAt, std::string(ui::opName<&PackageScript::RibbonOpen>()))
            .addEvent("Open", kRevealBookAt, std::string(ui::opName<&PackageScript::DropBook>()))
            .addEvent("Open", kRevealCongratulateAt, std::string(ui::opName<&PackageScript::Conglatula>()));
        c->addState("Idle", 0.5f);
        if (withPieces) c->addEvent("Idle", 0, std::string(ui::opName<&PackageScript::puzzlePackIdle>()));
        c->addState("Closing", kRevealCloseSeconds);
        // Placed at the very end of the state, so the box has finished shrinking before close()
        // destroys the window.
        c->addEvent("Closing", kRevealCloseSeconds, std::string(ui::opName<&PackageScript::close>()));
        c->thenTo("Open", "Idle");
        c->onBool("Close", true, "Closing");
        return std::shared_ptr<const eng::AnimatorController>(std::move(c));
    };
    static const auto starter = build(false), elfPack = build(true);
    return elf ? elfPack : starter;
}

float clamp01(float v) {
    return std::clamp(v, 0.f, 1.f);
}

// A pop: grows past its size and settles.
float popCurve(float k) {
    k = clamp01(k);
    return 1.f + 0.15f * std::sin(3.14159265f * k) - (1.f - k) * (1.f - k);
}

// Takes an image out of raycasts, so a tap on it goes through to the box, whose button closes the
// reveal.
void fixed(eng::Object& o) {
    if (auto* im = o.getComponent<eng::Image>()) im->raycastTarget = false;
}

std::string pieceArt(int piece) {
    return "Texture/Sub2/puzzle/ElfPiece/" + std::to_string(piece);
}

// The pack's currencies, side by side.
void currencyLine(eng::Object& book, float y) {
    const std::tuple<const char*, const char*, int, float> lines[] = {
        {"Money", "Currency/Gold", shop::kPackageMoney, -200.f},
        {"TimeChips", "Currency/TimeChip", shop::kPackageTimeChips, 180.f}};
    for (const auto& [name, art, amount, x] : lines) {
        eng::Object& line = ui::place(book, name, {340, 70}, {x, y});
        fixed(ui::panel(line, "Icon", {60, 60}, {-120, 0}, eng::Color::rgb8(255, 255, 255), art));
        ui::figure(line, "Amount", {240, 56}, {40, 0}, 36, ui::kPaper);
        setText(line.findChild("Amount"), "+" + std::to_string(amount));
    }
}

} // namespace

// Returns null if the canvas is missing or a reveal is already open. applied() ignores that
// result, so the credit stands even when no reveal appears. The granter is held by reference only
// and may disappear before the window closes.
eng::Object* showPackageReveal(eng::World& world, store::ProductGrant pack, eng::Object& granter) {
    eng::Object* canvas = world.find(ui::kLobbyCanvas);
    if (!canvas || world.find(std::string("LobbyCanvas/") + kPackageRevealObject)) return nullptr;
    const bool elf = pack.package == shop::Package::ElfPuzzle;
    // Created switched off and turned on in the last step, so that its components start with all
    // children, the script and the timeline in place.
    eng::Object& win = world.createObject(kPackageRevealObject, canvas, false);
    win.addComponent<eng::RectTransform>().stretch();
    win.addComponent<eng::Image>("UI/panel").color = eng::Color::rgb8(0, 0, 0, 190);
    win.addComponent<eng::AudioSource>(kPopOpenClip, false);
    eng::Object& panel = ui::panel(win, "Box", {860, 1000}, {0, 0}, ui::kBoard, "UI/panel");
    ui::caption(panel, "Title", elf ? "shop.pack.elf" : "shop.pack.starter", {760, 70}, {0, 420}, 44,
                ui::kGold);
    fixed(ui::panel(panel, "Picture", {220, 220}, {0, 260}, eng::Color::rgb8(255, 255, 255),
                    elf ? "Castle/ELF" : "Common_Toy/SquarePic/Waldo"));
    // What the pack holds: the elf pack's nine pieces as the castle's 3 x 3 puzzle, each with its
    // count; the starter pack's four toys in a row; then the two currencies.
    eng::Object& book = ui::place(panel, "Book", {800, 560}, {0, -110});
    if (elf) {
        eng::Object& grid = ui::place(book, "elfCounter", {420, 420}, {0, 60});
        int i = 0;
        for (const shop::Grant& g : pack.grants) {
            if (g.table != "toyCastle") continue;
            // The number after "ecastle" sets the cell: "ecastle7" gives 7, so column 0 of row 2,
            // at x -140 and y -140. The prefix is skipped by length without a check, so columns of
            // toyCastle must start with it.
            const int piece = std::atoi(g.column.c_str() + std::string("ecastle").size());
            const float x = -140.f + 140.f * static_cast<float>((piece - 1) % 3),
                        y = 140.f - 140.f * static_cast<float>((piece - 1) / 3);
            // Named by the order in the grant, not by the piece number; the same running index
            // later sets the counter's turn to pop.
            eng::Object& cell = ui::place(grid, std::to_string(i), {130, 130}, {x, y});
            fixed(ui::panel(cell, "Piece", {124, 124}, {0, 0}, eng::Color::rgb8(255, 255, 255),
                            pieceArt(piece)));
            eng::Object& count = ui::panel(cell, "Count", {84, 48}, {34, -40}, ui::kDarkInk, "UI/panel");
            fixed(count);
            ui::figure(count, "Text", {80, 44}, {0, 0}, 30, ui::kGold);
            setText(count.findChild("Text"), "x" + std::to_string(g.amount));
            // Starts at zero size and is scaled up by ElfCounter::update().
            count.transform().localScale = {0, 0, 1};
            cell.addComponent<ElfCounter>().index = i;
            // Off until the reveal idles, then each counter pops in.
            cell.addComponent<eng::Animator>().setEnabled(false);
            ++i;
        }
        currencyLine(book, -230);
    } else {
        // The pointers refer to the grants of this function's own copy of the pack, which is not
        // changed, so they hold until it returns.
        std::vector<const shop::Grant*> toys;
        for (const shop::Grant& g : pack.grants)
            if (g.table == "toy" && g.column.size() > 2 && g.column.ends_with("Co")) toys.push_back(&g);
        // Centres the row: four toys start at -190 * 3 / 2 = -285 and stand at -285, -95, 95 and
        // 285. With no toys the unsigned subtraction wraps, but the loop then places nothing and
        // the value goes unused.
        const float step = 190.f, first = -step * static_cast<float>(toys.size() - 1) / 2.f;
        for (std::size_t k = 0; k < toys.size(); ++k) {
            const shop::Grant& g = *toys[k];
            // Drops the "Co" ending to get the toy's name, which is also its picture's: "WaldoCo"
            // gives "Waldo". The size test above makes sure something remains.
            const std::string toy = g.column.substr(0, g.column.size() - 2);
            eng::Object& card = ui::panel(book, toy, {170, 230}, {first + step * static_cast<float>(k), 90},
                                          ui::kInlay, "UI/panel");
            fixed(card);
            fixed(ui::panel(card, "Picture", {150, 150}, {0, 30}, eng::Color::rgb8(255, 255, 255),
                            "Common_Toy/SquarePic/" + toy));
            ui::figure(card, "Count", {150, 50}, {0, -80}, 32, ui::kGold);
            setText(card.findChild("Count"), "x" + std::to_string(g.amount));
        }
        currencyLine(book, -150);
    }
    // Hidden until the timeline reaches DropBook().
    book.setActive(false);
    // The ribbon round the box, which comes off as the box opens.
    fixed(ui::panel(panel, "Ribbon", {120, 1000}, {0, 0}, ui::kShort, "UI/panel"));
    eng::Object& congrats =
        ui::caption(panel, "Congrats", "shop.reveal.congrats", {760, 70}, {0, 150}, 44, ui::kGood);
    congrats.setActive(false);
    ui::caption(panel, "Hint", "shop.reveal.tap", {760, 60}, {0, -440}, 30, ui::kPaper);
    auto& script = win.addComponent<PackageScript>();
    script.packMoneyTimeChip = granter.ref();
    win.addComponent<eng::Animator>(revealTimeline(elf));
    // Zero from the start, so the box does not flash at full size before update() first sets its
    // scale.
    panel.transform().localScale = {0, 0, 1};
    // A tap on the reveal closes it.
    panel.addComponent<eng::Button>().onClick->addListener([ref = win.ref()] {
        if (eng::Object* o = ref.get())
            if (auto* s = o->getComponent<PackageScript>()) s->outer();
    });
    win.setActive(true);
    return &win;
}

// The object holding inappManager, for use as a reveal's granter; null while the shop's content is
// not in the world.
eng::Object* packFlyInsOf(eng::World& world) {
    return world.find(kContentPath);
}

// Plays the sound only; the growing of the box is drawn by update() from the state's time. The
// same split holds for the ribbon.
void PackageScript::PopOpen() {
    Vaultmere::playEffect(object(), kPopOpenClip);
}

void PackageScript::RibbonOpen() {
    Vaultmere::playEffect(object(), kRibbonOpenClip);
}

void PackageScript::DropBook() {
    Vaultmere::playEffect(object(), kDropBookClip);
    if (eng::Object* b = object().findChild("Box/Book")) b->setActive(true);
}

void PackageScript::Conglatula() {
    Vaultmere::playEffect(object(), kConglatulaClip);
    if (eng::Object* c = object().findChild("Box/Congrats")) c->setActive(true);
}

// Enabling a counter's animator is what lets ElfCounter::update() start counting time. The starter
// pack has no elfCounter, so there it returns at once.
void PackageScript::puzzlePackIdle() {
    eng::Object* counters = object().findChild("Box/Book/elfCounter");
    if (!counters) return;
    for (int i = 0; i < 9 && i < counters->childCount(); ++i)
        if (auto* a = counters->child(i)->getComponent<eng::Animator>()) a->setEnabled(true);
}

// Works out size and positions from the time spent in the current state instead of adding up
// steps, so a slow frame skips ahead and nothing drifts.
void PackageScript::update() {
    auto* anim = object().getComponent<eng::Animator>();
    eng::Object* panel = object().findChild("Box");
    if (!anim || !panel) return;
    const float t = anim->stateTime();
    float scale = 1;
    if (anim->isInState("Open")) {
        // Pops over the time before the ribbon's step and then holds at 1, since the curve clamps
        // its input.
        scale = popCurve(t / kRevealRibbonAt);
        // The ribbon slides off to the side between its step and the book's.
        if (eng::Object* r = panel->findChild("Ribbon")) {
            // Runs from 0 to 1 between the two steps, so the book's time must be later than the
            // ribbon's. The square makes it speed up: halfway through, the ribbon has moved 225 of
            // its 900.
            const float k = clamp01((t - kRevealRibbonAt) / (kRevealBookAt - kRevealRibbonAt));
            r->getComponent<eng::RectTransform>()->anchoredPosition.x = 900.f * k * k;
            r->setActive(k < 1);
        }
        // The book falls into place.
        if (eng::Object* b = panel->findChild("Book")) {
            const float k = clamp01((t - kRevealBookAt) / (kRevealCongratulateAt - kRevealBookAt));
            // Starts 500 above its place at 390, is at 15 halfway and lands at -110, the height it
            // was built at, slowing as it arrives.
            b->getComponent<eng::RectTransform>()->anchoredPosition.y = -110.f + 500.f * (1 - k) * (1 - k);
        }
    } else if (anim->isInState("Closing")) {
        scale = 1 - clamp01(t / kRevealCloseSeconds);
    } else if (eng::Object* r = panel->findChild("Ribbon")) {
        // A long frame can jump from the middle of the slide straight out of Open, so the ribbon
        // is also switched off here.
        r->setActive(false);
    }
    panel->transform().localScale = {scale, scale, 1};
}

void ElfCounter::update() {
    auto* a = object().getComponent<eng::Animator>();
    eng::Object* count = object().findChild("Count");
    if (!a || !a->isEnabled() || !count) return;
    // Time counts only while the animator is enabled, so the stagger begins when the reveal idles.
    // Counter 3 waits three stagger steps, stays at size 0 until then, and pops after that.
    t_ += world().deltaTime();
    const float k = (t_ - kElfCounterStagger * static_cast<float>(index)) / kElfCounterPopSeconds;
    const float s = k <= 0 ? 0.f : popCurve(k);
    count->transform().localScale = {s, s, 1};
}

// Only asks the timeline to close. The window goes when the Closing state ends and calls close().
void PackageScript::outer() {
    if (auto* a = object().getComponent<eng::Animator>()) a->setBool("Close", true);
}

void PackageScript::close() {
    // Destroys the window and sends the fly-ins once, however often the event or a caller gets
    // here.
    if (closed_) return;
    closed_ = true;
    // Sent after the player has seen the pack, so the counters fill once the window no longer
    // covers them. If the granter is gone, only the fly-ins are lost.
    if (eng::Object* g = packMoneyTimeChip.get()) g->send(ui::opName<&inappManager::packMoneyTimeChip>());
    world().destroy(object());
}

// ---- bundles and tickets -------------------------------------------------------------------------------

bool ShopInfo::ticket() const {
    // An unknown product counts as no ticket.
    const MoneyTile* m = moneyTile(productName);
    return m && m->ticketColumn;
}

void ShopInfo::say(const char* captionKey) {
    showWindowMessage(object(), captionKey);
}

void ShopInfo::showCount() {
    setText(object().findChild("Box/Value"), "x" + std::to_string(ticketCount));
    setText(object().findChild("Box/Price"), std::to_string(productPurch * ticketCount));
}

// Tests the price of one more before adding it: at 300 each with 2 chosen, the balance must cover
// 900. The product is computed in 64 bits so that a large count cannot overflow it.
void ShopInfo::RightClick() {
    LobbySv* lobby = lobbyOf(world());
    if (!lobby || !ticket()) return;
    if (!shop::affords(lobby->record().userPig,
                       static_cast<std::int64_t>(productPurch) * (ticketCount + 1))) {
        say("shop.lackOfMoney");
        return;
    }
    ++ticketCount;
    showCount();
}

// One is the smallest count, so a purchase never asks for zero tickets.
void ShopInfo::LeftClick() {
    if (!ticket() || ticketCount <= 1) return;
    --ticketCount;
    showCount();
}

// Buys what the window shows. Any failure leaves the window open with a message, so the player can
// try again; success updates the lobby, starts the fly-in and closes it.
void ShopInfo::TimePurchased() {
    if (busy) return;
    LobbySv* lobby = lobbyOf(world());
    const MoneyTile* m = moneyTile(productName);
    if (!lobby || !m) return;
    const std::int64_t need = static_cast<std::int64_t>(productPurch) * (m->ticketColumn ? ticketCount : 1);
    // The device's balance only spares a request that must fail; the server tests the real one.
    if (!shop::affords(lobby->record().userPig, need)) {
        say("shop.lackOfMoney");
        return;
    }
    // The flag and the button both block a second press while the request is under way, and both
    // are released before the result is looked at, so an error cannot leave the window locked.
    busy = true;
    eng::Object* buy = object().findChild("Box/Buy");
    setInteractable(buy, false);
    const shop::Outcome out =
        shop::buyProduct(backend::client(world()), productName, m->ticketColumn ? ticketCount : 1);
    busy = false;
    setInteractable(buy, true);
    if (!out.ok()) {
        // Status 400 is shown as too little money, any other failure as a general one. Nothing on
        // the device has changed at this point.
        say(out.reply.status == "400" ? "shop.lackOfMoney" : "shop.failed");
        return;
    }
    // Written: now the device follows, by the server's price and grant.
    const int price = out.reply.json.value("price", static_cast<int>(need));
    if (!m->ticketColumn) {
        // The chips really granted, or the value copied when the window opened if the reply does
        // not say.
        const int chips = out.reply.json.value("granted", productValue);
        lobby->timechipBuy(chips, price, lobby->record().userPig, lobby->record().userT);
        flyIn(world(), "time", shop::bundleFlyIn(productName), chips);
    } else if (productName == "GoldenTicket") {
        lobby->goldad(ticketCount, price, lobby->record().userPig, lobby->record().GTN);
        flyIn(world(), "goldTicket", ticketCount, ticketCount);
    } else if (productName == "SilverTicket") {
        lobby->silverad(ticketCount, price, lobby->record().userPig, lobby->record().STN);
        flyIn(world(), "silverTicket", ticketCount, ticketCount);
    } else {
        lobby->bronzad(ticketCount, price, lobby->record().userPig, lobby->record().BTN);
        flyIn(world(), "bronzeTicket", ticketCount, ticketCount);
    }
    Out();
}

// Also frees the window's name on the canvas, which lets the tiles open a new one.
void ShopInfo::Out() {
    world().destroy(object());
}

// Has to be called for a world before the shop panel's content is built, since buildCurrency()
// runs as part of that.
void registerCurrencyShop(eng::World& world) {
    addLobbyContent(world, kShopPanelTemplate, buildCurrency);
}

} // namespace tt

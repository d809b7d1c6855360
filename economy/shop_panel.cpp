/*
 * Sells the six daily offers, three toys and three castle pieces, and keeps their tiles in step
 * with the saved "ShopData" record. buildDesk lays out named tiles; upperShop writes the server's
 * offers into the record, and changeShop reads them back into shopList and sold_ and repaints the
 * tiles found by those names. Until `content` is set, as wireUpperShop does, there is nothing to
 * repaint. fixedStep counts down to the next rotation once upperShopAwake has run. A tap leads
 * through openOffer to a ShopBuyWindow, which asks the server first and changes the device's own
 * records only after it agrees.
 */
#include "economy/shop_panel.h"

#include <array>
#include <random>

#include "cards/roster_card.h"
#include "cards/toy_panel.h"
#include "economy/coupon_window.h"
#include "economy/shop_currency.h"
#include "economy/shop_purchase.h"
#include "lobby/lobby_nav.h"
#include "lobby/lobby_scene.h"
#include "lobby/lobby_sv.h"
#include "lobby/lobby_time.h"
#include "lobby/small_popups.h"
#include "lobby/user_bar.h"
#include "records/captions.h"
#include "records/records.h"
#include "records/saver.h"
#include "records/timer_sv.h"
#include "services/backend/client.h"
#include "services/backend/world_client.h"
#include "ui/kit.h"
#include "ui/op_name.h"
#include "ui/scenes.h"

namespace tt {

namespace {

// Indexed by offer, toys at 0 to 2 and pieces at 3 to 5; a tap's pnum is this index plus one. The
// names also form the "_Product" and "_SoldOut" object names, so buildDesk and changeShop must
// both take them from here.
constexpr std::array<const char*, shop::kOfferCount> kTiles = {"FirstToy",    "SecondToy",    "ThirdToy",
                                                               "FirstPuzzle", "SecondPuzzle", "ThirdPuzzle"};
// The desk sits at the top of the shop content, between the top of the view and the money row that
// the header's plus jumps to (which stands kShopMoneyOffset below the view's first row).
constexpr float kDeskHeight = 860;
// Raised so that the gap between the two rows of tiles lies at the centre of the scroll view: the
// view's own drag must still be reachable there.
constexpr float kDeskRaise = 80;
constexpr eng::Vec2 kTileSize{300, 330};

// Pointers into one ShopSd, which let the numbered fields be handled in a loop. They hold only
// while that record lives, and writing through them changes nothing on the device until the record
// is saved.
struct OfferFields {
    std::string* stuff;
    std::string* classify;
    int* cost;
    int* co;
    bool* sold;
};
// Index 0 to 2 gives the toy fields and 3 to 5 the piece fields, but the sold flags run on as
// blackOut0 to blackOut5. Whatever is not 0 to 4 lands on the last offer, so callers check the
// range first.
OfferFields fieldsOf(Vaultmere::ShopSd& s, int i) {
    switch (i) {
    case 0:
        return {&s.ToyStuff0, &s.Toyclassify0, &s.ToyCost0, &s.ToyCo0, &s.blackOut0};
    case 1:
        return {&s.ToyStuff1, &s.Toyclassify1, &s.ToyCost1, &s.ToyCo1, &s.blackOut1};
    case 2:
        return {&s.ToyStuff2, &s.Toyclassify2, &s.ToyCost2, &s.ToyCo2, &s.blackOut2};
    case 3:
        return {&s.PuzzleStuff0, &s.Puzzleclassify0, &s.PuzzleCost0, &s.PuzzleCo0, &s.blackOut3};
    case 4:
        return {&s.PuzzleStuff1, &s.Puzzleclassify1, &s.PuzzleCost1, &s.PuzzleCo1, &s.blackOut4};
    default:
        return {&s.PuzzleStuff2, &s.Puzzleclassify2, &s.PuzzleCost2, &s.PuzzleCo2, &s.blackOut5};
    }
}

// A castle piece offer in its race's colours, by the first letter of the piece's column name
// ("ecastle3" is the elf castle's third piece).
struct RaceStyle {
    char letter;
    const char* pieces; // the folder of the race's piece pictures
    // `back` colours the tile, or the whole box of the purchase window; `inner` colours the square
    // behind the picture.
    eng::Color back, inner;
    const char* mark; // the race's castle, its mark
};
const RaceStyle kRaceStyles[] = {
    {'h', "Texture/Sub2/puzzle/HumanPiece/", eng::Color::rgb8(25, 50, 96), eng::Color::rgb8(75, 176, 207),
     "Castle/HUMAN"},
    {'e', "Texture/Sub2/puzzle/ElfPiece/", eng::Color::rgb8(205, 145, 13), eng::Color::rgb8(245, 244, 140),
     "Castle/ELF"},
    {'u', "Texture/Sub2/puzzle/UndeadPiece/", eng::Color::rgb8(50, 50, 50), eng::Color::rgb8(144, 144, 144),
     "Castle/UNDEAD"},
    {'g', "Texture/Sub2/puzzle/GoblinPiece/", eng::Color::rgb8(36, 108, 54), eng::Color::rgb8(138, 204, 126),
     "Castle/GOBLINE"},
};
// Looks at the first letter alone, so the rest of the name is left to pieceNumberOf. Returns null
// for an empty name or another letter, which callers answer with neutral colours and no mark.
const RaceStyle* raceStyleOf(const std::string& stuff) {
    for (const RaceStyle& r : kRaceStyles)
        if (!stuff.empty() && stuff[0] == r.letter) return &r;
    return nullptr;
}
// The piece number, 1 to 9, from position 7 of the column name on; empty for another name.
std::string pieceNumberOf(const std::string& stuff) {
    // The exact length keeps two-digit names out: "ecastle3" has 8 characters and gives "3", while
    // "ecastle10" has 9 and gives nothing. It also makes reading stuff[7] valid, so it has to be
    // tested first.
    if (stuff.size() != 8 || stuff.compare(1, 6, "castle") != 0 || stuff[7] < '1' || stuff[7] > '9')
        return {};
    return stuff.substr(7);
}

// `index` counts from 0, so callers holding a pnum pass pnum - 1. At index 3, "ecastle3" gives
// "Texture/Sub2/puzzle/ElfPiece/3"; a piece name that fails either lookup falls back to the plain
// panel.
std::string pictureOf(const shop::Offer& o, int index) {
    if (index < 3) return "Common_Toy/SquarePic/" + o.Stuff;
    const RaceStyle* r = raceStyleOf(o.Stuff);
    const std::string n = pieceNumberOf(o.Stuff);
    if (!r || n.empty()) return "UI/panel";
    return r->pieces + n;
}

// The race's colours, its mark and the piece number on a piece offer's tile or window.
void showPiece(eng::Object& parent, const std::string& stuff);

// Everything but "timeChip" counts as money, an empty currency included; purchase() draws the same
// line when it picks the balance to charge.
std::string currencyIcon(const shop::Offer& o) {
    return o.Clasify == "timeChip" ? "Currency/TimeChip" : "Currency/Gold";
}

// Accepts null so that a findChild result can be passed straight in; a missing child or one
// without a Text is skipped.
void setText(eng::Object* o, const std::string& t) {
    if (!o) return;
    if (auto* text = o->getComponent<eng::Text>()) text->text = t;
}
void setImage(eng::Object* o, const std::string& sprite) {
    if (!o) return;
    if (auto* img = o->getComponent<eng::Image>()) img->sprite = sprite;
}

// Null when the lobby object or its component is absent, so each caller has to test the result
// before using the player's record.
LobbySv* lobbyOf(eng::World& w) {
    eng::Object* o = w.find(kLobbySvObject);
    return o ? o->getComponent<LobbySv>() : nullptr;
}

// Where a toy offer's marks of the player's own copies sit: the grade colour strip along the top, the
// copies owned against those the next level needs (a bar and "owned/needed") and the level-up arrow.
struct CopiesLayout {
    // Each size is paired with its offset from the parent's centre; the arrow's size is fixed in
    // addCopiesGauge, so it has only a place.
    eng::Vec2 strip, stripAt, bar, barAt, counter, counterAt, arrowAt;
};
// Fitted to kTileSize: the strip's centre at 159 plus half its height of 10 reaches 164, just
// inside the tile's half height of 165. A change of tile size needs new numbers here.
constexpr CopiesLayout kTileCopies{{290, 10}, {0, 159},   {260, 16}, {0, -62},
                                   {120, 30}, {-70, -22}, {115, 125}};
constexpr CopiesLayout kWindowCopies{{800, 14}, {0, 440},    {420, 24}, {-60, -100},
                                     {160, 40}, {260, -100}, {340, 380}};

// The marks, none of which takes a tap (the tile beneath is the button).
void addCopiesGauge(eng::Object& parent, const CopiesLayout& at) {
    // Gathers each mark so that the loop at the end can turn off taps on all of them at once; a
    // mark added here but not pushed could take the tap meant for the tile's button.
    std::vector<eng::Object*> made;
    made.push_back(&ui::panel(parent, "ChessColor", at.strip, at.stripAt, ui::kPaper));
    eng::Object& slider = ui::panel(parent, "GuageBack", at.bar, at.barAt, ui::kInlay);
    eng::Object& gauge = ui::panel(slider, "Guage", {0, 0}, {0, 0}, ui::kGood);
    // Stretched over the slider, the gauge gets its size from its parent, which is why it is made
    // with a size of zero.
    gauge.getComponent<eng::RectTransform>()->stretch();
    // Without this mode the fill that showCopies sets would not shorten the bar.
    gauge.getComponent<eng::Image>()->filled = true;
    made.push_back(&slider);
    made.push_back(&gauge);
    made.push_back(&ui::figure(parent, "Counter", at.counter, at.counterAt, 24, ui::kPaper));
    made.push_back(&ui::panel(parent, "Arrow", {44, 44}, at.arrowAt, eng::Color::white(), "Icon/LevelUp"));
    // back() is the arrow only because it was pushed last. It stays hidden until showCopies finds
    // enough copies for a level.
    made.back()->setActive(false);
    for (eng::Object* o : made)
        if (auto* g = o->getComponent<eng::Graphic>()) g->raycastTarget = false;
}

// The race mark and the piece number of a piece offer (neither takes a tap).
void addPieceMarks(eng::Object& parent, eng::Vec2 mark, eng::Vec2 markAt, eng::Vec2 number,
                   eng::Vec2 numberAt) {
    ui::panel(parent, "RaceMark", mark, markAt, eng::Color::white(), "Castle/HUMAN")
        .getComponent<eng::Image>()
        ->raycastTarget = false;
    ui::figure(parent, "PieceNo", number, numberAt, 30, ui::kPaper).getComponent<eng::Text>()->raycastTarget =
        false;
}

// Serves the desk tile and the purchase window alike, finding the parts by name and skipping those
// the parent lacks. Every part is set on each call, so a tile that changes race or loses its offer
// keeps nothing of the last one.
void showPiece(eng::Object& parent, const std::string& stuff) {
    const RaceStyle* r = raceStyleOf(stuff);
    if (eng::Object* back = parent.findChild("Back"))
        if (auto* img = back->getComponent<eng::Image>()) img->color = r ? r->back : ui::kBoard;
    if (eng::Object* inner = parent.findChild("Inner"))
        if (auto* img = inner->getComponent<eng::Image>()) img->color = r ? r->inner : ui::kInlay;
    if (eng::Object* mark = parent.findChild("RaceMark")) {
        // addPieceMarks builds the mark with the human castle, so with no race it has to be hidden
        // or it would show the wrong one.
        mark->setActive(r != nullptr);
        if (r) setImage(mark, r->mark);
    }
    const std::string n = pieceNumberOf(stuff);
    setText(parent.findChild("PieceNo"), n.empty() ? "" : "#" + n);
}

// The roster card of `toy` on the toy panel (its copies and grade), when the panel is built.
const CharacterStatus* rosterCardOf(eng::World& w, const std::string& toy, std::string* grade) {
    // Walks from the canvas down to the card named after the toy and gives null at the first
    // missing step. `grade` is written only once the card is found, so callers start it empty.
    eng::Object* canvas = w.find(ui::kLobbyCanvas);
    eng::Object* content =
        canvas ? canvas->findChild(std::string("Scaler/Main/Sub1/Scaler/") + kToyContentPath) : nullptr;
    eng::Object* card = content ? content->findChild(toy) : nullptr;
    if (!card) return nullptr;
    // The card's tag carries the grade, and it is read even if the card turns out to have no
    // CharacterStatus.
    if (grade) *grade = card->tag();
    return card->getComponent<CharacterStatus>();
}

// Fills the copies marks made by addCopiesGauge for the toy `toy`.
void showCopies(eng::World& w, eng::Object& parent, const std::string& toy) {
    // With no toy or no roster card, both counts become 0, the bar empties, the counter goes blank
    // and the arrow hides, so nothing of an earlier offer stays on the tile.
    std::string grade;
    const CharacterStatus* cs = toy.empty() ? nullptr : rosterCardOf(w, toy, &grade);
    const int owned = cs ? cs->Gcount : 0, needed = cs ? cs->needCard : 0;
    if (eng::Object* strip = parent.findChild("ChessColor"))
        if (auto* img = strip->getComponent<eng::Image>()) {
            const shop::Rgb c = shop::gradeColour(grade);
            img->color = eng::Color::rgb8(c.r, c.g, c.b);
        }
    // The test on `needed` avoids dividing by zero. With 3 copies owned and 4 needed the bar is
    // filled to 0.75 and the counter reads "3/4".
    if (eng::Object* g = parent.findChild("GuageBack/Guage"))
        if (auto* img = g->getComponent<eng::Image>())
            img->setFill(needed > 0 ? static_cast<float>(owned) / static_cast<float>(needed) : 0.f);
    setText(parent.findChild("Counter"), cs ? std::to_string(owned) + "/" + std::to_string(needed) : "");
    // Testing `needed` as well keeps the arrow off when both counts are 0, where 0 >= 0 would
    // otherwise show it.
    if (eng::Object* arrow = parent.findChild("Arrow")) arrow->setActive(cs && needed > 0 && owned >= needed);
}

// Builds placeholders only: pictures, prices and counts stay blank or plain until changeShop fills
// them. The child names given here are the ones changeShop, showPiece, showCopies and swapBanner
// look up.
void buildDesk(eng::World& w, eng::Object& root) {
    // The coupon window opens from the shop page's title row.
    if (eng::Object* title = root.findChild("Title")) {
        auto* rt = title->getComponent<eng::RectTransform>();
        ui::button(root, "Coupon", "coupon.title", {220, 76}, {400, rt ? rt->anchoredPosition.y : 0.f},
                   {ui::Face::Card, ui::kBlueButton}, [](eng::Object& b) {
                       eng::World& w = b.world();
                       if (eng::Object* canvas = w.find(ui::kLobbyCanvas)) openCouponPopup(w, *canvas);
                   });
    }
    eng::Object* content = root.findChild("Scroll View/Viewport/Content");
    if (!content) return;
    eng::Object* money = content->findChild("MoneyOffers");
    auto* rt = money ? money->getComponent<eng::RectTransform>() : nullptr;
    // The height of the view's first row, worked back from the money row. The desk's centre then
    // lies at firstRow - 430 + 80, so its top edge stands 80 above that row.
    const float firstRow = rt ? rt->anchoredPosition.y + kShopMoneyOffset : 0.f;
    eng::Object& desk =
        ui::place(*content, kSaleDeskPath, {1000, kDeskHeight}, {0, firstRow - kDeskHeight / 2 + kDeskRaise});
    desk.addComponent<ViewportTiles>();
    ui::panel(desk, "BackPanel", {1000, 860}, {0, 0}, ui::kInlay, "UI/panel");
    eng::Object& top = ui::place(desk, "Top", {960, 90}, {0, 370});
    ui::caption(top, "Title", "shop.offers", {520, 70}, {-200, 0}, 38, ui::kGold);
    ui::figure(top, "SlotTime", {300, 70}, {300, 0}, 36, ui::kPaper);
    for (int i = 0; i < shop::kOfferCount; ++i) {
        // Three columns 320 apart and two rows: i = 4 gives x = 0 and y = -220, the middle piece.
        // Tiles 330 high at 150 and -220 leave a gap of 40 between the rows, centred on -35.
        const float x = -320.f + 320.f * static_cast<float>(i % 3), y = i < 3 ? 150.f : -220.f;
        eng::Object& tile = ui::place(desk, std::string(kTiles[i]) + "_Product", kTileSize, {x, y});
        ui::panel(tile, "Back", kTileSize, {0, 0}, ui::kBoard, "UI/panel");
        if (i < 3) {
            ui::panel(tile, "Picture", {150, 150}, {0, 78}, eng::Color::rgb8(255, 255, 255), "UI/panel");
            addCopiesGauge(tile, kTileCopies);
            ui::figure(tile, "Count", {110, 44}, {95, -22}, 30, ui::kPaper);
        } else {
            // The count stands below the race's inner colour, where it stays readable on any race.
            ui::panel(tile, "Inner", {180, 180}, {0, 60}, ui::kInlay);
            ui::panel(tile, "Picture", {160, 160}, {0, 60}, eng::Color::rgb8(255, 255, 255), "UI/panel");
            addPieceMarks(tile, {44, 44}, {-115, 130}, {70, 44}, {110, 130});
            ui::figure(tile, "Count", {120, 50}, {80, -55}, 30, ui::kPaper);
        }
        ui::panel(tile, "CurrencyIcon", {50, 50}, {-80, -110}, eng::Color::rgb8(255, 255, 255),
                  "Currency/Gold");
        ui::figure(tile, "Price", {180, 56}, {30, -110}, 32, ui::kGold);
        // Captured by value, since the loop variable is gone by the time the button is tapped.
        const int pnum = i + 1;
        eng::Object& buy = ui::button(tile, "Open", "shop.buy", {280, 310}, {0, 0},
                                      {ui::Face::Card, eng::Color::rgb8(0, 0, 0, 0)}, [pnum](eng::Object& b) {
                                          if (eng::Object* m = b.world().find("LobbyCanvas/Scaler/Main"))
                                              if (auto* s = m->getComponent<upperShop>()) s->openOffer(pnum);
                                      });
        // The whole tile is the button; its caption stays hidden behind the picture.
        if (eng::Object* l = buy.findChild("Text")) l->setActive(false);
        // Added last so that it covers the finished tile; changeShop switches it together with the
        // Open button.
        eng::Object& sold = ui::panel(tile, std::string(kTiles[i]) + "_SoldOut", kTileSize, {0, 0},
                                      eng::Color::rgb8(0, 0, 0, 170), "UI/panel");
        // The word sits above the copies and the price, which stay readable under the cover.
        ui::caption(sold, "Text", "shop.soldOut", {260, 70}, {0, i < 3 ? 60.f : 0.f}, 40, ui::kShort);
        sold.setActive(false);
    }
    // Under the desk, the package banner and its label, the starter pack's and the elf pack's taking
    // turns (the band shows them only while they stand inside the view).
    eng::Object& band = ui::place(*content, kPackBandPath, {1000, 10}, {0, firstRow - kDeskHeight - 200});
    band.addComponent<ViewportTiles>();
    eng::Object& banner = ui::place(band, "PackShop", {1000, 300}, {0, 40});
    eng::Object& label = ui::place(band, "PackShopPrice", {1000, 70}, {0, -150});
    struct Pack {
        const char *banner, *label, *title, *picture;
    };
    // The banner and label names are repeated as paths in swapBanner, so a rename has to be made
    // in both places.
    const Pack packs[] = {{"HumanPack", "HumanPackPrice", "shop.pack.starter", "Common_Toy/SquarePic/Waldo"},
                          {"ElfPuzzlePack", "ElfPackPrice", "shop.pack.elf", "Castle/ELF"}};
    for (const Pack& p : packs) {
        eng::Object& b = ui::panel(banner, p.banner, {1000, 300}, {0, 0}, ui::kBoard, "UI/panel");
        ui::panel(b, "Picture", {240, 240}, {-330, 0}, eng::Color::rgb8(255, 255, 255), p.picture)
            .getComponent<eng::Image>()
            ->raycastTarget = false;
        ui::caption(b, "Title", p.title, {600, 80}, {130, 60}, 48, ui::kGold);
        ui::caption(b, "Hint", "shop.pack.banner", {600, 60}, {130, -40}, 30, ui::kPaper);
        eng::Object& l = ui::place(label, p.label, {1000, 70}, {0, 0});
        ui::figure(l, "Text", {900, 60}, {0, 0}, 32, ui::kGold);
        setText(l.findChild("Text"), Vaultmere::formatCaptionFor(w, "shop.pack.holds",
                                                                 {std::to_string(shop::kPackageMoney),
                                                                  std::to_string(shop::kPackageTimeChips)}));
        // Comparing addresses works because `p` refers to the array's own element. Only the
        // starter pack is shown at first.
        const bool first = &p == &packs[0];
        b.setActive(first);
        l.setActive(first);
    }
}

} // namespace

// ---- upperShop --------------------------------------------------------------------------------------

void upperShop::wireUpperShop(eng::Object* shopContent) {
    // A null argument leaves the content already held as it is.
    if (shopContent) content = shopContent->ref();
}

// Takes the time shown by the user bar on the same object, and the device's clock only when there
// is no bar or its text does not parse.
eng::DateTime upperShop::now() const {
    if (auto* bar = object().getComponent<user>())
        if (auto t = eng::parseDateTime(bar->nowTime)) return *t;
    return deviceNow();
}

// Fetches the day's offers into "ShopData" and their start into the lobby record. It returns true
// only when the offers are saved, and repaints nothing itself; the caller does that through
// changeShop.
bool upperShop::refresh(eng::DateTime) {
    LobbySv* lobby = lobbyOf(world());
    if (!lobby) return false;
    // The offers are the server's: drawn there, on its clock, once for each day's rotation.
    backend::Reply r = backend::client(world()).shopOffers();
    if (!r.ok()) return false; // the old offers stay, and the change stays due
    // value() hands back a temporary, which the const reference keeps alive to the end of the
    // function.
    const backend::Json& offers = r.json.value("offers", backend::Json::array());
    const std::optional<eng::DateTime> changed = eng::parseDateTime(r.json.value("changedAt", std::string()));
    // The whole reply is checked before the record is touched, so a short or undated one cannot
    // leave new offers mixed with old.
    if (!offers.is_array() || offers.size() != static_cast<std::size_t>(shop::kOfferCount) || !changed)
        return false;
    auto& saver = Vaultmere::Saver::of(world());
    // Loaded rather than started empty, because the same record holds more than the offers; the
    // loop replaces only the six offers' fields.
    Vaultmere::ShopSd sd = saver.Load<Vaultmere::ShopSd>("ShopData");
    for (int i = 0; i < shop::kOfferCount; ++i) {
        const backend::Json& o = offers[static_cast<std::size_t>(i)];
        OfferFields f = fieldsOf(sd, i);
        *f.stuff = o.value("stuff", std::string());
        *f.classify = o.value("currency", std::string("money"));
        *f.cost = o.value("cost", 0);
        *f.co = o.value("count", 0);
        *f.sold = o.value("sold", false);
    }
    // Saved before the date moves on: if the save fails, the old date stays and the rotation is
    // tried again.
    if (!saver.Save(sd, "ShopData")) return false;
    // The rotation's own start, so the next change falls at the server's 12:00 UTC.
    lobby->shopUpdateDate(eng::formatDateTime(*changed));
    return true;
}

// Run before the countdown is of use: it fetches a rotation that is missing or overdue, works out
// the time left and paints the desk. The desk is painted even when the fetch fails, from the
// offers last saved.
void upperShop::upperShopAwake() {
    const eng::DateTime t = now();
    LobbySv* lobby = lobbyOf(world());
    std::optional<eng::DateTime> changed =
        lobby ? eng::parseDateTime(lobby->record().shopChangedDate) : std::nullopt;
    if (!changed || shop::nextChangeAfter(*changed) <= t) {
        // `lobby` may be null here, but refresh returns false in that case, so the record is read
        // only when it exists.
        if (refresh(t)) changed = eng::parseDateTime(lobby->record().shopChangedDate);
    }
    // With no known date this is 0, and after a failed fetch of an overdue rotation it is 0 or
    // less, so the next fixedStep tries again at once.
    timeLeft = changed ? static_cast<float>((shop::nextChangeAfter(*changed) - t).count()) : 0.f;
    changeShop();
    // Lets fixedStep start counting; before this, timeLeft means nothing.
    checkedShop = true;
}

// Rereads the record instead of trusting memory, so callers must save first; blackOut and refresh
// both do.
void upperShop::changeShop() {
    Vaultmere::ShopSd sd = Vaultmere::Saver::of(world()).Load<Vaultmere::ShopSd>("ShopData");
    shopList.clear();
    for (int i = 0; i < shop::kOfferCount; ++i) {
        OfferFields f = fieldsOf(sd, i);
        // Filled by position: name, currency, cost, count.
        shopList.push_back({*f.stuff, *f.classify, *f.cost, *f.co});
        sold_[static_cast<std::size_t>(i)] = *f.sold;
    }
    // The list and the sold flags are already up to date here, so soldOut and openOffer answer
    // correctly even when there is no desk to paint.
    eng::Object* desk = content.get() ? content.get()->findChild(kSaleDeskPath) : nullptr;
    if (!desk) return;
    for (int i = 0; i < shop::kOfferCount; ++i) {
        eng::Object* tile = desk->findChild(std::string(kTiles[i]) + "_Product");
        if (!tile) continue;
        const shop::Offer& o = shopList[static_cast<std::size_t>(i)];
        const bool has = !o.Stuff.empty();
        setImage(tile->findChild("Picture"), has ? pictureOf(o, i) : "UI/panel");
        setImage(tile->findChild("CurrencyIcon"), currencyIcon(o));
        setText(tile->findChild("Price"), has ? std::to_string(o.Cost) : "");
        setText(tile->findChild("Count"), has ? "x " + std::to_string(o.Co) : "");
        if (i < 3)
            showCopies(world(), *tile, o.Stuff);
        else
            showPiece(*tile, o.Stuff);
        // An empty offer is covered and its button turned off like a sold one, though sold_ stays
        // false for it; openOffer therefore tests the name again.
        const bool closed = sold_[static_cast<std::size_t>(i)] || !has;
        if (eng::Object* cover = tile->findChild(std::string(kTiles[i]) + "_SoldOut"))
            cover->setActive(closed);
        if (eng::Object* open = tile->findChild("Open"))
            if (auto* b = open->getComponent<eng::Button>()) b->interactable = !closed;
    }
    showCountdown();
}

void upperShop::showCountdown() {
    if (eng::Object* c = content.get())
        setText(c->findChild(std::string(kSaleDeskPath) + "/Top/SlotTime"), shop::countdownText(timeLeft));
}

// packNum tells which pack comes next: 0 shows the elf pack and sets 1, then 1 shows the starter
// pack and sets 0. Both the banner and its label must switch, or the price line would belong to
// the other pack.
void upperShop::swapBanner() {
    packTimeLeft -= world().fixedDeltaTime();
    if (packTimeLeft >= 0) return;
    eng::Object* band = content.get() ? content.get()->findChild(kPackBandPath) : nullptr;
    const bool elf = packNum == 0;
    if (band) {
        const std::pair<const char*, bool> parts[] = {{"PackShop/HumanPack", !elf},
                                                      {"PackShopPrice/HumanPackPrice", !elf},
                                                      {"PackShop/ElfPuzzlePack", elf},
                                                      {"PackShopPrice/ElfPackPrice", elf}};
        for (auto [path, on] : parts)
            if (eng::Object* o = band->findChild(path)) o->setActive(on);
    }
    // Moves on even without a band, so the turns keep their pace whether or not there is anything
    // to show.
    packNum = elf ? 1 : 0;
    packTimeLeft = kPackBannerSeconds;
}

// The banner turns before the check on checkedShop, so it does not wait for the offers.
void upperShop::fixedStep() {
    swapBanner();
    if (!checkedShop) return;
    timeLeft -= world().fixedDeltaTime();
    if (timeLeft < 0) {
        // Due: try again, at most once a minute while the draws keep failing.
        if (!refresh(now())) {
            timeLeft = 60;
        } else {
            // Reads the new start date back from the lobby record, resets the countdown and
            // repaints. It has shown the countdown already, hence the return.
            upperShopAwake();
            return;
        }
    }
    showCountdown();
}

// A number outside 1 to 6 counts as sold, which gives openOffer and purchase their range check
// before they index the list.
bool upperShop::soldOut(int pnum) const {
    return pnum < 1 || pnum > shop::kOfferCount || sold_[static_cast<std::size_t>(pnum - 1)];
}

// Marks the offer in a freshly loaded record, so other changes saved since the last paint are
// kept, then repaints so that the cover and the disabled button follow.
void upperShop::blackOut(int pnum) {
    if (pnum < 1 || pnum > shop::kOfferCount) return;
    auto& saver = Vaultmere::Saver::of(world());
    Vaultmere::ShopSd sd = saver.Load<Vaultmere::ShopSd>("ShopData");
    *fieldsOf(sd, pnum - 1).sold = true;
    saver.Save(sd, "ShopData");
    changeShop();
}

void upperShop::openOffer(int pnum) {
    // soldOut comes first because it also rules out a bad number. The size test fails until
    // changeShop has run, and the search by name keeps a second tap from opening a second window.
    if (soldOut(pnum) || shopList.size() != shop::kOfferCount ||
        world().find(std::string("LobbyCanvas/") + kShopBuyObject))
        return;
    const shop::Offer& o = shopList[static_cast<std::size_t>(pnum - 1)];
    if (o.Stuff.empty()) return;
    eng::Object* canvas = world().find(ui::kLobbyCanvas);
    if (!canvas) return;
    // The window's own backdrop takes every tap outside its box.
    eng::Object& win = world().createObject(kShopBuyObject, canvas);
    win.addComponent<eng::RectTransform>().stretch();
    win.addComponent<eng::Image>("UI/panel").color = eng::Color::rgb8(0, 0, 0, 170);
    eng::Object& panel = ui::panel(win, "Box", {820, 900}, {0, 0}, ui::kBoard, "UI/panel");
    // Made before the picture so that it lies behind it; showPiece gives it the race's colour
    // below.
    if (pnum > 3) ui::panel(panel, "Inner", {340, 340}, {0, 220}, ui::kInlay);
    ui::panel(panel, "Picture", {300, 300}, {0, 220}, eng::Color::rgb8(255, 255, 255), pictureOf(o, pnum - 1))
        .getComponent<eng::Image>()
        ->raycastTarget = false;
    ui::figure(panel, "Count", {300, 60}, {0, 30}, 40, ui::kPaper);
    if (pnum <= 3) {
        addCopiesGauge(panel, kWindowCopies);
        showCopies(world(), panel, o.Stuff);
    } else {
        addPieceMarks(panel, {80, 80}, {-300, 330}, {120, 60}, {300, 330});
        showPiece(panel, o.Stuff);
        // The box has no "Back" child for showPiece to colour, so the race's colour goes on the
        // box itself.
        if (const RaceStyle* r = raceStyleOf(o.Stuff)) panel.getComponent<eng::Image>()->color = r->back;
    }
    ui::panel(panel, "CurrencyIcon", {60, 60}, {-120, -60}, eng::Color::rgb8(255, 255, 255), currencyIcon(o))
        .getComponent<eng::Image>()
        ->raycastTarget = false;
    ui::figure(panel, "Price", {260, 60}, {40, -60}, 40, ui::kGold);
    ui::caption(panel, "Message", "shop.failed", {760, 70}, {0, -160}, 30, ui::kShort).setActive(false);
    setText(panel.findChild("Count"), "x " + std::to_string(o.Co));
    setText(panel.findChild("Price"), std::to_string(o.Cost));
    // The window stands alone: the desk beneath it is hidden until it closes.
    if (eng::Object* desk = content.get() ? content.get()->findChild(kSaleDeskPath) : nullptr)
        desk->setActive(false);
    auto& w = win.addComponent<ShopBuyWindow>();
    w.pnum = pnum;
    // A copy, not a reference: changeShop rebuilds shopList while the window may be open, and the
    // purchase must go by what the player saw.
    w.shown = o;
    // Held as a reference to the object, so purchase and destroyed can find out whether the shop
    // is still there.
    w.shopOwner = object().ref();
    ui::button(panel, "Buy", "shop.buy", {340, 120}, {-190, -320}, {ui::Face::Card, ui::kGood},
               ui::inParent<&ShopBuyWindow::purchase>());
    ui::button(panel, "Close", "common.close", {340, 120}, {190, -320}, {ui::Face::Card, ui::kBlueButton},
               ui::inParent<&ShopBuyWindow::Out>());
}

// ---- the purchase window ------------------------------------------------------------------------------

void showWindowMessage(eng::Object& window, const char* captionKey) {
    eng::Object* m = window.findChild("Box/Message");
    if (!m) return;
    Vaultmere::captionLabel(*m, captionKey);
    m->setActive(true);
}

void ShopBuyWindow::say(const char* captionKey) {
    showWindowMessage(object(), captionKey);
}

// Checks, asks the server, then updates the device. Until the reply is good nothing on the device
// changes, so each early return leaves the window open and the player free to try again.
void ShopBuyWindow::purchase() {
    if (busy) return;
    LobbySv* lobby = lobbyOf(world());
    upperShop* s = shopOwner.get() ? shopOwner.get()->getComponent<upperShop>() : nullptr;
    // Tested again at the press, since the offer may have been sold or the shop gone after the
    // window opened.
    if (!lobby || !s || s->soldOut(pnum)) return;
    const bool chips = shown.Clasify == "timeChip";
    // The device's balance only spares a request that must fail; the server tests the real one.
    if (!shop::affords(chips ? lobby->record().userT : lobby->record().userPig, shown.Cost)) {
        say(chips ? "shop.lackOfTimeChip" : "shop.lackOfMoney");
        return;
    }
    // Set before the request so that a second press during it returns at the top; both this and
    // the button are restored right after the reply, whatever it says.
    busy = true;
    eng::Object* buy = object().findChild("Box/Buy");
    if (auto* b = buy ? buy->getComponent<eng::Button>() : nullptr) b->interactable = false;
    // The offer now in the list, which a rotation may have replaced since the window opened. Both
    // it and the shown one go to buyOffer; a list that is too short gives an empty offer instead
    // of a read past its end.
    const shop::Offer current = s->shopList.size() > static_cast<std::size_t>(pnum - 1)
                                    ? s->shopList[static_cast<std::size_t>(pnum - 1)]
                                    : shop::Offer{};
    shop::Outcome out = shop::buyOffer(backend::client(world()), pnum, shown, current);
    busy = false;
    if (auto* b = buy ? buy->getComponent<eng::Button>() : nullptr) b->interactable = true;
    if (!out.ok()) {
        // "409" reports a changed offer and "400" a balance too low in the offer's currency; any
        // other failure gets the general message.
        say(out.reply.status == "409"   ? "shop.offerChanged"
            : out.reply.status == "400" ? (chips ? "shop.lackOfTimeChip" : "shop.lackOfMoney")
                                        : "shop.failed");
        return;
    }
    // Written: now the device follows.
    Vaultmere::TimerSv::grantIn(world(), shown.Stuff, shown.Co);
    if (chips)
        lobby->spandTimeChip(lobby->record().userT, shown.Cost);
    else
        lobby->spandMoney(lobby->record().userPig, shown.Cost);
    // Only some purchases bring a rental end; without one the toy's stored time is left alone.
    if (!out.newRentalEnd.empty()) lobby->saveToyTime(shown.Stuff, out.newRentalEnd);
    // Saves the sold mark, so the offer stays closed after the lobby is loaded again, until a
    // refresh writes new flags.
    s->blackOut(pnum);
    // The toy's roster card is refreshed when the roster shows next: the copies make it playable.
    if (pnum <= 3)
        if (eng::Object* main = world().find("LobbyCanvas/Scaler/Main"))
            if (auto* bar = main->getComponent<::tt::user>()) bar->NewToy(shown.Stuff);
    Out();
}

// Used by the Close button and by a finished purchase; the desk is brought back by destroyed, not
// here.
void ShopBuyWindow::Out() {
    world().destroy(object());
}

// Each step may be missing, since the shop or its content can go before the window does.
void ShopBuyWindow::destroyed() {
    // The offers come back whichever way the window went.
    if (eng::Object* owner = shopOwner.get())
        if (auto* s = owner->getComponent<upperShop>())
            if (eng::Object* c = s->content.get())
                if (eng::Object* desk = c->findChild(kSaleDeskPath)) desk->setActive(true);
}

// Hooks the desk, the coupon window, the currency shop and upperShop into the lobby's content. The
// check on "Scaler/Main" keeps it to one upperShop, so there is a single countdown and a single
// list of offers.
void registerShop(eng::World& world) {
    addLobbyContent(world, kShopPanelTemplate, buildDesk);
    registerCouponWindow(world);
    registerCurrencyShop(world);
    addLobbyContent(world, kLobbySceneContent, [](eng::World&, eng::Object& canvas) {
        if (eng::Object* main = canvas.findChild("Scaler/Main"))
            if (!main->getComponent<upperShop>()) main->addComponent<upperShop>();
    });
}

} // namespace tt

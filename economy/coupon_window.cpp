/*
 * Builds the coupon window and runs its redemption. Confirm calls Get, which redeems the typed
 * code, credits the lobby's record with the granted amounts and closes the window; a refusal
 * leaves it open with a message. The template must be registered before the window is first
 * created from it.
 */
#include "economy/coupon_window.h"

#include "economy/shop_currency.h"
#include "economy/shop_panel.h"
#include "lobby/lobby_sv.h"
#include "records/captions.h"
#include "services/backend/world_client.h"
#include "ui/kit.h"
#include "ui/op_name.h"

namespace tt {

namespace {

void build(eng::World&, eng::Object& root) {
    root.addComponent<eng::RectTransform>().stretch();
    root.addComponent<eng::Image>("UI/panel").color = eng::Color::rgb8(0, 0, 0, 170);
    eng::Object& panel = ui::panel(root, "Box", {860, 640}, {0, 0}, ui::kBoard, "UI/panel");
    ui::caption(panel, "Title", "coupon.title", {700, 70}, {0, 250}, 44, ui::kGold);
    eng::Object& code = ui::panel(panel, "CouponNum", {760, 140}, {0, 0}, ui::kPaper, "UI/panel");
    code.addComponent<eng::InputField>();
    Vaultmere::captionKey(code, "coupon.hint"); // the hint follows a change of language
    // Starts hidden, so the window opens without a message.
    ui::caption(panel, "Message", "coupon.hint", {760, 60}, {0, 150}, 30, ui::kShort).setActive(false);
    ui::button(panel, "Confirm", "common.ok", {340, 120}, {-190, -230}, {ui::Face::Card, ui::kGood},
               ui::inParent<&CouponChecker::Get>());
    ui::button(panel, "Close", "common.close", {340, 120}, {190, -230}, {ui::Face::Card, ui::kBlueButton},
               ui::inParent<&CouponChecker::Out>());
    root.addComponent<CouponChecker>();
}

} // namespace

void CouponChecker::enabled() {
    // A filled list is kept; after a failed or empty load the next enable asks again.
    if (!CpList.empty()) return;
    std::string failed;
    CpList = shop::loadCoupons(backend::client(world()), &failed);
    if (!failed.empty()) say(shop::couponFailureCaption(failed));
}

void CouponChecker::say(const char* captionKey) {
    showWindowMessage(object(), captionKey);
}

void CouponChecker::Get() {
    // busy spans the redemption call, so a press arriving during it can't send the code twice.
    if (busy) return;
    eng::Object* fieldObject = object().findChild("Box/CouponNum");
    auto* field = fieldObject ? fieldObject->getComponent<eng::InputField>() : nullptr;
    eng::Object* lobbyObject = world().find(kLobbySvObject);
    LobbySv* lobby = lobbyObject ? lobbyObject->getComponent<LobbySv>() : nullptr;
    // Both are needed before the request: redeeming first could spend the coupon with no lobby
    // record to credit.
    if (!field || !lobby) return;
    busy = true;
    const shop::CouponResult r = shop::redeemCoupon(backend::client(world()), field->text());
    busy = false;
    if (!r.granted) {
        // The refused code is cleared so the player types afresh; the window stays open.
        field->setText("");
        say(r.caption ? r.caption : "coupon.used");
        return;
    }
    // Written on the back end: the device follows.
    if (r.package == shop::Package::Starter) {
        // The pack is credited before the reveal is looked up, so a missing granter costs only the
        // show. The amounts in r already include the pack's money and chips, so they must not be
        // added again.
        lobby->Spack(r.money, r.timeChip, 20, 20, 20, 10);
        // This window closes now; the shop's store handler flies the pack's money and chips in.
        if (eng::Object* granter = packFlyInsOf(world()))
            showPackageReveal(world(), {shop::packageGrants(*r.package), r.package}, *granter);
    } else {
        if (r.money > 0) lobby->moneyBuy(r.money, lobby->record().userPig);
        // The record is read again here, after moneyBuy has run, so these arguments reflect what
        // that call left. A coupon with both amounts makes both calls; a zero amount makes none.
        if (r.timeChip > 0) lobby->timechipBuy(r.timeChip, 0, lobby->record().userPig, lobby->record().userT);
    }
    // Kept last, because Out destroys the object this component sits on.
    Out();
}

void CouponChecker::Out() {
    world().destroy(object());
}

void registerCouponWindow(eng::World& world) {
    world.templates().add(kCouponTemplate, build);
}

} // namespace tt

#include "match/zero_props.h"

#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "match/memory_of_t.h"

#include <algorithm>

namespace tt {

namespace {

eng::Object& node(eng::World& w, const std::string& name, eng::Object& parent, eng::Vec2 pos,
                  eng::Vec2 size) {
    eng::Object& o = w.createObject(name, &parent);
    auto& rt = o.addComponent<eng::RectTransform>();
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    return o;
}

} // namespace

// A thumb: "Fist" true lowers it, false raises it; the end of each movement reports the thumb's value.
std::shared_ptr<eng::AnimatorController> thumbController() {
    auto c = std::make_shared<eng::AnimatorController>("Thumb");
    c->addState("Down", 1, true);
    c->addState("Raising", 0.25f);
    c->addState("Up", 1, true);
    c->addState("Lowering", 0.25f);
    c->entry = "Down";
    c->addEvent("Raising", 0, "ThumbsUpSound").addEvent("Raising", 0.24f, "ThumbsUp");
    c->addEvent("Lowering", 0, "ThumbsDownSound").addEvent("Lowering", 0.24f, "ThumbsDown");
    c->onBool("Fist", false, "Raising", "Down");
    c->thenTo("Raising", "Up");
    c->onBool("Fist", true, "Lowering", "Up");
    c->thenTo("Lowering", "Down");
    return c;
}

// The pot: "popUp" opens it; the capsules fall at "ready", the drop is over at "endSpawn".
std::shared_ptr<eng::AnimatorController> potController() {
    auto c = std::make_shared<eng::AnimatorController>("Pot");
    c->addState("Idle", 1, true);
    c->addState("Open", 3.0f);
    c->addState("Opened", 1, true);
    c->entry = "Idle";
    c->addEvent("Open", 0.05f, "potOpen")
        .addEvent("Open", 0.4f, "ready")
        .addEvent("Open", 2.4f, "potStop")
        .addEvent("Open", 2.9f, "endSpawn");
    c->onBool("popUp", true, "Open", "Idle");
    c->thenTo("Open", "Opened");
    c->onBool("popUp", false, "Idle", "Opened");
    return c;
}

eng::Object& addThumbHand(eng::World& w, eng::Object& parent, const std::string& name, bool red, eng::Vec3 at,
                          const std::shared_ptr<eng::AnimatorController>& controller) {
    eng::Object& o = w.createObject(name, &parent);
    o.transform().localPosition = at;
    const eng::Color colour = red ? eng::Color::rgb8(214, 72, 66) : eng::Color::rgb8(66, 118, 222);
    // The hand is drawn by its animator's state: a thumb up while up and lowering, a fist once down.
    // Large enough to read at a glance, the one thing each player watches.
    auto& hand = o.addComponent<eng::Shape>(eng::ShapeKind::Box, colour);
    hand.size = kThumbHandSize;
    o.addComponent<eng::Renderer>().mesh = "Zero/Thumb";
    o.addComponent<eng::Animator>(controller);
    o.addComponent<eng::AudioSource>().playOnEnable = false;
    return o;
}

PotTable addPotTable(eng::World& w, eng::Object& root) {
    PotTable out;
    eng::Object& pot = w.createObject("Pot", &root);
    out.pot = &pot;
    pot.transform().localPosition = {0, 0, 0};
    pot.addComponent<eng::Animator>(potController());
    pot.addComponent<eng::Renderer>().mesh = "Zero/Pot";
    pot.addComponent<eng::AudioSource>().playOnEnable = false;
    // The pot itself stands between the trays; it opens when a turn's capsules drop.
    auto& potShape = pot.addComponent<eng::Shape>(eng::ShapeKind::Box, eng::Color::rgb8(200, 160, 80));
    potShape.size = {2.6f, 2.2f, 2.6f};
    pot.addComponent<eng::Renderer>().mesh = "Zero/Pot";
    for (const bool red : {true, false}) {
        eng::Object& sidePot = w.createObject(red ? "redPot" : "bluePot", &pot);
        sidePot.transform().localPosition = {red ? -8.f : 8.f, 0, 0};
        eng::Object& toyPot = w.createObject("toyPot", &sidePot);
        toyPot.setTag("Pot");
        toyPot.addComponent<eng::BoxCollider>(eng::Vec3{14, 1, 14});
        // The tray the side's capsules land in, in its side's colour.
        auto& tray = toyPot.addComponent<eng::Shape>(
            eng::ShapeKind::Tile, red ? eng::Color::rgb8(120, 60, 60) : eng::Color::rgb8(60, 74, 120));
        tray.size = {12, 0.2f, 12};
        toyPot.addComponent<eng::Renderer>().mesh = red ? "Zero/TrayRed" : "Zero/TrayBlue";
        eng::Object& point = w.createObject("spawnPoint", &sidePot);
        point.transform().localPosition = {0, 10, 0};
        (red ? out.redSpawnPoint : out.blueSpawnPoint) = point.ref();
        // The capsules' parent: the drop scales each capsule by (6, 7, 8) in its parent's space, which
        // this holder turns back into a capsule a fraction of its tray's size.
        eng::Object& toys = w.createObject("toys", &toyPot);
        toys.transform().localScale = {kCapsuleScale / 6, kCapsuleScale / 7, kCapsuleScale / 8};
        (red ? out.redSpawnPot : out.blueSpawnPot) = toys.ref();
    }
    eng::Object& ground = w.createObject("Ground", &root);
    ground.setTag("Ground");
    ground.transform().localPosition = {0, -2, 0};
    ground.addComponent<eng::BoxCollider>(eng::Vec3{200, 1, 200});
    // The table under it all.
    eng::Object& table = w.createObject("Table", &root);
    table.transform().localPosition = {0, -0.6f, 0};
    table.addComponent<eng::Shape>(eng::ShapeKind::Tile, eng::Color::rgb8(70, 96, 70)).size = {34, 0.2f, 24};
    table.addComponent<eng::Renderer>().mesh = "Zero/Table";
    return out;
}

std::array<eng::ObjectRef, 4> addNumberCards(eng::World& w, eng::Object& area) {
    eng::Object& sumPoint = node(w, "SumPoint", area, {-60, 120}, {100, 100});
    eng::Object& sumStarPoint = node(w, "SumStarPoint", area, {60, 120}, {100, 100});
    std::array<eng::ObjectRef, 4> cards;
    for (int n = 1; n <= 4; ++n) {
        std::string id = std::to_string(n);
        eng::Object& pair = node(w, "Card" + id, area, {-300.f + 200.f * (n - 1), 0}, {120, 220});
        pair.addComponent<eng::AudioSource>("Sound/Zero/Swish").playOnEnable = false;
        eng::Object& bcSlot = node(w, "BCslot", pair, {0, 52}, {110, 100});
        eng::Object& scSlot = node(w, "SCslot", pair, {0, -56}, {110, 100});
        eng::Object& basic = node(w, "basicCard", bcSlot, {}, {110, 100});
        basic.addComponent<eng::Image>("Texture/number_card_" + id);
        eng::Object& star = node(w, "starCard", scSlot, {}, {110, 100});
        star.addComponent<eng::Image>("Texture/star_card_" + id);
        auto& cm = pair.addComponent<CardMove>();
        cm.basicCard = basic.ref();
        cm.starCard = star.ref();
        cm.BCslot = bcSlot.ref();
        cm.SCslot = scSlot.ref();
        cm.SumBCPoint = sumPoint.ref();
        cm.SumSCPoint = sumStarPoint.ref();
        cards[static_cast<std::size_t>(n - 1)] = pair.ref();
    }
    return cards;
}

} // namespace tt

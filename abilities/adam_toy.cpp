/*
 * Raises a house on the unit's own tile at the first termAct call and registers the template it is
 * made from. setup switches the turn callback on, and termAct switches it off once the house is
 * ready. The template is built inactive, so that side, lives and position are filled in before the
 * house is shown. Its "live" child moves to the tile, while the figure stays under the house root.
 */
#include "abilities/adam_toy.h"

#include "battle/battle_hub.h"
#include "battle/house.h"
#include "battle/toy.h"
#include "battle/unit_board.h"
#include "battle/unit_looks.h"
#include "engine/animator.h"
#include "engine/render.h"
#include "engine/world.h"

namespace tt {

void AdamToy::setup() {
    if (tt::toy* info = myInfo.get()) info->termAct = true;
}

void AdamToy::placeWeight(eng::Object* /*goal*/) {
    // The offered goal is dropped: the base scoring runs with no goal, so the destination tile
    // does not reach it.
    UnitBehaviour::placeWeight(nullptr);
}

void AdamToy::termAct() {
    tt::toy* info = myInfo.get();
    // The count rises before the checks, so only the first call can build. A first call that finds
    // no tile or no template uses up that chance.
    const int before = prTurn++;
    if (before != 0 || !info) return;
    eng::Object* tile = object().parent();
    if (!tile || !world().templates().has(adamHouse)) return;
    eng::Vec3 at = transform().position();
    eng::Object* house = world().instantiate(adamHouse, at, eng::Quat::identity());
    if (!house) return;
    adHouse = house;
    eng::Object* live = house->findChild("live");
    tt::HouseHub* hub = live ? live->getComponent<tt::HouseHub>() : nullptr;
    if (!hub) return;
    // The house stands first on Adam's tile: enemy target choice sees it instead of Adam.
    live->setParent(tile, true);
    // The position is set again after the change of parent, so the house stands exactly where Adam
    // does and not at its template offset.
    live->transform().setPosition(at);
    live->setAsFirstSibling();
    hub->BattleHub = board::hub(world());
    // The base is the full lives, so a wounded Adam builds an equally strong house. The fraction
    // is cut off: 101 first lives give 151.
    hub->firstLives = hub->lives = static_cast<int>(1.5f * static_cast<float>(info->firstLives));
    live->setTag(info->TeamDir == 1 ? "blueHouse" : "redHouse");
    live->transform().localRotation = transform().localRotation;
    info->termAct = false;
    // "live" no longer hangs under the house root, so each of the two has to be switched on by
    // itself.
    live->setActive(true);
    house->setActive(true);
}

void registerAdamHouse(eng::World& w) {
    if (w.templates().has("Load/AdamHouse")) return;
    w.templates().add("Load/AdamHouse", [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        eng::Object& figure = world.createObject("figure", &root);
        eng::Object& live = world.createObject("live", &root, false);
        eng::Object& bar = world.createObject("Healthbar", &live);
        eng::Object& health = world.createObject("Health", &bar);
        world.createObject("Background", &bar);
        eng::Object& guage = world.createObject("guage", &health);
        tt::HouseHub& hub = live.addComponent<tt::HouseHub>();
        hub.HouseFigure = figure;
        hub.healthLive = guage;
        hub.SpawnSound = "Sound/Battle/HouseSpawn";
        hub.CollapseSound = "Sound/Battle/HouseCollapse";
        hub.AttackSound = "Sound/Battle/HouseHit";
        auto c = std::make_shared<eng::AnimatorController>("AdamHouse");
        c->addState("Stand", 1, true);
        c->addState("Hit", 0.4f);
        c->addState("Collapse", 1.2f);
        c->onTrigger("Hit", "Hit", "Stand");
        c->thenTo("Hit", "Stand");
        // Collapse can begin from Stand or from the middle of a Hit, and no transition leads out
        // of it.
        c->onBool("Die", true, "Collapse", "Stand");
        c->onBool("Die", true, "Collapse", "Hit");
        figure.addComponent<eng::Animator>(c);
        figure.addComponent<eng::Renderer>().mesh = "Board/House";
        looks::addImage(health);
        looks::addImage(*bar.findChild("Background"));
        looks::addImage(guage);
    });
}

} // namespace tt

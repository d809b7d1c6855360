#include "battle/house.h"

#include "battle/battle_hub.h"
#include "battle/castle_hub.h"
#include "battle/toy.h"
#include "battle/unit_board.h"
#include "battle/unit_looks.h"
#include "battle/unit_markers.h"
#include "engine/world.h"

namespace tt {

namespace {
constexpr float kStep = 0.01f;
constexpr float kCloseEffectDelay = 0.5f;
constexpr float kRemoveDelay = 4.f;
constexpr eng::Color kBlueFill = eng::Color::rgb8(0, 182, 238);
constexpr eng::Color kRedFill = eng::Color::rgb8(214, 23, 1);
} // namespace

void HouseHub::enabled() {
    eng::Vec3 p = transform().position();
    if (eng::Object* fx = openEffect.get()) {
        if (eng::Object* made = world().instantiate(*fx, {p.x, 0.08f, p.z}, eng::Quat::identity())) {
            made->setActive(true);
            openEffect = made;
        }
    }
    Side side = sideOfTag(object().tag());
    if (object().tag() == "blueHouse" || object().tag() == "redHouse") {
        eng::Color c = side == Side::Blue ? looks::kBlueSideColour : looks::kRedSideColour;
        eng::Color f = side == Side::Blue ? kBlueFill : kRedFill;
        if (eng::Object* bar = object().findChild("Healthbar")) {
            looks::setColor(bar->findChild("Health"), c);
            looks::setColor(bar->findChild("Background"), c);
        }
        looks::setColor(healthLive.get(), f);
    }
    // The bar reads the right way up for the player watching.
    transform().setLocalEulerAngles(board::localSide(world()) == Side::Red ? eng::Vec3{90, 0, 0}
                                                                           : eng::Vec3{90, 180, 0});
    looks::play(object(), SpawnSound);
    mPosit = p;
}

void HouseHub::attacked(int dmg) {
    if (collapsed_ || lives <= 0) return;
    if (dmg < lives) {
        looks::play(object(), AttackSound);
        looks::trigger(HouseFigure.get(), "Hit");
        lives -= dmg;
        livePer = firstLives > 0 ? static_cast<float>(lives) / static_cast<float>(firstLives) : 0.f;
        damagedCheck = startRoutine(damaged());
        return;
    }
    collapsed_ = true;
    // Off its tile at once, keeping its place in the world: the tile is free for the next move.
    object().setParent(nullptr, true);
    looks::play(object(), CollapseSound);
    looks::setBool(HouseFigure.get(), "Die", true);
    lives = 0;
    livePer = 0;
    damagedCheck = startRoutine(damaged());
    callLater("DestroyHouse", kRemoveDelay);
    callLater("EndHouseEffect", kCloseEffectDelay);
}

eng::Routine HouseHub::damaged() {
    for (;;) {
        eng::Object* bar = healthLive.get();
        if (!bar) co_return;
        float f = looks::fill(bar);
        if (!(f > livePer)) co_return;
        looks::setFill(bar, f - (1 - livePer) * world().deltaTime());
        co_await eng::wait(kStep);
    }
}

void HouseHub::EndHouseEffect() {
    eng::Object* fx = closeEffect.get();
    if (!fx) return;
    if (eng::Object* made =
            world().instantiate(*fx, {mPosit.x, 0.3f, mPosit.z}, eng::Quat::euler(-90, 0, 0))) {
        made->setActive(true);
        closeEffect = made;
    }
}

void HouseHub::DestroyHouse() {
    if (eng::Object* fig = HouseFigure.get()) world().destroy(*fig);
    world().destroy(object());
}

void FireTile::enabled() {
    term = 0;
    looks::play(object(), FireLoop);
}

void FireTile::endTermAct() {
    term += 1;
    if (term > 4) {
        if (eng::Object* end = object().findChild("FireFieldEnd")) end->setActive(true);
        if (eng::Object* field = object().findChild("FireField")) field->setActive(false);
        if (auto* remover = object().getComponent<RealTimeDestroy>()) remover->setEnabled(true);
        return;
    }
    eng::Object* t = board::tileUnder(world(), object());
    tile = t;
    eng::Object* first = board::occupant(t);
    if (!first) return;
    const std::string& tag = first->tag();
    if (tag == "redCastle" || tag == "blueCastle") {
        if (tt::CastleHub* c = CastleHub.get()) c->attacked(damage);
    } else if (tag == "redHouse" || tag == "blueHouse") {
        if (HouseHub* h = first->getComponent<HouseHub>()) h->attacked(damage);
    } else if (tag == "redTile" || tag == "blueTile") {
        eng::Object* pot = attackPot.get();
        eng::Object* body = pot ? pot->findChild(first->name()) : nullptr;
        tt::toy* unit = body ? body->getComponent<tt::toy>() : nullptr;
        if (!unit) return; // an own unit stands there
        enemyInfo = unit;
        unit->attacked(damage, nullptr);
    } else {
        return;
    }
    looks::play(object(), FireLoop);
}

} // namespace tt

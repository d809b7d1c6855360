#include "abilities/mattew_toy.h"

#include "abilities/ability_kit.h"
#include "battle/battle_hub.h"
#include "battle/toy.h"
#include "battle/unit_board.h"
#include "battle/unit_markers.h"
#include "engine/render.h"
#include "engine/world.h"

namespace tt {

namespace {
constexpr float kStep = 0.01f;
constexpr float kPuffHeight = 0.5f;
constexpr int kDashPuffBurst = 12;

// The values an afterimage takes from its maker, apart from its own lives.
struct Stats {
    int attackDistance, moveDistance, moveEnergy, typel, firstLives, lives, damage;

    static Stats of(const tt::toy& u) {
        return {u.attackDistance, u.moveDistance, u.moveEnergy, u.typel, u.firstLives, u.lives, u.damage};
    }
    void applyTo(tt::toy& u) const {
        u.attackDistance = attackDistance;
        u.moveDistance = moveDistance;
        u.moveEnergy = moveEnergy;
        u.typel = typel;
        u.firstLives = firstLives;
        u.lives = lives;
        u.damage = damage;
    }
};

// (x, height, z) with x and z of the object's position truncated to whole tiles.
eng::Vec3 onTileAt(const eng::Object& o, float height) {
    return {static_cast<float>(o.transform().tileX()), height, static_cast<float>(o.transform().tileZ())};
}
} // namespace

std::string MatthewToy::afterimageName(const std::string& maker, int count) {
    return "alterMattew" + maker + "_" + std::to_string(count);
}

void MatthewToy::enabled() {
    tt::toy* u = toy ? toy->getComponent<tt::toy>() : nullptr;
    if (!Alter || !u) {
        UnitBehaviour::enabled();
        return;
    }
    // An afterimage fights with the values its maker gave it, not with Matthew's record.
    const Stats kept = Stats::of(*u);
    UnitBehaviour::enabled();
    kept.applyTo(*u);
}

void MatthewToy::setup() {
    SliderToy::setup();
    if (!moveAttack) moveAttack = movingAttack();
    tt::toy* info = myInfo.get();
    eng::Object* body = toy.get();
    if (!info || !body) return;
    info->endTermAct = true;
    if (sPUFF || !world().templates().has(sPuffTemplate)) return;
    if (eng::Object* puff =
            world().instantiate(sPuffTemplate, onTileAt(object(), kPuffHeight), eng::Quat::identity())) {
        puff->setActive(false);
        puff->setParent(body, true);
        sPUFF = puff;
    }
}

void MatthewToy::move(eng::Object* tile) {
    if (!destination(tile) || !toy) return;
    stopAllRoutines();
    // A dash cut short by a move does not pull the body back onto the new tile later.
    cancelCalls("returnM");
    oldPlace = object().parent();
    if (!Alter) callLater("alterSpawn", kAfterimageDelay);
    SliderToy::move(tile);
}

void MatthewToy::alterSpawn() {
    eng::World& w = world();
    eng::Object* place = oldPlace.get();
    eng::Object* body = toy.get();
    tt::toy* info = myInfo.get();
    tt::BattleHub* hub = BattleHub.get();
    if (Alter || object().destroyed() || !place || !body || !info || !hub) return;
    if (!w.templates().has(mattewAlter)) {
        w.log().error(object().name() + ": no afterimage template " + mattewAlter);
        return;
    }
    eng::Object* image = w.instantiate(mattewAlter, eng::Vec3{}, eng::Quat::identity());
    tt::toy* u = image ? image->getComponent<tt::toy>() : nullptr;
    eng::Object* m = u ? u->move.get() : nullptr;
    MatthewToy* b = m ? m->getComponent<MatthewToy>() : nullptr;
    if (!b) {
        if (image) w.destroy(*image);
        w.log().error(object().name() + ": the afterimage template is no unit of Matthew");
        return;
    }
    ++alterCount;
    u->level = info->level;
    const std::string name = afterimageName(object().name(), alterCount);
    image->setName(name);
    m->setName(name);
    image->transform().setPosition(place->transform().position());
    image->transform().lookAt(transform().position());
    m->setParent(place, true);
    m->transform().setPosition(place->transform().position());
    // Each client turns the health bar toward its own camera.
    if (hub->wPlayer == kHubRed)
        m->transform().setLocalEulerAngles({90, 0, 0});
    else if (hub->wPlayer == kHubBlue)
        m->transform().setLocalEulerAngles({90, 180, 0});
    m->transform().localScale = {0.004f, 0.004f, 0.004f};
    const Side side = info->TeamDir == 1 ? Side::Blue : Side::Red;
    image->setParent(hub->team(side), true);
    u->TeamDir = static_cast<int>(side);
    m->setTag(std::string(unitTag(side)));
    u->lockMove = true;
    Stats::of(*info).applyTo(*u);
    u->firstLives = u->lives = kAfterimageLives;
    image->transform().localScale = body->transform().localScale;
    hub->movePot.push_back(m);
    alterPot.push_back(m);
    b->Alter = true;
    m->setActive(true);
    image->setActive(true);
}

void MatthewToy::endTermAct() {
    tt::toy* info = myInfo.get();
    if (!info) return;
    const std::string now = board::turnState(world());
    const bool enemyTurn = (info->TeamDir == 1 && now == "red") || (info->TeamDir == -1 && now == "blue");
    std::vector<eng::ObjectRef> made;
    made.swap(alterPot);
    if (!enemyTurn) return;
    for (const eng::ObjectRef& r : made)
        if (eng::Object* m = r.get(); m && !m->destroyed()) m->send("alterDeath");
}

void MatthewToy::alterDeath() {
    tt::toy* info = myInfo.get();
    if (!Alter || vanishing_) return;
    // One struck down already ends the usual way: its death clip, its death effect.
    if (info && kit::leaving(*info)) return;
    vanishing_ = true;
    const eng::Vec3 at = onTileAt(object(), kPuffHeight);
    kit::effect(world(), tPuff, {at.x, at.y, at.z});
    board::removeFromMovePot(world(), object());
    // The move object is marked first: the body's removal then finds it leaving and sends no "death".
    world().destroy(object());
    if (eng::Object* body = toy.get()) world().destroy(*body);
}

void MatthewToy::death() {
    if (vanishing_) return; // vanishing is no death
    UnitBehaviour::death();
}

void MatthewToy::attack() {
    eng::Object* target = targetEn.get();
    eng::Object* body = toy.get();
    UnitBehaviour::attack(); // without a target it ends here, once; else the trigger and the facing
    if (!target || !body || !attackOpen()) return;
    body->transform().setPosition(target->transform().position());
    dashTarget_ = target;
    startRoutine(moveAttack);
    cancelCalls("returnM");
    callLater("returnM", kDashSeconds);
    if (eng::Object* puff = sPUFF.get()) {
        puff->setActive(false);
        puff->setActive(true);
    }
}

eng::Routine MatthewToy::movingAttack() {
    for (;;) {
        eng::Object* target = dashTarget_.get();
        eng::Object* body = toy.get();
        if (target && body && !target->destroyed())
            body->transform().setPosition(target->transform().position());
        co_await eng::wait(kStep);
    }
}

void MatthewToy::returnM() {
    stopAllRoutines();
    dashTarget_.reset();
    if (eng::Object* body = toy.get()) body->transform().setPosition(transform().position());
}

void MatthewToy::placeWeight(eng::Object* goal) {
    if (tt::toy* info = myInfo.get()) weightNeighbourhood(goal, info->weight, -10);
}

void registerMatthewTemplates(eng::World& w) {
    eng::TemplateRegistry& t = w.templates();
    if (t.has(kMattewAlter)) return;
    t.add(std::string(kMattewAlter), [](eng::World& world, eng::Object& root) {
        // Matthew's own unit: body with its `toy`, the move object with its behaviour, the knight
        // piece and the health bar. Stored inactive, so nothing of it starts before it is set up.
        root.setActive(false);
        const eng::TemplateRegistry::Builder* unit = world.templates().find("ToyPack/Mattew");
        if (!unit) {
            world.log().error("no unit template ToyPack/Mattew for the afterimage");
            return;
        }
        (*unit)(world, root);
    });
    t.add(std::string(kMattewDashPuff), [](eng::World&, eng::Object& root) {
        root.setActive(false);
        root.addComponent<eng::ParticleSystem>().burstCount = kDashPuffBurst;
    });
    t.add(std::string(kMattewVanishPuff), [](eng::World&, eng::Object& root) {
        root.addComponent<eng::ParticleSystem>().burstCount = kDashPuffBurst;
        root.addComponent<RealTimeDestroy>().time = kit::kOneShotSeconds;
    });
}

} // namespace tt

#include "abilities/rudy_toy.h"

#include "abilities/ability_kit.h"
#include "battle/battle_hub.h"
#include "battle/chess.h"
#include "battle/toy.h"
#include "battle/unit_board.h"
#include "battle/unit_looks.h"
#include "engine/world.h"

namespace tt {

namespace {
constexpr float kStep = 0.01f;
constexpr float kSnap = 0.06f; // closer than this the body is put on the move object
constexpr float kHipsScale = 0.7f;
constexpr int kPerEnemy = -30; // each enemy unit beside a destination
constexpr std::string_view kPuff = "Load/Ability/RudyPuff";
constexpr std::string_view kGhost = "Load/Ability/RudyGhost";

void show(const eng::ObjectRef& o, bool on) {
    if (eng::Object* p = o.get()) p->setActive(on);
}
} // namespace

void RudyToy::setup() {
    SliderToy::setup();
    if (!dashToy) dashToy = dash();
    eng::Object* body = toy.get();
    if (!body) return;
    if (eng::Object* hips = body->findChild("Hips_jnt"))
        hips->transform().localScale = {kHipsScale, kHipsScale, kHipsScale};
    if (!RudyPuff) RudyPuff = kit::attachHidden(world(), kPuff, *body, 0);
    if (!RudyGhost) RudyGhost = kit::attachHidden(world(), kGhost, *body, 0);
}

void RudyToy::attack() {
    tt::toy* info = myInfo.get();
    if (!info) return;
    tt::BattleHub* hub = BattleHub.get();
    const int turn = hub ? hub->state().turn : 0;
    // An order while a chain of this attack phase runs is its next link; any other starts afresh (a
    // chain left hanging by an order that never came does not leak its hits into the next one).
    if (!inChain() || chainTurn_ != turn) attackerd.clear();
    chainTurn_ = turn;
    if (kit::leaving(*info)) {
        // His death has ended the attack already; an order still on its way finds nobody to carry it.
        stage_ = Stage::Idle;
        attackerd.clear();
        return;
    }
    if (!targetEn) {
        stage_ = Stage::Idle;
        attackerd.clear();
        SliderToy::attack(); // ends at once
        return;
    }
    stage_ = Stage::Striking;
    SliderToy::attack();
}

void RudyToy::animAttack() {
    if (stage_ != Stage::Striking || !attackOpen()) return;
    tt::toy* info = myInfo.get();
    eng::Object* body = toy.get();
    if (!info || !body) return;
    eng::Object* target = targetEn.get();
    strike(info->damage);
    if (stage_ != Stage::Striking) return; // a blow back that killed him ended the chain
    if (target) attackerd.push_back(target->ref());
    eng::Object* to = target && canGoOn() ? mirrorTile(*target) : nullptr;
    if (!to) {
        endChain();
        return;
    }
    info->LookTarget.reset();
    looks::play(object(), DashingSound);
    dashingTile = to;
    stopAllRoutines();
    // The board changes at once: the move object stands on the mirror tile before the body gets there.
    standOn(*to);
    body->transform().lookAt(transform().position());
    show(RudyPuff, true);
    show(RudyGhost, true);
    stage_ = Stage::Dashing;
    if (!dashToy) dashToy = dash();
    startRoutine(dashToy);
}

eng::Object* RudyToy::mirrorTile(const eng::Object& target) const {
    const int x = transform().tileX(), z = transform().tileZ();
    const int tx = target.transform().tileX(), tz = target.transform().tileZ();
    eng::Object* t = board::tileAt(world(), x + 2 * (tx - x), z + 2 * (tz - z));
    return t && t->childCount() == 0 ? t : nullptr;
}

eng::Routine RudyToy::dash() {
    for (;;) {
        eng::Object* body = toy.get();
        if (body && body->transform().position() != transform().position()) {
            eng::Transform& t = body->transform();
            const eng::Vec3 goal = transform().position();
            t.lookAt(goal);
            if (eng::distance(t.position(), goal) < kSnap) t.setPosition(goal);
            t.setPosition(eng::moveTowards(t.position(), goal, kDashSpeed * world().deltaTime()));
        } else {
            arrive();
        }
        co_await eng::wait(kStep);
    }
}

void RudyToy::arrive() {
    if (eng::Object* here = board::tileUnder(world(), object())) board::setLastOccupant(*here, object());
    show(RudyPuff, false);
    show(RudyGhost, false);
    stopAllRoutines();
    // A death during the dash has ended the chain: the body only comes to rest.
    if (stage_ == Stage::Dashing) FindNext();
}

bool RudyToy::hitBefore(const eng::Object* o) const {
    for (const eng::ObjectRef& r : attackerd)
        if (r.get() == o) return true;
    return false;
}

bool RudyToy::canGoOn() const {
    tt::toy* info = myInfo.get();
    // Dead, caged or already finished (his death hands the phase on) he strikes no further link.
    return info && info->lives > 0 && !info->lockAttack && !info->attackFinish;
}

void RudyToy::FindNext() {
    notFound = false;
    ChessPiece* chess = chessTile.get();
    if (!chess || !canGoOn()) {
        endChain();
        return;
    }
    // The last qualifying occupant in scan order wins: (x+1, z+1) before (x+1, z) … before (x-1, z-1).
    eng::Object* next = nullptr;
    kit::forBlock(world(), transform().tileX(), transform().tileZ(), [&](eng::Object&, eng::Object& first) {
        const std::string& tag = first.tag();
        if ((tag == chess->enemyTag || tag == chess->enCastleTag || tag == chess->enHouseTag) &&
            !hitBefore(&first))
            next = &first;
    });
    if (!next) {
        endChain();
        return;
    }
    notFound = true;
    stage_ = Stage::AwaitingLink;
    betweenSteps_ = true;
    // Every client finds the same link on its own board at the same tick and gives it itself.
    board::matchingTarget(world(), object(), *next);
}

void RudyToy::endChain() {
    attackerd.clear();
    stage_ = Stage::Idle;
    finishAttack();
}

void RudyToy::death() {
    SliderToy::death();
    if (inChain()) endChain();
}

void RudyToy::placeWeight(eng::Object* goal) {
    tt::toy* info = myInfo.get();
    if (!info || !goal) return;
    info->weight += kPerEnemy * kit::enemiesAround(*this, *goal, 1);
}

} // namespace tt

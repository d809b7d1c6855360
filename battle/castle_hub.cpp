/*
 * Runs a castle through a battle: its stats, the hits it takes, its race's shots and the fall that
 * ends the match. A CastleWall being enabled links itself to the CastleHub on its parent and
 * starts it. Damage reaches fall through attacked; a side out of units gets there through
 * startDrain, after update has emptied the health bar. Human, goblin and undead volleys use up the
 * hub's shared aim.arrowSpot list one target at a time and then reset the aim, while the elf shot
 * picks its units first and heals them later. Each castle also checks the other's state, so that
 * one fall decides the match.
 */
#include "battle/castle_hub.h"

#include <algorithm>

#include "battle/battle_fx.h"
#include "battle/battle_hub.h"
#include "battle/castle_shot.h"
#include "battle/count_hub.h"
#include "battle/tile_cell.h"
#include "battle/toy.h"
#include "battle/toy_magazine.h"
#include "battle/unit_looks.h"
#include "engine/world.h"
#include "records/saver.h"

namespace tt {

// Prefers the reference set on the component and otherwise searches the world. The result can be
// null, so callers test it before use.
tt::BattleHub* CastleHub::hub() const {
    return BattleHub ? BattleHub.get() : findBattleHub(world());
}

// Red is -1, blue is 1, and 0 means the object's tag names neither castle; such a castle loads no
// stats and has no opponent.
int CastleHub::sideCode() const {
    if (object().tag() == "redCastle") return -1;
    if (object().tag() == "blueCastle") return 1;
    return 0;
}

CastleHub* CastleHub::other() const {
    const int s = sideCode();
    if (s == 0) return nullptr;
    auto* o = world().find(s < 0 ? "BlueCastle" : "RedCastle");
    return o ? o->getComponent<CastleHub>() : nullptr;
}

void CastleHub::playClip(const std::string& clip) {
    if (!clip.empty()) looks::play(object(), clip);
}

void CastleHub::showLives() {
    looks::setText(liveText.get(), std::to_string(lives));
}

// CastleWall must already be set, because the first letter of its phabet selects the race whose
// stats are read. A call that loads the stats also sets the lives back to full.
void CastleHub::StartCastleHub() {
    auto& saver = Vaultmere::Saver::of(world());
    saver.InitializeDefault();
    castleSd = saver.Load<Vaultmere::CastleSd>("CastleData");
    const int s = sideCode();
    auto* rec = findToyMagazine(world());
    if (s != 0 && CastleWall && !CastleWall->phabet.empty()) {
        // Red takes its level from FcastleLv and blue from ScastleLv; without a record the lowest
        // level is used.
        int level = rec ? (s < 0 ? rec->FcastleLv : rec->ScastleLv) : kMinLevel;
        // A level from a peer or a record outside the charts' range would name no stats: clamp it, so
        // every castle has lives and can fall.
        level = std::clamp(level, kMinLevel, kMaxLevel);
        const char race = CastleWall->phabet[0];
        auto stat = [&](const char* kind) {
            // A field missing from the castle data counts as 0, which for the lives is then logged
            // as an error below.
            return Vaultmere::getInt(castleSd, Vaultmere::castleField(race, kind, level)).valueOr(0);
        };
        firstLives = lives = stat("cLi");
        damage = stat("cAa");
        arrowEnergy = stat("cAe");
        if (firstLives <= 0) world().log().error("battle: the castle record has no lives for this castle");
        if (auto* h = hub()) (s < 0 ? h->redCastle : h->blueCastle) = this;
    }
    if (CastleWall)
        fx::setEmission(CastleWall->CastleFigure.get(), CastleWall->CastleMat,
                        darkest ? CastleWall->_targetColor : eng::Color{1, 1, 1, 1});
    livePer = 1;
    showLives();
}

// Both castles must still stand. If the other one has fallen, is draining or has no lives, this
// one refuses hits too; without another castle only its own state counts.
bool CastleHub::takesHits() const {
    const CastleHub* o = other();
    return !fallen_ && !draining_ && lives > 0 && !(o && (o->fallen_ || o->draining_ || o->lives <= 0));
}

void CastleHub::attacked(int dmg) {
    // One fallen or draining castle decides the match: no castle takes a hit any more.
    if (!takesHits()) return;
    // The tutorial's castles never fall: its match ends only where the tutorial leaves it.
    if (dmg >= lives && isTutorialMatch(world())) dmg = lives - 1;
    // With 10 of 10 lives, a hit of 3 leaves 7 and sets livePer to 0.7, while a hit of 10 goes on
    // to fall. In the tutorial a hit of 5 on the last life has become 0 by now, so the castle
    // still reacts but keeps that life.
    if (dmg < lives) {
        if (CastleWall) playClip(CastleWall->AttackSound);
        if (CastleWall) looks::trigger(CastleWall->CastleFigure.get(), "Attacked");
        lives -= dmg;
        // This is the share the bar sinks to, so it is set before the routine starts. The casts
        // avoid integer division, which would turn 7/10 into 0.
        livePer = firstLives > 0 ? static_cast<float>(lives) / static_cast<float>(firstLives) : 0.f;
        damagedCheck = startRoutine(damaged());
        showLives();
        return;
    }
    fall();
}

void CastleHub::fall() {
    if (fallen_) return;
    // Set before anything else, so a second call returns early and the delayed steps are queued
    // once.
    fallen_ = true;
    if (CastleWall) looks::setBool(CastleWall->CastleFigure.get(), "Die", true);
    lives = 0;
    livePer = 0;
    damagedCheck = startRoutine(damaged());
    showLives();
    // The match ends at once, while the wreck follows after 1.2 s and the result screen after 1.5
    // s. A drained castle has already called endMatch in startDrain, so endMatch must cope with a
    // second call.
    if (auto* h = hub()) h->endMatch(EndCause::Castle);
    callLater("Destruction", 1.2f);
    callLater("EndGame", 1.5f);
    if (CountHub) CountHub->setEnabled(false);
}

// Lowers the health bar step by step to livePer, which is read afresh on each pass, so a later hit
// also moves the goal of a routine already running.
eng::Routine CastleHub::damaged() {
    for (;;) {
        const float f = looks::fill(healthLive.get());
        // The negated test also ends the loop when a value is not a number, where a plain `f <=
        // livePer` would keep it going.
        if (!(f > livePer)) co_return; // only this drain ends: a running volley or another drain goes on
        // The speed grows with the total loss: at livePer 0.7 it is 0.3 of the bar per second of
        // frame time. The floor of 0.05 keeps a small loss moving, as at 0.99, where it would be
        // 0.01.
        const float step = std::max(1.f - livePer, 0.05f) * world().deltaTime();
        looks::setFill(healthLive.get(), std::max(livePer, f - step));
        co_await eng::wait(0.01f);
    }
}

// Missing data answers false, so a castle is not given up because something could not be found.
// True needs both a team without living units and a full deck of eight slots whose counts add up
// to 0.
bool CastleHub::outOfUnits() const {
    auto* rec = findToyMagazine(world());
    auto* h = hub();
    const int s = sideCode();
    if (!rec || !h || s == 0) return false;
    const Side side = s < 0 ? Side::Red : Side::Blue;
    const auto& deck = rec->deck(side);
    if (deck.size() != 8) return false;
    auto* team = h->team(side);
    if (!team) return false;
    // A unit counts until its last life is gone, not until its death clip has played.
    for (int i = 0; i < team->childCount(); ++i) {
        auto* body = team->child(i);
        if (body->destroyed()) continue;
        auto* u = body->getComponent<tt::toy>();
        // A child without a toy component counts as a unit still present, and so does one with its
        // tomb flag set, even at 0 lives.
        if (!u || u->lives > 0 || u->tomb) return false;
    }
    int left = 0;
    for (const auto& p : deck)
        left += p.sumCount;
    return left == 0;
}

void CastleHub::startDrain() {
    if (fallen_ || draining_ || isTutorialMatch(world())) return;
    auto* o = other();
    // Both castles cannot fall: a drain never starts once the other castle fell or began to drain.
    if (o && (o->fallen_ || o->draining_)) return;
    // From here takesHits refuses hits on both castles. The lives stay as they are until the bar
    // is empty and update calls fall.
    draining_ = true;
    if (auto* h = hub()) h->endMatch(EndCause::Castle);
}

void CastleHub::update() {
    // The hub stops at the end of the match; what it still has to do then runs from here.
    if (auto* h = hub(); h && !h->isEnabled()) h->endOfMatchFrame();
    if (fallen_ || !draining_) return;
    float f = looks::fill(healthLive.get());
    if (f > 0) {
        // Half the bar drains per second, so a full one lasts 2 s. The clamp at 0 lets the castle
        // fall in the same frame that empties it.
        f = std::max(0.f, f - 0.5f * world().deltaTime());
        looks::setFill(healthLive.get(), f);
    }
    if (f <= 0) fall();
}

// The volley runs on as a routine; volleying_ and the shooter's "shoted" flag stay set until
// volleyCleanUp resets them.
void CastleHub::HumanShoot() {
    volleying_ = true;
    shooting = startRoutine(HumanShooted());
    if (CastleWall) looks::setBool(CastleWall->shooter.get(), "shoted", true);
}

void CastleHub::GoblinShoot() {
    volleying_ = true;
    shooting = startRoutine(GoblineShooted());
    if (CastleWall) looks::setBool(CastleWall->shooter.get(), "shoted", true);
}

// This shooter is switched on as an object instead of through the "shoted" flag, which is why its
// routine cleans up with turret false. Without a wall no volley begins.
void CastleHub::UndeadShoot() {
    if (!CastleWall) return;
    playClip(CastleWall->ShootSound);
    if (CastleWall->shooter) CastleWall->shooter->setActive(true);
    volleying_ = true;
    shooting = startRoutine(UndeadLightnng());
}

void CastleHub::ElfShoot() {
    if (!CastleWall) return;
    playClip(CastleWall->ShootSound);
    if (auto* t = CastleWall->shooter.get()) {
        // Switching it off first makes the activation a real change even when the shooter is still
        // active from an earlier shot.
        t->setActive(false);
        t->setActive(true);
    }
    // Who is healed is decided now, on the board as the relayed shot found it; the heal lands 2 s later.
    healing_.clear();
    // Set even when no unit qualifies; ElfHealSite still runs then, and resets the aim.
    healDue_ = true;
    if (auto* h = hub()) {
        const Side s = h->state().cycle.inTurn();
        if (s != Side::None) {
            const RowRange rows = elfHealRows(s, h->CubeZ);
            for (int x = 0; x <= h->CubeX; ++x)
                for (int z = rows.first; z <= rows.last; ++z) {
                    // Only a tile's first child is tested, and it must carry the unit tag of the
                    // side in turn. bodyOf then leads from that tile object to the unit's body,
                    // which is what gets healed.
                    auto* t = h->tile({x, z});
                    if (!t || t->childCount() == 0 || t->child(0)->tag() != unitTag(s)) continue;
                    if (auto* body = h->bodyOf(*t->child(0))) healing_.push_back(body);
                }
        }
    }
    callLater("ElfHealSite", 2);
}

void CastleHub::ElfHealSite() {
    auto* h = hub();
    if (!h) return;
    if (CastleWall) {
        playClip(CastleWall->BulletSound);
        if (auto* b = CastleWall->bullet.get()) {
            b->setActive(false);
            b->setActive(true);
        }
    }
    {
        // The list is taken over and the member emptied before any unit is healed, so the loop
        // works on its own copy.
        auto targets = std::move(healing_);
        healing_.clear();
        healDue_ = false;
        for (auto& r : targets) {
            auto* body = r.get();
            auto* u = body && !body->destroyed() ? body->getComponent<tt::toy>() : nullptr;
            // Gone, or dead since the shot: nothing to heal.
            if (!u || u->lives <= 0) continue;
            // For this race the castle's damage stat is the amount healed.
            u->healed(damage);
            if (healBallS) {
                if (auto* ball = world().instantiate(*healBallS, body)) {
                    ball->transform().localPosition = {0, 1.5f, 0};
                    ball->transform().localRotation = eng::Quat{};
                    ball->transform().localScale = {1.6f, 1.6f, 1.6f};
                    ball->setActive(true);
                    healS = ball;
                }
            }
        }
    }
    // The elf shot never passes through volleyCleanUp, so it resets the aim itself.
    h->aim.arrowSpot.clear();
    h->aim.ArrowReady = false;
    h->aim.ArrowShot = false;
}

// Ends a volley by removing the signs from the whole board and clearing the aim for the next shot.
// The turret argument says whether the shooter's "shoted" flag was used and has to be reset.
void CastleHub::volleyCleanUp(bool turret) {
    volleying_ = false;
    auto* h = hub();
    if (h) {
        for (int x = 0; x <= h->CubeX; ++x)
            for (int z = 0; z <= h->CubeZ; ++z)
                if (auto* c = h->cell({x, z})) c->DestroySign();
        h->aim.arrowSpot.clear();
        h->aim.ArrowReady = false;
        h->aim.ArrowShot = false;
    }
    if (turret && CastleWall) looks::setBool(CastleWall->shooter.get(), "shoted", false);
}

// Fires one shot per pass and then waits, 0.8 s for goblins and 0.12 s for humans: three goblin
// targets are shot at about 0, 0.8 and 1.6 s. The hub and the target are fetched again after each
// wait, since either may be gone by then; do not carry these pointers across the co_await.
eng::Routine CastleHub::volley(bool gobline) {
    for (;;) {
        auto* h = hub();
        while (h && !h->aim.arrowSpot.empty() && !h->aim.arrowSpot.front())
            h->aim.arrowSpot.erase(h->aim.arrowSpot.begin());
        if (!h || h->aim.arrowSpot.empty() || !CastleWall || !CastleWall->bullet) {
            volleyCleanUp(true);
            co_return; // the volley ends alone: a bar drain of this castle goes on
        }
        eng::Object* target = h->aim.arrowSpot.front().get();
        playClip(CastleWall->ShootSound);
        if (auto* t = CastleWall->shooter.get()) t->transform().lookAt(target->transform().position());
        eng::Object& tmpl = *CastleWall->bullet;
        if (auto* shot =
                world().instantiate(tmpl, tmpl.transform().position(), tmpl.transform().rotation())) {
            // The shot gets its hub, target and damage before it is activated, so it has them from
            // its first active moment.
            if (auto* b = shot->getComponent<CastleBullet>()) {
                b->BattleHub = h;
                b->target = target;
                b->damage = damage;
                b->Gobline = gobline;
            }
            if (gobline) shot->transform().localScale = {0.45f, 0.45f, 0.45f};
            shot->setActive(true);
            h->trackShot(*shot);
            if (!gobline || true) looks::play(*shot, CastleWall->BulletSound);
        }
        h->aim.arrowSpot.erase(h->aim.arrowSpot.begin());
        co_await eng::wait(gobline ? 0.8f : 0.12f);
    }
}

eng::Routine CastleHub::HumanShooted() {
    return volley(false);
}
eng::Routine CastleHub::GoblineShooted() {
    return volley(true);
}

// Works through the targets as volley does, but each strike appears at its target's position
// instead of starting from the castle.
eng::Routine CastleHub::UndeadLightnng() {
    for (;;) {
        auto* h = hub();
        while (h && !h->aim.arrowSpot.empty() && !h->aim.arrowSpot.front())
            h->aim.arrowSpot.erase(h->aim.arrowSpot.begin());
        if (!h || h->aim.arrowSpot.empty() || !CastleWall || !CastleWall->bullet) {
            volleyCleanUp(false);
            co_return;
        }
        eng::Object* target = h->aim.arrowSpot.front().get();
        playClip(CastleWall->ShootSound);
        eng::Object& tmpl = *CastleWall->bullet;
        if (auto* strike =
                world().instantiate(tmpl, target->transform().position(), tmpl.transform().rotation())) {
            if (auto* l = strike->getComponent<UndeadLightNing>()) {
                // Read for each strike: while Red is in turn, the strike carries Blue's team and
                // Blue's unit and house tags.
                const Side enemy = h->state().cycle.inTurn() == Side::Red ? Side::Blue : Side::Red;
                l->targetEn = target;
                l->BattleHub = h;
                l->damage = damage;
                l->attackPot = h->team(enemy);
                l->enemyTag = std::string(unitTag(enemy));
                l->enHouseTag = std::string(houseTag(enemy));
            }
            strike->setActive(true);
            h->trackShot(*strike);
        }
        h->aim.arrowSpot.erase(h->aim.arrowSpot.begin());
        co_await eng::wait(0.12f);
    }
}

// Runs 1.2 s after the fall and swaps the standing parts of the model for the wreck. Each part is
// optional, and the swap happens even if no sound can be chosen.
void CastleHub::Destruction() {
    if (auto* model = object().child(0)) {
        for (const char* on : {"bump", "wreck"})
            if (auto* c = model->findChild(on)) c->setActive(true);
        for (const char* off : {"castle", "CastleWall"})
            if (auto* c = model->findChild(off)) c->setActive(false);
    }
    auto* h = hub();
    if (!h || !CastleWall) return;
    const Side mine = sideCode() < 0 ? Side::Red : Side::Blue;
    const Side local = h->localSide();
    if (local == Side::None) return;
    // The clip depends on who is watching: the player whose castle fell hears LoseCollapse, the
    // other WinCollapse, and without a local side there is none.
    playClip(mine == local ? CastleWall->LoseCollapse : CastleWall->WinCollapse);
}

// Called by name from fall, 0.3 s after Destruction, so the wreck is seen before the result screen
// opens.
void CastleHub::EndGame() {
    openResultScreen(world(), EndCanvas.get());
}

void CastleWall::enabled() {
    transform().localPosition = locPosit;
    transform().localRotation = eng::Quat{};
    auto* parent = object().parent();
    CastleHub = parent ? parent->getComponent<tt::CastleHub>() : nullptr;
    auto* h = findBattleHub(world());
    eng::Object* pot = h ? h->tilePot.get() : nullptr;
    if (pot && castlePoint)
        for (const auto& name : castlePot_St) {
            // Each named tile gets a castle point and takes over the wall's tag; names not found
            // are skipped.
            auto* t = pot->findChild(name);
            if (!t) continue;
            auto* point = world().instantiate(*castlePoint, t);
            if (!point) continue;
            point->transform().localRotation = eng::Quat{};
            point->transform().localPosition = {0, -0.00807f, 0};
            point->setTag(object().tag());
            t->setTag(object().tag());
            // Code that judges a tile by its first child, as ElfShoot does, then meets the castle
            // point before anything else standing there.
            point->setAsFirstSibling();
            point->setActive(true);
        }
    if (parent)
        if (auto* bar = parent->findChild("castleHealth")) bar->setActive(true);
    if (CastleHub) {
        // The link has to be made before StartCastleHub, which reads the race and the figure
        // through it.
        CastleHub->CastleWall = this;
        CastleHub->waitingTime = waitingTime;
        CastleHub->StartCastleHub();
    }
}

} // namespace tt

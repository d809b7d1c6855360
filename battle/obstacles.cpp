/*
 * Picks the race's obstacle generator, draws the match's blocks on the red client, lays them on
 * the board and relays them through the hub. In both generators enabled() draws the layout once,
 * openLocked() checks a block against the board and builds it, and a block that was refused is not
 * relayed; a relayed block enters at openLocked() with no drawing. Occupancy is not stored: a tile
 * is taken when it has a child, so laid blocks count in later checks simply by being parented to
 * tiles.
 */
#include "battle/obstacles.h"

#include "battle/battle_fx.h"
#include "battle/battle_hub.h"
#include "battle/toy_magazine.h"
#include "engine/world.h"
#include "rules/obstacle_layout.h"

namespace tt {
namespace {

DrawFn worldDraw(eng::World& w) {
    // DrawFn counts hi in, so the bound passed on is one higher: a quarter turn drawn from 0..3
    // asks for range(0, 4). The world is captured by reference and must outlive the function.
    return [&w](int lo, int hi) { return battleRandomOf(w).range(lo, hi + 1); };
}

bool drawsLayout(eng::World& w) {
    auto* rec = findToyMagazine(w);
    return rec && rec->wPlayer == kRecordRed;
}

} // namespace

eng::Component* obstacleGenerator(eng::Object& map, std::string_view race) {
    if (race == kGobline) return map.getComponent<GoblineLocked>();
    if (race == kUndead) return map.getComponent<UndeadLocked>();
    if (race == kElf) return map.getComponent<ElfLocked>();
    if (race == kHuman) return map.getComponent<HumanLocked>();
    return nullptr;
}

// --- large blocks ---

std::vector<Cell> BigLockGenerator::covered(int ranL, int ranT, int ranRot, const std::string& side) const {
    auto* hub = BattleHub ? BattleHub.get() : findBattleHub(world());
    // An empty list means the block cannot be laid; openLocked() relies on it to guard the ranT
    // index that place() uses unchecked.
    if (!hub || ranT < 0 || ranT >= static_cast<int>(LockedTile.size()) || !LockedTile[ranT]) return {};
    return bigBlockCells(BigBlock{ranL, ranT, ranRot, side}, hub->CubeX, hub->CubeZ);
}

void BigLockGenerator::place(int ranL, int ranT, int ranRot, const std::string& side) {
    auto* hub = BattleHub ? BattleHub.get() : findBattleHub(world());
    auto* list = bigAnchors(side);
    if (!hub || !list) return;
    auto* anchor = hub->tileByName(std::string((*list)[static_cast<std::size_t>(ranL)]));
    if (!anchor) return;
    // The copy lays its markers as it wakes, inside instantiate: the shape's template carries the turn
    // the block was drawn with, or the markers would lie unturned off the cells the fit was checked on.
    if (auto* shape = LockedTile[ranT]->getComponent<tileLock>()) {
        shape->BattleHub = hub;
        shape->ranRot = ranRot;
    }
    auto* block = world().instantiate(*LockedTile[ranT], eng::Vec3{}, eng::Quat{}, anchor);
    if (!block) return;
    block->setActive(true);
}

bool BigLockGenerator::openLocked(int ranL, int ranT, int ranRot, const std::string& side) {
    auto* hub = BattleHub ? BattleHub.get() : findBattleHub(world());
    const auto cells = covered(ranL, ranT, ranRot, side);
    auto* list = bigAnchors(side);
    // The anchor list is indexed by ranL only after covered() has returned tiles. The anchor
    // itself must be free too, whether or not the shape covers it.
    auto* anchor = hub && list && !cells.empty()
                       ? hub->tileByName(std::string((*list)[static_cast<std::size_t>(ranL)]))
                       : nullptr;
    if (!hub || cells.empty() || !anchor || anchor->childCount() > 0) return false;
    // Every covered tile is checked before anything is built, so a refused block leaves no part of
    // itself behind.
    for (Cell c : cells) {
        auto* t = hub->tile(c);
        if (!t || t->childCount() > 0) return false;
    }
    place(ranL, ranT, ranRot, side);
    return true;
}

void BigLockGenerator::enabled() {
    if (drawn_ || !drawsLayout(world())) return;
    // Set before the hub lookup, so enabling the generator again does not draw a second layout.
    drawn_ = true;
    auto* hub = BattleHub ? BattleHub.get() : findBattleHub(world());
    if (!hub) return;
    for (const BigBlock& b : drawBigBlocks(undead_, worldDraw(world()))) {
        // A drawn block that would not fit (scene data) is left out on both boards alike.
        if (!openLocked(b.ranL, b.ranT, b.ranRot, b.side)) continue;
        hub->BigLocked(b.ranL, b.ranT, b.ranRot, b.side);
    }
}

// --- small blocks ---

void SmallLockGenerator::place(int ranScope, int x, int z, int ranRot) {
    auto* hub = BattleHub ? BattleHub.get() : findBattleHub(world());
    auto* t = hub ? hub->tile({x, z}) : nullptr;
    if (!t) return;
    auto* block = world().instantiate(*LockedTile[ranScope], eng::Vec3{}, eng::Quat{}, t);
    if (!block) return;
    block->setParent(t, false);
    block->transform().localPosition = {0, 0, 0};
    block->transform().setLocalEulerAngles({180, static_cast<float>(ranRot), 0});
    // The special sizes are matched on the copy's name, so a renamed template falls back to 0.022
    // without any error.
    float scale = 0.022f;
    if (gobline_ && block->name() == "LOCKED(Clone)") scale = 0.066f;
    if (gobline_ && block->name() == "LOCKED4(Clone)") scale = 0.038f;
    block->transform().localScale = {scale, scale, scale};
    block->setActive(true);
}

bool SmallLockGenerator::openLocked(int ranScope, int ranTileX, int ranTile, int ranRot) {
    auto* hub = BattleHub ? BattleHub.get() : findBattleHub(world());
    // place() indexes LockedTile without a check, so the range test has to happen here.
    if (!hub || ranScope < 0 || ranScope >= static_cast<int>(LockedTile.size()) || !LockedTile[ranScope] ||
        ranRot < 0 || ranRot > 359)
        return false;
    auto* t = hub->tile({ranTileX, ranTile});
    if (!t || t->childCount() > 0) return false;
    place(ranScope, ranTileX, ranTile, ranRot);
    return true;
}

void SmallLockGenerator::enabled() {
    if (drawn_ || !drawsLayout(world())) return;
    drawn_ = true;
    auto* hub = BattleHub ? BattleHub.get() : findBattleHub(world());
    if (!hub || LockedTile.empty()) return;
    SmallLayoutRules rules;
    rules.shapes = static_cast<int>(LockedTile.size());
    rules.cubeX = hub->CubeX;
    // A cell with no tile counts as taken. The whole layout is drawn before the first block is
    // laid, so this sees only what stood on the board earlier.
    auto occupied = [hub](Cell c) {
        auto* t = hub->tile(c);
        return !t || t->childCount() > 0;
    };
    Sum = 0;
    for (const SmallBlock& b : drawSmallBlocks(rules, occupied, worldDraw(world()))) {
        if (!openLocked(b.ranScope, b.ranTileX, b.ranTile, b.ranRot)) continue;
        ++Sum;
        hub->SmallLocked(b.ranScope, b.ranTileX, b.ranTile, b.ranRot);
    }
    Sum = 0;
}

// --- block shapes and tile textures ---

const std::vector<Cell>* tileLock::points(int rot) const {
    // The offsets come ready turned, one list for each quarter turn; any other value gives null
    // and enabled() lays no markers.
    switch (rot) {
    case 0:
        return &Pt0List;
    case 1:
        return &Pt1List;
    case 2:
        return &Pt2List;
    case 3:
        return &Pt3List;
    default:
        return nullptr;
    }
}

void tileLock::enabled() {
    transform().localPosition = {0, 0, 0};
    transform().localScale = {1, 1, 1};
    transform().setLocalEulerAngles({0, static_cast<float>(ranRot * 90), 0});
    auto* anchor = object().parent();
    auto* hub = BattleHub ? BattleHub.get() : findBattleHub(world());
    auto* pts = points(ranRot);
    if (!anchor || !hub || !pts || !Locked) return;
    // Offsets count from the anchor tile: with the anchor at (3, 5), an offset of (1, 0) puts a
    // marker on (4, 5). Each marker is hung under its tile, which makes that tile taken.
    const int ax = anchor->transform().tileX(), az = anchor->transform().tileZ();
    for (Cell p : *pts) {
        auto* t = hub->tile({ax + p.x, az + p.z});
        if (!t) continue;
        if (auto* m = world().instantiate(*Locked, t)) {
            m->transform().setPosition(t->transform().position());
            m->setActive(true);
        }
    }
}

void tileColor::started() {
    fx::setTextureOffset(rend ? rend.get() : &object(), {x * 0.9f, z * 0.9f});
}

} // namespace tt

/*
 * Builds a throwaway world with a working battle hub and lets a test put units, castle parts and
 * obstacles straight onto its tiles. The constructor seeds the stat records first, then adds the
 * match record, team roots, castles, tiles and hub, and ends in the placement phase. Units enter
 * through place(), which fills a deck slot and has the hub spawn from it; placeAt() and stand()
 * build on that. A unit is two objects of one name, a body under its team root and a move object
 * under its tile, and the helpers cross between them. Phase changes copy the hub's state, alter
 * the copy and hand it back through standAt().
 */
#include "tests/battle/support/unit_stage.h"

#include "abilities/toy_abilities.h"
#include "battle/battle_hub.h"
#include "battle/castle_hub.h"
#include "battle/stat_seed.h"
#include "battle/tile_cell.h"
#include "battle/toy.h"
#include "battle/toy_magazine.h"
#include "battle/toy_pack.h"
#include "battle/toy_sv.h"
#include "records/saver.h"

#include <atomic>
#include <stdexcept>
#include <unistd.h>

namespace tt::testing {

// Writes the listed score into the weight of the unit this probe belongs to, not of the candidate.
// With scores {"blue2", 7}, a candidate named blue2 sets the weight to 7, while an unlisted name
// leaves it alone.
void UnitProbe::checkWeight(eng::Object* en) {
    if (!en) return;
    for (auto& [name, score] : scores) {
        if (name != en->name()) continue;
        // the unit record is on the body named like this move object, under its team root
        for (const char* team : {"RedTeam", "BlueTeam"})
            if (eng::Object* root = world().find(team))
                if (eng::Object* own = root->findChild(object().name()))
                    if (auto* u = own->getComponent<tt::toy>()) u->weight = score;
    }
}

namespace {
// With the process id this keeps directories apart: a test may hold several stages at once, and
// test processes may run side by side.
std::atomic<int> stageCount{0};
} // namespace

UnitStage::UnitStage(uint64_t seed) {
    dir_ = std::filesystem::temp_directory_path() /
           ("tt_units_" + std::to_string(::getpid()) + "_" + std::to_string(stageCount++));
    // Process ids come round again, so an aborted run may have left a directory of the same name.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    eng::WorldOptions o;
    o.seed = seed;
    o.dataDir = dir_;
    world_ = std::make_unique<eng::World>(o);
    eng::World& w = *world_;

    SeedResult seeded = seedStatRecords(Vaultmere::Saver::of(w), seedChartDir(), SeedMode::Overwrite);
    if (!seeded.ok) throw std::runtime_error("seed charts: " + seeded.error);
    installAbilities(w);
    registerToyPack(w);

    record_ = &createToyMagazine(w);
    record_->blueTeamAI = true;
    record_->wPlayer = kRecordRed;

    w.createObject("ToySv").addComponent<ToySv>();
    eng::Object& red = w.createObject("RedTeam");
    eng::Object& blue = w.createObject("BlueTeam");
    for (Side s : {Side::Red, Side::Blue}) {
        // Created inactive so that the tag and the lives are in place before setActive(true); the
        // hub object below is built the same way.
        eng::Object& c = w.createObject(std::string(castleObjectName(s)), nullptr, false);
        c.setTag(std::string(castleTag(s)));
        CastleHub& hub = c.addComponent<CastleHub>();
        hub.firstLives = hub.lives = 1000;
        c.setActive(true);
    }
    tiles_ = &w.createObject("Tiles");
    // Both bounds are inclusive, giving 9 x 15 = 135 tiles, and a tile's position equals its cell.
    for (int x = 0; x <= 8; ++x)
        for (int z = 0; z <= 14; ++z) {
            eng::Object& t = w.createObject(tileName(x, z), tiles_);
            t.transform().setPosition({static_cast<float>(x), 0, static_cast<float>(z)});
            t.setTag("Ground");
            t.addComponent<TileCell>();
        }
    eng::Object& h = w.createObject("BattleHub", nullptr, false);
    hub_ = &h.addComponent<BattleHub>();
    attackTimes_ = &h.addComponent<AttackTimeProbe>();
    hub_->tilePot = tiles_;
    hub_->redTeam = red;
    hub_->blueTeam = blue;
    hub_->EndTermAct = w.createObject("EndTermAct", &h);
    hub_->Canvas = w.createObject("Canvas");
    h.setActive(true);
    w.step();
    hub_->wPlayer = kHubRed;
    phase("all", 0);
}

UnitStage::~UnitStage() {
    // The world goes first because its data directory is the one being deleted. The error_code
    // overload keeps a failed delete from throwing out of the destructor.
    world_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

eng::Object* UnitStage::tile(int x, int z) {
    return hub_->tile(Cell{x, z});
}

void UnitStage::phase(const std::string& word, int turn) {
    // Onwards through the cycle's own steps; a phase already behind the stage starts a fresh cycle.
    const Phase p = word.empty() ? Phase::Waiting : word == "all" ? Phase::Placement : Phase::Moves;
    // Only a move phase belongs to a side; waiting and placement are entered with Side::None.
    const Side s = p == Phase::Moves ? sideFromWord(word) : Side::None;
    BattleState at = hub_->state();
    if (!at.cycle.advanceTo(p, s)) {
        at.cycle = TurnCycle{};
        at.cycle.advanceTo(p, s);
    }
    at.turn = turn;
    hub_->standAt(at);
}

void UnitStage::stand(const BattleState& position) {
    for (const Unit& u : position.units) {
        if (!u.onBoard()) continue;
        // The deployment accepts only a side's own half, up to row 14; a unit beyond it has to go
        // through placeAt().
        const bool own = inPlacementHalf(u.side, u.at.z, 14);
        if (!(own ? place(u.side, u.toy, u.at.x, u.at.z, u.level)
                  : placeAt(u.side, u.toy, u.at.x, u.at.z, u.level)))
            throw std::runtime_error("the stage cannot place " + u.toy + " on " + tileName(u.at.x, u.at.z));
    }
    // The units placed before and now keep their names: the count goes on from them.
    BattleState at = position;
    for (int i = 0; i < 2; ++i)
        at.spawned[i] = hub_->state().spawned[i];
    hub_->standAt(at);
}

eng::Object* UnitStage::place(Side s, const std::string& toyName, int x, int z, int level) {
    auto& deck = record_->deck(s);
    Vaultmere::ToyPuppet slot{};
    slot.name = toyName;
    slot.level = level;
    slot.count = 1;
    slot.sumCount = 1;
    // A deck holds at most 8 slots: reuse the first spent one.
    int index = -1;
    for (size_t i = 0; i < deck.size(); ++i)
        if (deck[i].sumCount < 1) index = static_cast<int>(i);
    if (index < 0) {
        deck.push_back(slot);
        index = static_cast<int>(deck.size()) - 1;
    } else {
        deck[static_cast<size_t>(index)] = slot;
    }
    // Placed as in the placement, whatever the phase; the stage's cycle goes on as it was.
    const TurnCycle before = hub_->state().cycle;
    // The placement phase is reached from a fresh cycle, since the stage may already stand in a
    // later phase.
    BattleState placement = hub_->state();
    placement.cycle = TurnCycle{};
    placement.cycle.advanceTo(Phase::Placement);
    hub_->standAt(placement);
    if (s == Side::Red)
        hub_->redTeamSpawnAI(tileName(x, z), index);
    else
        hub_->blueTeamSpawnAI(tileName(x, z), index);
    // Read again after the spawn: putting back a state copied before it would lose the new spawn
    // count, and the next unit would get the same name.
    BattleState placed = hub_->state(); // with the unit counted
    placed.cycle = before;
    hub_->standAt(placed);
    // The spawned move object is the tile's last child, and its name leads to the body under the
    // team root.
    eng::Object* t = tile(x, z);
    eng::Object* move = t && t->childCount() > 0 ? t->child(t->childCount() - 1) : nullptr;
    if (!move) return nullptr;
    eng::Object* team = hub_->team(s);
    return team ? team->findChild(move->name()) : nullptr;
}

eng::Object* UnitStage::placeAt(Side s, const std::string& toyName, int x, int z, int level) {
    // a free tile of the side's own half to place it first
    for (int zz = s == Side::Red ? 14 : 0; zz >= 0 && zz <= 14; zz += s == Side::Red ? -1 : 1)
        for (int xx = 0; xx <= 8; ++xx)
            if (tile(xx, zz)->childCount() == 0 && !(xx == x && zz == z)) {
                eng::Object* body = place(s, toyName, xx, zz, level);
                if (!body) return nullptr;
                eng::Object* move = moveOf(body);
                eng::Object* t = tile(x, z);
                // Move object and body are both shifted; otherwise the body would stay behind on
                // the starting tile.
                move->setParent(t, true);
                move->transform().setPosition({static_cast<float>(x), 0.02f, static_cast<float>(z)});
                body->transform().setPosition(move->transform().position());
                return body;
            }
    return nullptr;
}

// Walks from the newest child back and skips children without a body, such as an obstacle.
eng::Object* UnitStage::bodyAt(int x, int z) {
    eng::Object* t = tile(x, z);
    for (int i = t ? t->childCount() - 1 : -1; i >= 0; --i)
        if (eng::Object* body = hub_->bodyOf(*t->child(i))) return body;
    return nullptr;
}

eng::Object* UnitStage::moveOf(eng::Object* body) {
    auto* u = body ? body->getComponent<tt::toy>() : nullptr;
    return u ? u->move.get() : nullptr;
}

// The body must be non-null and carry a toy component; nothing is checked here.
tt::toy& UnitStage::unitOf(eng::Object* body) {
    return *body->getComponent<tt::toy>();
}

// Repeated calls return the same probe, so its counts run on through a test.
UnitProbe& UnitStage::probe(eng::Object* body) {
    eng::Object* m = moveOf(body);
    if (auto* p = m->getComponent<UnitProbe>()) return *p;
    return m->addComponent<UnitProbe>();
}

// Each call adds another object with the same name, so tests can tell parts from units but not
// from each other. The lives are on castle(s), not on the part.
eng::Object* UnitStage::castlePart(Side s, int x, int z) {
    eng::Object* t = tile(x, z);
    eng::Object& part = world_->createObject("castlePoint", t);
    part.transform().setPosition(t->transform().position());
    part.setTag(std::string(castleTag(s)));
    return &part;
}

CastleHub& UnitStage::castle(Side s) {
    return *world_->find(castleObjectName(s))->getComponent<CastleHub>();
}

// Order on the tile matters: a block made before a unit arrives is the first child, and the unit
// then counts as behind it.
eng::Object* UnitStage::block(int x, int z) {
    eng::Object* t = tile(x, z);
    eng::Object& b = world_->createObject("block", t);
    b.setTag("Untagged");
    return &b;
}

} // namespace tt::testing

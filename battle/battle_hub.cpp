#include "battle/battle_hub.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>

#include "battle/attack_step.h"
#include "battle/battle_dialogs.h"
#include "battle/battle_fx.h"
#include "battle/board_digest.h"
#include "battle/castle_hub.h"
#include "battle/castle_shot.h"
#include "battle/count_hub.h"
#include "battle/dash_board_hub.h"
#include "battle/house.h"
#include "battle/match_log.h"
#include "battle/obstacles.h"
#include "battle/path_walk.h"
#include "battle/tile_cell.h"
#include "battle/toy.h"
#include "battle/toy_magazine.h"
#include "battle/unit_looks.h"
#include "engine/world.h"
#include "records/captions.h"
#include "rules/battle_calls.h"
#include "rules/chess_rules.h"
#include "rules/obstacle_layout.h"
#include "rules/replay_state.h"
#include "rules/ticks.h"
#include "rules/toy_table.h"
#include "services/rooms/room_client.h"
#include "services/rooms/room_view.h"

namespace tt {
namespace {

// Direct calls carry a stamp the room service never gives (its player numbers start at 1).
constexpr int kDirectRed = -1;
constexpr int kDirectBlue = -2;
// A replayed call of a player, judged as a relayed one from that side.
constexpr int kReplayRed = -11;
constexpr int kReplayBlue = -12;

// A call name read from a log, kept for the life of the process (the inbox holds names as pointers).
const char* internName(const std::string& name) {
    static std::mutex lock;
    static std::set<std::string> names;
    std::lock_guard g(lock);
    return names.insert(name).first->c_str();
}

// "red4" for side red: the side word followed by a positive number.
bool isUnitNameOf(const std::string& name, Side s) {
    const std::string_view w = sideWord(s);
    if (w.empty() || name.size() <= w.size() || name.size() > w.size() + 6 ||
        name.compare(0, w.size(), w) != 0)
        return false;
    for (std::size_t i = w.size(); i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return name[w.size()] != '0';
}

std::string mapTemplateFor(std::string_view race) {
    if (race == kGobline) return "Map/Goblin";
    if (race == kUndead) return "Map/Undead";
    if (race == kElf) return "Map/Elf";
    if (race == kHuman) return "Map/Human";
    return {};
}

std::string musicFor(std::string_view race) {
    if (race == kGobline) return "Sound/Bgm/GoblineBgm";
    if (race == kUndead) return "Sound/Bgm/UndeadBgm";
    if (race == kElf) return "Sound/Bgm/ElfBgm";
    if (race == kHuman) return "Sound/Bgm/HumanBgm";
    return {};
}

} // namespace

namespace {
// The hub found last in this World. Units and the computer look the hub up for every board cell they
// score; a name search of the whole scene each time was most of the computer's turn. The weak handle
// reads empty once the hub is destroyed, and a hub no longer active or renamed is searched for again,
// so the answer is the name search's.
struct FoundBattleHub {
    eng::Ref<BattleHub> hub;
};
} // namespace

BattleHub* findBattleHub(eng::World& world) {
    FoundBattleHub& found = world.service<FoundBattleHub>();
    if (BattleHub* h = found.hub.get()) {
        const eng::Object& o = h->object();
        if (o.activeInHierarchy() && o.name() == "BattleHub") return h;
    }
    auto* o = world.find("BattleHub");
    BattleHub* h = o ? o->getComponent<BattleHub>() : nullptr;
    found.hub = h;
    return h;
}

eng::Random& battleRandomOf(eng::World& world) {
    BattleHub* h = findBattleHub(world);
    return h ? h->battleRandom() : world.random();
}

// ---------------------------------------------------------------------------------------------
// Set-up

void BattleHub::created() {
    // Board grid and the cells' neighbours.
    if (auto* pot = tilePot.get()) {
        for (int x = 0; x <= CubeX && x < 20; ++x)
            for (int z = 0; z <= CubeZ && z < 20; ++z)
                placeTile[x][z] = pot->findChild(tileName(x, z));
        for (int x = 0; x <= CubeX && x < 20; ++x)
            for (int z = 0; z <= CubeZ && z < 20; ++z) {
                auto* c = cell({x, z});
                if (!c) continue;
                c->BattleHub = this;
                if (x - 1 >= 0) c->Right = placeTile[x - 1][z];
                if (x + 1 <= CubeX) c->Left = placeTile[x + 1][z];
                if (z - 1 >= 0) c->Up = placeTile[x][z - 1];
                if (z + 1 <= CubeZ) c->Down = placeTile[x][z + 1];
            }
    }
    ToyMagazine = findToyMagazine(world());
    if (!computerMatch()) relay = object().getComponent<rooms::RoomView>();
    if (ToyMagazine) battleRandom_.setSeed(battleSeedOf(*ToyMagazine));
    world().setTickStart(this, [this] { tickStarts(); });
    world().setTickGate(this, [this] { return mayRunNextTick(); });

    const std::string red = ToyMagazine ? ToyMagazine->Fground : std::string();
    const std::string blue = ToyMagazine ? ToyMagazine->Sground : std::string();
    const std::string_view race = dominantRace(red, blue);
    if (!race.empty()) {
        if (auto* map =
                world().instantiate(mapTemplateFor(race), eng::Vec3{-0.3f, 0.5f, -0.3375f}, eng::Quat{})) {
            map->setName("Map");
            map->setActive(true);
        }
        if (race == kGobline || race == kUndead)
            for (Side s : {Side::Red, Side::Blue})
                if (auto* o = world().find(castleObjectName(s)))
                    if (auto* c = o->getComponent<CastleHub>()) c->darkest = true;
        if (auto* sv = world().find("SoundSv"); sv && fx::bgmOn(world())) fx::playMusic(*sv, musicFor(race));
    }
    // The castles. A race word that is not one of the four builds no castle (it would name no template).
    for (Side s : {Side::Red, Side::Blue}) {
        const std::string r = s == Side::Red ? red : blue;
        auto* holder = world().find(castleObjectName(s));
        if (!holder) continue;
        if (!isRaceWord(r)) {
            world().log().error("battle: no castle for race word '" + r + "'");
            continue;
        }
        auto* c = world().instantiate("Castle/" + r + (s == Side::Red ? "/Red/" : "/Blue/") + r, holder);
        if (!c) continue;
        c->setName(r);
        c->setAsFirstSibling();
        c->setActive(true);
    }
    if (Canvas) Canvas->setActive(true);
    if (tilePot) tilePot->setActive(true);
    if (MainCamera) {
        const float aspect = static_cast<float>(world().options().screenWidth) /
                             static_cast<float>(std::max(1, world().options().screenHeight));
        fx::setFieldOfView(MainCamera.get(), 2 * std::atan(0.46630767f / aspect) * 57.29578f);
        zoom_.targetFov = 2 * std::atan(0.3249197f / aspect) * 57.29578f;
    }
}

void BattleHub::destroyed() {
    world().clearTickStart(this);
    world().clearTickGate(this);
}

void BattleHub::started() {
    world().device().screenNeverSleeps = true;
    const Side s = ToyMagazine ? ToyMagazine->localSide() : Side::None;
    if (s == Side::Red) {
        if (MainCamera) {
            MainCamera->transform().setPosition({4, 14, 17});
            MainCamera->transform().setEulerAngles({67, -180, 0});
        }
        wPlayer = kHubRed;
    } else if (s == Side::Blue) {
        if (MainCamera) {
            MainCamera->transform().setPosition({4, 14, -3});
            MainCamera->transform().setEulerAngles({67, 0, 0});
        }
        wPlayer = kHubBlue;
    }
    state_.turn = 0;
    zoom_.MainCameraMove = true;
    mapLock();
}

void BattleHub::refreshTile() {
    for (int x = 0; x <= CubeX; ++x)
        for (int z = 0; z <= CubeZ; ++z) {
            auto* t = tile({x, z});
            if (!t) continue;
            auto* c = t->getComponent<TileCell>();
            if (t->childCount() == 0) {
                if (c) {
                    c->toy.clear();
                    c->DestroySign();
                }
            } else {
                const std::string& tag = t->child(0)->tag();
                if (c && (tag == "redTile" || tag == "blueTile" || tag == "blueCastle" || tag == "redCastle"))
                    c->DestroySign();
            }
            t->setTag("Ground");
        }
}

void BattleHub::mapLock() {
    auto* map = world().find("Map");
    // The tutorial's marked tiles and its opponent's units stand where it says: no obstacles there.
    if (!map || !ToyMagazine || ToyMagazine->Tutorial) return;
    const std::string_view race = dominantRace(ToyMagazine->Fground, ToyMagazine->Sground);
    if (auto* gen = obstacleGenerator(*map, race)) gen->setEnabled(true);
    // Layout calls that came in before the map existed.
    auto pending = std::move(pendingObstacles_);
    pendingObstacles_.clear();
    for (auto& [name, args] : pending)
        handlers().invoke(this, name, args, senderFor(Side::Red));
}

// Red lays the obstacles and shares them with blue; alone (a replay) there is nobody to share them with.
bool BattleHub::sharesObstacles() const {
    return !direct() && relay && rooms::roomClient(world()).inRoom();
}

void BattleHub::BigLocked(int ranL, int ranT, int ranRot, const std::string& side) {
    if (!sharesObstacles()) return;
    relay->call("BigLockedShare", rooms::Target::Others, effectTick(), ranL, ranT, ranRot, side);
}

void BattleHub::SmallLocked(int ranScope, int ranTileX, int ranTile, int ranRot) {
    if (!sharesObstacles()) return;
    relay->call("SmallLockedShare", rooms::Target::Others, effectTick(), ranScope, ranTileX, ranTile, ranRot);
}

void BattleHub::BigLockedShare(rooms::Sender from, int ranL, int ranT, int ranRot, const std::string& side) {
    const From f = fromSender(from);
    if (!f.trusted && f.side != Side::Red) return (void)refuse("BigLockedShare", "only red lays obstacles");
    if (ranL < 0 || ranL >= kBigAnchors || ranT < 0 || ranT >= kBigShapes || ranRot < 0 || ranRot > 3 ||
        !isBigSideWord(side))
        return (void)refuse("BigLockedShare", "values out of range");
    auto* map = world().find("Map");
    if (!map) {
        pendingObstacles_.emplace_back("BigLockedShare", rooms::Args{ranL, ranT, ranRot, side});
        return;
    }
    if (!ToyMagazine) return;
    const bool undead = ToyMagazine->Fground == kUndead || ToyMagazine->Sground == kUndead;
    const bool human = ToyMagazine->Fground == kHuman || ToyMagazine->Sground == kHuman;
    BigLockGenerator* gen = nullptr;
    if (undead)
        gen = map->getComponent<UndeadLocked>();
    else if (human)
        gen = map->getComponent<HumanLocked>();
    if (!gen) return;
    if (!gen->openLocked(ranL, ranT, ranRot, side)) refuse("BigLockedShare", "block does not fit the board");
}

void BattleHub::SmallLockedShare(rooms::Sender from, int ranScope, int ranTileX, int ranTile, int ranRot) {
    const From f = fromSender(from);
    if (!f.trusted && f.side != Side::Red) return (void)refuse("SmallLockedShare", "only red lays obstacles");
    if (!onBoard({ranTileX, ranTile}, CubeX, CubeZ) || ranRot < 0 || ranRot > 359 || ranScope < 0)
        return (void)refuse("SmallLockedShare", "values out of range");
    auto* map = world().find("Map");
    if (!map) {
        pendingObstacles_.emplace_back("SmallLockedShare", rooms::Args{ranScope, ranTileX, ranTile, ranRot});
        return;
    }
    if (!ToyMagazine) return;
    const bool gobline = ToyMagazine->Fground == kGobline || ToyMagazine->Sground == kGobline;
    const bool elf = ToyMagazine->Fground == kElf || ToyMagazine->Sground == kElf;
    SmallLockGenerator* gen = nullptr;
    if (gobline)
        gen = map->getComponent<GoblineLocked>();
    else if (elf)
        gen = map->getComponent<ElfLocked>();
    if (!gen) return;
    if (!gen->openLocked(ranScope, ranTileX, ranTile, ranRot))
        refuse("SmallLockedShare", "tile taken or no shape");
}

// ---------------------------------------------------------------------------------------------
// Relayed calls

// clang-format off
#define TT_INBOX(name, ...) .add(#name, &BattleHub::arrive<#name __VA_OPT__(, ) __VA_ARGS__>)
const rooms::CallTable& BattleHub::relayedCalls() const {
    using S = const std::string&;
    static const rooms::CallTable table = rooms::CallTable{}
        TT_INBOX(allPlace)
        TT_INBOX(ChangingTurn, int)
        TT_INBOX(MovingToy, S, S, int)
        TT_INBOX(redTeamSpawn, S, int)
        TT_INBOX(blueTeamSpawn, S, int)
        TT_INBOX(HumanArrow, int, int, int)
        TT_INBOX(ElfHeal, int, int)
        TT_INBOX(UndeadLighting, int, int)
        TT_INBOX(GoblineCannon, int, int)
        TT_INBOX(HumanShoot)
        TT_INBOX(ElfShoot)
        TT_INBOX(UndeadShoot)
        TT_INBOX(GoblinShoot)
        TT_INBOX(GiveUpShoot, S)
        TT_INBOX(BigLockedShare, int, int, int, S)
        TT_INBOX(SmallLockedShare, int, int, int, int)
        // Heartbeats and digests are taken whenever they come: they change no board.
        .add("Heartbeat", &BattleHub::Heartbeat)
        .add("MatchDigest", &BattleHub::MatchDigest);
    return table;
}
#undef TT_INBOX
// clang-format on

const rooms::CallTable& BattleHub::handlers() const {
    static const rooms::CallTable table = rooms::CallTable{}
                                              .add("allPlace", &BattleHub::allPlace)
                                              .add("ChangingTurn", &BattleHub::ChangingTurn)
                                              .add("MovingToy", &BattleHub::MovingToy)
                                              .add("redTeamSpawn", &BattleHub::redTeamSpawn)
                                              .add("blueTeamSpawn", &BattleHub::blueTeamSpawn)
                                              .add("HumanArrow", &BattleHub::HumanArrow)
                                              .add("ElfHeal", &BattleHub::ElfHeal)
                                              .add("UndeadLighting", &BattleHub::UndeadLighting)
                                              .add("GoblineCannon", &BattleHub::GoblineCannon)
                                              .add("HumanShoot", &BattleHub::HumanShoot)
                                              .add("ElfShoot", &BattleHub::ElfShoot)
                                              .add("UndeadShoot", &BattleHub::UndeadShoot)
                                              .add("GoblinShoot", &BattleHub::GoblinShoot)
                                              .add("GiveUpShoot", &BattleHub::GiveUpShoot)
                                              .add("BigLockedShare", &BattleHub::BigLockedShare)
                                              .add("SmallLockedShare", &BattleHub::SmallLockedShare)
                                              .add("MatchDigest", &BattleHub::MatchDigest);
    return table;
}

// ---------------------------------------------------------------------------------------------
// The inbox and the battle's ticks

void BattleHub::enqueue(const char* name, long tick, rooms::Sender from, rooms::Args args) {
    // Calls sent before the sender had started the battle (the start itself, the obstacles) take
    // effect at the next tick start; both clients receive them in the room's order before anything the
    // start leads to.
    if (tick < kOnArrival) tick = kOnArrival;
    if (tick != kOnArrival && tick_ >= 0 && tick <= tick_) {
        // The gate ran that tick on the word of the sender's heartbeat: only a broken peer sends such a
        // call. Applied at another tick it would part the boards unseen; the match ends undecided.
        endInDispute(std::string(name) + " came for tick " + std::to_string(tick) + " after it ran (" +
                     std::to_string(tick_) + ")");
        return;
    }
    inbox_.push_back(Held{name, tick, from, std::move(args), true});
}

namespace {
// What a client sends as its digest when it found the boards apart before the end: it never equals a
// board's digest, and tells the other client to end the match undecided too.
constexpr std::string_view kApartDigest = "apart";
} // namespace

void BattleHub::endInDispute(const std::string& why) {
    if (verdict_ != Verdict::Pending) return;
    world().log().error("battle: " + why + "; the match ends with no result");
    verdict_ = Verdict::Disputed;
    const bool closing = !state_.cycle.ended();
    endMatch(EndCause::Dispute);
    if (closing) stopTimer();
    if (closing && countTerm) countTerm->callLater("EndGame", 0.8f);
    if (ownDigest_.empty()) {
        ownDigest_ = std::string(kApartDigest);
        log_.endDigest = ownDigest_;
        if (relay && rooms::roomClient(world()).room())
            relay->call("MatchDigest", rooms::Target::Others, std::string(sideWord(localSide())), ownDigest_);
    }
}

namespace {
// A call waits for the board to settle at most this many ticks (12 s): longer than the longest chain
// of attacks, shots and death clips one call can start, so only a board that never settles reaches it;
// the call is then applied anyway, with an error in the log, rather than stall the match. Both clients
// count the same ticks on the same state, so both release it at the same tick.
constexpr long kLongestHoldTicks = 12 * 60;
} // namespace

bool BattleHub::mustWait(Held& h) {
    // A player's call takes effect on a settled board only: a move sent while a volley flies waits for
    // it to land, so the volley strikes what stood there when it was fired. The state at a tick is the
    // same on both clients, so both hold and release each call at the same tick.
    if (!h.waits || boardSettled()) return false;
    if (h.heldSince < 0) h.heldSince = tick_;
    if (tick_ - h.heldSince < kLongestHoldTicks) return true;
    world().log().error(std::string("battle: the board never settled for ") + h.name);
    return false;
}

void BattleHub::applyDue() {
    // A handler may queue calls (a direct call for the next tick): they wait for it. Calls keep the
    // room's order: once one waits, every later one waits behind it.
    std::vector<Held> pending = std::move(inbox_), kept;
    inbox_.clear();
    bool waiting = false;
    for (Held& h : pending) {
        const bool due = h.tick == kOnArrival || h.tick <= tick_;
        if (due && !waiting && mustWait(h)) waiting = true;
        if (due && waiting && h.heldSince < 0) h.heldSince = tick_;
        if (!due || waiting)
            kept.push_back(std::move(h));
        else
            apply(h);
    }
    kept.insert(kept.end(), std::make_move_iterator(inbox_.begin()), std::make_move_iterator(inbox_.end()));
    inbox_ = std::move(kept);
}

void BattleHub::apply(const Held& h) {
    if (std::string_view(h.name) == "playAlone") {
        playAlone();
        return;
    }
    settleUnits();
    decideDrains();
    const From f = fromSender(h.from);
    log_.calls.push_back(LoggedCall{std::max(0L, tick_), f.side, f.trusted, h.name, h.args, h.computer});
    if (handlers().invoke(this, h.name, h.args, h.from) != rooms::CallTable::Result::Done)
        world().log().error(std::string("battle: call ") + h.name + " does not fit its handler");
}

void BattleHub::startTicks() {
    if (tick_ >= 0) return;
    tick_ = 0;
    if (ToyMagazine) {
        const CallLog head = logHeaderOf(*ToyMagazine);
        auto calls = std::move(log_.calls);
        log_ = head;
        log_.calls = std::move(calls);
        log_.placeTime = static_cast<int>(state_.placementTicks / ticks::kPerSecond);
        log_.countTime = static_cast<int>(state_.turnTicks / ticks::kPerSecond);
        log_.maxTurn = state_.maxTurn;
        battleRandom_.setSeed(log_.seed);
    }
    // No call stamped before this tick plus the input delay can come: every player is covered so far.
    covered_.clear();
    if (!direct())
        for (int p : rooms::roomClient(world()).room() ? rooms::roomClient(world()).room()->players
                                                       : std::vector<int>{})
            covered_[p] = kInputDelay - 1;
}

int BattleHub::effectTick() const {
    return static_cast<int>(tick_ >= 0 ? tick_ + kInputDelay : kOnArrival);
}

void BattleHub::tickStarts() {
    if (tick_ >= 0) {
        if (keepTickHashes) tickHashes_.push_back(stateHash()); // the state after tick_
        ++tick_;
    }
    // A timer that ran out in the tick that has just run ends its phase before this tick's calls, as
    // the state's own clock ends it at the end of that tick; the computer then decides on that board.
    ++clock_;
    startingTick_ = true;
    if (std::exchange(timedOut_, false) && !state_.cycle.ended()) endPhaseOnTime();
    stepOnTime();
    if (computerSeat && computerMatch() && tick_ > 0)
        for (const BattleCall& c : computerSeat(*this))
            inbox_.push_back(Held{internName(c.name), tick_, senderFor(c.from), argsOf(c), false, true});
    applyDue();
    startingTick_ = false;
    if (!gating()) return;
    // Everything this client sent during the last tick is out: say so (after those calls, in the
    // room's order). Once the match is over this client sends no call for a tick any more (see
    // relayArgs): one last heartbeat covers every tick to come, and the other client runs on freely.
    // Until it has come, that client still waits: a call this one sent before its end may be on the way.
    if (state_.cycle.ended()) {
        if (!sentLastHeartbeat_) sendHeartbeat(ticks::kEveryTick);
        sentLastHeartbeat_ = true;
    } else if (tick_ % kHeartbeatEvery == 0) {
        sendHeartbeat(tick_ - 1 + kInputDelay);
    }
}

bool BattleHub::gating() const {
    return tick_ >= 0 && !direct() && relay;
}

void BattleHub::sendHeartbeat(long covered) {
    // Out of the room (it closed, or this client left it) there is nobody left to tell; the room's
    // closing reaches the hub as the opponent leaving.
    if (relay && rooms::roomClient(world()).room())
        relay->call("Heartbeat", rooms::Target::All, static_cast<int>(covered));
}

void BattleHub::Heartbeat(rooms::Sender from, int covered) {
    if (from.player <= 0) return;
    long& c = covered_[from.player];
    c = std::max(c, static_cast<long>(covered));
}

bool BattleHub::replay(const CallLog& log, std::string& why) {
    if (log.computer != computerMatch()) {
        why = log.computer ? "the log is of a match against the computer, this battle is not"
                           : "the log is of a match between two players, this battle is against the computer";
        return false;
    }
    if (tick_ >= 0 || !inbox_.empty()) {
        why = "the battle has already begun";
        return false;
    }
    const auto& table = handlers();
    for (const LoggedCall& c : log.calls)
        if (c.name != "playAlone" && !retiredCall(c.name) && !table.has(c.name)) {
            why = "the log calls " + c.name + ", which the battle does not know";
            return false;
        }
    replaying_ = true;
    relay = {};
    for (const LoggedCall& c : log.calls) {
        // Red's client laid the obstacles from the battle's seed: this hub, playing red, lays them again.
        if (c.name == "BigLockedShare" || c.name == "SmallLockedShare") continue;
        // An older log's turn starts and targets: this hub gives them itself, as every client now does.
        if (retiredCall(c.name)) continue;
        // The computer plays again here, from the same board and the same random source.
        if (c.computer) continue;
        const rooms::Sender from =
            c.direct ? senderFor(c.side) : rooms::Sender{c.side == Side::Blue ? kReplayBlue : kReplayRed};
        // The start and what came with it took effect at the first tick start, before tick 0 ran.
        inbox_.push_back(Held{internName(c.name), c.tick == 0 ? kOnArrival : c.tick, from, c.args});
    }
    return true;
}

bool BattleHub::mayRunNextTick() {
    if (!gating()) return true;
    auto& rc = rooms::roomClient(world());
    auto ready = [&] {
        const auto* room = rc.room();
        if (!room) return true;
        for (int p : room->players) {
            auto it = covered_.find(p);
            if (it == covered_.end() || it->second <= tick_) return false;
        }
        return true;
    };
    if (ready()) return true;
    rc.frame(); // what the room has delivered meanwhile
    return ready() || !gating();
}

std::uint64_t BattleHub::stateHash() const {
    return boardHash(*this, stateTail());
}

std::string BattleHub::stateTail() const {
    std::string text = "\nenergy " + std::to_string(state_.energy) + " turn " + std::to_string(state_.turn) +
                       " cycle " + state_.cycle.word() + (state_.cycle.movesClosed() ? " closed" : "") +
                       (state_.cycle.ended() ? " ended" : "");
    if (countTerm) {
        char buf[64];
        std::snprintf(buf, sizeof buf, " timer %a %d", static_cast<double>(countTerm->timeLeft),
                      countTerm->timeRunning ? 1 : 0);
        text += buf;
    }
    for (Side s : {Side::Red, Side::Blue})
        if (auto* c = castle(s)) text += " castle " + std::to_string(c->lives) + (c->fallen() ? "f" : "");
    return text;
}

void BattleHub::settleUnits() {
    for (Side s : {Side::Red, Side::Blue})
        if (auto* t = team(s))
            for (int i = 0; i < t->childCount(); ++i)
                if (auto* u = t->child(i)->getComponent<tt::toy>(); u && u->move && !u->move->destroyed())
                    if (auto* st = u->move->getComponent<AttackStepState>()) st->boardSettles();
}

bool BattleHub::boardSettled() const {
    for (Side s : {Side::Red, Side::Blue}) {
        auto* t = team(s);
        if (!t) continue;
        for (int i = 0; i < t->childCount(); ++i) {
            auto* body = t->child(i);
            if (body->destroyed()) continue;
            auto* u = body->getComponent<tt::toy>();
            if (!u) continue;
            // A unit playing its death clip still stands on its tile.
            if (u->dying() && u->lives <= 0 && !u->tomb) return false;
            if (auto* m = u->move.get(); m && !m->destroyed()) {
                if (auto* st = m->getComponent<AttackStepState>(); st && st->stepUnderWay()) return false;
                // A walker still on its way: what it meets on arrival must meet it on both clients alike.
                if (auto* w = m->getComponent<movingTile>(); w && w->walking() && u->lives > 0) return false;
            }
        }
    }
    for (Side s : {Side::Red, Side::Blue})
        if (auto* c = castle(s); c && c->shotUnderWay()) return false;
    for (auto& r : flyingShots_) {
        auto* o = r.get();
        if (!o || o->destroyed()) continue;
        if (auto* l = o->getComponent<UndeadLightNing>(); l && l->struck()) continue;
        return false;
    }
    return true;
}

void BattleHub::decideDrains() {
    // The tutorial removes every unit itself between its missions: no side drains there.
    if (state_.cycle.ended() || (ToyMagazine && ToyMagazine->Tutorial)) return;
    for (Side s : {Side::Red, Side::Blue})
        if (auto* c = castle(s); c && c->outOfUnits()) {
            c->startDrain();
            return;
        }
}

bool BattleHub::matchOver() const {
    if (state_.cycle.endCause() == EndCause::TurnLimit || state_.cycle.endCause() == EndCause::Dispute)
        return true;
    for (Side s : {Side::Red, Side::Blue})
        if (auto* c = castle(s); c && c->fallen()) return true;
    return false;
}

void BattleHub::endOfMatchFrame() {
    if (!ownDigest_.empty() || !matchOver() || !boardSettled()) return;
    settleUnits();
    ownDigest_ = boardDigest(*this);
    log_.endDigest = ownDigest_;
    if (!direct() && relay)
        relay->call("MatchDigest", rooms::Target::Others, std::string(sideWord(localSide())), ownDigest_);
    if (direct())
        verdict_ = Verdict::Agreed; // one board: nothing to compare with
    else if (!peerDigest_.empty())
        MatchDigest(rooms::Sender{-3}, {}, peerDigest_);
}

void BattleHub::MatchDigest(rooms::Sender from, const std::string& side, const std::string& digest) {
    const From f = fromSender(from);
    if (!f.trusted) {
        if (f.side == localSide()) return;
        if (sideFromWord(side) != f.side)
            return (void)refuse("MatchDigest", "a digest names its sender's side");
        peerDigest_ = digest;
        if (digest == kApartDigest) {
            endInDispute("the other client found the boards apart");
            return;
        }
    }
    if (ownDigest_.empty() || peerDigest_.empty() || verdict_ != Verdict::Pending) return;
    if (ownDigest_ == peerDigest_) {
        verdict_ = Verdict::Agreed;
        return;
    }
    verdict_ = Verdict::Disputed;
    world().log().error("battle: the two clients ended the match with different boards (digest " +
                        ownDigest_ + " here, " + peerDigest_ + " there); no result is written");
}

bool BattleHub::computerMatch() const {
    return !ToyMagazine || ToyMagazine->blueTeamAI;
}
bool BattleHub::direct() const {
    return computerMatch() || alone_;
}

BattleHub::From BattleHub::fromSender(rooms::Sender s) const {
    if (s.player == kDirectRed) return {Side::Red, true};
    if (s.player == kDirectBlue) return {Side::Blue, true};
    if (s.player == kReplayRed) return {Side::Red, false};
    if (s.player == kReplayBlue) return {Side::Blue, false};
    if (s.player < 0) return {Side::None, true};
    auto& rc = rooms::roomClient(world());
    // The record's side: known from the scene's creation on, before the hub's first frame.
    const Side local = ToyMagazine ? ToyMagazine->localSide() : localSide();
    return {s.player == rc.localPlayer() ? local : otherSide(local), false};
}

rooms::Sender BattleHub::senderFor(Side s) const {
    return rooms::Sender{s == Side::Red ? kDirectRed : s == Side::Blue ? kDirectBlue : -3};
}

void BattleHub::relayArgs(const char* name, Side as, rooms::Args args) {
    if (replaying_) return; // what this client would send is in the log
    if (direct()) {
        // A player's call takes effect at the next tick's start, as a relayed one does at its tick: the
        // log of (tick, call) then replays exactly.
        inbox_.push_back(Held{name, kOnArrival, senderFor(as), std::move(args)});
        return;
    }
    if (!relay) {
        world().log().error(std::string("battle: no relay for ") + name);
        return;
    }
    // Every call is refused once the match is over, and this client's last heartbeat has said it sends
    // none: one sent now could come after the other client ran its tick.
    if (state_.cycle.ended()) {
        refuse(name, "the match has ended");
        return;
    }
    // The effect tick first, then the arguments. Built in that order rather than inserted in front:
    // GCC 12's optimiser takes the string of a variant shifted by an insert for uninitialised.
    rooms::Args sent{rooms::Value{effectTick()}};
    sent.insert(sent.end(), std::make_move_iterator(args.begin()), std::make_move_iterator(args.end()));
    relay->callArgs(name, rooms::Target::All, std::move(sent));
}

bool BattleHub::allowed(const char* call, rooms::Sender from, Side named) const {
    const From f = fromSender(from);
    if (auto why = judge(Call{call, f.side, f.trusted, named}, turnSnapshot())) return refuse(call, *why);
    return true;
}

bool BattleHub::refuse(const char* call, const std::string& why) const {
    world().log().warning(std::string("battle: dropped ") + call + ": " + why);
    return false;
}

void BattleHub::runHere(const char* name, Side as, rooms::Args args) {
    if (!direct()) {
        refuse(name, "a direct call in a match between two players");
        return;
    }
    // The computer's (and the tutorial's) calls come from the simulation itself: they run at once, and
    // a replay, running the computer again, makes them again at the same point of the same tick.
    apply(Held{name, tick_, senderFor(as), std::move(args), false, true});
}

void BattleHub::MovingToyAI(const std::string& t, const std::string& unit, int useEnergy) {
    runHere("MovingToy", state_.cycle.inTurn(), {t, unit, useEnergy});
}
void BattleHub::redTeamSpawnAI(const std::string& t, int slot) {
    runHere("redTeamSpawn", Side::Red, {t, slot});
}
void BattleHub::blueTeamSpawnAI(const std::string& t, int slot) {
    runHere("blueTeamSpawn", Side::Blue, {t, slot});
}

// ---------------------------------------------------------------------------------------------
// Turn cycle

// Both the start handshake and a direct caller (the tutorial, a test) may ask for the start: the
// placement phase opens once, and only red asks the room for it.
void BattleHub::StartGame() {
    if (!state_.cycle.askStart()) return;
    relayCall("allPlace", Side::Red);
}

void BattleHub::allPlace(rooms::Sender from) {
    if (!allowed("allPlace", from)) return;
    if (!state_.cycle.start()) return;
    startTicks();
    if (DashBoardHub) DashBoardHub->ToyPlace();
    startTimer(state_.placementTicks);
    showLines(Side::None);
}

void BattleHub::startTimer(long length) {
    state_.timerEnds = (tick_ >= 0 ? stateTick() : nowTick()) + length;
    if (countTerm) countTerm->run();
}

long BattleHub::timerLeft() const {
    if (state_.timerEnds < 0) return 0;
    return std::max(0L, state_.timerEnds - (tick_ >= 0 ? tick_ : nowTick()));
}

void BattleHub::stopTimer() {
    state_.timerEnds = -1;
    if (countTerm) countTerm->timeRunning = false;
}

void BattleHub::shortenTimer(long ticksLeft) {
    if (state_.timerEnds >= 0)
        state_.timerEnds = std::min(state_.timerEnds, (tick_ >= 0 ? tick_ : nowTick()) + ticksLeft);
}

void BattleHub::beginTurn(Side s) {
    if (!state_.cycle.beginTurn(s)) return;
    nextStep_ = -1;
    turnStarted(s);
}

void BattleHub::holdBattle() {
    if (!state_.cycle.hold()) return;
    // What was scheduled for the turn that ran (its attack step, the next turn's start) goes; the referee
    // refuses whatever still arrives while the battle is held.
    cancelCalls();
    nextStep_ = -1;
    stopTimer();
    if (DashBoardHub) DashBoardHub->DeSelect();
    hideLines();
    attacker_ = {};
    aim.ArrowReady = aim.ArrowShot = false;
}

void BattleHub::resumeTurn(Side s) {
    if (!state_.cycle.resume(s)) return (void)refuse("resumeTurn", "the battle is not held");
    turnStarted(s);
}

void BattleHub::stageMoves(Side s) {
    if (state_.cycle.phase() != Phase::Moves || state_.cycle.inTurn() != s) {
        state_.cycle.hold();
        state_.cycle.resume(s);
    }
    state_.energy = kEnergyPerTurn;
    energyGauge.showFull(state_.energy);
}

void BattleHub::standAt(const BattleState& position) {
    state_.cycle = position.cycle;
    state_.turn = position.turn;
    state_.energy = position.energy;
    state_.spawned[0] = position.spawned[0];
    state_.spawned[1] = position.spawned[1];
    energyGauge.show(state_.energy);
}

bool BattleHub::clearUnits() {
    if (!inbox_.empty() || !boardSettled()) return false;
    for (Side s : {Side::Red, Side::Blue})
        if (auto* t = team(s))
            for (int i = 0; i < t->childCount(); ++i) {
                eng::Object* body = t->child(i);
                if (auto* u = body->getComponent<tt::toy>(); u && u->move) world().destroy(u->move);
                world().destroy(*body);
            }
    movePot.clear();
    attacker_ = {};
    for (int x = 0; x <= CubeX; ++x)
        for (int z = 0; z <= CubeZ; ++z) {
            // What the units left on the board (a house, a burning tile) goes with them; the castles stay.
            if (auto* t = tile({x, z}))
                for (int i = 0; i < t->childCount(); ++i) {
                    eng::Object* o = t->child(i);
                    if (o->tag() == "redCastle" || o->tag() == "blueCastle") continue;
                    if (auto* house = o->getComponent<HouseHub>())
                        house->DestroyHouse();
                    else
                        world().destroy(*o);
                }
            if (auto* c = cell({x, z})) {
                c->toyObject = {};
                c->MtoyObject = {};
                c->toy.clear();
                c->DestroySign();
                c->DestroyToySign();
            }
        }
    return true;
}

void BattleHub::turnStarted(Side s) {
    if (looks::sfxOn(world()) && energyGauge.sound) looks::play(*energyGauge.sound, kRechargeEnergy);
    const std::string race(ToyMagazine ? ToyMagazine->race(s) : std::string_view());
    if (auto zone = castleZone(race, s, CubeZ)) {
        aim.arrowStartZ = zone->startZ;
        aim.arrowEndZ = zone->endZ;
        targetLine(race, std::string(sideWord(s)));
    }
    if (auto* c = castle(s)) aim.waitingTime = c->waitingTime;
    state_.energy = kEnergyPerTurn;
    energyGauge.showFull(state_.energy);
    if (DashBoardHub) {
        if (s == Side::Red)
            DashBoardHub->RedTurn();
        else
            DashBoardHub->BlueTurn();
    }
    startTimer(state_.turnTicksOf(s));
    ++state_.turn;
    // A castle aim of the previous side never carries over: its cells, signs and the computer's aim go.
    for (auto& t : aim.arrowSpot)
        if (t)
            if (auto* c = t->getComponent<TileCell>()) c->DestroySign();
    aim.arrowSpot.clear();
    aim.ArrowReady = false;
    aim.ArrowShot = false;
    aim.arrowTimer = 0;
    attacker_ = {};
    refreshTile();
    runTurnHook("endTermAct");
    if (EndTermAct)
        for (int i = 0; i < EndTermAct->childCount(); ++i)
            EndTermAct->child(i)->send("endTermAct");
    showLines(s);
}

void BattleHub::runTurnHook(const char* op) {
    const bool term = std::string_view(op) == "termAct";
    for (Side s : {Side::Red, Side::Blue}) {
        auto* t = team(s);
        if (!t) continue;
        for (int i = 0; i < t->childCount(); ++i) {
            auto* u = t->child(i)->getComponent<tt::toy>();
            if (!u || !(term ? u->termAct : u->endTermAct) || (u->lockAttack && !u->tomb)) continue;
            if (u->move) u->move->send(op);
        }
    }
}

void BattleHub::showLines(Side phaseSide) {
    const Side local = localSide();
    if (local == Side::None) return;
    const bool red = local == Side::Red && (phaseSide == Side::None || phaseSide == Side::Red);
    const bool blue = local == Side::Blue && (phaseSide == Side::None || phaseSide == Side::Blue);
    if (aim.RedLine) aim.RedLine->setActive(red);
    if (aim.BlueLine) aim.BlueLine->setActive(blue);
}

void BattleHub::hideLines() {
    if (aim.RedLine) aim.RedLine->setActive(false);
    if (aim.BlueLine) aim.BlueLine->setActive(false);
}

void BattleHub::changeStatue(int num) {
    if (num >= 0 && num <= 7) targetStatue = num;
}

void BattleHub::ChangeTurn() {
    closeMoves(false);
}

void BattleHub::EndTurn() {
    closeMoves(true);
}

// The computer ending its own turn is made at once and logged as the simulation's, so a replay
// makes it again at the same tick and checks it: a log cannot close the computer's turn early.
void BattleHub::EndTurnAI() {
    closeMoves(true, true);
}

void BattleHub::closeMoves(bool acted, bool madeHere) {
    const Side s = state_.cycle.inTurn();
    if (s == Side::None) return;
    if (!direct() && s != localSide()) return; // a move phase is ended by its own side's client
    if (state_.cycle.movesClosed() || !state_.cycle.askCloseMoves()) return;
    if (DashBoardHub) DashBoardHub->DeSelect();
    if (madeHere)
        runHere("ChangingTurn", s, {acted ? 1 : 0});
    else
        relayCall("ChangingTurn", s, acted ? 1 : 0);
}

void BattleHub::ChangingTurn(rooms::Sender from, int acted) {
    if (!allowed("ChangingTurn", from)) return;
    endMoves(acted != 0);
}

void BattleHub::endPhaseOnTime() {
    if (state_.cycle.phase() == Phase::Placement)
        beginTurn(Side::Red);
    else if (state_.cycle.phase() == Phase::Moves)
        endMoves(false);
}

void BattleHub::stepOnTime() {
    if (nextStep_ < 0 || nowTick() < nextStep_ || state_.cycle.phase() != Phase::Attacks) return;
    nextStep_ = -1;
    if (state_.cycle.startAttackOrder()) {
        hideLines();
        if (DashBoardHub) DashBoardHub->DeSelect();
        nextAttacker();
    } else if (!state_.cycle.attackOrderRunning()) {
        beginTurn(otherSide(state_.cycle.inTurn()));
    }
}

void BattleHub::endMoves(bool acted) {
    const Side s = state_.cycle.inTurn();
    if (acted) state_.cycle.acted(s);
    stopTimer();
    if (!state_.cycle.closeMoves()) return;
    refreshTile();
    if (DashBoardHub) DashBoardHub->DeSelect();
    if (state_.turn >= state_.maxTurn) {
        endMatchAtTurnLimit();
        return;
    }
    runTurnHook("termAct");
    for (Side side : {Side::Red, Side::Blue})
        if (auto* t = team(side))
            for (int i = 0; i < t->childCount(); ++i)
                if (auto* u = t->child(i)->getComponent<tt::toy>()) u->attackFinish = side != s;
    if (DashBoardHub) {
        if (s == Side::Red)
            DashBoardHub->RedAttack();
        else
            DashBoardHub->BlueAttack();
    }
    nextStep_ = nowTick() + ticks::kAttackDelay;
}

void BattleHub::endMatch(EndCause why) {
    if (!state_.cycle.end(why)) return;
    setEnabled(false);
}

void BattleHub::endMatchAtTurnLimit() {
    if (state_.cycle.ended()) return;
    endMatch(EndCause::TurnLimit);
    stopTimer();
    if (countTerm) countTerm->callLater("EndGame", 0.8f);
}

void BattleHub::targetLine(const std::string& triv, const std::string& termS) {
    const Side s = sideFromWord(termS);
    auto line = targetLine_(triv, s);
    aim.targetLinePot.clear();
    for (Cell c : line.cells)
        aim.targetLinePot.push_back(tile(c));
    bowCount_ = line.bowCount;
}

TargetLine BattleHub::targetLine_(std::string_view race, Side s) const {
    return tt::targetLine(race, s, Zone{aim.arrowStartZ, aim.arrowEndZ}, CubeX, CubeZ,
                          [this](Cell c) { return contentAt(c); });
}

// ---------------------------------------------------------------------------------------------
// Attack phase

void BattleHub::AttackTime() {
    hideLines();
    if (DashBoardHub) DashBoardHub->DeSelect();
    if (!state_.cycle.attackOrderRunning()) return;
    // Only the end of the current attacker's attack moves the order on: a second call for it, or a
    // call from another unit (one that died during the attack), changes nothing.
    if (attacker_)
        if (auto* u = unitOf(attacker_.get()); u && !u->attackFinish) return;
    nextAttacker();
}

void BattleHub::nextAttacker() {
    const Side s = state_.cycle.inTurn();
    attacker_ = {};
    if (auto* t = team(s))
        for (int i = 0; i < t->childCount(); ++i) {
            auto* body = t->child(i);
            auto* u = body->getComponent<tt::toy>();
            if (!u || u->attackFinish || u->lockAttack || u->lives < 2 || !u->move || body->destroyed())
                continue;
            attacker_ = body;
            u->move->send("searchTarget");
            return;
        }
    state_.cycle.finishAttackOrder();
    if (state_.cycle.ended()) return;
    nextStep_ = nowTick() + ticks::kNextTurnDelay;
}

void BattleHub::MatchingTarget(eng::Object* unit, eng::Object* target) {
    if (!unit) return;
    eng::Object* t = target ? target->parent() : nullptr;
    // What the search found stands first on its tile: that is what the unit attacks.
    eng::Object* first = t ? t->child(0) : nullptr;
    if (!first) {
        unitHasNoTarget(unit);
        return;
    }
    orderAttack(*unit, *first);
}

void BattleHub::orderAttack(eng::Object& move, eng::Object& target) {
    move.send("nullTarget");
    move.send("saveTarget", eng::ObjectRef(&target));
    move.send("attack");
}

void BattleHub::unitHasNoTarget(eng::Object* moveObject) {
    if (auto* u = unitOf(moveObject ? bodyOf(*moveObject) : nullptr)) u->attackFinish = true;
    AttackTime();
}

// ---------------------------------------------------------------------------------------------
// Give-up and leaving

void BattleHub::GiveUp() {
    if (!Canvas) return;
    auto* d = world().instantiate("Load/giveUpBattle", Canvas.get());
    if (!d) return;
    d->transform().localPosition = {0, 0, 0};
    d->transform().localScale = {1, 1, 0};
    if (auto* g = d->getComponent<userGiveUpBattle>()) g->BattleHub = this;
    d->setActive(true);
}

void BattleHub::ShootTheGiveUp() {
    const Side s = computerMatch() ? Side::Red : localSide();
    if (s == Side::None) return;
    relayCall("GiveUpShoot", s, std::string(sideWord(s)));
}

void BattleHub::GiveUpShoot(rooms::Sender from, const std::string& tn) {
    const Side s = sideFromWord(tn);
    if (!allowed("GiveUpShoot", from, s)) return;
    if (ToyMagazine && ToyMagazine->Tutorial)
        return (void)refuse("GiveUpShoot", "the tutorial cannot be lost");
    auto* c = castle(s);
    if (!c || c->giveUp) return;
    c->giveUp = true;
    c->startDrain();
    if (!Canvas) return;
    auto* banner = world().instantiate("Load/BattleInfo/GiveUp", Canvas.get());
    if (!banner) return;
    fx::setAnchoredPosition(banner, {0, 200});
    const char* const parts[2] = {s == Side::Red ? "castleRed" : "castleBlue",
                                  s == Side::Red ? "CenterTextRed" : "CenterTextBlue"};
    for (const char* part : parts)
        if (auto* p = banner->findChild(part)) p->setActive(true);
    // The banner names the player who gave up; without a name known, the side.
    const bool own = s == (computerMatch() ? Side::Red : localSide());
    const std::string name = ToyMagazine ? (own ? ToyMagazine->nickMn : ToyMagazine->nickEn) : std::string();
    if (auto* p = banner->findChild(parts[1]))
        if (auto* text = p->getComponent<eng::Text>())
            text->text = name.empty() ? Vaultmere::captionFor(world(), s == Side::Red ? "banner.redGaveUp"
                                                                                      : "banner.blueGaveUp")
                                      : Vaultmere::formatCaptionFor(world(), "banner.gaveUp", {name});
    banner->transform().localScale = {0.54f, 0.54f, 0.54f};
    banner->setActive(true);
}

void BattleHub::outTo() {
    if (auto* rec = world().find(kToyMagazineObject)) world().destroy(*rec);
    rooms::roomClient(world()).disconnect();
}

void BattleHub::playAlone() {
    if (alone_) return;
    alone_ = true;
    // From here this client drives both sides: a replay has to switch at the same point.
    log_.calls.push_back(LoggedCall{tick_ + 1, localSide(), true, "playAlone", {}});
}

// ---------------------------------------------------------------------------------------------
// Deployment and moves

void BattleHub::PlaceCubeNear(eng::Object& t) {
    const Side s = localSide();
    if (s == Side::None || !ToyMagazine) return;
    if (const std::string w = state_.cycle.word(); w != sideWord(s) && w != "all") {
        showNotice("EnemyTurn");
        return;
    }
    auto& deck = ToyMagazine->deck(s);
    if (targetStatue < 0 || targetStatue >= static_cast<int>(deck.size())) return;
    if (deck[targetStatue].sumCount >= 1) {
        relayCall(s == Side::Red ? "redTeamSpawn" : "blueTeamSpawn", s, t.name(), targetStatue);
        return;
    }
    if (!(s == Side::Blue && computerMatch())) showNotice("LockOfToys");
}

void BattleHub::redTeamSpawn(rooms::Sender from, const std::string& t, int slot) {
    spawnCall(from, Side::Red, t, slot);
}
void BattleHub::blueTeamSpawn(rooms::Sender from, const std::string& t, int slot) {
    spawnCall(from, Side::Blue, t, slot);
}

void BattleHub::spawnCall(rooms::Sender from, Side s, const std::string& tn, int slot) {
    const char* call = s == Side::Red ? "redTeamSpawn" : "blueTeamSpawn";
    const From f = fromSender(from);
    if (!allowed(call, from, s)) return;
    if (!ToyMagazine) return (void)refuse(call, "no match record");
    auto& deck = ToyMagazine->deck(s);
    if (slot < 0 || slot >= static_cast<int>(deck.size()) || slot > 7)
        return (void)refuse(call, "no such slot");
    auto c = parseTileName(tn, CubeX, CubeZ);
    auto* t = c ? tile(*c) : nullptr;
    if (!t) return (void)refuse(call, "no such tile");
    if (t->childCount() > 0) return (void)refuse(call, "the tile is taken");
    // The tutorial sets its board up itself while it holds the battle: its opponent's units stand on
    // the tiles its missions name, on either half.
    const bool staged = f.trusted && ToyMagazine->Tutorial && state_.cycle.held();
    if (!staged && !inPlacementHalf(s, c->z, CubeZ)) return (void)refuse(call, "outside the side's half");
    const bool tutorialExtra = s == Side::Blue && f.trusted && computerMatch() && ToyMagazine->Tutorial;
    if (deck[slot].sumCount < 1 && !tutorialExtra) return (void)refuse(call, "the slot has no unit left");
    if (!findToy(deck[slot].name)) return (void)refuse(call, "unknown toy '" + deck[slot].name + "'");
    spawnUnit(s, *t, slot);
}

void BattleHub::spawnUnit(Side s, eng::Object& t, int slot) {
    auto& deck = ToyMagazine->deck(s);
    const Vaultmere::ToyPuppet puppet = deck[slot];
    auto path = toyPackPath(puppet.name);
    auto* body = path ? world().instantiate(*path) : nullptr;
    if (!body) return (void)refuse(s == Side::Red ? "redTeamSpawn" : "blueTeamSpawn", "no unit template");
    body->setActive(false);
    auto* u = body->getComponent<tt::toy>();
    if (u) u->level = puppet.level;
    int& num = state_.spawned[s == Side::Red ? 0 : 1];
    ++num;
    Vaultmere::ToyPuppet changed = puppet;
    changed.sumCount = std::max(0, puppet.sumCount - 1); // the tutorial's extra units take none
    deck[slot] = changed;
    body->setName(std::string(sideWord(s)) + std::to_string(num));
    body->transform().setPosition(t.transform().position());
    body->transform().setEulerAngles(s == Side::Red ? eng::Vec3{0, 180, 0} : eng::Vec3{0, 0, 0});
    body->setParent(team(s), true);
    if (u) u->TeamDir = static_cast<int>(s);
    const std::string cloth = "Character/BattleCloth/" + puppet.name + (s == Side::Red ? "Red" : "Blue");
    for (int i = 0; i < body->childCount(); ++i)
        if (body->child(i)->tag() == "Husk") fx::setTexture(body->child(i), cloth);
    eng::Object* move = u ? u->move.get() : nullptr;
    if (move) move->setActive(false);
    body->setActive(true);
    if (move) {
        if (auto* c = t.getComponent<TileCell>()) c->toyObject = move;
        move->setTag(std::string(unitTag(s)));
        move->setParent(&t, true);
        move->transform().setPosition(t.transform().position());
        const Side local = ToyMagazine->localSide();
        if (local == Side::Red)
            move->transform().setLocalEulerAngles({90, 0, 0});
        else if (local == Side::Blue)
            move->transform().setLocalEulerAngles({90, 180, 0});
        move->transform().localScale = {0.004f, 0.004f, 0.004f};
        movePot.push_back(move);
        move->setActive(true);
    }
    if (DashBoardHub) DashBoardHub->toyCountCheck();
    if (auto* team0 = team(s)) looks::play(*team0, kToyOpen);
    if (DashBoardHub && s != ToyMagazine->localSide() && ToyMagazine->localSide() != Side::None)
        DashBoardHub->RestToyCount();
}

void BattleHub::MovingToy(rooms::Sender from, const std::string& tn, const std::string& unit, int useEnergy) {
    const Side s = state_.cycle.inTurn();
    if (!allowed("MovingToy", from)) return;
    auto c = parseTileName(tn, CubeX, CubeZ);
    auto* t = c ? tile(*c) : nullptr;
    if (!t) return (void)refuse("MovingToy", "no such tile");
    if (!isUnitNameOf(unit, Side::Red) && !isUnitNameOf(unit, Side::Blue))
        return (void)refuse("MovingToy", "no such unit, or it cannot move");
    auto* move = moveObjectNamed(unit);
    auto* u = move ? unitOf(bodyOf(*move)) : nullptr;
    if (!u || u->lockMove) return (void)refuse("MovingToy", "no such unit, or it cannot move");
    // The unit's side, not its name's: a pawn Waldo won over keeps its name and is its new side's.
    if (static_cast<Side>(u->TeamDir) != s)
        return (void)refuse("MovingToy", "not a unit of the side in turn");
    // The price must be the one this board gives that unit for that tile, with this energy.
    auto* here = move->parent();
    auto at = here ? parseTileName(here->name(), CubeX, CubeZ) : std::nullopt;
    if (!at) return (void)refuse("MovingToy", "the unit stands on no tile");
    BoardShape shape{CubeX, CubeZ, [this](int x, int z) {
                         auto* o = tile({x, z});
                         return o && o->childCount() > 0;
                     }};
    const auto offers = reachableTiles(MoverStats{u->c_type, u->TeamDir, u->moveEnergy, u->moveDistance}, *at,
                                       state_.energy, shape);
    auto it = std::find_if(offers.begin(), offers.end(), [&](const TileOffer& o) { return o.cell == *c; });
    if (it == offers.end()) return (void)refuse("MovingToy", "the unit cannot reach that tile now");
    if (it->price != useEnergy) return (void)refuse("MovingToy", "the price differs from this board's");
    if (looks::sfxOn(world()) && energyGauge.sound) looks::play(*energyGauge.sound, kEnergyGuageSpan);
    auto* tc = t->getComponent<TileCell>();
    if (!tc) return;
    tc->toy = unit;
    tc->useEnergy = useEnergy;
    tc->touched();
    state_.cycle.acted(s);
}

// ---------------------------------------------------------------------------------------------
// Castle skills

void BattleHub::HumanArrow(rooms::Sender from, int x, int z, int bc) {
    aimCall(from, kHuman, x, z, bc);
}
void BattleHub::ElfHeal(rooms::Sender from, int x, int z) {
    aimCall(from, kElf, x, z, 0);
}
void BattleHub::UndeadLighting(rooms::Sender from, int x, int z) {
    aimCall(from, kUndead, x, z, kUndeadAimCap);
}
void BattleHub::GoblineCannon(rooms::Sender from, int x, int z) {
    aimCall(from, kGobline, x, z, kGoblineAimCap);
}

bool BattleHub::checkCastleCall(rooms::Sender from, const char* call, std::string_view race, Side& s) const {
    s = state_.cycle.inTurn();
    if (!allowed(call, from)) return false;
    if (!ToyMagazine || ToyMagazine->race(s) != race)
        return refuse(call, "not the castle of the side in turn");
    return true;
}

void BattleHub::aimCall(rooms::Sender from, std::string_view race, int x, int z, int cap) {
    const char* call = race == kHuman    ? "HumanArrow"
                       : race == kElf    ? "ElfHeal"
                       : race == kUndead ? "UndeadLighting"
                                         : "GoblineCannon";
    Side s;
    if (!checkCastleCall(from, call, race, s)) return;
    const Cell c{x, z};
    if (!onBoard(c, CubeX, CubeZ)) return (void)refuse(call, "cell off the board");
    if (race == kElf) {
        const RowRange rows = elfHealRows(s, CubeZ);
        for (int xx = 0; xx <= CubeX; ++xx)
            for (int zz = rows.first; zz <= rows.last; ++zz)
                looks::setBool(tile({xx, zz}), "heal", true);
        return;
    }
    if (race == kHuman && (cap != bowCount_ || cap < 0 || cap > kMaxBowCount))
        return (void)refuse(call, "arrow count differs from this board's");
    const bool candidate = std::any_of(aim.targetLinePot.begin(), aim.targetLinePot.end(),
                                       [&](const eng::ObjectRef& r) { return r.get() == tile(c); });
    if ((race == kHuman || race == kGobline) && !candidate) return (void)refuse(call, "not a candidate cell");
    if (race == kUndead && (z < aim.arrowStartZ || z >= aim.arrowEndZ))
        return (void)refuse(call, "outside the zone");
    std::vector<Cell> spot;
    for (auto& r : aim.arrowSpot)
        if (r)
            if (auto p = parseTileName(r->name(), CubeX, CubeZ)) spot.push_back(*p);
    auto* t = tile(c);
    const bool castleCell =
        t && t->childCount() > 0 && (t->child(0)->tag() == "redCastle" || t->child(0)->tag() == "blueCastle");
    const AimStep step = aimCell(spot, c, cap, castleCell);
    for (Cell d : step.dropped)
        if (auto* dc = cell(d)) dc->DestroySign();
    if (step.added)
        if (auto* tc = cell(c)) {
            if (race == kGobline)
                tc->TargetSignBig();
            else
                tc->TargetSign();
        }
    aim.arrowSpot.clear();
    for (Cell k : spot)
        aim.arrowSpot.push_back(tile(k));
}

void BattleHub::HumanShoot(rooms::Sender from) {
    fireCall(from, kHuman);
}
void BattleHub::ElfShoot(rooms::Sender from) {
    fireCall(from, kElf);
}
void BattleHub::UndeadShoot(rooms::Sender from) {
    fireCall(from, kUndead);
}
void BattleHub::GoblinShoot(rooms::Sender from) {
    fireCall(from, kGobline);
}

void BattleHub::fireCall(rooms::Sender from, std::string_view race) {
    const char* call = race == kHuman    ? "HumanShoot"
                       : race == kElf    ? "ElfShoot"
                       : race == kUndead ? "UndeadShoot"
                                         : "GoblinShoot";
    Side s;
    if (!checkCastleCall(from, call, race, s)) {
        aim.ArrowShot = aim.ArrowReady = false;
        return;
    }
    auto* c = castle(s);
    if (!c) return;
    if (race == kElf) {
        const RowRange rows = elfHealRows(s, CubeZ);
        for (int xx = 0; xx <= CubeX; ++xx)
            for (int zz = rows.first; zz <= rows.last; ++zz)
                looks::setBool(tile({xx, zz}), "heal", false);
    }
    // A shot with no aimed cell costs nothing and fires nothing (the Elf heal needs no aim).
    if (race != kElf &&
        std::none_of(aim.arrowSpot.begin(), aim.arrowSpot.end(), [](auto& r) { return bool(r); })) {
        aim.arrowSpot.clear();
        aim.ArrowShot = aim.ArrowReady = false;
        return;
    }
    if (state_.energy < c->arrowEnergy) {
        aim.ArrowShot = aim.ArrowReady = false;
        return (void)refuse(call, "not enough energy");
    }
    state_.cycle.acted(s);
    if (race == kHuman)
        c->HumanShoot();
    else if (race == kElf)
        c->ElfShoot();
    else if (race == kUndead)
        c->UndeadShoot();
    else
        c->GoblinShoot();
    payEnergy(c->arrowEnergy);
    if (race == kHuman || race == kGobline) targetLine(std::string(race), std::string(sideWord(s)));
}

// ---------------------------------------------------------------------------------------------
// Board queries

eng::Object* BattleHub::tile(Cell c) const {
    if (!onBoard(c, CubeX, CubeZ) || c.x >= 20 || c.z >= 20) return nullptr;
    return placeTile[c.x][c.z].get();
}

eng::Object* BattleHub::tileByName(const std::string& name) const {
    auto c = parseTileName(name, CubeX, CubeZ);
    return c ? tile(*c) : nullptr;
}

TileCell* BattleHub::cell(Cell c) const {
    auto* t = tile(c);
    return t ? t->getComponent<TileCell>() : nullptr;
}

CastleHub* BattleHub::castle(Side s) const {
    if (s == Side::Red && redCastle) return redCastle.get();
    if (s == Side::Blue && blueCastle) return blueCastle.get();
    auto* o = world().find(castleObjectName(s));
    return o ? o->getComponent<CastleHub>() : nullptr;
}

eng::Object* BattleHub::bodyOf(const eng::Object& moveObject) const {
    const Side s = sideOfTag(moveObject.tag());
    auto* t = team(s == Side::None ? (moveObject.name().rfind("blue", 0) == 0 ? Side::Blue : Side::Red) : s);
    return t ? t->findChild(moveObject.name()) : nullptr;
}

eng::Object* BattleHub::moveObjectNamed(const std::string& name) const {
    for (auto& m : movePot)
        if (m && m->name() == name && !m->destroyed()) return m.get();
    return nullptr;
}

tt::toy* BattleHub::unitOf(eng::Object* body) const {
    return body ? body->getComponent<tt::toy>() : nullptr;
}

CellContent BattleHub::contentAt(Cell c) const {
    auto* t = tile(c);
    if (!t || t->childCount() == 0) return {};
    const std::string& tag = t->child(0)->tag();
    const Side s = sideOfTag(tag);
    if (tag == "redTile" || tag == "blueTile") return {Occupant::Unit, s};
    if (tag == "redHouse" || tag == "blueHouse") return {Occupant::House, s};
    if (tag == "redCastle" || tag == "blueCastle") return {Occupant::Castle, s};
    return {Occupant::Other, Side::None};
}

void BattleHub::payEnergy(int price) {
    state_.energy -= price;
    energyGauge.showPaid(state_.energy, price);
}

void EnergyGauge::showFull(int energy) const {
    looks::setText(text.get(), std::to_string(energy));
    looks::setFill(bar.get(), 1);
    looks::setFill(barBack.get(), 1);
}

void EnergyGauge::show(int energy) const {
    looks::setText(text.get(), std::to_string(energy));
    looks::setFill(bar.get(), std::min(1.0f, static_cast<float>(energy) * kBarPerPoint));
}

void EnergyGauge::showPaid(int energy, int price) const {
    looks::setText(text.get(), std::to_string(energy));
    looks::setFill(bar.get(), looks::fill(bar.get()) - price * kBarPerPoint);
    if (gauge)
        if (auto* g = gauge->getComponent<GuageHub>()) g->guageStart();
}

eng::Object* BattleHub::showNotice(const std::string& name) {
    if (!Canvas) return nullptr;
    if (Canvas->findChild(name + "(Clone)")) return nullptr;
    auto* n = world().instantiate("Load/BattleInfo/" + name, Canvas.get());
    if (!n) return nullptr;
    fx::setAnchoredPosition(n, {0, 200});
    n->setActive(true);
    return n;
}

} // namespace tt

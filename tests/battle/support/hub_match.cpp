/*
 * Runs battle scenes in real engine Worlds for tests, either one client alone or a red and a blue
 * one joined through an in-process hub. A MatchClient is constructed first, then enterBattle fills
 * its match record and builds the scene; the board accessors dereference what that leaves in the
 * World. In a pair, until() and the helpers built on it move time through frames(), which steps
 * both Worlds in turn or, after clocks(), hands the time to advance(). Input goes to one client,
 * and boardsEqual compares what each ended up with.
 */
#include "tests/battle/support/hub_match.h"

#include <algorithm>
#include <atomic>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

#include "abilities/toy_abilities.h"
#include "battle/battle_hub.h"
#include "battle/battle_scene.h"
#include "battle/castle_hub.h"
#include "battle/count_hub.h"
#include "battle/stat_seed.h"
#include "battle/toy.h"
#include "battle/toy_magazine.h"
#include "engine/input.h"
#include "engine/render.h"
#include "match/waiting_op.h"
#include "records/saver.h"
#include "services/net/match_seal.h"
#include "services/rooms/local_hub.h"
#include "services/rooms/room_client.h"
#include "social/filter_chat.h"

namespace tt::testing {

DeckSpec defaultDeck(const std::string& race) {
    DeckSpec d;
    d.race = race;
    d.slots = {{"Adam", 1, 2}, {"Charlie", 1, 2}, {"Poco", 1, 1},   {"Zaza", 1, 1},
               {"Baba", 1, 1}, {"Justin", 1, 1},  {"Murphy", 1, 1}, {"Neal", 1, 1}};
    return d;
}

std::vector<UnitView> snapshot(BattleHub& hub) {
    std::vector<UnitView> out;
    for (Side s : {Side::Red, Side::Blue}) {
        auto* team = hub.team(s);
        if (!team) continue;
        for (int i = 0; i < team->childCount(); ++i) {
            auto* body = team->child(i);
            if (body->destroyed()) continue;
            auto* u = body->getComponent<tt::toy>();
            // A unit's tile is the parent of its separate move object, not of its body. A body
            // without a tile shows "-", and one without a toy component has -1 lives.
            std::string tile = u && u->move && u->move->parent() ? u->move->parent()->name() : "-";
            out.push_back({body->name(), tile, u ? u->lives : -1});
        }
    }
    // boardsEqual compares the two lists element by element, so they must not depend on child
    // order.
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.name < b.name; });
    return out;
}

std::string describe(const std::vector<UnitView>& units) {
    std::ostringstream s;
    for (auto& u : units)
        s << u.name << "@" << u.tile << ":" << u.lives << " ";
    return s.str();
}

MatchClient::MatchClient(const std::string& tag, uint64_t seed, bool handshake) {
    static std::atomic<int> counter{0};
    // The process id separates parallel test runs, and the counter separates clients within one
    // process. A folder left by an earlier process with the same id is emptied first.
    dir_ = std::filesystem::temp_directory_path() /
           ("tt_hub_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    eng::WorldOptions o;
    o.seed = seed;
    o.dataDir = dir_;
    world_ = std::make_unique<eng::World>(o);
    if (const SeedResult seeded =
            seedStatRecords(Vaultmere::Saver::of(*world_), seedChartDir(), SeedMode::Overwrite);
        !seeded.ok)
        throw std::runtime_error("the stat records could not be seeded from " + seedChartDir().string() +
                                 ": " + seeded.error);
    installAbilities(*world_);
    installChatFilter(*world_);
    registerBattleScene(*world_);
    if (handshake) addBattleHandshake(*world_);
}

MatchClient::~MatchClient() {
    // The World has this folder as its data directory, so it goes first; as a member it would
    // otherwise outlive the removal. The error_code overload keeps a failed removal from throwing
    // out of the destructor.
    world_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

BattleHub& MatchClient::hub() {
    return *findBattleHub(*world_);
}
ToyMagazine& MatchClient::record() {
    return *findToyMagazine(*world_);
}
CastleHub& MatchClient::castle(Side s) {
    return *hub().castle(s);
}
eng::Object* MatchClient::tile(int x, int z) {
    return hub().tile({x, z});
}

// Returns -1 when there is no counter to read, which is distinct from 0, an EndCanvas that has not
// been activated.
int MatchClient::endCanvasActivations() {
    for (auto* r : world_->roots())
        if (r->name() == "EndCanvas")
            if (auto* c = r->getComponent<ActivationCounter>()) return c->count;
    return -1;
}

void MatchClient::enterBattle(int wPlayer, bool computer, const DeckSpec& red, const DeckSpec& blue,
                              bool tutorial) {
    auto& rec = createToyMagazine(*world_);
    rec.wPlayer = wPlayer;
    rec.blueTeamAI = computer;
    rec.Tutorial = tutorial;
    rec.Fground = red.race;
    rec.Sground = blue.race;
    rec.FcastleLv = red.castleLevel;
    rec.ScastleLv = blue.castleLevel;
    rec.nickEn = "opponent";
    rec.ttabEn = "100";
    for (auto* tag : {&rec.firstTag, &rec.secondTag, &rec.thirdTag, &rec.fourthTag, &rec.fifthTag,
                      &rec.sixthTag, &rec.seventhTag, &rec.eighthTag})
        *tag = "pawn";
    // Slots are appended in deck order. {"Adam", 1, 2} becomes a puppet of level 1 whose count and
    // sumCount both start at 2.
    for (auto [deck, wanted] : {std::pair{&rec.redSlot, &red}, std::pair{&rec.blueSlot, &blue}})
        for (auto& [name, level, count] : wanted->slots) {
            Vaultmere::ToyPuppet p;
            p.name = name;
            p.level = level;
            p.count = count;
            p.sumCount = count;
            deck->push_back(p);
        }
    world_->loadScene("battle");
    world_->step(); // the scene is built at the end of this frame
    world_->step(); // and wakes up (first frame) in this one
    // The roots exist only once the scene is built, so the counter cannot be attached before the
    // two steps above.
    for (auto* r : world_->roots())
        if (r->name() == "EndCanvas") r->addComponent<ActivationCounter>();
}

eng::Vec2 MatchClient::screenPointOf(eng::Vec3 p) {
    auto* cam = hub().MainCamera->getComponent<eng::Camera>();
    const eng::Vec3 s = cam->worldToScreenPoint(p);
    return {s.x, s.y};
}

void MatchClient::press(eng::Vec3 worldPoint) {
    world_->input().pressPointer(screenPointOf(worldPoint));
}
void MatchClient::release() {
    world_->input().releasePointer();
}

TwoClientMatch::TwoClientMatch(const DeckSpec& redDeck, const DeckSpec& blueDeck, bool handshake) {
    hub_ = std::make_unique<rooms::LocalHub>();
    hub_->keepRecords(netbase::newSealKey(),
                      [this](rooms::SealedRecord r) { records.push_back(std::move(r)); });
    // The seeds differ, so equal boards cannot come from both Worlds merely drawing the same
    // random numbers.
    red_ = std::make_unique<MatchClient>("red", 11, handshake);
    blue_ = std::make_unique<MatchClient>("blue", 12, handshake);
    auto& rc = rooms::roomClient(red_->world());
    auto& bc = rooms::roomClient(blue_->world());
    rc.useHub(*hub_);
    bc.useHub(*hub_);
    // Set before connect, because the wait below expects both clients to reach the lobby without a
    // further call.
    rc.setAutoJoinLobby(true);
    bc.setAutoJoinLobby(true);
    rc.connect("1");
    bc.connect("1");
    until([&] { return rc.inLobby() && bc.inLobby(); }, 2);
    rc.createRoom("", rooms::RoomOptions{});
    until([&] { return rc.inRoom(); }, 2);
    bc.joinRoom(rc.room()->name);
    // Red must also see the second player before either scene loads, not just blue its own join.
    until([&] { return bc.inRoom() && rc.playerCount() == 2; }, 2);
    red_->enterBattle(11, false, redDeck, blueDeck);
    blue_->enterBattle(12, false, redDeck, blueDeck);
    frames(2);
}

TwoClientMatch::~TwoClientMatch() {
    // The clients were given a reference to the hub, so it goes last. Its callback appends to
    // records, which is still alive here.
    red_.reset();
    blue_.reset();
    hub_.reset();
}

// At 60 fps and jitter 0.3 a frame lasts about 11.7 to 21.7 ms. The 1 ms floor keeps time moving
// forward when a jitter of 1 or more would give zero or negative lengths, on which advance() might
// never finish.
double TwoClientMatch::Clock::frameTime() {
    std::uniform_real_distribution<double> d(-1, 1);
    const double base = 1.0 / rate.fps;
    return std::max(0.001, base * (1 + rate.jitter * d(rng)));
}

void TwoClientMatch::clocks(const FrameClock& red, const FrameClock& blue) {
    clocked_ = true;
    int i = 0;
    for (const FrameClock* f : {&red, &blue}) {
        Clock& c = clock_[i++];
        c.rate = *f;
        c.rng.seed(f->seed);
        // Both clocks start from the same wall time, each with its own generator, so one client's
        // frame times do not shift the other's.
        c.last = wall_;
        c.next = wall_ + c.frameTime();
    }
}

void TwoClientMatch::advance(double seconds) {
    const double until = wall_ + seconds;
    for (;;) {
        if (clock_[0].parked && clock_[1].parked) break;
        // Takes the unparked client whose frame is due first, red on a tie. With 60 and 30 fps and
        // no jitter, red draws at 16.7 ms, then both are due at 33.3 ms and red goes first.
        const int k = clock_[1].parked || (!clock_[0].parked && clock_[0].next <= clock_[1].next) ? 0 : 1;
        Clock& c = clock_[k];
        // A frame due later stays pending in next, so many short calls step the same frames as one
        // long call.
        if (c.next > until) break;
        eng::World& w = (k == 0 ? red_ : blue_)->world();
        const long held = w.heldFrames();
        const double frame = c.next - c.last;
        // The game's own loop: whole ticks as the frame's time allows and the tick gate lets them.
        if (w.advance(frame) == 0 && w.heldFrames() > held) {
            c.heldFor += frame;
            // Counts a stretch once, on the frame that crosses kStall: going from 0.99 to 1.01 s
            // counts, going on to 1.03 s does not.
            if (c.heldFor > kStall && c.heldFor - frame <= kStall) ++stalls_;
            longestHold_ = std::max(longestHold_, c.heldFor);
        } else {
            c.heldFor = 0;
        }
        ++c.frames;
        c.last = c.next;
        c.next += c.frameTime();
    }
    wall_ = until;
}

void TwoClientMatch::nextFrameOf(Side s) {
    if (!clocked_) {
        frames(1);
        return;
    }
    Clock& c = clock_[s == Side::Red ? 0 : 1];
    // A parked client's frame count no longer rises, so the loop below would not end.
    if (c.parked) return;
    const long before = c.frames;
    while (c.frames == before)
        advance(1.0 / 240);
}

void TwoClientMatch::frames(int n, float dt) {
    if (clocked_) {
        // Here n * dt is wall time, not a frame count: frames(6) is 0.1 s, about three frames for
        // a client at 30 fps.
        advance(static_cast<double>(n) * dt);
        return;
    }
    for (int i = 0; i < n; ++i) {
        red_->world().advance(dt);
        blue_->world().advance(dt);
    }
}

// The condition is tested before each step and once more at the end, so one that already holds
// costs no frame and one met by the last step still counts. The limit is simulated time in steps
// of 1/60 s.
bool TwoClientMatch::until(const std::function<bool()>& cond, float maxSeconds) {
    for (float t = 0; t < maxSeconds; t += 1.f / 60) {
        if (cond()) return true;
        frames(1);
    }
    return cond();
}

bool TwoClientMatch::untilBoth(const std::function<bool(const BattleHub&)>& cond, float maxSeconds) {
    // Both hubs are tested at the same moment; holding on one and later on the other is not
    // enough.
    return until([&] { return cond(red_->hub()) && cond(blue_->hub()); }, maxSeconds);
}

bool TwoClientMatch::bothIn(std::string_view phase) {
    return red_->hub().state().cycle.word() == phase && blue_->hub().state().cycle.word() == phase;
}

bool TwoClientMatch::untilBoth(std::string_view phase, float maxSeconds) {
    return until([&] { return bothIn(phase); }, maxSeconds);
}

void TwoClientMatch::tap(Side s, int x, int z) {
    auto& c = client(s);
    c.press(c.tile(x, z)->transform().position());
    // The press has to last through a frame of this client, since its World reads input only when
    // stepped.
    nextFrameOf(s);
    c.release();
    nextFrameOf(s);
    frames(BattleHub::kInputDelay + 2); // the call it sent has taken effect
}

bool TwoClientMatch::boardsEqual(std::string* why) {
    auto a = snapshot(red_->hub());
    auto b = snapshot(blue_->hub());
    if (a == b) return true;
    if (why) *why = "red: " + describe(a) + "\nblue: " + describe(b);
    return false;
}

bool TwoClientMatch::endTurn(Side s) {
    auto& c = client(s);
    until([&] { return c.hub().countTerm->endTurnOpen(); }, 5);
    c.hub().countTerm->CloseTurn();
    // Only one client closes the turn, so waiting for both phases also covers the change reaching
    // the other through the room.
    return untilBoth(sideWord(otherSide(s)), 60);
}

void TwoClientMatch::standAlike(int x, int z, int tx, int tz, int lives) {
    for (MatchClient* c : {red_.get(), blue_.get()}) {
        eng::Object* move = c->tile(x, z)->childCount() ? c->tile(x, z)->child(0) : nullptr;
        eng::Object* body = move ? c->hub().bodyOf(*move) : nullptr;
        if (!body)
            throw std::runtime_error("standAlike: nobody on " + std::to_string(x) + ", " + std::to_string(z));
        // An obstacle the battle's seed laid on the destination goes, alike on both boards.
        eng::Object* to = c->tile(tx, tz);
        // Counting down keeps the remaining indexes valid if a child leaves the list on destroy.
        // The moved piece is skipped, which matters when source and destination are the same tile.
        for (int i = to->childCount() - 1; i >= 0; --i)
            if (eng::Object* o = to->child(i); o != move && o->tag() == "Untagged") c->world().destroy(*o);
        move->setParent(to, true);
        // The first child is what this function takes as the tile's occupant, so a later call
        // finds the piece here.
        move->setAsFirstSibling();
        move->transform().setPosition({static_cast<float>(tx), 0.02f, static_cast<float>(tz)});
        // The body is a separate object and would stay at the old place if only move were
        // repositioned.
        body->transform().setPosition(move->transform().position());
        if (lives > 0)
            body->getComponent<tt::toy>()->firstLives = body->getComponent<tt::toy>()->lives = lives;
    }
}

} // namespace tt::testing

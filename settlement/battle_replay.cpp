/*
 * Plays a logged battle again in a World of its own and reports how it ended. Stat records are
 * seeded once per process into a shared folder; replayBattle copies them into its World's data
 * folder, fills the toy magazine from the log, loads the battle scene, hands the log to the hub
 * and steps frames until the digest appears or a tick limit is reached. The outcome is read off
 * the hub, and a logged engine error or a computer call unlike the recorded one leaves the result
 * not ok. seededStatBook reads the same seeded folder without needing a World.
 */
#include "settlement/battle_replay.h"

#include <atomic>
#include <sstream>
#include <unistd.h>

#include "abilities/toy_abilities.h"
#include "battle/battle_hub.h"
#include "battle/battle_scene.h"
#include "battle/castle_hub.h"
#include "battle/match_result.h"
#include "battle/stat_seed.h"
#include "battle/toy_magazine.h"
#include "engine/world.h"
#include "match/computer_part.h"
#include "records/saver.h"
#include "rules/ticks.h"
#include "social/filter_chat.h"

namespace tt {
namespace {

// The stat records every replay's World starts from, seeded once per process into a folder of their
// own and copied into each World's: seeding parses the charts and writes and syncs a file per toy,
// which cost more than playing the match again. The folder goes when the process ends.
struct SeededRecords {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tt_replay_seed_" + std::to_string(::getpid()));
    // Empty when seeding worked. A constructor failure is kept here rather than thrown, so every
    // later caller sees the same reason and seeding is not tried again.
    std::string error;

    SeededRecords() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        std::filesystem::create_directories(dir, ec);
        Vaultmere::Saver saver(Vaultmere::SaverFolders{dir, {}, {}}, [](const std::string&) {});
        const SeedResult r = seedStatRecords(saver, seedChartDir(), SeedMode::Overwrite);
        if (!r.ok)
            error = "the stat records could not be seeded from " + seedChartDir().string() + ": " + r.error;
    }
    ~SeededRecords() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // A copy's destructor would delete the folder while the original still hands it out.
    SeededRecords(const SeededRecords&) = delete;
    SeededRecords& operator=(const SeededRecords&) = delete;
};

const SeededRecords& seededRecords() {
    // A function-local static: the first caller seeds, and threads arriving meanwhile wait until
    // that is done.
    static const SeededRecords seeded;
    return seeded;
}

} // namespace

const StatBook* seededStatBook(std::string* error) {
    // The book and its error are settled together on the first call, so the returned pointer stays
    // good until the process exits.
    static const std::pair<StatBook, std::string> seeded = [] {
        const SeededRecords& records = seededRecords();
        if (!records.error.empty()) return std::pair<StatBook, std::string>{{}, records.error};
        Vaultmere::Saver saver(Vaultmere::SaverFolders{records.dir, {}, {}}, [](const std::string&) {});
        return std::pair<StatBook, std::string>{statBookOf(saver), ""};
    }();
    // Written on success too, which clears whatever text the caller's string held.
    if (error) *error = seeded.second;
    return seeded.second.empty() ? &seeded.first : nullptr;
}

namespace {

void fillRecord(ToyMagazine& rec, const CallLog& log) {
    rec.wPlayer = 11; // the replay watches as red
    rec.blueTeamAI = log.computer;
    rec.Fground = log.race[0];
    rec.Sground = log.race[1];
    rec.FcastleLv = log.castleLevel[0];
    rec.ScastleLv = log.castleLevel[1];
    for (auto* tag : {&rec.firstTag, &rec.secondTag, &rec.thirdTag, &rec.fourthTag, &rec.fifthTag,
                      &rec.sixthTag, &rec.seventhTag, &rec.eighthTag})
        *tag = "pawn";
    for (int i = 0; i < 2; ++i)
        for (const LoggedSlot& s : log.slots[i]) {
            Vaultmere::ToyPuppet p;
            p.name = s.toy;
            p.level = s.level;
            p.count = s.count;
            // A negative placeable means the log gave none, so the slot's count stands in: count 3
            // with placeable -1 gives 3, with 6 gives 6, and 0 stays 0.
            p.sumCount = s.placeable >= 0 ? s.placeable : s.count;
            (i == 0 ? rec.redSlot : rec.blueSlot).push_back(p);
        }
}

// Who won by the result rules, from the board as it ended.
Side winnerOf(const BattleHub& hub, const ToyMagazine& rec, SideTally (&tally)[2]) {
    // Fills the caller's tallies as well; both must be ready before the judging below.
    for (Side s : {Side::Red, Side::Blue})
        tally[sideIndex(s)] = tallyOf(hub, rec, s);
    const MatchResult r = judgeMatch(tally[0], tally[1], Side::Red, 0);
    if (r.outcome[0] == Outcome::Win) return Side::Red;
    if (r.outcome[1] == Outcome::Win) return Side::Blue;
    return Side::None;
}

// Gets one call's text by writing a log that holds just that call and cutting out its "call "
// line. With the match at 40 and the next newline at 60, it takes the 19 characters from 41 to 59.
std::string callText(const LoggedCall& c) {
    CallLog one;
    one.calls = {c};
    const std::string text = callLogText(one);
    const auto at = text.find("\ncall ");
    return at == std::string::npos ? text : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

// The computer played again from the same board: its calls have to be the logged ones, tick for tick.
std::string computerDifference(const CallLog& logged, const CallLog& replayed) {
    std::vector<const LoggedCall*> was, now;
    for (const auto& c : logged.calls)
        if (c.computer) was.push_back(&c);
    for (const auto& c : replayed.calls)
        if (c.computer) now.push_back(&c);
    // Runs to the longer list, so a call missing on either side counts as a difference: with three
    // logged and two replayed, index 2 reports "nothing" as replayed.
    for (std::size_t i = 0; i < std::max(was.size(), now.size()); ++i) {
        if (i < was.size() && i < now.size() && *was[i] == *now[i]) continue;
        return "the computer played differently: logged '" +
               (i < was.size() ? callText(*was[i]) : "nothing") + "', replayed '" +
               (i < now.size() ? callText(*now[i]) : "nothing") + "'";
    }
    return {};
}

} // namespace

ReplayResult replayBattle(const CallLog& log, const std::filesystem::path& scratch, bool tickHashes,
                          long lastTick, const std::function<void(const BattleHub&)>& onTick) {
    ReplayResult out;
    // The process id keeps processes apart and the counter keeps replays within one process apart,
    // even on several threads.
    static std::atomic<int> counter{0};
    const std::filesystem::path dir =
        !scratch.empty() ? scratch
                         : std::filesystem::temp_directory_path() /
                               ("tt_replay_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::error_code ec;
    // Empties a scratch folder given by the caller too, so it must hold nothing worth keeping.
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    // Declared outside the block that holds the World, so the World is destroyed first and its
    // folder removed after, on the early returns as well.
    struct Cleanup {
        std::filesystem::path d;
        ~Cleanup() {
            std::error_code e;
            std::filesystem::remove_all(d, e);
        }
    } cleanup{dir};
    {
        eng::WorldOptions o;
        o.seed = log.seed;
        o.dataDir = dir;
        eng::World world(o);
        const SeededRecords& seeded = seededRecords();
        if (seeded.error.empty())
            std::filesystem::copy(seeded.dir, world.device().dataDir(),
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing,
                                  ec);
        if (!seeded.error.empty() || ec) {
            out.error = !seeded.error.empty() ? seeded.error
                                              : "the stat records could not be copied: " + ec.message();
            return out;
        }
        installAbilities(world);
        installChatFilter(world);
        registerBattleScene(world);
        addComputerPart(world); // against the computer, the computer plays again
        fillRecord(createToyMagazine(world), log);
        world.loadScene("battle");
        world.step(eng::World::kTick); // the scene is built at the end of this frame
        world.step(eng::World::kTick); // and wakes up in this one
        BattleHub* hub = findBattleHub(world);
        if (!hub) {
            out.error = "the battle scene has no hub";
            return out;
        }
        // The clients start once the camera has flown in; nothing before that changes the battle.
        for (int i = 0; i < 600 && hub->zoom().MainCameraMove; ++i)
            world.step(eng::World::kTick);
        // The timings come from the log, not from the build's defaults, and are set before the hub
        // is given the calls.
        hub->setRules({.maxTurn = log.maxTurn,
                       .placementTicks = ticks::of(log.placeTime),
                       .turnTicks = ticks::of(log.countTime)});
        if (!hub->replay(log, out.error)) return out;
        hub->keepTickHashes = tickHashes;
        // Takes the last call to have the highest tick, so the log must be in tick order.
        const long last = log.calls.empty() ? 0 : log.calls.back().tick;
        // Two limits apply: a run-on after the last call, in case the battle never ends, and
        // lastTick when it is not negative. With the last call at 500 and lastTick 450, the loop
        // stops at 450 and that call is never reached.
        while (hub->battleTick() < last + ticks::kRunOnAfterLog &&
               (lastTick < 0 || hub->battleTick() < lastTick)) {
            world.step(eng::World::kTick);
            if (onTick) onTick(*hub);
            // A digest that appears before the last logged tick does not stop the run. The check
            // follows onTick, so the final frame is shown too.
            if (!hub->ownDigest().empty() && hub->battleTick() >= last) break;
        }
        out.ticks = hub->battleTick();
        out.tickHashes = hub->tickHashes();
        out.digest = hub->ownDigest();
        out.ended = hub->matchOver();
        const EndCause why = hub->state().cycle.endCause();
        out.cause = why == EndCause::TurnLimit ? "turn limit" : why == EndCause::Castle ? "castle" : "";
        // A side whose castle is not found keeps 0 lives.
        for (Side s : {Side::Red, Side::Blue})
            if (auto* c = hub->castle(s)) out.castleLives[sideIndex(s)] = c->lives;
        if (out.ended) out.winner = winnerOf(*hub, *findToyMagazine(world), out.tally);
        // Only the first error is kept. The ticks, digest and winner above stay filled in, so
        // callers must look at ok before trusting them.
        for (const auto& e : world.log().entries())
            if (e.kind == eng::LogKind::Error && out.error.empty())
                out.error = "error while replaying: " + e.message;
        if (out.error.empty()) out.error = computerDifference(log, hub->callLog());
        out.ok = out.error.empty();
    }
    return out;
}

// An unfinished battle reads like "digest - ticks 300 end none winner none castles 900 1200". The
// cause "turn limit" contains a space, so the line cannot simply be split on spaces.
std::string describe(const ReplayResult& r) {
    std::ostringstream o;
    o << "digest " << (r.digest.empty() ? "-" : r.digest) << " ticks " << r.ticks << " end "
      << (r.ended ? r.cause : "none") << " winner " << (r.winner == Side::None ? "none" : sideWord(r.winner))
      << " castles " << r.castleLives[0] << " " << r.castleLives[1];
    return o.str();
}

} // namespace tt

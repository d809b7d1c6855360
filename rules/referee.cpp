/*
 * Decides whether a relayed call may go on, from its name, its sender and the turn snapshot alone.
 * The checks run from calls with phase rules of their own to those bound to the move phase, and
 * their order matters: digests and obstacle calls are answered before the held and ended checks,
 * so they pass in those phases too. A direct call skips the sender checks but still has to meet
 * the phase checks.
 */
#include "rules/referee.h"

namespace tt {

namespace {
using R = std::optional<std::string>;
// A filled result is a refusal, so a caller testing it as a bool gets true for a refused call.
R no(const char* why) {
    return std::string(why);
}
bool is(std::string_view a, std::initializer_list<std::string_view> names) {
    for (auto n : names)
        if (a == n) return true;
    return false;
}
} // namespace

std::optional<std::string> judge(const Call& c, const TurnSnapshot& b) {
    const bool sideOk = c.direct || c.from == b.inTurn;
    if (c.name == "allPlace") {
        if (!c.direct && c.from != Side::Red) return no("only red starts the battle");
        if (b.phase != Phase::Waiting) return no("the battle has started");
        return {};
    }
    if (c.name == "MatchDigest") {
        if (!c.direct && c.named != c.from) return no("a digest names its sender's side");
        return {};
    }
    // Needs no turn: either side may give up while the other moves, and before the placement as
    // well.
    if (c.name == "GiveUpShoot") {
        if (c.named == Side::None) return no("no such side");
        if (!c.direct && c.from != c.named) return no("a side gives up only for itself");
        if (b.phase == Phase::Ended) return no("the match has ended");
        if (b.phase == Phase::Held) return no("the battle is held");
        return {};
    }
    if (is(c.name, {"BigLockedShare", "SmallLockedShare"})) {
        if (!c.direct && c.from != Side::Red) return no("only red lays obstacles");
        return {};
    }
    if (b.phase == Phase::Held) {
        // The stage that holds the battle sets its board up with its own direct placements; nothing
        // else, a turn start scheduled before the hold included, goes on until it resumes the battle.
        if (c.direct && is(c.name, {"redTeamSpawn", "blueTeamSpawn"})) return {};
        return no("the battle is held");
    }
    if (b.phase == Phase::Ended) return no("the match has ended");
    if (is(c.name, {"redTeamSpawn", "blueTeamSpawn"})) {
        if (!c.direct && c.from != c.named) return no("a side places only its own units");
        // The turn is compared with the named side, not the sender, so even a direct spawn for
        // blue is refused during red's move phase.
        if (!(b.phase == Phase::Placement || (b.phase == Phase::Moves && b.inTurn == c.named)))
            return no("not in the placement or the side's move phase");
        return {};
    }
    if (is(c.name, {"ChangingTurn", "MovingToy", "HumanArrow", "ElfHeal", "UndeadLighting", "GoblineCannon",
                    "HumanShoot", "ElfShoot", "UndeadShoot", "GoblinShoot"})) {
        // The next check would refuse this too; this one only gives a clearer reason.
        if (b.phase == Phase::Attacks && c.name == "ChangingTurn")
            return no("this turn's move phase has already ended");
        if (b.phase != Phase::Moves) return no("no move phase runs");
        if (!sideOk) return no("sent by the side not in turn");
        return {};
    }
    return no("unknown call");
}

} // namespace tt

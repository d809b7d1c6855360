/*
 * Maps an item id to a GameSd field through a fixed table and adds a count to that field inside an
 * editGameData change. A ticket grant rules out unknown ids and negative amounts first, then
 * spends the ticket and adds the time in one change, and only then credits the item through
 * grantIn in a second one.
 */
#include "records/timer_sv.h"

#include <algorithm>
#include <array>
#include <limits>

#include "records/game_data.h"
#include "records/saver.h"

namespace Vaultmere {

namespace {
#define TT_GRANT_ENTRY(id, field) GrantEntry{#id, #field},
// The header builds the component's operations from the same list, so each id here also has an
// operation of that name.
constexpr std::array kGrants{TT_TIMER_GRANTS(TT_GRANT_ENTRY)};
#undef TT_GRANT_ENTRY
static_assert(kGrants.size() == 75);

Int addClamped(Int a, long long b) {
    // The sum is formed in 64 bits and then clamped, so 2147483647 plus 5 stays 2147483647 instead
    // of overflowing.
    long long s = static_cast<long long>(a) + b;
    return static_cast<Int>(
        std::clamp<long long>(s, std::numeric_limits<Int>::min(), std::numeric_limits<Int>::max()));
}
} // namespace

std::span<const GrantEntry> TimerSv::grants() {
    return kGrants;
}

const GrantEntry* TimerSv::findGrant(std::string_view id) {
    for (const GrantEntry& g : kGrants)
        if (g.id == id) return &g;
    return nullptr;
}

void TimerSv::TimerSvAwake() {
    Saver& s = Saver::of(world());
    s.InitializeDefault();
    gameSd = s.Load<GameSd>(fileName);
}

bool TimerSv::grantIn(eng::World& world, std::string_view id, int count) {
    const GrantEntry* g = findGrant(id);
    if (!g) {
        world.log().error("TimerSv: \"" + std::string(id) + "\" is not an item id; nothing granted");
        return false;
    }
    if (count < 0) {
        // A grant never takes anything away: a negative count from a chart or a peer is refused.
        world.log().error("TimerSv: a grant of " + std::to_string(count) + " \"" + std::string(id) +
                          "\" refused");
        return false;
    }
    editGameData(world, [&](GameSd& record) {
        Int current = getInt(record, g->field).valueOr(0);
        setInt(record, g->field, addClamped(current, count));
    });
    return true;
}

bool TimerSv::ticketGrant(std::string_view ticketField, const std::string& name, int count, int time) {
    // grantIn would refuse an unknown id too, but it runs after the ticket is spent, so the id has
    // to be checked here first.
    if (!findGrant(name)) {
        world().log().error("TimerSv: \"" + name + "\" is not an item id; no ticket spent");
        return false;
    }
    if (count < 0 || time < 0) {
        world().log().error("TimerSv: a ticket grant with a negative amount refused; no ticket spent");
        return false;
    }
    bool held = false;
    editGameData(world(), [&](GameSd& record) {
        held = getInt(record, ticketField).valueOr(0) >= 1;
        if (!held) return; // no ticket to spend: nothing is granted
        setInt(record, ticketField, addClamped(getInt(record, ticketField).valueOr(0), -1));
        record.userT = addClamped(record.userT, time);
        // Copied before grantIn runs, so gameSd shows the spent ticket and the added time but not
        // the items granted below.
        gameSd = record;
    });
    if (!held) {
        world().log().error("TimerSv: no " + std::string(ticketField) + " ticket held; nothing granted");
        return false;
    }
    return grantIn(world(), name, count);
}

} // namespace Vaultmere

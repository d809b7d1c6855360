#include "battle/match_log.h"

#include <string>
#include <string_view>

#include "battle/toy_magazine.h"

namespace tt {

std::uint64_t battleSeedOf(const ToyMagazine& r) {
    // FNV-1a over what both clients hold alike once the decks are exchanged.
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::string_view s) {
        for (unsigned char c : s) {
            h ^= c;
            h *= 1099511628211ull;
        }
        h ^= 0xff;
        h *= 1099511628211ull;
    };
    mix(r.Fground);
    mix(r.Sground);
    mix(std::to_string(r.FcastleLv));
    mix(std::to_string(r.ScastleLv));
    for (const auto* deck : {&r.redSlot, &r.blueSlot})
        for (const auto& p : *deck) {
            mix(p.name);
            mix(std::to_string(p.level));
            mix(std::to_string(p.count));
        }
    return h;
}

CallLog logHeaderOf(const ToyMagazine& r) {
    CallLog log;
    log.race[0] = r.Fground;
    log.race[1] = r.Sground;
    log.castleLevel[0] = r.FcastleLv;
    log.castleLevel[1] = r.ScastleLv;
    for (int i = 0; i < 2; ++i)
        for (const auto& p : i == 0 ? r.redSlot : r.blueSlot)
            log.slots[i].push_back({p.name, p.level, p.count});
    log.seed = battleSeedOf(r);
    log.computer = r.blueTeamAI;
    return log;
}

} // namespace tt

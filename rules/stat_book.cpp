/*
 * Turns stat records into the numbers a battle starts with. statBookOf loads the records into
 * shared memory and returns two lookup functions over them; setupOf calls those functions for both
 * castles and for each deck slot in a log's header, and converts the header's times to ticks. An
 * unknown toy gets default stats, and a field that can't be read counts as 0.
 */
#include "rules/stat_book.h"

#include "records/records.h"
#include "records/saver.h"
#include "records/toys.h"
#include "rules/ticks.h"
#include "rules/toy_table.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>

namespace tt {

namespace {
// The castle record's field letter of a race word.
char raceLetter(std::string_view race) {
    // A word other than these three reads the H fields.
    if (race == kElf) return 'E';
    if (race == kUndead) return 'U';
    if (race == kGobline) return 'G';
    return 'H';
}
} // namespace

StatBook statBookOf(Vaultmere::Saver& saver) {
    saver.InitializeDefault();
    auto toys = std::make_shared<std::map<std::string, Vaultmere::ToyStatSd, std::less<>>>();
    for (const Vaultmere::ToyInfo& t : Vaultmere::toys())
        if (!t.saveId.empty()) (*toys)[std::string(t.name)] = Vaultmere::loadToyStats(saver, t.name);
    auto castle = std::make_shared<Vaultmere::CastleSd>(saver.Load<Vaultmere::CastleSd>("CastleData"));
    StatBook book;
    // The lambda shares ownership of the map, so the book and its copies stay usable after this
    // function returns, without the saver.
    book.unit = [toys](std::string_view toy, int level) {
        UnitStats s;
        auto it = toys->find(toy);
        if (it == toys->end()) {
            // Zeki has no record: his unit has the values his template gives him, at every level.
            if (toy == "Zeki") {
                s.lives = kZekiLives;
                s.moveEnergy = kZekiMoveEnergy;
                s.moveDistance = kZekiMoveDistance;
            }
            return s;
        }
        const Vaultmere::ToyStatSd& r = it->second;
        // 0 reads as 1 and 14 as 12, while 13 is used as it stands.
        const int lv = level < 1 || level > 13 ? std::clamp(level, 1, 12) : level;
        s.attackDistance = r.attd;
        s.moveDistance = r.mvd;
        s.moveEnergy = r.mve;
        s.typel = r.tl;
        s.lives = Vaultmere::getInt(r, Vaultmere::levelField("liv", lv)).valueOr(0);
        s.damage = Vaultmere::getInt(r, Vaultmere::levelField("dam", lv)).valueOr(0);
        return s;
    };
    book.castle = [castle](std::string_view race, int level) {
        const int lv = std::clamp(level, 1, 10);
        auto stat = [&](const char* kind) {
            return Vaultmere::getInt(*castle, Vaultmere::castleField(raceLetter(race), kind, lv)).valueOr(0);
        };
        // Filled by position: the order must match lives, damage, arrowEnergy in CastleStats.
        return CastleStats{stat("cLi"), stat("cAa"), stat("cAe")};
    };
    return book;
}

BattleSetup setupOf(const CallLog& log, const StatBook& book) {
    BattleSetup setup;
    BattleSetup::SideSetup* sides[2] = {&setup.red, &setup.blue};
    for (int i = 0; i < 2; ++i) {
        BattleSetup::SideSetup& s = *sides[i];
        s.race = log.race[i];
        s.castleLevel = log.castleLevel[i];
        // Calling an empty std::function throws, so a book without a lookup gives default stats
        // instead.
        const CastleStats c = book.castle ? book.castle(s.race, s.castleLevel) : CastleStats{};
        s.castleLives = c.lives;
        s.castleDamage = c.damage;
        s.castleEnergy = c.arrowEnergy;
        for (const LoggedSlot& slot : log.slots[i])
            // The card game grants the units to place; a slot it never touched places its whole count.
            s.slots.push_back(Slot{slot.toy, slot.level, slot.placeable >= 0 ? slot.placeable : slot.count,
                                   book.unit ? book.unit(slot.toy, slot.level) : UnitStats{}});
    }
    setup.seed = log.seed;
    // A time of 30 seconds becomes 1800 ticks.
    setup.placementTicks = ticks::of(log.placeTime);
    setup.turnTicks = ticks::of(log.countTime);
    setup.maxTurn = log.maxTurn;
    return setup;
}

} // namespace tt

#pragma once
// The call log of one battle: what set it up (both decks, races, castle levels, who plays blue, the
// battle's random seed) and every call applied, with the tick it took effect at and the side that sent
// it. Applying the same calls at the same ticks to a battle built from the same header gives the same
// battle, tick by tick: the replay command does exactly that, and a room's relay may keep the log so
// the back end can settle a match from it.
//
// Text form, one record a line, words separated by single spaces (version 1):
//   toytactics-battle-log 1
//   side red HUMAN 3                     side <red|blue> <race word> <castle level>
//   slot red Adam 1 2                    slot <side> <toy> <level> <units>  (eight a side, in slot order)
//   seed 12345                           the battle's random seed (decimal)
//   computer 0                           1: blue is the computer opponent (its calls are in the log too)
//   rules 30 30 30                       rules <placement seconds> <turn seconds> <last turn>
//   call 240 blue 0 MovingToy s:x4z3 s:blue2 i:3
//                                        call <tick> <side> <how> <name> <argument>...
//                                        how: 0 relayed, 1 made on the client and applied at the
//                                        start of the tick, 2 made at once by the computer opponent
//                                        (or a guided stage) during the tick
//   end 0123456789abcdef                 the final digest the clients agreed on (optional, last)
// An argument is i:<int>, f:<float as hex bits>, b:<0|1> or s:<text, %XX-escaped for '%', space,
// control bytes>. Unknown record words are an error: a newer version gets a new number.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "rules/board.h"
#include "services/rooms/room_types.h"

namespace tt {

struct LoggedCall {
    long tick = 0;
    Side side = Side::None;
    bool direct = false; // made on the applying client itself (against the computer, or alone)
    std::string name;
    rooms::Args args;
    // Made at once while its tick ran by the computer opponent or the battle itself (the attack order
    // in direct play; direct too): a replay plays them again, making the same call at the same tick.
    bool computer = false;
    friend bool operator==(const LoggedCall&, const LoggedCall&) = default;
};

struct LoggedSlot {
    std::string toy;
    int level = 1, count = 1;
    friend bool operator==(const LoggedSlot&, const LoggedSlot&) = default;
};

struct CallLog {
    static constexpr int kVersion = 1;
    std::string race[2]; // red, blue
    int castleLevel[2] = {1, 1};
    std::vector<LoggedSlot> slots[2];
    std::uint64_t seed = 1;
    bool computer = false;
    int placeTime = 30, countTime = 30, maxTurn = 30;
    std::vector<LoggedCall> calls;
    std::string endDigest;
    friend bool operator==(const CallLog&, const CallLog&) = default;
};

void writeCallLog(std::ostream& out, const CallLog& log);
std::string callLogText(const CallLog& log);
// The log read back; nullopt with `error` set ("line 7: ...") when it is not a valid log.
std::optional<CallLog> readCallLog(std::istream& in, std::string& error);

} // namespace tt

#pragma once
// The server's judge of a match: it turns what was played (the relay's sealed record of a room, or a
// computer match's call log) into who won and which tickets each side earned, by playing the match
// again with the battle's own rules. The store knows nothing of those rules: whoever builds a server
// over it (the back-end executable, the game's embedded back end) gives it a referee; a store without
// one (tools, the store's own tests) settles from the player's word as before.

#include <array>
#include <map>
#include <string>

#include "services/rooms/room_record.h"

namespace backend {

// What the server's rows say of one player, as a match is set up from them.
struct PlayerHoldings {
    std::string gamerId;
    std::map<std::string, int> toyLevels;    // the toys held (a copy or more), by column name, at their level
    std::map<std::string, int> castleLevels; // the races unlocked, by race word ("HUMAN"...), at their level
};

struct SideVerdict {
    std::string outcome;          // "win", "lose", "draw", or "left" (won because the other player left)
    std::array<bool, 3> earned{}; // bronze, silver, gold
};

struct MatchVerdict {
    std::string refusal;             // empty: judged; else why the match cannot be settled from this
    bool unsupported = false;        // this kind of match cannot be replayed (yet): nothing was judged
    std::array<SideVerdict, 2> side; // red (the room's player 1, or the player against the computer), blue
};

class MatchReferee {
  public:
    virtual ~MatchReferee() = default;
    // A relayed match from its record; `seats` are the holdings of the record's players 1 and 2.
    virtual MatchVerdict judgeRelayed(const rooms::RoomRecord& record,
                                      const std::array<PlayerHoldings, 2>& seats) = 0;
    // A match against the computer from the player's call log (its computer moves re-derived).
    virtual MatchVerdict judgeComputer(const std::string& log, const PlayerHoldings& player) = 0;
};

} // namespace backend

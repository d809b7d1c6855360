#pragma once
// A castle's level change written to the back end once, and what the phone keeps of it.
//
// The upgrade and the unlock are both one transaction over the player's rows "toyCastle" and
// "userInfo": the pieces and the time chips are spent by server-side subtractions (the back end refuses
// one that would leave a holding below 0, "400") and the level is set to the target only while the
// stored level is still the level the screen showed ("409" otherwise). So an unlock can never raise an
// unlocked castle again, and a retry after a lost reply finds the level already raised and spends
// nothing a second time; that retry is then taken as the success it was.
//
// After a success the phone's record takes the level, and the pieces and time chips the server now
// holds, in one save. A refusal or a failure leaves the record as it was.
//
//   CastleOutcome o = writeCastleLevel(backend::client(world), lobby, *quoteUpgrade(...));
#include <string>

#include "economy/castle_rules.h"

namespace backend {
class Client;
}

namespace tt {

class LobbySv;

struct CastleOutcome {
    enum class Kind {
        Done,    // raised now, or found raised by an earlier try whose reply was lost
        Refused, // the server said no: a holding would go below 0, or the level moved on elsewhere
        Failed,  // no answer, or another failure: the player may try again
    };
    Kind kind = Kind::Failed;
    std::string status;
    int level = 0, timeChips = 0; // what the record holds afterwards (Done only)
    Pieces pieces{};
};

CastleOutcome writeCastleLevel(backend::Client& client, LobbySv& lobby, const CastleQuote& quote);

// The nine pieces of a race as the lobby's record holds them.
Pieces heldPieces(const LobbySv& lobby, Race race);
// The race's castle level as the lobby's record holds it.
int castleLevel(const LobbySv& lobby, Race race);

} // namespace tt

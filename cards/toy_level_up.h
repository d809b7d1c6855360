#pragma once
// The toy level-up's one back-end write and what the phone keeps of it.
//
// The write is a single transaction over the player's rows "toy" and "userInfo": the copies and the
// time chips are spent by server-side subtractions (the back end refuses one that would leave a holding
// below 0) and the level is set to the target only while the stored level is still the level the popup
// showed. So a retry after a reply that got lost finds the level already raised and spends nothing a
// second time; that retry is then taken as the success it was.
//
// After a success the phone's record takes the level, and the copies and time chips the server now
// holds (read back from the rows), in one save; a deck slot holding the toy follows the level in that
// save. A refusal or a failure leaves the record as it was.
//
//   LevelUpOutcome o = writeLevelUp(backend::client(world), lobby, "Adam", *quoteLevelUp(lists, 3, 6));
//   if (o.kind == LevelUpOutcome::Kind::Done) ...celebrate...

#include <string>

#include "cards/roster_rules.h"

namespace backend {
class Client;
}

namespace tt {

class LobbySv;

struct LevelUpOutcome {
    enum class Kind {
        Done,    // raised now, or found raised by an earlier try whose reply was lost
        Refused, // the server said no: a holding would go below 0, or the level moved on elsewhere
        Failed,  // no answer, or another failure: the player may try again
    };
    Kind kind = Kind::Failed;
    std::string status;                       // the back end's status code of the write
    int level = 0, copies = 0, timeChips = 0; // what the record holds afterwards (Done only)
};

LevelUpOutcome writeLevelUp(backend::Client& client, LobbySv& lobby, const std::string& toy,
                            const LevelUpQuote& quote);

} // namespace tt

// The opening of tickets: a draw, then the whole grant written to the back end in one transaction,
// exactly once, and only then taken into the player's record.
//
// Exactly once: the transaction carries the ticket count the server held when the opening read it
// as its condition, so of two openings racing from two devices only one can spend those tickets (the
// other answers "409" and changes nothing), and a retry of a write whose reply was lost can never
// grant twice. When a reply is lost the server's rows are read back to learn whether the grant landed.
//
//   TicketOpening op = openTickets(client, rowIds, TicketKind::Gold, 3, lobby.GoldTicket_St);
//   if (op.outcome == OpeningOutcome::Granted) lobby.write([&](GameSd& g) { applyGrant(g, op.grant); });
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "economy/ticket_rules.h"
#include "services/backend/client.h"

namespace tt {

// The player's rows the opening touches.
struct RewardRows {
    std::string toy, toyCastle, userInfo, userTicket;
};

// What one opening grants, as the server holds it after the write.
struct TicketGrant {
    TicketKind kind = TicketKind::Gold;
    int tickets = 0;                          // spent
    int ticketsAfter = 0;                     // the server's count after the write
    int timeChips = 0;                        // summed over every row
    std::string openedAt;                     // the server's time of the opening, record date form
    std::string lockEnd;                      // the slot's lock that the opening leaves
    std::vector<Vaultmere::RandomList> items; // merged by name
    std::vector<std::pair<std::string, std::string>> rentals; // toy, new rental end
};

enum class OpeningOutcome {
    Granted,   // written (or found written after a lost reply)
    NotEnough, // the server holds fewer tickets than asked for: nothing sent
    EmptyDraw, // the draw failed or gave no usable row: nothing spent
    Conflict,  // the tickets changed on the server since the read ("409"): nothing granted
    Refused,   // the server refused the write: nothing granted
    Unknown,   // no reply, and the rows could not be read back: nothing taken locally
};

struct TicketOpening {
    OpeningOutcome outcome = OpeningOutcome::Refused;
    TicketGrant grant;
    std::vector<Vaultmere::RandomList> reveal; // the drawn rows in draw order, one per grab
    std::string status, message;               // the failing reply's
    std::vector<std::string> skipped;          // draw elements left out, for the log
};

// The updates of the grant, in table order "toy", "toyCastle", "userInfo", "userTicket"; a row with
// nothing to change is left out. `ticketsBefore` becomes the ticket column's condition.
std::vector<backend::RowUpdate> grantUpdates(const TicketGrant& grant, const RewardRows& rows,
                                             int ticketsBefore);

// Everything an opening needs, in order: the server's rows, the draw, its time, the write.
TicketOpening openTickets(backend::Client& client, const RewardRows& rows, TicketKind kind, int count,
                          const std::string& chartId);

// Takes a written grant into the player's record: the copies and pieces, the time chips as pending
// (credited with their fly-in at the lobby's next front check), the server's ticket count, the new
// rental ends and the slot's lock. Unknown item names are skipped and returned (the server holds
// them; the next start-up copies them in).
std::vector<std::string> applyGrant(Vaultmere::GameSd& g, const TicketGrant& grant);

} // namespace tt

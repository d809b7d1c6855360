// The opening of tickets: the server draws from its own tables and grants what it drew in the one
// transaction that spends the tickets; only what it answers is taken into the player's record.
//
// Exactly once: every opening carries a key made once for it (newOpeningKey) and sent again on each
// retry. A retry after a lost reply gets the first call's answer back and spends nothing more, so the
// window keeps the key until it has a definite answer.
//
//   TicketOpening op = openTickets(client, TicketKind::Gold, 3, key);
//   if (op.outcome == OpeningOutcome::Granted) lobby.write([&](GameSd& g) { applyGrant(g, op.grant); });
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "economy/ticket_rules.h"
#include "services/backend/client.h"

namespace tt {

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
    Granted,   // written (now, or by an earlier call with the same key)
    NotEnough, // the server holds fewer tickets than asked for: nothing spent
    EmptyDraw, // no draw table, or it gave no usable row: nothing spent
    Conflict,  // the key was used for another opening ("409"): nothing granted
    Refused,   // the server refused the opening: nothing granted
    Unknown,   // no answer, even to a retry: nothing taken locally; retry with the same key
};

struct TicketOpening {
    OpeningOutcome outcome = OpeningOutcome::Refused;
    TicketGrant grant;
    std::vector<Vaultmere::RandomList> reveal; // the drawn rows in draw order, one per grab
    std::string status, message;               // the failing reply's
    std::vector<std::string> skipped;          // draw elements left out, for the log
};

// A fresh key for one opening (random, 32 hex digits).
std::string newOpeningKey();

// Asks the server to open `count` tickets of `kind` under `key`; a call that gets no answer is sent
// once more with the same key before giving up.
TicketOpening openTickets(backend::Client& client, TicketKind kind, int count, const std::string& key);

// Takes a written grant into the player's record: the copies and pieces, the time chips as pending
// (credited with their fly-in at the lobby's next front check), the server's ticket count, the new
// rental ends and the slot's lock. Unknown item names are skipped and returned (the server holds
// them; the next start-up copies them in).
std::vector<std::string> applyGrant(Vaultmere::GameSd& g, const TicketGrant& grant);

} // namespace tt

/*
 * Opens tickets through the back end and copies the granted result into the player's record.
 * openTickets checks the count, sends the request, sorts the reply into an outcome and, for a good
 * one, fills a TicketGrant from it. applyGrant writes that grant into the record as a separate
 * step, so a caller can hold back until the outcome is Granted.
 */
#include "economy/ticket_grant.h"

#include "records/field.h"
#include "records/timer_sv.h"

namespace tt {

namespace {

// A reply that says what happened: the service answered, accepting or refusing. Anything else (no
// status, a transport or server fault) leaves open whether the opening landed.
bool definite(const backend::Reply& r) {
    return r.ok() || (r.status.size() == 3 && r.status[0] == '4');
}

} // namespace

std::string newOpeningKey() {
    return backend::newActionKey();
}

TicketOpening openTickets(backend::Client& client, TicketKind kind, int count, const std::string& key) {
    TicketOpening op;
    op.grant.kind = kind;
    op.grant.tickets = count;
    // Caught before any request, so the status stays empty and the key is unused.
    if (count < 1 || count > kMaxTicketsPerOpening) {
        op.outcome = OpeningOutcome::NotEnough;
        return op;
    }
    const char* column = ticketKind(kind).column;
    backend::Reply r = client.openTickets(column, count, key);
    if (!definite(r)) r = client.openTickets(column, count, key); // the same opening, once more
    op.status = r.status;
    op.message = r.message;
    if (!r.ok()) {
        // The order matters: an unclear reply is sorted out first and the named errors come before
        // the bare codes, so a "409" carrying NotEnoughTicketsException reads NotEnough, not
        // Conflict.
        op.outcome = !definite(r)                                           ? OpeningOutcome::Unknown
                     : r.error == "NotEnoughTicketsException"               ? OpeningOutcome::NotEnough
                     : r.error == "EmptyDrawException" || r.status == "404" ? OpeningOutcome::EmptyDraw
                     : r.status == "409"                                    ? OpeningOutcome::Conflict
                                                                            : OpeningOutcome::Refused;
        return op;
    }
    const backend::Json& body = r.json;
    DrawRead rows = readDraw(body);
    op.skipped = std::move(rows.skipped);
    if (body.contains("skipped") && body["skipped"].is_array())
        for (const backend::Json& name : body["skipped"])
            op.skipped.push_back("the server left out \"" +
                                 (name.is_string() ? name.get<std::string>() : "") + "\"");
    op.reveal = std::move(rows.rows);
    TicketGrant& g = op.grant;
    g.ticketsAfter = std::max(0, body.value("ticketsAfter", 0));
    g.timeChips = std::max(0, body.value("timeChips", 0));
    g.openedAt = body.value("openedAt", std::string());
    const std::optional<eng::DateTime> opened = eng::parseDateTime(g.openedAt);
    if (!opened) {
        // The tickets are spent on the server whatever this answer lacks; the next start-up copies
        // the server's rows in.
        op.outcome = OpeningOutcome::Unknown;
        op.message = "the opening's answer carries no time";
        return op;
    }
    // Counted from the server's opening time, not the device clock, so a replayed answer gives the
    // same lock.
    g.lockEnd = lockEndAfterOpening(kind, *opened);
    // reveal keeps the rows apart in draw order; the merged copy is what applyGrant adds to the
    // record.
    g.items = mergeRows(op.reveal);
    if (body.contains("rentals") && body["rentals"].is_array())
        for (const backend::Json& rental : body["rentals"]) {
            const std::string name = backend::columnText(rental, "name"),
                              end = backend::columnText(rental, "end");
            // A name outside the rented toys, or an end that does not parse, is dropped without a
            // log entry, and applyGrant then leaves that toy's present end alone.
            if (isRentedToy(name) && eng::parseDateTime(end)) g.rentals.emplace_back(name, end);
        }
    op.outcome = OpeningOutcome::Granted;
    return op;
}

std::vector<std::string> applyGrant(Vaultmere::GameSd& g, const TicketGrant& grant) {
    std::vector<std::string> unknown;
    for (const Vaultmere::RandomList& item : grant.items) {
        const Vaultmere::GrantEntry* entry = Vaultmere::TimerSv::findGrant(item.name);
        if (!entry) {
            unknown.push_back(item.name);
            continue;
        }
        const Vaultmere::FieldResult<Vaultmere::Int> held = Vaultmere::getInt(g, entry->field);
        if (!held) {
            unknown.push_back(item.name);
            continue;
        }
        // Adds to the local count, so a grant must be applied only once: 2 held and 3 granted make
        // 5, and a second call would make 8.
        Vaultmere::setInt(g, entry->field, held.value + item.count);
    }
    for (const auto& [toy, end] : grant.rentals)
        if (Vaultmere::setText(g, toy + "Time", end) != Vaultmere::FieldError::None)
            unknown.push_back(toy + "Time");
    g.userNewTimeChip += grant.timeChips;
    // Set, not added: the server's count already has the spent tickets taken off.
    heldTickets(g, grant.kind) = grant.ticketsAfter;
    slotLockEnd(g, grant.kind) = grant.lockEnd;
    return unknown;
}

} // namespace tt

#include "economy/ticket_grant.h"

#include "records/field.h"
#include "records/timer_sv.h"

namespace tt {

namespace {

struct ServerRows {
    backend::Json toy, toyCastle, userTicket;
};

std::optional<ServerRows> readRows(backend::Client& client, const RewardRows& rows) {
    backend::Reply r = client.transactionRead(
        {{"toy", rows.toy, ""}, {"toyCastle", rows.toyCastle, ""}, {"userTicket", rows.userTicket, ""}});
    if (!r.ok() || !r.json.contains("Responses") || !r.json["Responses"].is_array() ||
        r.json["Responses"].size() < 3)
        return std::nullopt;
    const backend::Json& got = r.json["Responses"];
    return ServerRows{got[0], got[1], got[2]};
}

// A reply that says what happened: the service answered, accepting or refusing. Anything else (no
// status, a transport or server fault) leaves open whether the write landed.
bool definiteRefusal(const backend::Reply& r) {
    return r.status.size() == 3 && r.status[0] == '4';
}

// Whether the server's rows now hold this grant on top of `before`.
bool landed(const ServerRows& before, const ServerRows& after, const TicketGrant& g) {
    const char* column = ticketKind(g.kind).column;
    if (backend::columnInt(after.userTicket, column) != std::optional<int>(g.ticketsAfter)) return false;
    for (const Vaultmere::RandomList& item : g.items) {
        const bool piece = item.grade == "castle";
        const backend::Json& was = piece ? before.toyCastle : before.toy;
        const backend::Json& now = piece ? after.toyCastle : after.toy;
        const std::string col = piece ? item.name : item.name + "Co";
        const std::optional<int> a = backend::columnInt(was, col), b = backend::columnInt(now, col);
        if (!a || !b || *b != *a + item.count) return false;
    }
    for (const auto& [toy, end] : g.rentals)
        if (backend::columnText(after.toy, "send" + toy + "Time") != end) return false;
    return true;
}

} // namespace

std::vector<backend::RowUpdate> grantUpdates(const TicketGrant& grant, const RewardRows& rows,
                                             int ticketsBefore) {
    backend::RowUpdate toy = backend::update("toy", rows.toy);
    backend::RowUpdate castle = backend::update("toyCastle", rows.toyCastle);
    for (const Vaultmere::RandomList& item : grant.items) {
        if (item.grade == "castle")
            castle.add(item.name, item.count);
        else
            toy.add(item.name + "Co", item.count);
    }
    for (const auto& [name, end] : grant.rentals)
        toy.set("send" + name + "Time", end);
    std::vector<backend::RowUpdate> out;
    if (!toy.ops.empty()) out.push_back(std::move(toy));
    if (!castle.ops.empty()) out.push_back(std::move(castle));
    if (grant.timeChips > 0)
        out.push_back(std::move(backend::update("userInfo", rows.userInfo).add("timeChip", grant.timeChips)));
    const char* column = ticketKind(grant.kind).column;
    out.push_back(std::move(backend::update("userTicket", rows.userTicket)
                                .add(column, -grant.tickets)
                                .onlyIf(column, std::int64_t{ticketsBefore})));
    return out;
}

TicketOpening openTickets(backend::Client& client, const RewardRows& rows, TicketKind kind, int count,
                          const std::string& chartId) {
    TicketOpening op;
    op.grant.kind = kind;
    op.grant.tickets = count;
    const std::optional<ServerRows> before = readRows(client, rows);
    if (!before) {
        op.outcome = OpeningOutcome::Unknown;
        op.message = "the player's rows could not be read";
        return op;
    }
    const std::optional<int> held = backend::columnInt(before->userTicket, ticketKind(kind).column);
    if (count < 1 || count > kMaxTicketsPerOpening || !held || *held < count) {
        op.outcome = OpeningOutcome::NotEnough;
        return op;
    }

    backend::Reply drawn = client.drawProbability(chartId, count);
    if (!drawn.ok()) {
        op.outcome = OpeningOutcome::EmptyDraw;
        op.status = drawn.status;
        op.message = drawn.message;
        return op;
    }
    DrawRead rowsRead = readDraw(drawn.json);
    op.skipped = std::move(rowsRead.skipped);
    if (rowsRead.rows.empty()) {
        op.outcome = OpeningOutcome::EmptyDraw;
        return op;
    }
    op.reveal = std::move(rowsRead.rows);

    backend::Reply timeReply = client.serverTime();
    const std::optional<eng::DateTime> now =
        timeReply.ok() ? eng::parseDateTime(timeReply.json.value("utcTime", "")) : std::nullopt;
    if (!now) {
        op.outcome = OpeningOutcome::Unknown;
        op.message = "no server time";
        return op;
    }

    TicketGrant& g = op.grant;
    g.ticketsAfter = *held - count;
    g.openedAt = eng::formatDateTime(*now);
    g.lockEnd = lockEndAfterOpening(kind, *now);
    g.items = mergeRows(op.reveal);
    for (const Vaultmere::RandomList& item : g.items) {
        g.timeChips += item.timeChip;
        if (item.time > 0)
            // Extended from the server's own end, so a local record that lags cannot shorten it.
            g.rentals.emplace_back(
                item.name, extendedRental(backend::columnText(before->toy, "send" + item.name + "Time"), *now,
                                          item.time));
    }

    backend::Reply written = client.transactionWrite(grantUpdates(g, rows, *held));
    if (written.ok()) {
        op.outcome = OpeningOutcome::Granted;
        return op;
    }
    op.status = written.status;
    op.message = written.message;
    if (written.status == "409") {
        op.outcome = OpeningOutcome::Conflict;
        return op;
    }
    if (definiteRefusal(written)) {
        op.outcome = OpeningOutcome::Refused;
        return op;
    }
    // The reply was lost: ask the server what it holds now.
    const std::optional<ServerRows> after = readRows(client, rows);
    if (!after)
        op.outcome = OpeningOutcome::Unknown;
    else
        op.outcome = landed(*before, *after, g) ? OpeningOutcome::Granted : OpeningOutcome::Refused;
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
        Vaultmere::setInt(g, entry->field, held.value + item.count);
    }
    for (const auto& [toy, end] : grant.rentals)
        if (Vaultmere::setText(g, toy + "Time", end) != Vaultmere::FieldError::None)
            unknown.push_back(toy + "Time");
    g.userNewTimeChip += grant.timeChips;
    heldTickets(g, grant.kind) = grant.ticketsAfter;
    slotLockEnd(g, grant.kind) = grant.lockEnd;
    return unknown;
}

} // namespace tt

/*
 * Holds the names and lock length of each ticket kind, works out slot locks and skip prices, and
 * turns the server's drawn rows into checked items. A kind is looked up in one table, and
 * accessors map it to its count and lock end in the record. For a draw, readDraw filters the rows
 * first and mergeRows then sums those left by name. mergeRows does no range checks on its input,
 * so it relies on that order.
 */
#include "economy/ticket_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "records/timer_sv.h"
#include "services/backend/tables.h"

namespace tt {

const std::array<TicketKindNames, 3>& ticketKinds() {
    // The lock lengths: the better the ticket, the longer its slot rests.
    static const std::array<TicketKindNames, 3> kinds = {{
        {TicketKind::Gold, "goldenTicket", "GoldenTicket", "GoldenSlot", "gold", "goldenInfo", "ticket.gold",
         5},
        {TicketKind::Silver, "silverTicket", "SilverTicket", "SilverSlot", "silver", "silverInfo",
         "ticket.silver", 3},
        {TicketKind::Bronze, "bronzTicket", "BronzTicket", "BronzeSlot", "bronz", "bronzInfo",
         "ticket.bronze", 1},
    }};
    return kinds;
}

const TicketKindNames& ticketKind(TicketKind kind) {
    // The enum value is the index, so the table's rows must stand in the enum's order.
    return ticketKinds()[static_cast<std::size_t>(kind)];
}

std::optional<TicketKind> ticketKindNamed(std::string_view name) {
    for (const TicketKindNames& k : ticketKinds())
        if (name == k.slot || name == k.window || name == k.machine || name == k.column ||
            name == k.slotObject)
            return k.kind;
    return std::nullopt;
}

int& heldTickets(Vaultmere::GameSd& g, TicketKind kind) {
    switch (kind) {
    case TicketKind::Gold:
        return g.GTN;
    case TicketKind::Silver:
        return g.STN;
    case TicketKind::Bronze:
        break;
    }
    return g.BTN;
}

int heldTickets(const Vaultmere::GameSd& g, TicketKind kind) {
    // The cast lets both overloads share one switch; the record is only read through it.
    return heldTickets(const_cast<Vaultmere::GameSd&>(g), kind);
}

std::string& slotLockEnd(Vaultmere::GameSd& g, TicketKind kind) {
    switch (kind) {
    case TicketKind::Gold:
        return g.GoldenOpenDate;
    case TicketKind::Silver:
        return g.SilverOpenDate;
    case TicketKind::Bronze:
        break;
    }
    return g.BronzOpenDate;
}

const std::string& slotLockEnd(const Vaultmere::GameSd& g, TicketKind kind) {
    return slotLockEnd(const_cast<Vaultmere::GameSd&>(g), kind);
}

SlotState slotState(bool locked, int held) {
    // The lock wins over the count: a locked slot with 4 tickets held is still Locked.
    if (locked) return SlotState::Locked;
    return held >= 1 ? SlotState::Ready : SlotState::Empty;
}

long long lockSecondsLeft(std::string_view lockEnd, eng::DateTime now) {
    if (eng::isNoDateTime(lockEnd)) return 0;
    const std::optional<eng::DateTime> end = eng::parseDateTime(lockEnd);
    if (!end) return 0;
    const long long left = (*end - now).count();
    // An end already reached gives 0, the same as no lock or an unreadable date, so callers need
    // no separate case.
    return left > 0 ? left : 0;
}

std::string lockEndAfterOpening(TicketKind kind, eng::DateTime openedAt) {
    return eng::formatDateTime(openedAt + std::chrono::hours(ticketKind(kind).lockHours));
}

std::string lockText(double secondsLeft) {
    // NaN and infinity become 0 before the cast, which has no defined result for them.
    const long long whole =
        secondsLeft > 0 && std::isfinite(secondsLeft) ? static_cast<long long>(secondsLeft) : 0;
    const long long hours = whole / 3600;
    const long long minutes = (whole - hours * 3600) / 60;
    char buf[48];
    // 5400 seconds read "01h 30m" and 59 read "00m".
    if (secondsLeft > 3600)
        std::snprintf(buf, sizeof buf, "%02lldh %02lldm", hours, minutes);
    else // an hour exactly reads "60m", not "00m"
        std::snprintf(buf, sizeof buf, "%02lldm", whole / 60);
    return buf;
}

int skipPrice(double secondsLeft, double gainTime, int firstMoney) {
    if (firstMoney <= 0 || !(secondsLeft > 0)) return 0;
    // Without a usable full length there is no share to work out, so the whole price applies.
    if (!(gainTime > 0) || !std::isfinite(secondsLeft)) return firstMoney;
    // The price falls with the wait: 1800 of 7200 seconds left at a full price of 100 is a share
    // of 0.25 and costs 25. Time beyond gainTime is capped at the full price.
    const double share = std::min(1.0, secondsLeft / gainTime);
    return std::clamp(static_cast<int>(static_cast<float>(share) * static_cast<float>(firstMoney)), 0,
                      firstMoney);
}

bool isPieceName(std::string_view name) {
    // The length test comes first, so the fixed positions read below exist. "hcastle1" passes;
    // "hcastle0" fails on its digit.
    if (name.size() != 8 || name.substr(1, 6) != "castle") return false;
    if (name[0] != 'h' && name[0] != 'e' && name[0] != 'u' && name[0] != 'g') return false;
    return name[7] >= '1' && name[7] <= '9';
}

bool isRentedToy(std::string_view name) {
    return std::find(backend::kTimedToys.begin(), backend::kTimedToys.end(), name) !=
           backend::kTimedToys.end();
}

namespace {

bool isToyName(std::string_view name) {
    return std::find(backend::kToyColumnsOrder.begin(), backend::kToyColumnsOrder.end(), name) !=
           backend::kToyColumnsOrder.end();
}

std::optional<int> number(const backend::Json& row, const char* key) {
    if (!row.contains(key)) return std::nullopt;
    const backend::Json& cell = row[key];
    // The service sends each value as a typed cell; a list of them is read by its first entry.
    return backend::cellInt(cell.is_array() ? (cell.empty() ? backend::Json() : cell[0]) : cell);
}

std::string text(const backend::Json& row, const char* key) {
    if (!row.contains(key)) return {};
    const backend::Json& cell = row[key];
    return backend::cellText(cell.is_array() ? (cell.empty() ? backend::Json() : cell[0]) : cell);
}

} // namespace

DrawRead readDraw(const backend::Json& body) {
    DrawRead out;
    if (!body.is_object() || !body.contains("elements") || !body["elements"].is_array()) return out;
    for (const backend::Json& e : body["elements"]) {
        if (!e.is_object()) {
            out.skipped.push_back("an element that is not a row");
            continue;
        }
        Vaultmere::RandomList r;
        r.name = text(e, "name");
        r.grade = text(e, "grade");
        const std::optional<int> count = number(e, "count"), chips = number(e, "timeChip"),
                                 hours = number(e, "time");
        // The grade decides which names are valid: a castle row must name a piece, any other row a
        // toy.
        const bool piece = r.grade == "castle";
        if (piece ? !isPieceName(r.name) : !isToyName(r.name)) {
            out.skipped.push_back("unknown item \"" + r.name + "\"");
            continue;
        }
        // Presence is tested before each dereference, so the order inside the condition matters. A
        // bad row is dropped whole while the rest of the draw goes on.
        if (!count || *count < 1 || *count > kMaxRowCount || !chips || *chips < 0 ||
            *chips > kMaxRowTimeChips) {
            out.skipped.push_back("numbers out of range for \"" + r.name + "\"");
            continue;
        }
        r.count = *count;
        r.timeChip = *chips;
        // Hours only mean something for a rented toy; elsewhere the copies are granted without them.
        r.time = !piece && isRentedToy(r.name) ? std::clamp(hours.value_or(0), 0, kMaxRentalHours) : 0;
        out.rows.push_back(std::move(r));
    }
    return out;
}

std::vector<Vaultmere::RandomList> mergeRows(const std::vector<Vaultmere::RandomList>& rows) {
    std::vector<Vaultmere::RandomList> merged;
    for (const Vaultmere::RandomList& r : rows) {
        // The first row of a name sets its place and grade, and later ones only add: A 2, B 1, A 3
        // become A 5, B 1.
        auto it = std::find_if(merged.begin(), merged.end(), [&](const auto& m) { return m.name == r.name; });
        if (it == merged.end()) {
            merged.push_back(r);
            continue;
        }
        it->count += r.count;
        it->timeChip += r.timeChip;
        // The cap equals kMaxTicketsPerOpening rows at the kMaxRentalHours that readDraw allows
        // for each.
        it->time = std::min(it->time + r.time, kMaxRentalHours * kMaxTicketsPerOpening);
    }
    return merged;
}

} // namespace tt

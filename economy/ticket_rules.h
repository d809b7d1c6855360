// Ticket rules as small exact cores, without a World: the three ticket kinds and their names, the
// slot states, the slot lock's countdown text and price of opening at once, the rows a ticket draw
// answers (checked before anything uses them), their merge, and the rental extension.
//
//   const TicketKindNames& k = ticketKind(TicketKind::Gold);     // "goldenTicket", "gold", 5 h ...
//   DrawRead d = readDraw(reply.json);                           // rows, and what was skipped
//   int price = skipPrice(remaining, gainTime, firstMoney);      // 0 ... firstMoney
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/date_time.h"
#include "records/records.h"
#include "services/backend/reply.h"

namespace tt {

enum class TicketKind { Gold, Silver, Bronze };

// Every name a kind goes by, spelled as each part of the game spells it.
struct TicketKindNames {
    TicketKind kind;
    const char* slot;       // the slot and its unlock window: "goldenTicket", "silverTicket", "bronzTicket"
    const char* window;     // the opening window: "GoldenTicket", "SilverTicket", "BronzTicket"
    const char* machine;    // the claw machine's kind: "GoldenSlot", "SilverSlot", "BronzeSlot"
    const char* column;     // the "userTicket" column: "gold", "silver", "bronz"
    const char* slotObject; // the slot's object in the lobby: "goldenInfo", "silverInfo", "bronzInfo"
    const char* caption;    // caption key of the kind's name
    int lockHours;          // how long the slot stays locked after an opening
};

// Gold, silver, bronze: the order every test of a kind follows.
const std::array<TicketKindNames, 3>& ticketKinds();
const TicketKindNames& ticketKind(TicketKind kind);
// By any of the names above; nullopt for another text.
std::optional<TicketKind> ticketKindNamed(std::string_view name);
// The record's count of the kind (GTN, STN, BTN) and the end of its slot lock.
int& heldTickets(Vaultmere::GameSd& g, TicketKind kind);
int heldTickets(const Vaultmere::GameSd& g, TicketKind kind);
std::string& slotLockEnd(Vaultmere::GameSd& g, TicketKind kind);
const std::string& slotLockEnd(const Vaultmere::GameSd& g, TicketKind kind);

// The most tickets one opening takes.
inline constexpr int kMaxTicketsPerOpening = 10;

// ---- slots ---------------------------------------------------------------------------------------
enum class SlotState { Locked, Ready, Empty };
SlotState slotState(bool locked, int held);

// Seconds a lock has left at `now`; 0 when the slot is open (no end, an unreadable end, or an end
// that is not after `now`).
long long lockSecondsLeft(std::string_view lockEnd, eng::DateTime now);
// The end of the lock an opening at `openedAt` leaves, in the record date form.
std::string lockEndAfterOpening(TicketKind kind, eng::DateTime openedAt);

// The countdown's text: "HHh MMm" above an hour, else "MMm"; negative time reads "00m".
std::string lockText(double secondsLeft);
// The price of opening at once: the share of the lock left, of the full price, cut toward zero and
// held within 0 ... firstMoney (a lock longer than its own length, a clock gone back, or a length of 0
// can never charge more than the full price or pay the player).
int skipPrice(double secondsLeft, double gainTime, int firstMoney);

// ---- draws ---------------------------------------------------------------------------------------
// Limits a drawn row must keep: anything outside is not granted.
inline constexpr int kMaxRowCount = 1000;
inline constexpr int kMaxRowTimeChips = 100000;
inline constexpr int kMaxRentalHours = 24 * 30;

// A castle piece name "hcastle1" ... "gcastle9".
bool isPieceName(std::string_view name);
// One of the eight rented toys (the "toy" table keeps their rental ends).
bool isRentedToy(std::string_view name);

struct DrawRead {
    std::vector<Vaultmere::RandomList> rows; // in draw order, each checked
    std::vector<std::string> skipped;        // why each left-out element was left out
};
// The rows of a draw reply's "elements": a row whose name is not a toy or a piece, or whose numbers
// are missing or out of range, is skipped. Hours on an item that is not a rented toy are dropped (the
// copies still count).
DrawRead readDraw(const backend::Json& body);
// One entry per item name, in order of first appearance, with the counts, chips and hours summed.
std::vector<Vaultmere::RandomList> mergeRows(const std::vector<Vaultmere::RandomList>& rows);

} // namespace tt

#pragma once
// Every relayed call of the battle, declared once: its name, its typed fields, who may send it, its
// checks against the state (the phase, and reach, price and counts on the board, not only the sender)
// and its effect as the state's own step. BattleState::apply looks the call up here; the hub's room
// call table can be generated from the same rows (names and field types).

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "rules/battle_state.h"

namespace tt {

// Who may send a call.
enum class CallSender {
    Red,    // only red (the start of the battle, the obstacles)
    InTurn, // the side in turn
    Named,  // the side the call names (a spawn, a give-up)
    Either, // either side
};

struct CallField {
    std::string_view name;
    bool text = false; // a text, else a whole number
};

struct CallRule {
    std::string_view name;
    std::span<const CallField> fields;
    CallSender sender = CallSender::InTurn;
    // Nothing when the call may go on; otherwise why it is refused. Runs after the fields and the
    // sender were checked.
    std::optional<std::string> (*check)(const BattleState& state, const BattleCall& call) = nullptr;
    // The call's effect, at the state's current tick.
    void (*effect)(BattleState& state, const BattleCall& call, Step& step) = nullptr;
};

// Every call the state knows, in one table.
std::span<const CallRule> battleCalls();
// The row of a call name, or nullptr.
const CallRule* findCall(std::string_view name);
// Calls that logs recorded before the battle made these steps on its own clock: the start of each turn
// (RedTurn, BlueTurn) and the attack order's targets (sendTarget). A replay passes over them, so such a
// recorded match still plays; the state's own turn starts and target choices stand in for them.
bool retiredCall(std::string_view name);
// Why `call` may not be applied to `state` (fields, sender, phase, board), or nothing.
std::optional<std::string> judgeCall(const BattleState& state, const BattleCall& call);

} // namespace tt

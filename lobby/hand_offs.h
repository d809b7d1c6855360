// What the lobby hands to the panels built in the folders above it (cards/, economy/), which it cannot
// name: each hand-off declared once, its receiver listing it with TT_OP_FOR. A receiver that does not
// list it is a call with no receiver, logged as an error.
#pragma once

#include "ui/op_name.h"

namespace eng {
class Object;
}

namespace tt::handoff {

// The boot's steps (lobby_awake.cpp), in the order they run.
inline constexpr ui::HandOff<eng::Object*> kWireUpperShop{"wireUpperShop"}; // the shop content
inline constexpr ui::HandOff<> kCheckTicket{"checkTicket"};                 // each ticket slot
inline constexpr ui::HandOff<> kFirstPanel{"FirstPanel"};                   // the deck panel
inline constexpr ui::HandOff<> kCheckStart{"CheckStart"};                   // each roster card
inline constexpr ui::HandOff<> kCheckToy{"CheckToy"};                       // the roster's sort
inline constexpr ui::HandOff<> kCheckShopAwake{"checkShopAwake"};           // the shop content
inline constexpr ui::HandOff<> kUpperShopAwake{"upperShopAwake"};           // boot and each resync

// A ticket slot still locked, with the seconds its lock has left.
inline constexpr ui::HandOff<int> kSlotMachineLock{"slotMachineLock"};

// The counters' fly-in: the amount it counts in and announces, then the burst of that many icons.
inline constexpr ui::HandOff<int> kFlyInAmount{"setUpperNum"};
inline constexpr ui::HandOff<int> kCollectItem{"CollectItem"};
inline constexpr ui::HandOff<int> kCollectMoney{"CollectMoney"};

} // namespace tt::handoff

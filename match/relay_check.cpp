/*
 * Logs why a relayed call is refused and works out which side sent it; require only reports, so
 * the caller must return when it gives false.
 */
#include "match/relay_check.h"

#include "match/match_rules.h"

#include "engine/world.h"

namespace tt {

bool RelayCheck::require(bool condition, std::string_view reason) {
    if (!condition) fail(reason);
    return condition;
}

void RelayCheck::fail(std::string_view reason) {
    world_.log().error(std::string(receiver_) + ": relayed call \"" + std::string(call_) +
                       "\" dropped: " + std::string(reason));
}

bool fromOther(const rooms::RoomClient& rc, rooms::Sender from) {
    return from.player != rc.localPlayer();
}

int senderSide(const rooms::RoomClient& rc, rooms::Sender from, int ownSide) {
    if (!fromOther(rc, from)) return ownSide;
    if (ownSide == kRedSide) return kBlueSide;
    if (ownSide == kBlueSide) return kRedSide;
    // Without a known own side the result is 0, which matches neither side code.
    return 0;
}

} // namespace tt

#pragma once
// The check every relayed call of the match screens passes before it acts: who sent it and whether its
// values are in range. A call that fails is dropped with one error line in the debug log naming the
// receiver, the call and the reason.

#include "services/rooms/room_client.h"

#include <string>
#include <string_view>

namespace eng {
class World;
}

namespace tt {

class RelayCheck {
  public:
    RelayCheck(eng::World& w, std::string_view receiver, std::string_view call)
        : world_(w), receiver_(receiver), call_(call) {}
    // False (and logged) when the condition does not hold.
    bool require(bool condition, std::string_view reason);
    void fail(std::string_view reason);

  private:
    eng::World& world_;
    std::string_view receiver_, call_;
};

// True when the call was sent by another client than this one.
bool fromOther(const rooms::RoomClient& rc, rooms::Sender from);

// The side code (11 red, 12 blue) of the client that sent a call, given this client's own side.
int senderSide(const rooms::RoomClient& rc, rooms::Sender from, int ownSide);

} // namespace tt

#pragma once
// How a room client reaches the service: the in-process hub or the WebSocket relay. A transport never
// blocks the caller; what the service sends waits in the transport until the World's frame polls it.

#include <memory>
#include <string>
#include <vector>

#include "services/rooms/protocol.h"
#include "services/rooms/room_client.h"

namespace rooms {

class Transport {
  public:
    virtual ~Transport() = default;
    // Starts connecting and says hello with the game version (and the pass, if any); the service
    // answers with Welcome, or the transport reports Closed.
    virtual void open(const std::string& gameVersion, const RelayPass& pass = {}) = 0;
    // Queues one message (its JSON text is given for transports that send text).
    virtual void send(Message&& m, std::string&& encoded) = 0;
    // Appends the messages received since the last poll, in order. Called once per frame.
    virtual void poll(std::vector<Message>& out) = 0;
    // Ends the connection; nothing more is reported.
    virtual void close() = 0;
};

std::unique_ptr<Transport> makeHubTransport(LocalHub& hub, const eng::World& world);
std::unique_ptr<Transport> makeNetworkTransport(const NetworkSettings& settings);

} // namespace rooms

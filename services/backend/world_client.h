// One back-end client per World. The app attaches it once per World with the process-level service;
// every subsystem then reaches it through backend::client(world). Completions of asynchronous calls
// run in that World's frame loop (a per-frame hook the attach installs), in a later frame than the call.
#pragma once

#include "services/backend/client.h"

namespace eng {
class World;
}

namespace backend {

// Creates the World's client over `service` (which must outlive the World). The device settings of
// the World serve as the client's key-value store. Attaching again replaces the client.
Client& attach(eng::World& world, Service& service);
// The World's client; throws std::logic_error when none was attached.
Client& client(eng::World& world);
bool hasClient(eng::World& world);

} // namespace backend

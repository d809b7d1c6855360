/*
 * Ties an object's endpoint id to the room client. The view registers when created, asks the
 * client about ownership and sends through it, and receive() offers an incoming call to the view's
 * own table, then to those of its object's components.
 */
#include "services/rooms/room_view.h"

#include "engine/world.h"
#include "services/rooms/room_client.h"

namespace rooms {

RoomView::RoomView(std::string id) : id_(std::move(id)) {}

RoomView::~RoomView() {
    // Uses the stored client, not client(), which would need world() during destruction.
    if (registeredWith_) registeredWith_->unregisterView(*this);
}

RoomClient& RoomView::client() const {
    return roomClient(world());
}

void RoomView::created() {
    if (id_.empty()) id_ = object().name();
    client().registerView(*this);
}

void RoomView::destroyed() {
    if (registeredWith_) registeredWith_->unregisterView(*this);
}

int RoomView::owner() const {
    return client().ownerOf(id_);
}

bool RoomView::isMine() const {
    const RoomClient& c = client();
    if (!c.inRoom()) return true; // alone, everything is this client's
    return c.ownerOf(id_) == c.localPlayer();
}

void RoomView::takeOwnership() {
    transferOwnership(client().localPlayer());
}

void RoomView::transferOwnership(int player) {
    // Player numbers start at 1, so anything lower is ignored without a log. The view keeps no
    // owner itself; isMine() follows what the client reports.
    if (player <= 0) return;
    client().sendOwner(id_, player);
}

bool RoomView::callArgs(std::string_view name, Target target, Args args) {
    return client().sendCall(id_, name, target, std::move(args));
}

// A match does not stop the search, so several handlers may run for one call. If one component's
// handler fits and another's does not, the result is true and nothing is logged; the mismatch is
// reported only when no handler ran.
bool RoomView::receive(std::string_view name, const Args& args, Sender from) {
    bool ran = false, known = false;
    std::string wanted;
    auto tryTable = [&](Relayed* self, const CallTable& table) {
        switch (table.invoke(self, name, args, from)) {
        case CallTable::Result::Done:
            ran = known = true;
            break;
        case CallTable::Result::BadArgs:
            known = true;
            wanted = table.signature(name);
            break;
        case CallTable::Result::NoHandler:
            break;
        }
    };
    tryTable(nullptr, own_);
    for (auto* c : object().getComponents<eng::Component>()) {
        if (c->destroying()) continue;
        if (auto* r = dynamic_cast<Relayed*>(c)) tryTable(r, r->relayedCalls());
    }
    if (!known)
        world().log().error("room: no handler for the call \"" + std::string(name) + "\" on the endpoint \"" +
                            id_ + "\"");
    else if (!ran)
        world().log().error("room: dropped the call \"" + std::string(name) + "\" from player " +
                            std::to_string(from.player) + ": arguments (" + describe(args) +
                            ") do not fit its handler (" + wanted + ")");
    return ran;
}

} // namespace rooms

#pragma once
// Relay endpoints. An object that sends or receives relayed calls carries a RoomView with an id that is
// the same on every client (the scene builder gives it, e.g. "BattleHub"). A relayed call names the
// operation and carries its arguments; on each receiving client it runs on that World's frame loop,
// through the view's own table (on) and the tables of the components on the view's object that
// implement rooms::Relayed (call_table.h). A call whose arguments do not fit the handler is dropped and
// logged. Calls that arrive while a scene loads are held until that scene's views exist.
//
//   auto& view = hubObject.addComponent<rooms::RoomView>("BattleHub");
//   view.call("MovingToy", rooms::Target::All, tileName, toyName, price);   // every client, sender too
//   view.call("BigLockedShare", rooms::Target::Others, l, t, rot, side);    // the other client only
//   if (view.isMine()) ...; view.takeOwnership();

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "services/rooms/call_table.h"
#include "services/rooms/room_types.h"

namespace rooms {

class RoomClient;

namespace detail {
inline Value toValue(int v) {
    return v;
}
inline Value toValue(float v) {
    return v;
}
inline Value toValue(bool v) {
    return v;
}
inline Value toValue(std::string v) {
    return v;
}
inline Value toValue(std::string_view v) {
    return std::string(v);
}
inline Value toValue(const char* v) {
    return std::string(v);
}
} // namespace detail

class RoomView : public eng::Component {
  public:
    // An empty id takes the object's name when the view is created.
    explicit RoomView(std::string id = {});
    // A copy (an instantiated template) takes the id and none of the original's handlers.
    RoomView(const RoomView& o) : eng::Component(o), id_(o.id_) {}
    ~RoomView() override;

    const std::string& id() const { return id_; }
    RoomClient& client() const;

    // Ownership. A view nobody took belongs to the room's master (and to this client outside a room).
    int owner() const;
    bool isMine() const;
    void takeOwnership();
    void transferOwnership(int player);

    // Sends a relayed call; does nothing (returns false, logged) when not in a room.
    template <class... A> bool call(std::string_view name, Target target, A&&... args) {
        return callArgs(name, target, Args{detail::toValue(std::forward<A>(args))...});
    }
    bool callArgs(std::string_view name, Target target, Args args);

    // This view's own handlers, besides the tables of the components on its object.
    template <class F> RoomView& on(std::string name, F handler) {
        own_.add(std::move(name), std::move(handler));
        return *this;
    }

    // Runs a received call; false when no handler took it (unknown name or unfitting arguments; logged).
    bool receive(std::string_view name, const Args& args, Sender from);

    void created() override;
    void destroyed() override;

  private:
    friend class RoomClient;
    std::string id_;
    CallTable own_;
    RoomClient* registeredWith_ = nullptr;
};

// Mirrors the listed animator parameters of the view's object to the other clients while this client
// owns the view; on the others the received values are set on their animator, so its states and events
// run there too (the Zero game's thumbs). Needs a RoomView and an eng::Animator on the same object.
//
//   thumb.addComponent<rooms::AnimatorSync>(std::vector<rooms::SyncedParam>{{"Fist"}});
enum class ParamKind { Bool, Int, Float, Trigger };
struct SyncedParam {
    std::string name;
    ParamKind kind = ParamKind::Bool;
};

class AnimatorSync : public eng::Component {
  public:
    explicit AnimatorSync(std::vector<SyncedParam> parameters);
    // Read after every update of the frame, so what the hand set this frame goes out this frame.
    void lateUpdate() override;
    void apply(const std::vector<std::pair<std::string, Value>>& params);

  private:
    std::vector<SyncedParam> params_;
    std::vector<Value> sent_; // last values sent (triggers: whether it was set)
    bool sentAll_ = false;
    int roomPlayers_ = 0;
};

} // namespace rooms

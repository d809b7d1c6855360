/*
 * Keeps an animator's listed parameters alike on the clients of a room. lateUpdate() runs on the
 * client that owns the object's view: it compares each parameter with the value it last saw and
 * sends the changed ones in a single message. apply() takes such a list and writes it into the
 * local animator, unless this client is the owner. Both use the same params_ list, so a name
 * missing from it is neither sent nor applied.
 */
#include <algorithm>

#include "engine/animator.h"
#include "engine/world.h"
#include "services/rooms/room_client.h"
#include "services/rooms/room_view.h"

namespace rooms {

AnimatorSync::AnimatorSync(std::vector<SyncedParam> parameters) : params_(std::move(parameters)) {}

namespace {

Value read(const eng::Animator& a, const SyncedParam& p) {
    switch (p.kind) {
    case ParamKind::Bool:
        return a.getBool(p.name);
    case ParamKind::Int:
        return a.getInteger(p.name);
    case ParamKind::Float:
        return a.getFloat(p.name);
    case ParamKind::Trigger:
        return a.triggerSet(p.name);
    }
    return false;
}

} // namespace

void AnimatorSync::lateUpdate() {
    auto* view = object().getComponent<RoomView>();
    auto* anim = object().getComponent<eng::Animator>();
    RoomClient& rc = roomClient(world());
    if (!view || !anim || !rc.inRoom() || !view->isMine()) {
        // Forces a full send on the first frame in which this client is in a room and owns the
        // view, for instance after ownership passes to it.
        sentAll_ = false;
        return;
    }
    // Someone new in the room gets the whole state once.
    if (rc.playerCount() > roomPlayers_) sentAll_ = false;
    roomPlayers_ = rc.playerCount();
    if (sent_.size() != params_.size()) sent_.assign(params_.size(), Value{});
    std::vector<std::pair<std::string, Value>> changed;
    for (std::size_t i = 0; i < params_.size(); ++i) {
        Value now = read(*anim, params_[i]);
        bool differs = !sentAll_ || now != sent_[i];
        // Stored even when nothing is sent: a consumed trigger must go back to false here, or
        // setting it again would not count as a change.
        sent_[i] = now;
        if (!differs) continue;
        // A trigger goes out when it is set, not when it is consumed.
        if (params_[i].kind == ParamKind::Trigger && !std::get<bool>(now)) continue;
        changed.emplace_back(params_[i].name, now);
    }
    sentAll_ = true;
    if (!changed.empty()) rc.sendAnimator(view->id(), std::move(changed));
}

void AnimatorSync::apply(const std::vector<std::pair<std::string, Value>>& params) {
    auto* view = object().getComponent<RoomView>();
    auto* anim = object().getComponent<eng::Animator>();
    if (!anim || (view && view->isMine())) return; // the owner's own state wins
    for (const auto& param : params) {
        const std::string& name = param.first; // not a structured binding: clang 14 cannot capture one
        const Value& value = param.second;
        auto p = std::find_if(params_.begin(), params_.end(),
                              [&](const SyncedParam& s) { return s.name == name; });
        if (p == params_.end()) continue; // only what this object mirrors
        // A value of another type than the declared kind is ignored, so an int sent for a Float
        // parameter changes nothing.
        switch (p->kind) {
        case ParamKind::Bool:
            if (auto* b = std::get_if<bool>(&value)) anim->setBool(name, *b);
            break;
        case ParamKind::Int:
            if (auto* i = std::get_if<int>(&value)) anim->setInteger(name, *i);
            break;
        case ParamKind::Float:
            if (auto* f = std::get_if<float>(&value)) anim->setFloat(name, *f);
            break;
        case ParamKind::Trigger:
            if (auto* t = std::get_if<bool>(&value); t && *t) anim->setTrigger(name);
            break;
        }
    }
}

} // namespace rooms

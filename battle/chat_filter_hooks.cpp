/*
 * Looks up the chat hooks a World holds as a service.
 */
#include "battle/chat_filter_hooks.h"

#include "engine/world.h"

namespace tt {

ChatFilterHooks& chatFilterHooks(eng::World& w) {
    return w.service<ChatFilterHooks>();
}

} // namespace tt

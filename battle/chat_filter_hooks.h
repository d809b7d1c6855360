#pragma once
// The battle chat's word filter lives above this folder (social/). It fills a World's hooks
// (installChatFilter in social/filter_chat.h) before the battle scene is registered; the chat only
// calls what was installed. Without a filter a line is still made plain, only no word is masked.

#include <string>

namespace eng {
class Object;
class World;
} // namespace eng

namespace tt {

struct ChatFilterHooks {
    // Puts the filter on the chat's object while the scene is built.
    void (*attach)(eng::Object& chat) = nullptr;
    // The text with the listed words masked by the filter on `chat` (the text as it is when none is there).
    std::string (*mask)(eng::Object& chat, const std::string& text) = nullptr;
};

// The World's hooks (empty until installed).
ChatFilterHooks& chatFilterHooks(eng::World& w);

} // namespace tt

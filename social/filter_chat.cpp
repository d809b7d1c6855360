/*
 * Masks listed words in the battle chat's lines. installChatFilter() sets two hooks: one puts a
 * FilterChat on the chat's object, which splits its word list when created, and the other passes
 * lines through Checking().
 */
#include "social/filter_chat.h"

#include <fstream>
#include <sstream>

#include "battle/chat_filter_hooks.h"
#include "engine/data_dir.h"
#include "engine/object.h"
#include "engine/utf8.h"
#include "engine/world.h"
#include "social/filter_text.h"

namespace tt {

std::string FilterChat::shippedList(eng::World& world) {
    const std::string path = (eng::seedDataDir() / "chat" / "filter_words.txt").string();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        world.log().error("chat filter: no word list at " + path);
        return {};
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void FilterChat::created() {
    if (filter.empty()) filter = shippedList(world());
    split_text = splitWordList(filter);
}

std::string FilterChat::Checking(const std::string& text) {
    // Covers a list that was set after created() ran. Once split_text has entries, a changed
    // filter is not read again, so code that replaces the list must clear split_text too.
    if (split_text.empty() && !filter.empty()) split_text = splitWordList(filter);
    newText = eng::utf8::fromUtf16(maskWords(eng::utf8::toUtf16(text), split_text));
    return newText;
}

void installChatFilter(eng::World& w) {
    auto& hooks = chatFilterHooks(w);
    hooks.attach = [](eng::Object& chat) { chat.addComponent<FilterChat>(); };
    hooks.mask = [](eng::Object& chat, const std::string& text) {
        auto* f = chat.getComponent<FilterChat>();
        return f ? f->Checking(text) : text;
    };
}

} // namespace tt

#include "social/filter_chat.h"

#include <fstream>
#include <sstream>

#include "engine/data_dir.h"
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
    if (split_text.empty() && !filter.empty()) split_text = splitWordList(filter);
    newText = utf16ToUtf8(maskWords(utf8ToUtf16(text), split_text));
    return newText;
}

} // namespace tt

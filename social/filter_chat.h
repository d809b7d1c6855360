#pragma once
// FilterChat: the in-battle chat's word filter, on the battle chat's object. Its word list is one
// comma-separated text; by default the list shipped in data/chat/filter_words.txt (Korean and English),
// and the scene may give it another in the same form. Both phones mask every line with their own list:
// the sender before it shows and relays it, the receiver again when it arrives.

#include <string>
#include <vector>

#include "engine/component.h"

namespace tt {

class FilterChat : public eng::Component {
  public:
    std::string filter;                     // the word list as one text; empty: the shipped list
    std::vector<std::u16string> split_text; // the entries, made before the first frame
    std::string newText;                    // the result of the last check

    void created() override;
    // The text with every listed word masked by as many '*' as it has UTF-16 units.
    std::string Checking(const std::string& text);

    // The shipped list, read from the data folder (empty, with an error logged, when it is missing).
    static std::string shippedList(eng::World& world);
};

// Gives the battle chat of this World its word filter: a FilterChat on the chat's object, masking every
// line sent and received. Called before the battle scene is registered.
void installChatFilter(eng::World& w);

} // namespace tt

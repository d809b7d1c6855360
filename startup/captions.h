// Every caption of the start-up screens (the "Loading" scene, its account pages, the warning boards,
// the offline warning), in Korean and English, in one table. Screens name a
// caption by key; the language holder's value picks the column ("Korean" Korean, anything else
// English).
#pragma once

#include <string>
#include <string_view>

#include "engine/world.h"

namespace startup {

struct CaptionEntry {
    std::string_view key;
    std::string_view korean;
    std::string_view english;
};

// The entry of a key, or nullptr.
const CaptionEntry* findCaption(std::string_view key);
// The caption in a language; the key itself marked as missing ("?key") when the table lacks it, so a
// gap shows in tests instead of passing for a caption.
std::string caption(std::string_view key, std::string_view language);
// The language in force in a World: the language holder's value, else "English".
std::string currentLanguage(eng::World& world);

// Shows the caption `key` on the Text of its object (or as the placeholder of its input field), in the
// language in force, each time it is enabled (so showing a page again after a language change
// refreshes it).
class CaptionLabel : public eng::Component {
  public:
    CaptionLabel() = default;
    explicit CaptionLabel(std::string k) : key(std::move(k)) {}
    CaptionLabel(const CaptionLabel&) = default;
    std::string key;
    void enabled() override { refresh(); }
    void refresh();
};

} // namespace startup

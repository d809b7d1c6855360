// The game's own captions, in English and Korean, in one table: every button, banner, label and
// counter the scenes build reads its wording from here, never from an object's name. The language
// comes from the holder on the kept object "Languge" (languge.h); without one the game speaks English.
//
// A caption may hold "{}" where a value goes ("Turn {}"); formatCaption fills them in order.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "engine/ui.h"
#include "engine/world.h"
#include "records/languge.h"

namespace Vaultmere {

enum class Language { English, Korean };

struct CaptionEntry {
    std::string_view key, english, korean;
};

// Every caption of the table, in its order (for tests and tools).
std::span<const CaptionEntry> allCaptions();
bool hasCaption(std::string_view key);

// The caption in a language; an unknown key gives an empty text (and never the key itself).
std::string_view caption(std::string_view key, Language language);

// "Korean" → Korean, anything else → English.
Language languageFromName(std::string_view name);
std::string_view languageName(Language language);
// The language a system locale ("ko_KR.UTF-8", "en_US", "C") asks for: Korean for "ko…", else English.
Language languageForLocale(std::string_view locale);

// The language the World shows now (its "Languge" holder, English without one).
Language languageOf(eng::World& world);
// Makes sure the kept holder exists and holds `language`; returns it.
Languge& setLanguage(eng::World& world, Language language);

// The caption in the World's language, with each "{}" replaced by the next value.
std::string captionFor(eng::World& world, std::string_view key);
std::string formatCaption(std::string_view pattern, std::initializer_list<std::string_view> values);
std::string formatCaptionFor(eng::World& world, std::string_view key,
                             std::initializer_list<std::string_view> values);

// Shows the caption `key` on its object's Text (or, on an input field, as its placeholder) in the
// World's language, again each time the object is enabled, so showing a page after a language change
// rewords it. Texts it sets are never read as markup.
class CaptionLabel : public eng::Component {
  public:
    std::string key;
    void enabled() override { refresh(); }
    void refresh();
};

// Rewords every caption label of the World now (after the language was settled).
void refreshCaptions(eng::World& world);

// Gives the object a Text showing the caption now and a CaptionLabel that keeps it in the language in
// force. Returns the Text.
eng::Text& captionLabel(eng::Object& object, std::string_view key);
// Sets (or changes) the caption of an object's CaptionLabel, a Text's or a field's placeholder, and shows
// it now.
CaptionLabel& captionKey(eng::Object& object, std::string_view key);

} // namespace Vaultmere

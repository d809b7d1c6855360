// The language holder and the two language labels. The holder `Languge` lives on the kept object "Languge"
// (template "Load/Languge") and holds "Korean" or "English"; screens pick their wording by it. The labels
// run their pass each time their element is enabled, so re-enabling a parent after a language change
// refreshes every label beneath it.
#pragma once

#include <string>
#include <vector>

#include "engine/world.h"

namespace Vaultmere {

inline constexpr const char* kLangugeObject = "Languge";
inline constexpr const char* kLangugeTemplate = "Load/Languge";
inline constexpr const char* kKoreanFont = "Font/KoreanDisplay.ttf";
inline constexpr const char* kEnglishFont = "Font/EnglishDisplay";

class Languge : public eng::Component {
  public:
    std::string language; // "Korean" or "English"; empty until the loading service sets it
};

// The holder on the object "Languge", or nullptr.
Languge* findLanguge(eng::World& world);

// Shows entry 0 (English) or entry 1 (Korean) of `targetLanguge` on the element's Text; any value other
// than "Korean" counts as English. With changeFont it also sets the matching font. A missing entry leaves
// text and font as they are; so does a missing holder.
class LangugeStatue : public eng::Component {
  public:
    std::vector<std::string> targetLanguge;
    eng::Ref<Vaultmere::Languge> Languge;
    bool changeFont = false;

    void enabled() override;
};

// For "Korean" only: replaces an English toy name on the element's Text by the Korean name at the same
// index (every entry is compared in turn, with the text as it stands), and with changeFont sets the Korean
// font whether or not a name matched.
class LangugeToyName : public eng::Component {
  public:
    std::vector<std::string> EnglishName;
    std::vector<std::string> KoreanName;
    eng::Ref<Vaultmere::Languge> Languge;
    bool changeFont = false;

    void enabled() override;
};

} // namespace Vaultmere

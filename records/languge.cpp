/*
 * Finds the language holder by its object's name and lets two label components adjust the Text on
 * their own object when enabled. Each pass looks the holder up afresh and stops early, changing no
 * text, if the holder or the Text is absent.
 */
#include "records/languge.h"

namespace Vaultmere {

Languge* findLanguge(eng::World& world) {
    eng::Object* o = world.find(kLangugeObject);
    return o ? o->getComponent<Languge>() : nullptr;
}

void LangugeStatue::enabled() {
    // The class is named in full because the member Languge hides it in here.
    Vaultmere::Languge* holder = findLanguge(world());
    if (!holder) return;
    Languge = eng::Ref<Vaultmere::Languge>(holder);
    const bool korean = holder->language == "Korean";
    const std::size_t entry = korean ? 1 : 0;
    if (targetLanguge.size() <= entry) return;
    auto* text = object().getComponent<eng::Text>();
    if (!text) return;
    text->text = targetLanguge[entry];
    if (changeFont) text->font = korean ? kKoreanFont : kEnglishFont;
}

void LangugeToyName::enabled() {
    Vaultmere::Languge* holder = findLanguge(world());
    if (!holder) return;
    Languge = eng::Ref<Vaultmere::Languge>(holder);
    if (holder->language != "Korean") return;
    auto* text = object().getComponent<eng::Text>();
    if (!text) return;
    if (changeFont) text->font = kKoreanFont;
    for (std::size_t i = 0; i < EnglishName.size(); ++i)
        if (text->text == EnglishName[i] && i < KoreanName.size()) text->text = KoreanName[i];
}

} // namespace Vaultmere

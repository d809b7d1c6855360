/*
 * Recolours the scene's slots, round displays and lucky cards once, on enabling, according to the
 * side stored in the toy magazine. Nothing is kept afterwards, so a later change of side shows
 * only when the component is enabled again.
 */
#include "match/change_ui.h"

#include "match/match_rules.h"

#include "battle/toy_magazine.h"
#include "engine/world.h"

namespace tt {

void changeUI::enabled() {
    ToyMagazine* m = findToyMagazine(world());
    // Without a magazine or a known side the scene keeps the art it was built with.
    if (!m || (m->wPlayer != kRedSide && m->wPlayer != kBlueSide)) return;
    const bool r = m->wPlayer == kRedSide;
    const char* ownSlot = r ? "Texture/zero_slot_red_team" : "Texture/zero_slot_blue_team";
    const char* otherSlot = r ? "Texture/zero_slot_blue_team" : "Texture/zero_slot_red_team";
    // Only the first five entries of each list are repainted; the rest keep the scene's look.
    for (std::size_t i = 0; i < 5; ++i) {
        // Each list is checked by its own size, so they may differ in length or hold fewer than
        // five entries.
        if (i < mSlot.size()) mui::setSprite(mSlot[i].get(), ownSlot);
        if (i < mSlotBack.size()) mui::setImageColor(mSlotBack[i].get(), r ? red : blue);
        if (i < mSlotFinger.size()) mui::setImageColor(mSlotFinger[i].get(), r ? fingerRed : fingerBlue);
    }
    // The opponent's panel takes the opposite choice throughout: a red local player sees it in
    // blue.
    if (eng::Object* e = eSlot.get()) {
        mui::setSprite(e->findChild("pawnBack"), otherSlot);
        mui::setImageColor(e->findChild("blueBack"), r ? blue : red);
        mui::setImageColor(e->findChild("blueBack/Image"), r ? fingerBlue : fingerRed);
    }
    const char* round = r ? "Texture/zero_count_red" : "Texture/zero_count_blue";
    mui::setSprite(roundLeft.get(), round);
    mui::setSprite(roundRight.get(), round);
    if (eng::Object* pot = cardPot.get()) {
        for (int i = 0; i < pot->childCount(); ++i) {
            eng::Object* card = pot->child(i);
            mui::setImageColor(card->findChild("thumbsin/slot"), r ? cardRed : cardBlue);
            mui::setSprite(card->findChild("BackSide"),
                           r ? "Texture/card-back_red" : "Texture/card-back_blue");
        }
    }
}

} // namespace tt

/*
 * Shows the Zero game from the local player's side. started() finds the toy magazine and sorts red
 * and blue into own and other; ChangedStatue() later reads counts from that record but names from
 * the copies made at the start, so started() has to run first. The guess and closing calls only
 * drive animator parameters. CardMove works apart from the panel: each frame it eases its two
 * cards towards the places that Statue and Choose select, so changing those fields is enough to
 * move them.
 */
#include "match/memory_of_t.h"

#include "match/match_rules.h"
#include "match/match_ui.h"
#include "match/zero_m.h"

#include "battle/toy_magazine.h"
#include "engine/world.h"

namespace tt {

namespace {

std::string picture(const std::string& toy) {
    return "Common_Toy/SquarePic/" + toy;
}

} // namespace

void paintGuessDisplay(eng::Object* display, bool redSide) {
    if (!display) return;
    struct Layer {
        const char* child; // none: the display's own frame
        mui::Rgba red, blue;
    };
    static const Layer layers[] = {
        {nullptr, {255, 83, 84, 255}, {138, 184, 211, 150}},
        {"SecondBack", {105, 50, 50, 255}, {0, 54, 86, 180}},
        {"ThirdBack", {158, 0, 1, 255}, {42, 86, 134, 160}},
        {"Image", {149, 40, 40, 134}, {38, 136, 190, 134}},
    };
    // A null child means the display itself; a layer that is absent is passed on as null and
    // skipped by setImageColor().
    for (const Layer& l : layers)
        mui::setImageColor(l.child ? display->findChild(l.child) : display, redSide ? l.red : l.blue);
}

int MemoryOfT::maxTurn() const {
    ZeroM* z = ZeroManager.get();
    return z ? z->CountMaxTurn : 0;
}

void MemoryOfT::started() {
    record_ = findToyMagazine(world());
    ToyMagazine* m = record_.get();
    // Comes before the record test because the turn limit is taken from ZeroManager, so it shows
    // even without a record.
    mui::setText(TurnNum.get(), std::to_string(maxTurn()));
    if (!m) return;
    mui::setText(nickEn.get(), m->nickEn);
    mui::setText(ttavEn.get(), m->ttabEn);
    const bool red = m->wPlayer == kRedSide;
    if (!red && m->wPlayer != kBlueSide) return;
    const auto& own = red ? m->redSlot : m->blueSlot;
    const auto& other = red ? m->blueSlot : m->redSlot;
    for (int k = 0; k < kDeckSlots; ++k) {
        // A list shorter than eight leaves blank names in the remaining slots instead of being
        // read past its end.
        ownSlot[k] = k < static_cast<int>(own.size()) ? own[k].name : std::string();
        enSlot[k] = k < static_cast<int>(other.size()) ? other[k].name : std::string();
        if (k < static_cast<int>(own.size())) mui::setText(BSlot[k].get(), std::to_string(own[k].count));
    }
    if (red) {
        mui::setTextGradient(nickEn.get(), {0, 131, 255, 255}, {11, 45, 101, 255});
    } else {
        // For a blue player the first display is painted blue, and the names swap with the
        // colours: the first reference becomes the second player's display.
        eng::Object* f = FguessGa.get();
        eng::Object* s = SguessGa.get();
        paintGuessDisplay(f, false);
        paintGuessDisplay(s, true);
        if (f) f->setName("SecondPlayerGuess");
        if (s) s->setName("FirstPlayerGuess");
        mui::setTextGradient(nickEn.get(), {255, 30, 0, 255}, {111, 0, 16, 255});
    }
    for (int k = 0; k < kDeckSlots; ++k) {
        mui::setSprite(RSlot[k].get(), picture(ownSlot[k]));
        mui::setSprite(shuffSlot[k].get(), picture(ownSlot[k]));
    }
    // Indexes 0 and 4 are the pair for a thumb sum of 1, shown until ChangedStatue() picks
    // another.
    mui::setSprite(EnPawnSlot.get(), picture(enSlot[0]));
    mui::setSprite(EnStarSlot.get(), picture(enSlot[4]));
}

void MemoryOfT::ChangedStatue(int sumThumb) {
    mui::show(enPawnZeroBack.get(), false);
    mui::show(enStarZeroBack.get(), false);
    ToyMagazine* m = record_.get();
    // Sum 0 needs no counts, so it is handled before the record is required.
    if (sumThumb == 0) {
        mui::show(enPawnZeroBack.get(), true);
        mui::show(enStarZeroBack.get(), true);
        for (auto* t : {&EnPawnSlotCount, &EnStarSlotCount, &MPawnSlotCount, &MStarSlotCount})
            mui::setText(t->get(), "0");
        mui::setSprite(mnPawnMark.get(), "Texture/finger_count_0");
        mui::setSprite(mnStarMark.get(), "Texture/finger_count_0");
        return;
    }
    if (sumThumb < 1 || sumThumb > 4 || !m) return;
    const bool red = m->wPlayer == kRedSide;
    const auto& own = red ? m->redSlot : m->blueSlot;
    const auto& other = red ? m->blueSlot : m->redSlot;
    // The special index reaches 7 for a sum of 4, so both lists need all eight entries.
    if (own.size() < kDeckSlots || other.size() < kDeckSlots) return;
    // A sum of 3 picks slots 2 and 6, the same pairing turnGrants() uses.
    int basic = sumThumb - 1, special = sumThumb + 3;
    mui::setSprite(EnPawnSlot.get(), picture(enSlot[basic]));
    mui::setSprite(EnStarSlot.get(), picture(enSlot[special]));
    std::string mark = "Texture/finger_count_" + std::to_string(sumThumb);
    mui::setSprite(mnPawnMark.get(), mark);
    mui::setSprite(mnStarMark.get(), mark);
    mui::setText(EnPawnSlotCount.get(), std::to_string(other[basic].count));
    mui::setText(EnStarSlotCount.get(), std::to_string(other[special].count));
    mui::setText(MPawnSlotCount.get(), std::to_string(own[basic].count));
    mui::setText(MStarSlotCount.get(), std::to_string(own[special].count));
}

void MemoryOfT::hideTurnsLeft() {
    eng::Object* number = TurnNum.get();
    if (!number) return;
    number->setActive(false);
    if (eng::Object* label = number->parent() ? number->parent()->findChild("TurnsLeftLabel") : nullptr)
        label->setActive(false);
}

void MemoryOfT::checkTurn(int turn) {
    // With a limit of 9, turn 2 shows 7.
    mui::setText(TurnNum.get(), std::to_string(maxTurn() - turn));
}

void MemoryOfT::endsGame() {
    // The delayed call names CloseGame as text, so this string must follow if the method is
    // renamed.
    callLater("CloseGame", 1.2f);
}

void MemoryOfT::CloseGame() {
    mui::setBool(Hands.get(), "End", true);
    mui::setBool(object().parent(), "Ends", true);
}

void MemoryOfT::doubleZero() {
    mui::setTrigger(showMiddle.get(), "Double");
}

void MemoryOfT::FguessShow() {
    ToyMagazine* m = record_.get();
    if (!m) return;
    // The trigger depends on who is looking: a red player gets "Fguess" here and a blue one
    // "Sguess". SguessShow() is the mirror image, so "Fguess" stands for the local player's own
    // guess on both phones.
    if (m->wPlayer == kRedSide) mui::setTrigger(showMiddle.get(), "Fguess");
    if (m->wPlayer == kBlueSide) mui::setTrigger(showMiddle.get(), "Sguess");
}

void MemoryOfT::SguessShow() {
    ToyMagazine* m = record_.get();
    if (!m) return;
    if (m->wPlayer == kBlueSide) mui::setTrigger(showMiddle.get(), "Fguess");
    if (m->wPlayer == kRedSide) mui::setTrigger(showMiddle.get(), "Sguess");
}

// ---- number cards ------------------------------------------------------------------------------------

void CardMove::started() {
    // Remembers the home parents before update() can move the cards under the sum points; the Idle
    // branch needs them to put the cards back.
    if (basicCard) BCRealSite = basicCard->parent();
    if (starCard) SCRealSite = starCard->parent();
}

namespace {

// One frame of a card's way: keep the parent the state names, glide in the screen plane by at most
// `step`, scale by the fraction `scaleStep`, and turn by the fraction `step`.
void glide(eng::Object* card, eng::Object* parent, eng::Object* target, float scale, const eng::Quat* turnTo,
           float step, float scaleStep) {
    if (!card || !target) return;
    if (parent && card->parent() != parent) card->setParent(parent, true);
    eng::Vec3 p = card->transform().position();
    eng::Vec3 goal = target->transform().position();
    // Both ends are flattened, so the card is placed at depth 0 whatever depth the target has.
    eng::Vec3 flat{p.x, p.y, 0};
    eng::Vec3 next = eng::moveTowards(flat, eng::Vec3{goal.x, goal.y, 0}, step);
    card->transform().setPosition(next);
    eng::Vec3 s = card->transform().localScale;
    // Closes a fraction of the remaining gap: at scalespeed 10 and a 0.02 s frame the fraction is
    // 0.2, so a scale of 0.4 heading for 0.7 becomes 0.46, then 0.508.
    card->transform().localScale = eng::lerp(s, eng::Vec3{scale, scale, scale}, scaleStep);
    if (turnTo) card->transform().setRotation(eng::slerp(card->transform().rotation(), *turnTo, step));
}

} // namespace

void CardMove::update() {
    float step = speed * world().deltaTime();
    float scaleStep = scalespeed * world().deltaTime();
    eng::Quat slotTurn = SCslot ? SCslot->transform().rotation() : eng::Quat{};
    eng::Quat upright{};
    if (Statue == "Idle") {
        glide(basicCard.get(), BCRealSite.get(), BCslot.get(), 0.4f, nullptr, step, scaleStep);
        glide(starCard.get(), SCRealSite.get(), SCslot.get(), 0.5f, &slotTurn, step, scaleStep);
    } else if (Statue == "Sum") {
        glide(basicCard.get(), SumBCPoint.get(), SumBCPoint.get(), 0.7f, nullptr, step, scaleStep);
        if (Choose)
            glide(starCard.get(), SumSCPoint.get(), SumSCPoint.get(), 0.7f, &upright, step, scaleStep);
        else
            glide(starCard.get(), SCRealSite.get(), SCslot.get(), 0.5f, &slotTurn, step, scaleStep);
    }
}

void CardMove::SwishSound() {
    if (mui::effectsOn(world())) mui::play(&object());
}

} // namespace tt

/*
 * Runs the lucky card pick as a chain of phases driven by update(): deal, turn down, swap, then a
 * timed window for opening cards. The flags startMove, rolling and shuffling select the phase, and
 * work holds the phases still until a delayed workMove clears it. The list shuffled pairs each
 * card with its current spot and is shared by the later phases, while count is reused by them as a
 * position in that list. The countdown runs beside the phases and finally hands the picks to
 * ZeroM.
 */
#include "match/card_shuffle.h"

#include "match/match_rules.h"
#include "match/match_ui.h"
#include "match/zero_m.h"

#include "engine/world.h"

#include <charconv>
#include <cmath>

namespace tt {

namespace {

// Reads through the pointer unchecked, so callers must pass an existing object.
eng::Vec2 flat(const eng::Object* o) {
    eng::Vec3 p = o->transform().position();
    return {p.x, p.y};
}

float distance2d(eng::Vec2 a, eng::Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// A card put at a point of the screen plane (z 0), and drawn there.
void putCard(eng::Object* card, eng::Vec2 at, float canvasPerUnit) {
    card->transform().setPosition({at.x, at.y, 0});
    if (auto* rt = card->getComponent<eng::RectTransform>())
        rt->anchoredPosition = {at.x * canvasPerUnit, at.y * canvasPerUnit};
}

// A straight move in the screen plane by at most `step`.
void moveCard(eng::Object* card, eng::Vec2 target, float step, float canvasPerUnit) {
    if (!card) return;
    eng::Vec2 p = flat(card);
    float d = distance2d(p, target);
    eng::Vec2 next = target;
    // A card closer than one step lands exactly on the target: at distance 0.3 with step 0.5, next
    // stays the target, so it never overshoots.
    if (d > step && d > 0) next = {p.x + (target.x - p.x) * step / d, p.y + (target.y - p.y) * step / d};
    putCard(card, next, canvasPerUnit);
}

} // namespace

template <class T> std::vector<T>& CardShuffle::Shuffle(std::vector<T>& list) {
    int n = static_cast<int>(list.size());
    for (int index = 0; index < n; ++index) {
        // The upper bound n must stay exclusive, since list[n] is past the end. Drawing from index
        // onward leaves the entries already placed alone.
        int j = world().random().range(index, n);
        std::swap(list[index], list[j]);
    }
    return list;
}
// The template's body is in this source file, so a list of another element type used elsewhere
// needs its own instantiation here.
template std::vector<shuf>& CardShuffle::Shuffle<shuf>(std::vector<shuf>&);

// Resets the state of an earlier round so the component can be enabled again. Cards return to
// StartPoint with Flip off, which is the face-up state, and are paired with their own spots before
// the order is shuffled.
void CardShuffle::enabled() {
    TOne = TTwo = TThree = Tfour = eng::ObjectRef();
    shuffled.clear();
    for (int i = 0; i < 8; ++i) {
        mui::show(backSide[i].get(), true);
        if (eng::Object* c = cards[i].get()) {
            if (StartPoint) putCard(c, flat(StartPoint.get()), canvasPerUnit);
            mui::setBool(c, "Flip", false);
        }
        shuffled.emplace_back(cards[i], spot[i]);
    }
    Shuffle(shuffled);
    startMove = true;
    rolling = shuffling = false;
    count = shuffleCount = openedCount = 0;
    checkOpenCard = {kNoPick, kNoPick};
    for (bool& o : opened_)
        o = false;
    timeStart = false;
    work = false;
    reported_ = false;
    endScheduled_ = false;
    mui::show(timer.get(), false);
}

void CardShuffle::update() {
    float step = speed * world().deltaTime();
    // Later phases are tested first, because dealPhase sets rolling while startMove is still true.
    // The countdown sits outside this test, so work does not stop it.
    if (!work) {
        if (shuffling)
            swapPhase(step);
        else if (rolling)
            turnDownPhase();
        else if (startMove)
            dealPhase(step);
    }
    countdown();
}

void CardShuffle::dealPhase(float step) {
    // Assumes that all cards have arrived until one is found more than 0.1 from its spot. Left
    // true, the flag hands over to turnDownPhase; a missing card or spot does not hold up the
    // deal.
    rolling = true;
    for (int i = 0; i < 8; ++i) {
        mui::show(backSide[i].get(), false);
        eng::Object* c = cards[i].get();
        eng::Object* s = spot[i].get();
        if (!c || !s) continue;
        moveCard(c, flat(s), step, canvasPerUnit);
        if (distance2d(flat(c), flat(s)) > 0.1f) rolling = false;
        mui::playEffect(world(), c, Swish);
    }
    if (rolling) {
        startMove = false;
        work = true;
        callLater("workMove", 3);
    }
}

void CardShuffle::turnDownPhase() {
    // Two cards turn per update, so eight take four updates, in the shuffled order.
    for (int twice = 0; twice < 2 && count < static_cast<int>(shuffled.size()); ++twice) {
        eng::Object* c = shuffled[count].card.get();
        mui::setBool(c, "Flip", true);
        mui::playEffect(world(), c, Close);
        ++count;
    }
    if (count >= 8) {
        rolling = false;
        shuffling = true;
        Shuffle(shuffled);
        work = true;
        callLater("workMove", 2);
        // swapPhase uses count as its own position in the list and must start from 0.
        count = 0;
    }
}

// Keeps two swaps going at once, each moving a pair of cards to each other's spots. A pass over
// eight cards makes four swaps, so the limit of 16 takes four passes.
void CardShuffle::swapPhase(float step) {
    if (TOne) moveCard(TOne.get(), TTwoBC, step, canvasPerUnit);
    if (TTwo) moveCard(TTwo.get(), TOneBC, step, canvasPerUnit);
    if (TThree) moveCard(TThree.get(), TfourBC, step, canvasPerUnit);
    if (Tfour) moveCard(Tfour.get(), TThreeBC, step, canvasPerUnit);

    // After the sixteenth swap no new pair is taken, but the moves above go on until EndShuffle
    // clears shuffling.
    if (shuffleCount < 16) {
        if (count >= 8) {
            // The pass is over: every card was in exactly one swap; the next pass takes a new order.
            count = 0;
            TOne = TTwo = TThree = Tfour = eng::ObjectRef();
            Shuffle(shuffled);
        } else {
            struct Slot {
                eng::ObjectRef *a, *b;
                eng::Vec2 *aAt, *bAt;
            } slots[] = {{&TOne, &TTwo, &TOneBC, &TTwoBC}, {&TThree, &Tfour, &TThreeBC, &TfourBC}};
            for (Slot& s : slots) {
                if (count >= 8) break;
                // A pair of holders takes the next two cards when it is empty or when both of its
                // cards are within 0.1 of their goals.
                bool free = !*s.a || !*s.b;
                bool arrived = !free && distance2d(flat(s.a->get()), *s.bAt) <= 0.1f &&
                               distance2d(flat(s.b->get()), *s.aAt) <= 0.1f;
                if (!free && !arrived) continue;
                shuf& e1 = shuffled[count];
                shuf& e2 = shuffled[count + 1];
                *s.a = e1.card;
                *s.b = e2.card;
                if (e1.spot) *s.aAt = flat(e1.spot.get());
                if (e2.spot) *s.bAt = flat(e2.spot.get());
                count += 2;
                ++shuffleCount;
                // Records where each card is heading as its spot, so the next pass reads the right
                // start and goal. The positions were copied before this, so the current move is
                // not affected.
                std::swap(e1.spot, e2.spot);
                mui::playEffect(world(), e1.card.get(), Swish);
                mui::playEffect(world(), e2.card.get(), Swish);
            }
        }
    }
    if (shuffleCount >= 16) {
        // The pick window opens; the count stays at 5 while the last swaps settle, then runs.
        timeStart = true;
        timeRemain = 5;
        mui::show(timer.get(), true);
        // This block runs on each update until EndShuffle, and the flag keeps that call from being
        // scheduled more than once.
        if (!endScheduled_) {
            endScheduled_ = true;
            callLater("EndShuffle", 2);
        }
    }
}

// With shuffling off, swapPhase no longer sets timeRemain back to 5, so the countdown can run out.
void CardShuffle::EndShuffle() {
    shuffling = false;
    mui::show(timer.get(), true);
}

void CardShuffle::countdown() {
    if (!timeStart) return;
    timeRemain -= world().deltaTime();
    // A remainder of 4.98 shows as 4, and 0 is shown for the whole last second. The sound plays
    // only when this whole number changes.
    int shown = static_cast<int>(timeRemain); // truncated towards zero
    if (eng::Object* t = timer.get()) mui::setText(t->findChild("Time"), std::to_string(shown));
    if (shown != oldTime) mui::playEffect(world(), &object(), Counting);
    oldTime = shown;
    if (timeRemain < 0) {
        // Clearing timeStart also closes the pick window, as openCard checks it.
        timeStart = false;
        if (!reported_) {
            reported_ = true;
            if (ZeroM* z = ZeroM_.get()) z->opendLuckyCard(checkOpenCard[0], checkOpenCard[1]);
        }
    }
}

// The index comes from the card's name, not from where it lies, so the swaps do not affect it. The
// whole name must be a number from 0 to 7: "3" is accepted, "3a" and "8" are ignored.
void CardShuffle::openCard(eng::Object* card) {
    if (!card || !timeStart || openedCount >= 2) return;
    int index = -1;
    const std::string& name = card->name();
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), index);
    if (ec != std::errc() || end != name.data() + name.size() || index < 0 || index >= 8) return;
    // A card already open ignores another touch: one card grants its slot once.
    if (opened_[index]) return;
    opened_[index] = true;
    mui::playEffect(world(), card, Open);
    mui::setBool(card, "Flip", false);
    checkOpenCard[openedCount] = index;
    ++openedCount;
}

} // namespace tt

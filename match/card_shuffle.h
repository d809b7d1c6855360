#pragma once
// CardShuffle: the lucky card pick of a Zero turn whose thumb sum is 0. Eight cards, one per slot index
// of the local player's deck, are dealt face up onto eight spots, turned face down, swapped sixteen times
// in pairs (two swaps at a time), and then the player may open at most two during a 5-second count.
// When the count runs out the opened cards' slot indexes (100 for a pick not made) go to ZeroM once.

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"

#include <array>
#include <string>
#include <vector>

namespace tt {

class ZeroM;

struct shuf {
    eng::ObjectRef card, spot;
    shuf(eng::ObjectRef c, eng::ObjectRef s) : card(std::move(c)), spot(std::move(s)) {}
};

class CardShuffle : public eng::Component {
  public:
    std::array<eng::ObjectRef, 8> cards, backSide, spot; // card i is named "i" and dealt to spot i
    eng::ObjectRef StartPoint;
    // The cards move in scene units; on the screen one unit is this many canvas units, so each card is
    // drawn (and touched) where it stands.
    float canvasPerUnit = 100;
    bool startMove = false, rolling = false, shuffling = false;
    float speed = 10;
    std::vector<shuf> shuffled;
    eng::ObjectRef TOne, TTwo, TThree, Tfour;
    eng::Vec2 TOneBC, TTwoBC, TThreeBC, TfourBC;
    int oldTime = 0, count = 0, shuffleCount = 0;
    eng::Ref<ZeroM> ZeroM_;
    eng::ObjectRef timer; // its child "Time" shows the count
    std::string Swish = "Swish", Close = "CardClose", Open = "CardOpen", Counting = "Counting";
    bool timeStart = false;
    float timeRemain = 5;
    bool work = false;
    int openedCount = 0;
    std::array<int, 2> checkOpenCard{100, 100};

    void enabled() override;
    void update() override;
    void openCard(eng::Object* card);
    void workMove() { work = false; }
    void EndShuffle();

    // Permutes the list in place (each index swapped with a uniform one from itself to the end).
    template <class T> std::vector<T>& Shuffle(std::vector<T>& list);

    TT_OPS(CardShuffle, eng::Component, TT_OP(openCard), TT_OP(workMove), TT_OP(EndShuffle))

  private:
    void dealPhase(float step);
    void turnDownPhase();
    void swapPhase(float step);
    void countdown();
    bool opened_[8]{};
    bool reported_ = false;
    bool endScheduled_ = false;
};

} // namespace tt

#pragma once
// The Zero screen's displays. MemoryOfT, the slot panel: the opponent's name and rating, the local
// player's eight slots with their units, the lucky cards' faces, and for the live thumb sum S the
// opponent's basic slot S and special slot S + 4 with both sides' units; it also shows the turns left and
// closes the Zero display after the last turn. CardMove, a number card pair (basic and star card) that
// rests in its place, moves to the centre when its number is the thumb sum and brings the star card along
// when its number is also the local player's guess. Both only display; they change no match data.

#include "engine/component.h"
#include "engine/handle.h"

#include <array>
#include <string>

namespace tt {

class ToyMagazine;
class ZeroM;

class MemoryOfT : public eng::Component {
  public:
    eng::ObjectRef TurnNum;
    std::array<eng::ObjectRef, 8> BSlot; // BfirstSlot ... BeighthSlot: own units per slot
    eng::ObjectRef EnPawnSlotCount, EnStarSlotCount, MPawnSlotCount, MStarSlotCount;
    eng::ObjectRef enPawnZeroBack, enStarZeroBack, mnPawnMark, mnStarMark;
    std::array<eng::ObjectRef, 8> RSlot;     // RFirstSlot ... REighthSlot: own slot pictures
    std::array<eng::ObjectRef, 8> shuffSlot; // faces of the lucky cards "0" ... "7"
    eng::ObjectRef EnPawnSlot, EnStarSlot;
    eng::Ref<ZeroM> ZeroManager;
    std::array<std::string, 8> ownSlot, enSlot; // firstSlot ... / EnfirstSlot ...: toy names
    eng::ObjectRef nickEn, ttavEn;
    eng::ObjectRef showMiddle, Hands; // animators
    eng::ObjectRef FguessGa, SguessGa;

    void started() override;
    void ChangedStatue(int sumThumb);
    void checkTurn(int turn);
    void endsGame();
    void CloseGame();
    void doubleZero();
    void FguessShow();
    void SguessShow();

    TT_OPS(MemoryOfT, eng::Component, TT_OP(ChangedStatue), TT_OP(checkTurn), TT_OP(endsGame),
           TT_OP(CloseGame), TT_OP(doubleZero), TT_OP(FguessShow), TT_OP(SguessShow))

    // A game without a turn limit (the tutorial's) shows no turns left.
    void hideTurnsLeft();

  private:
    int maxTurn() const;
    eng::Ref<ToyMagazine> record_;
};

// Colours a guess display (its frame and its "SecondBack", "ThirdBack" and "Image" layers) in the
// colours of the side whose guess it shows. The scene paints them for the red view; a blue player's panel
// paints them again at its start, its own in blue.
void paintGuessDisplay(eng::Object* display, bool redSide);

class CardMove : public eng::Component {
  public:
    eng::ObjectRef basicCard, starCard, BCslot, SCslot, SumBCPoint, SumSCPoint;
    std::string Statue = "Idle";
    bool Choose = false;
    float speed = 10, scalespeed = 10;
    eng::ObjectRef BCRealSite, SCRealSite;

    void started() override;
    void update() override;
    void SwishSound();

    TT_OPS(CardMove, eng::Component, TT_OP(SwishSound))
};

} // namespace tt

#pragma once
// Chapter 5 of the rule book: how the six pieces move. The demo is a board of the preview stage with
// six piece actors, shown one at a time from page "Fourth" on; each piece's footprint markers show the
// tiles it may reach, and on the last page the king walks to a fixed tile. Twelve pages, each with its
// Next button shown a second after the page opens; the last Next turns the book.

#include "engine/handle.h"
#include "previews/preview_stage.h" // kFinishRun
#include "tutorial/rule_demos.h"

namespace eng {
class World;
}

namespace tt {

class ControllerCam;

class TutorialFifth : public RuleDemo {
  public:
    eng::ObjectRef pawn, rook, bishop, knight, queen, king;
    eng::Ref<tt::ControllerCam> ControllerCam;
    eng::ObjectRef movingSpot; // the tile the king walks to

    void enabled() override;

    // The show-Next steps, named like their pages.
    void First() { bindNext<&TutorialFifth::First, &TutorialFifth::SecondOpen>(); }
    void Second() { bindNext<&TutorialFifth::Second, &TutorialFifth::ThirdOpen>(); }
    void Third() { bindNext<&TutorialFifth::Third, &TutorialFifth::pawnOpen>(); }
    void Fourth() { bindNext<&TutorialFifth::Fourth, &TutorialFifth::pawnSpot>(); }
    void Fifth() { bindNext<&TutorialFifth::Fifth, &TutorialFifth::rookOpen>(); }
    void Sixth() { bindNext<&TutorialFifth::Sixth, &TutorialFifth::bishopOpen>(); }
    void Seventh() { bindNext<&TutorialFifth::Seventh, &TutorialFifth::knightOpen>(); }
    void Eigth() { bindNext<&TutorialFifth::Eigth, &TutorialFifth::queenOpen>(); }
    void Nine() { bindNext<&TutorialFifth::Nine, &TutorialFifth::kingOpen>(); }
    void Ten() { bindNext<&TutorialFifth::Ten, &TutorialFifth::kingMove>(); }
    void Eleven() { bindNext<&TutorialFifth::Eleven, &TutorialFifth::Last>(); }
    void Twelve() { bindNext<&TutorialFifth::Twelve, &TutorialFifth::Out>(); }

    // The opening steps.
    void SecondOpen() { openPage<&TutorialFifth::First, &TutorialFifth::Second>(); }
    void ThirdOpen() { openPage<&TutorialFifth::Second, &TutorialFifth::Third>(); }
    void pawnOpen();
    void pawnSpot();
    void rookOpen();
    void bishopOpen();
    void knightOpen();
    void queenOpen();
    void kingOpen();
    void kingMove() { openPage<&TutorialFifth::Ten, &TutorialFifth::Eleven>(); }
    void Last();
    void Out();

    void DestroyFootStep();
    void moving();
    void FinishRun() {}

    TT_OPS(TutorialFifth, eng::Component, TT_OP(First), TT_OP(Second), TT_OP(Third), TT_OP(Fourth),
           TT_OP(Fifth), TT_OP(Sixth), TT_OP(Seventh), TT_OP(Eigth), TT_OP(Nine), TT_OP(Ten), TT_OP(Eleven),
           TT_OP(Twelve), TT_OP(SecondOpen), TT_OP(ThirdOpen), TT_OP(pawnOpen), TT_OP(pawnSpot),
           TT_OP(rookOpen), TT_OP(bishopOpen), TT_OP(knightOpen), TT_OP(queenOpen), TT_OP(kingOpen),
           TT_OP(kingMove), TT_OP(Last), TT_OP(Out), TT_OP_FOR(kFinishRun, FinishRun))

  protected:
    const char* panelName() const override { return "battleFirst"; }

  private:
    // The next piece: the footprints go, the pages turn, the old piece hides, the new one shows, becomes
    // the mover and draws its footprints.
    template <auto From, auto Page>
    void nextPiece(eng::Object* hide, eng::Object* show, void (tt::ControllerCam::*footprints)()) {
        nextNamedPiece(ui::opName<From>(), ui::opName<Page>(), hide, show, footprints);
    }
    void nextNamedPiece(std::string_view from, std::string_view page, eng::Object* hide, eng::Object* show,
                        void (tt::ControllerCam::*footprints)());
    void makeMover(eng::Object* piece);
};

void registerMoveDemo(eng::World& w);

} // namespace tt

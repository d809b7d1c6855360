#pragma once
// The rule book: the lobby's how-to-play window, opened from the settings popup (its "Rule book"
// button creates "Load/Notification/Tutorial" under "LobbyCanvas"). Eight chapter pages, one at a
// time, with the page label, a row of page dots, the page buttons and a close button; pages 1 to 7
// start a scripted chapter demo (chapters 1 to 4 the Zero game, 5 to 7 the battle), which the reader
// steps through with Next buttons until it turns the book to the next page.
//
// TutorialMain on the window's root owns the running demo, its page panel and the count object: it
// creates them from their templates and it alone destroys them, when the page changes, another
// chapter starts or the book closes. A demo that is stopped leaves nothing behind: its scheduled
// steps, routines, markers and actors go with it at once.
//
//   tt::registerRuleBook(world);   // the window, the demos, their page panels and the count object
//
// The window also holds the Zero-game display the chapters 1 to 4 act on: four number cards that follow
// the thumb sum, and the guess pointer.

#include <array>
#include <string>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "records/sound.h"
#include "tutorial/rule_book_rules.h"

namespace eng {
class World;
class Object;
} // namespace eng

namespace tt {

class TutorialMain : public eng::Component {
  public:
    eng::ObjectRef Chapter;                               // the page label
    std::array<eng::ObjectRef, rulebook::kPages> slider;  // the page dots
    std::array<eng::ObjectRef, rulebook::kPages> chapter; // the chapter pages
    int chapterCount = 0;                                 // the current page's index
    std::string ChapterSound = "Sound/Lobby/Chapter";     // a demo starts
    eng::ObjectRef camShot;                               // the running demo
    eng::ObjectRef canvasInfo;                            // its page panel
    eng::ObjectRef Counting;                              // the count object of the Zero chapters
    eng::ObjectRef zeroCanvas, battleCanvas;
    int sumThumb = 0;
    int rightThumbRed = 0, leftThumbRed = 0, rightThumbBlue = 0, leftThumbBlue = 0;
    int KarmyNum = 1;
    eng::Quat targetRotation;
    std::array<eng::ObjectRef, 4> thumbs; // the number cards (CardMove)
    eng::Ref<Vaultmere::Sound> Sound;
    eng::ObjectRef StarCard; // its audio source plays when a guess is chosen
    eng::ObjectRef starLine; // the guess pointer
    std::string nextSound = "Sound/Lobby/Button";

    void enabled() override;
    void update() override;

    void LeftClick();
    void RightClick();
    void Out();
    void Closed();
    void zeroTime() {}
    void NextButtonSound();
    void chooseFirst() { choose(1); }
    void chooseSecond() { choose(2); }
    void chooseThird() { choose(3); }
    void chooseFourth() { choose(4); }
    void zeroStart() { start(0); }
    void zeroSecond() { start(1); }
    void zeroThird() { start(2); }
    void zeroFourth() { start(3); }
    void battleStart() { start(4); }
    void battleSixth() { start(5); }
    void battleSeventh() { start(6); }

    // What the window shows now (index, dots, label), as the paging rules keep it.
    const rulebook::PageView& view() const { return view_; }

    TT_OPS(TutorialMain, eng::Component, TT_OP(LeftClick), TT_OP(RightClick), TT_OP(Out), TT_OP(Closed),
           TT_OP(zeroTime), TT_OP(NextButtonSound), TT_OP(chooseFirst), TT_OP(chooseSecond),
           TT_OP(chooseThird), TT_OP(chooseFourth), TT_OP(zeroStart), TT_OP(zeroSecond), TT_OP(zeroThird),
           TT_OP(zeroFourth), TT_OP(battleStart), TT_OP(battleSixth), TT_OP(battleSeventh))

  private:
    void start(int chapterIndex);
    void choose(int guess);
    void show(const rulebook::PageView& v);
    void stopDemo();
    void drop(eng::ObjectRef& o);
    bool effectsOn() const;
    void playOwn(const std::string& clip);
    rulebook::PageView view_ = rulebook::opened();
};

// Registers the rule book's window, the seven demos with their page panels and the count object.
void registerRuleBook(eng::World& w);

} // namespace tt

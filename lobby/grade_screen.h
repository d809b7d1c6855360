// The grade badge of the lobby and the grade ladder popup. The badge shows the badge of the player's
// grade (the rating `TTAN` of the lobby's record under the one rating table, match/rating_grades.h) and opens
// the ladder when tapped. The ladder lists the 75 grades, top grade first, each with the first
// thumbs-up total that reaches it, its time-chip figure and, for silver and gold, the battle-reward
// labels "x2" and "x3", and shows the player's row. In new-grade mode (the user bar's announcement) it
// scrolls to the player's new row, which then shows its badge and a "new grade" mark; closing it runs
// the caller's follow-up.
//
//   tt::placeGradeBadge(world, *badgeSpot);            // the lobby's badge, replaced at each showing
//   tt::openGradeLadder(world, canvas);                 // the ladder, on the player's row
//   tt::openGradeLadder(world, canvas, [&] { ... });    // new-grade mode; the function runs on close
#pragma once

#include <functional>

#include "engine/world.h"
#include "lobby/grade_ladder.h"
#include "lobby/lobby_sv.h"

namespace tt {

inline constexpr const char* kGradeBadgeObject = "GradeBadge";
inline constexpr const char* kGradeLadderPopup = "GradeChange";

// The badge templates "Load/GradeTtab/Grade1" ... "Grade75" (registered on first use too).
void registerGradeTemplates(eng::World& world);

// The player's rating as the lobby holds it (0 without a lobby service).
long long lobbyRating(eng::World& world);

// On the lobby's badge object: when shown, replaces its badge by the one of the player's grade.
class GradeChecker : public eng::Component {
  public:
    eng::Ref<tt::LobbySv> LobbySv;
    GradeRule rule = kGradeRule;
    int gradeNum = 1;
    float size = 1;

    void enabled() override;
};

// The ladder popup's behaviour: the first-frame mark of the player's row, the new-grade scroll, and
// the close button.
class GradeChange : public eng::Component {
  public:
    eng::ObjectRef Content, Scroll;
    int gradeNum = 1;
    bool move = false;
    bool newGrade = false;
    // Scroll speed of the new-grade mode, units a second.
    float speed = 6000;
    std::function<void()> endNewGrade;

    void update() override;
    void Close();
    // The content position that shows the row of a grade in the middle of the list (clamped to the
    // list's ends).
    float contentYFor(int grade) const;
    eng::Object* rowOf(int grade) const;

    TT_OPS(GradeChange, eng::Component, TT_OP(Close))
};

// Makes the lobby's badge under `spot` (a button that opens the ladder over the spot's canvas) and
// shows it; a badge there already is replaced.
eng::Object& placeGradeBadge(eng::World& world, eng::Object& spot);

// Opens the ladder under `canvas` on the player's row; with `onNewGradeClosed` in new-grade mode.
eng::Object& openGradeLadder(eng::World& world, eng::Object& canvas,
                             std::function<void()> onNewGradeClosed = nullptr);

} // namespace tt

/*
 * Holds the rule book's paging, pointer and board arithmetic as plain functions that get their
 * state as arguments. The paging functions turn one PageView into the next, and the chapter table
 * supplies the template names of the demo pages. The battle demos take their tiles from attackArea
 * and drawTiles, and hand their list of aimed tiles to aim, which edits that list in place and
 * reports what changed.
 */
#include "tutorial/rule_book_rules.h"

#include <algorithm>
#include <cmath>

#include "engine/random.h"

namespace tt::rulebook {

namespace {
Rgba dotFor(int index) {
    return index < kZeroPages ? kDotZero : kDotBattle;
}

// The index must lie in 0 to 7, as it picks the dot unchecked. For example, showing(4) lights the
// fifth dot in the battle colour and labels the page 5.
PageView showing(int index) {
    PageView v;
    v.index = index;
    v.shownPage = index;
    v.dots.fill(kDotIdle);
    v.dots[static_cast<std::size_t>(index)] = dotFor(index);
    v.labelNumber = index + 1;
    return v;
}
} // namespace

PageView opened() {
    return showing(0);
}

PageView turnRight(const PageView& now) {
    if (now.index < kPages - 1) return showing(now.index + 1);
    // At the end the book stays on page 8, whose dot takes the closing colour.
    PageView v = now;
    v.dots.fill(kDotIdle);
    v.dots[kPages - 1] = kDotLast;
    v.shownPage = kPages - 1;
    return v;
}

PageView turnLeft(const PageView& now) {
    if (now.index > 0) return showing(now.index - 1);
    PageView v = now;
    v.dots.fill(kDotIdle);
    v.dots[0] = kDotZero;
    v.shownPage = 0;
    return v;
}

const std::array<Chapter, kDemoPages>& chapters() {
    // Rows stay in page order, because chapter(page) reads row page - 1 without looking at the
    // page field.
    static const std::array<Chapter, kDemoPages> table{{
        {1, "zeroStart", "Load/TutorialCam/TutorialFirst", "Load/TutorialCam/MovingThumbs", "MovingThumbs",
         true},
        {2, "zeroSecond", "Load/TutorialCam/TutorialSecond", "Load/TutorialCam/SecondToyGet", "SecondToyGet",
         true},
        {3, "zeroThird", "Load/TutorialCam/TutorialThird", "Load/TutorialCam/ThirdToyGet", "ThirdToyGet",
         true},
        {4, "zeroFourth", "Load/TutorialCam/TutorialFourth", "Load/TutorialCam/ZeroToyGet", "ZeroToyGet",
         true},
        {5, "battleStart", "Load/TutorialCam/TutorialFifth", "Load/TutorialCam/battleFirst", "battleFirst",
         false},
        {6, "battleSixth", "Load/TutorialCam/TutorialSixth", "Load/TutorialCam/battleSecond", "battleSecond",
         false},
        {7, "battleSeventh", "Load/TutorialCam/TutorialSeventh", "Load/TutorialCam/battleThird",
         "battleThird", false},
    }};
    return table;
}

std::optional<int> markedCard(int thumbSum) {
    if (thumbSum < 1 || thumbSum > 4) return std::nullopt;
    return thumbSum - 1;
}

float guessAngle(int guess) {
    switch (guess) {
    case 2:
        return 90;
    case 3:
        return 180;
    case 4:
        return -90;
    // Guess 1 and values off the cards share the unturned pointer.
    default:
        return 0;
    }
}

eng::Quat easePointer(eng::Quat now, eng::Quat target) {
    // From 90 degrees away one frame covers 9 and leaves 81, so the steps keep shrinking until
    // this test ends them.
    if (eng::angle(now, target) <= kPointerTolerance) return now;
    return eng::slerp(now, target, kPointerEase);
}

std::vector<Tile> attackArea(Tile centre, int cubeX, int cubeZ) {
    std::vector<Tile> out;
    for (int i = -3; i <= 3; ++i)
        for (int j = -3; j <= 3; ++j) {
            if (i == 0 && j == 0) continue;
            const int x = centre.first + i, z = centre.second + j;
            // Around (0, 0) on a board of at least 4 x 4 tiles, 4 * 4 - 1 = 15 tiles are left.
            if (x >= 0 && x <= cubeX && z >= 0 && z <= cubeZ) out.emplace_back(x, z);
        }
    return out;
}

std::vector<Tile> drawTiles(std::vector<Tile> eligible, std::size_t count, eng::Random& random) {
    std::vector<Tile> out;
    while (out.size() < count && !eligible.empty()) {
        const int k = random.index(static_cast<int>(eligible.size()));
        out.push_back(eligible[static_cast<std::size_t>(k)]);
        // Taking the drawn tile out of the local copy rules out repeats and lets the loop end when
        // the tiles run out.
        eligible.erase(eligible.begin() + k);
    }
    return out;
}

AimResult aim(std::deque<Tile>& spots, Tile drawn, bool qualifies) {
    AimResult r;
    const std::size_t before = spots.size();
    if (qualifies && std::find(spots.begin(), spots.end(), drawn) == spots.end()) {
        spots.push_back(drawn);
        r.added = true;
    }
    // This tests the count from before the push. With 14 held, a new tile makes 15 and the oldest
    // goes, back to 14; a tile already aimed at adds nothing and the oldest still goes, leaving
    // 13.
    if (before > kAimCap - 1 && !spots.empty()) {
        r.dropped = spots.front();
        spots.pop_front();
    }
    return r;
}

} // namespace tt::rulebook

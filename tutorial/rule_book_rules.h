#pragma once
// The rule book's exact rules, without a World: which page shows after a turn of the page and how the
// page dots are painted, the chapters with their demo and page-panel templates, which number card a
// thumb sum marks, where the guess pointer turns to, and the board arithmetic of the battle demos (the
// attack area around a tile, the scatter of actors over the free tiles, the aim spots of the archer).

#include <array>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/math.h"

namespace eng {
class Random;
}

namespace tt::rulebook {

inline constexpr int kPages = 8;
// Pages 1 to 4 explain the Zero game, 5 to 7 the battle; page 8 has no demo.
inline constexpr int kZeroPages = 4;
inline constexpr int kDemoPages = 7;

struct Rgba {
    int r = 255, g = 255, b = 255, a = 255;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};
inline constexpr Rgba kDotIdle{255, 255, 255, 255};
inline constexpr Rgba kDotZero{255, 203, 64, 255};
inline constexpr Rgba kDotBattle{149, 52, 51, 255};
inline constexpr Rgba kDotLast{17, 23, 63, 255}; // page 8 reached by turning right at its end

// What the window shows: the current index (0 … 7), the page on show, the eight dots and the
// number on the label ("ch." followed by it).
struct PageView {
    int index = 0;
    int shownPage = 0;
    std::array<Rgba, kPages> dots{};
    int labelNumber = 1;
};

// As the book opens: page 1.
PageView opened();
// The right and the left page buttons (and the end of a demo, which turns right).
PageView turnRight(const PageView& now);
PageView turnLeft(const PageView& now);

// One chapter with a demo (pages 1 … 7).
struct Chapter {
    int page;                  // 1 … 7
    const char* start;         // the start operation's name
    const char* demoTemplate;  // "Load/TutorialCam/..."
    const char* panelTemplate; // the page panel's template
    const char* panelName;     // the panel's object name
    bool zero;                 // on the Zero-game canvas, with a count object
};
const std::array<Chapter, kDemoPages>& chapters();
// The chapter of page 1 … 7.
inline const Chapter& chapter(int page) {
    return chapters()[page - 1];
}
inline constexpr const char* kCountTemplate = "Load/TutorialCam/Counting";
inline constexpr const char* kCountName = "Counting";

// The number card a thumb sum marks (index 0 … 3 for sums 1 … 4); none for 0 (or a sum off the cards).
std::optional<int> markedCard(int thumbSum);

// The guess pointer's turn about the screen axis for guess 1 … 4, in degrees.
float guessAngle(int guess);
// The pointer eases toward its target with this share of the way each frame, and counts as there once
// within kPointerTolerance degrees (an easing never lands exactly, so without it the pointer would be
// turned for ever).
inline constexpr float kPointerEase = 0.1f;
inline constexpr float kPointerTolerance = 0.05f;
// The pointer's rotation after one frame (unchanged once within the tolerance).
eng::Quat easePointer(eng::Quat now, eng::Quat target);

using Tile = std::pair<int, int>; // column, row

// The attack area: the 7 x 7 square around the centre without the centre, cut to the board of columns
// 0 … cubeX and rows 0 … cubeZ, columns outer and rows inner.
std::vector<Tile> attackArea(Tile centre, int cubeX, int cubeZ);

// Draws up to `count` tiles from `eligible` without repeats, uniformly. A board offering fewer tiles
// than asked gives every tile it has, and never loops waiting for one.
std::vector<Tile> drawTiles(std::vector<Tile> eligible, std::size_t count, eng::Random& random);

// The archer's aim spots, oldest first. A draw aims at its tile when it is not aimed at already and
// qualifies; once the spots held before the draw are more than kAimCap - 1, the oldest goes, whether or
// not the draw added one, so no more than kAimCap stand.
inline constexpr std::size_t kAimCap = 14;
struct AimResult {
    bool added = false;
    std::optional<Tile> dropped;
};
AimResult aim(std::deque<Tile>& spots, Tile drawn, bool qualifies);

} // namespace tt::rulebook

/*
 * Turns a piece word and a distance into grid offsets, then builds one cell object per offset
 * under the matching panel. The pattern functions hold the piece rules and touch no objects;
 * moveCheck and attackCheck clear the old cells, ask for a pattern and hand it to draw. Both
 * diagrams keep their cells in Pot, so showing one removes the other.
 */
#include "previews/chess_mapping.h"

#include <algorithm>

#include "engine/object.h"
#include "engine/ui.h"
#include "engine/world.h"

namespace tt {

namespace {
// Paired with kDz by index: entry 0 is the jump (-1, -2), entry 3 is (-1, 2).
constexpr int kDx[8] = {-1, -2, -2, -1, 1, 2, 1, 2};
constexpr int kDz[8] = {-2, -1, 1, 2, -2, -1, 2, 1};
constexpr int kLongestMove = 4; // the diagram's panel holds four cells each way

// Walks outward along each allowed direction, nearest cell first. A rook with md 2 gets 8 cells,
// beginning (-1, 0), (-2, 0); an md of zero or less adds none.
void line(std::vector<std::pair<int, int>>& out, bool straight, bool diagonal, int md) {
    for (int a = -1; a <= 1; ++a)
        for (int b = -1; b <= 1; ++b) {
            if (a == 0 && b == 0) continue;
            const bool diag = a != 0 && b != 0;
            if ((diag && !diagonal) || (!diag && !straight)) continue;
            for (int k = 1; k <= md; ++k)
                out.emplace_back(k * a, k * b);
        }
}
} // namespace

std::vector<std::pair<int, int>> movePattern(const std::string& grade, int md) {
    md = std::min(md, kLongestMove);
    std::vector<std::pair<int, int>> out;
    if (grade == "pawn") {
        out = {{-1, 1}, {0, 1}, {1, 1}};
    } else if (grade == "rook") {
        line(out, true, false, md);
    } else if (grade == "bishop") {
        line(out, false, true, md);
    } else if (grade == "queen" || grade == "joker") {
        line(out, true, true, md);
    } else if (grade == "knight") {
        for (int k = 0; k < 8; ++k)
            out.emplace_back(kDx[k], kDz[k]);
    } else if (grade == "king") {
        // One step whatever md says; the pawn and the knight ignore md as well.
        line(out, true, true, 1);
    }
    return out;
}

std::vector<std::pair<int, int>> attackPattern(const std::string& grade, int ad) {
    std::vector<std::pair<int, int>> out;
    if (grade == "knight") {
        for (int k = 0; k < 8; ++k)
            out.emplace_back(kDx[k], kDz[k]);
        return out;
    }
    // There is no cap here, unlike the moves: ad 1 gives 8 cells and ad 2 gives 24. Zero or less
    // gives none, as the centre is left out.
    for (int a = -ad; a <= ad; ++a)
        for (int b = -ad; b <= ad; ++b)
            if (a != 0 || b != 0) out.emplace_back(a, b);
    return out;
}

void chessMapping::clear() {
    for (auto& c : Pot)
        if (eng::Object* o = c.get()) world().destroy(*o);
    Pot.clear();
}

void chessMapping::draw(const std::vector<std::pair<int, int>>& cells, bool moving) {
    eng::Object* tpl = (moving ? moveIm : attackIm).get();
    eng::Object* panel = (moving ? MovePannel : AttackPannel).get();
    // The callers clear first, so a lost template or panel leaves the diagram empty.
    if (!tpl || !panel) return;
    for (auto [a, b] : cells) {
        eng::Object* cell = world().instantiate(*tpl, panel);
        if (!cell) continue;
        (moving ? move : attack) = cell;
        if (auto* r = cell->getComponent<eng::RectTransform>())
            r->anchoredPosition = {a * distance, b * distance};
        cell->transform().localScale = {1, 1, 1};
        cell->setActive(true);
        Pot.emplace_back(cell);
    }
}

void chessMapping::moveCheck() {
    // The cap is written back to the field: a 7 reads 4 from then on.
    if (moveDistance >= 5) moveDistance = kLongestMove;
    clear();
    draw(movePattern(grade, moveDistance), true);
}

void chessMapping::attackCheck() {
    clear();
    draw(attackPattern(grade, attackDistance), false);
}

} // namespace tt

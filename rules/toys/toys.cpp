/*
 * Calls one function from each toy family so the linker keeps that family's registrations.
 */
#include "rules/toys/toys.h"

namespace tt::toys {

void linkToyAbilities() {
    linkPawns();
    linkRangedPawns();
    linkKings();
    linkRooks();
    linkQueens();
    linkBishops();
    linkLeapers();
    linkKnights();
    linkWalkers();
    linkSliders();
    linkCompanions();
}

} // namespace tt::toys

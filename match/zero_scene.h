#pragma once
// The scene "Zero" and the templates of the match screens, built in code in one place each:
// registerZeroScene builds the Zero game (manager, hands, pot, cards, panels, chat, handshake) and its
// templates (the three call banners, the capsule, its puff, the opponent-left panel);
// registerMatchingLineTemplate (launcher.h) builds the lobby's matching overlay. registerMatchScreens
// does both, plus the match record's template when no one registered it yet.

namespace eng {
class World;
}

namespace tt {

// The Zero game's scene values, in one place. Five turns: two slow ones (3.5 s to choose), two quicker
// (2.2 s) and a last quick one (1.2 s), so a Zero game takes about a minute and gets tenser as it goes.
struct ZeroSceneValues {
    int countMinTurn = 2;
    int countMiddleTurn = 4;
    int countMaxTurn = 5;
};

void registerZeroScene(eng::World& world, ZeroSceneValues values = {});
void registerMatchScreens(eng::World& world);

// When a call banner's count sounds: the count must freeze the hands (0.8 s after the
// last count) before the call's decision (3.5 / 2.2 / 1.2 s).
struct CountTimes {
    float twot, threet, zerot;
};
CountTimes countTimesForBand(int band);

} // namespace tt

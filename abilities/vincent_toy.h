#pragma once
// Vincent, the rook on a boar: when he dies the boar charges the nearest enemy castle part, trampling
// every enemy unit and every house on the tiles it crosses and ramming the castle at the end, each for
// half his damage. The charge is worked out once, when he dies, from the board as it stands then: the
// path, the trampled units and the ram are dealt at that moment on every client alike, and the run is
// only shown afterwards. So both boards stay identical whatever the frame timing of each phone.

#include "abilities/unit_behaviour.h"

#include <string>
#include <vector>

namespace tt {

class VincentBoar : public eng::Component {
  public:
    eng::Ref<tt::BattleHub> BattleHub;
    eng::Ref<tt::CastleHub> CastleHub;
    std::string attackCastle; // the enemy castle parts' tag
    eng::ObjectRef attackTile;
    eng::ObjectRef attackPot;
    float mWalkingSpeed = 2.5f;
    int damage = 0;
    std::string hog = "Sound/Toy/BoarHog";
    std::string destroyer = "Sound/Toy/BoarDestroyer";
    static constexpr float kRamReach = 1.5f;
    static constexpr float kRamDelay = 0.27f;

    // Works out and deals the whole charge from the boar's tile, then starts the run that shows it.
    void charge();
    const std::vector<eng::ObjectRef>& path() const { return path_; }

  private:
    eng::Routine run();
    std::vector<eng::ObjectRef> path_;
};

class VincentToy : public SliderToy {
  public:
    eng::ObjectRef boar; // the boar object under him ("Boar" on the body)
    eng::Ref<tt::VincentBoar> vincentBoar;

    void death() override;
    void placeWeight(eng::Object* goal) override;
    bool released() const { return released_; }

  protected:
    void setup() override;
    void running(bool on) override;

  private:
    bool released_ = false;
};

} // namespace tt

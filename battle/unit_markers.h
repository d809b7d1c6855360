#pragma once
// Small components on the effects and captions around battle units: the shield marker that parks a
// unit's lives while its shield is up, camera-facing captions, a screen-shape scaler and a timed
// remover.

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "rules/battle_state.h"

#include <string>

namespace tt {

class toy;

// The shield effect hung on a unit body (instance "shieldBuff(Clone)"). While it stands the unit's
// lives read kParkedLives; the first frame they read anything else (a hit took the shield, or a heal
// capped them) the unit gets back the lives it had when the shield came, and the shield breaks.
class shieldbuff : public eng::Component {
  public:
    eng::Ref<tt::toy> toy;
    int firstLives = 0;
    eng::ObjectRef shield; // the shield effect's animated object (bool "Die")
    std::string spelled;   // played from the body 0.2 s after the break
    std::string destroyer; // played from the marker at the break

    static constexpr int kParkedLives = kGuardedLives; // the state parks a shielded unit's lives alike

    void started() override;
    void update() override;
    void Spell();
    void die();
    bool broken() const { return broken_; }

    TT_OPS(shieldbuff, eng::Component, TT_OP(Spell), TT_OP(die))

  private:
    bool broken_ = false;
};

// The floating damage number; faces the camera every frame.
class damageBox : public eng::Component {
  public:
    eng::ObjectRef MainCamera;
    void update() override;
};

// A floating caption of two text layers; the inner copies the outer's text.
class skillBox : public eng::Component {
  public:
    eng::ObjectRef MainCamera;
    eng::ObjectRef inside, outside;
    eng::Color inColor, outColor;
    void started() override;
    void update() override;
};

// Tilts toward the camera about its own x axis only: it never turns sideways.
class Billboard : public eng::Component {
  public:
    eng::ObjectRef _camera;
    void started() override;
    void update() override;
};

// Shrinks an interface rectangle on screens squarer than 1.7 : 1.
class LocalScaler : public eng::Component {
  public:
    float Swidth = 0, Sheight = 0, dif = 0;
    eng::ObjectRef mine;
    void started() override;
};

// Destroys its object `time` seconds after it first runs (a component switched off in its template
// counts from when it is switched on).
class RealTimeDestroy : public eng::Component {
  public:
    float time = 1;
    void started() override;
};

// The main camera: the object tagged "MainCamera", or the one named "Main Camera".
eng::Object* mainCamera(eng::World& w);

} // namespace tt

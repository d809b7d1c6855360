// SaveNotice: tells the player when a save was found damaged. The store sets such a file aside and goes on
// with defaults (saver.h); this puts a notice on top of whatever screen is up, in the player's language,
// until its button is pressed. It lives on a kept object, so it watches across scene loads.
#pragma once

#include "engine/world.h"

namespace Vaultmere {

class SaveNotice : public eng::Component {
  public:
    void update() override;
    void Dismiss();
    // The notice's panel while it is shown, or nullptr.
    eng::Object* shown() const;
    TT_OPS(SaveNotice, eng::Component, TT_OP(Dismiss))

  private:
    std::size_t told_ = 0; // the store's set-aside saves already told about
    eng::ObjectRef canvas_;
};

// Creates the kept object "SaveNotice" when it is missing.
SaveNotice& watchDamagedSaves(eng::World& world);

} // namespace Vaultmere

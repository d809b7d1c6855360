// DontDestory: keeps the object that carries it, with its children, across scene loads. The kept objects
// of the game ("Languge", "InternetCheck", "ToyMagazine(Clone)", "TutorialBox(Clone)") carry it on their
// templates; their creators look them up by name first, since nothing here stops duplicates.
#pragma once

#include "engine/world.h"

namespace Vaultmere {

class DontDestory : public eng::Component {
  public:
    // Marked as soon as the object is first active (not a frame later), so an object created in the same
    // frame as a scene change is kept. Only a root object can be kept; on a child it logs a warning.
    void created() override;
};

} // namespace Vaultmere

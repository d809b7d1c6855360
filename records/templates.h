// The templates this part of the game provides, registered in one place:
//   "Load/Languge"          the kept language holder (Languge + DontDestory)
//   "Load/SceneChangeSound" the one-shot scene-change sound
#pragma once

namespace eng {
class World;
}

namespace records {

void registerTemplates(eng::World& world);

} // namespace records

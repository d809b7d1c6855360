#pragma once
// Which pictures a World's objects name, and which of them have no art: what the screen checks and the
// art tests ask of a scene. No SDL is needed.

#include "frontend/art_catalogue.h"

#include <set>
#include <string>
#include <vector>

namespace eng {
class Object;
class World;
} // namespace eng

namespace front {

// Every picture an object and all its children (active or not) name: screen images' sprites,
// renderers' meshes and their materials' textures.
void pictureNames(const eng::Object& o, std::set<std::string>& out);
std::set<std::string> pictureNames(const eng::World& world);

// The names among them the catalogue lacks, in order.
std::vector<std::string> namesWithoutArt(const std::set<std::string>& names,
                                         const ArtCatalogue& catalogue = ArtCatalogue::shipped());

} // namespace front

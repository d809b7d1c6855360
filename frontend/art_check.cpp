/*
 * Collects the picture names used by a tree of objects into one set, which removes repeats, and
 * then picks out those a catalogue lacks. The World overload runs the recursive one from each root
 * into the same set.
 */
#include "frontend/art_check.h"

#include "engine/presentation.h"
#include "engine/ui.h"
#include "engine/world.h"

namespace front {

void pictureNames(const eng::Object& o, std::set<std::string>& out) {
    for (int i = 0; i < o.componentCount(); ++i) {
        const eng::Component* c = o.component(i);
        if (auto* img = dynamic_cast<const eng::Image*>(c); img && !img->sprite.empty())
            out.insert(img->sprite);
        if (auto* r = dynamic_cast<const eng::Renderer*>(c)) {
            // Empty names mean nothing to draw and are left out, or they would be reported as
            // lacking art.
            if (!r->mesh.empty()) out.insert(r->mesh);
            for (const eng::Material& m : r->materials) {
                if (!m.mainTexture.empty()) out.insert(m.mainTexture);
                for (const auto& [prop, tex] : m.textures)
                    if (!tex.empty()) out.insert(tex);
            }
        }
    }
    for (int i = 0; i < o.childCount(); ++i)
        if (const eng::Object* c = o.child(i)) pictureNames(*c, out);
}

std::set<std::string> pictureNames(const eng::World& world) {
    std::set<std::string> out;
    for (const eng::Object* r : world.roots())
        pictureNames(*r, out);
    return out;
}

std::vector<std::string> namesWithoutArt(const std::set<std::string>& names, const ArtCatalogue& catalogue) {
    std::vector<std::string> out;
    // The match is exact, with no fall-back from "<name>@<State>" to the plain name.
    for (const auto& n : names)
        if (!catalogue.has(n)) out.push_back(n);
    return out;
}

} // namespace front

#pragma once
// The presentation side of the battle units in one place: animation parameters, sounds gated by the
// effect switch, health-bar fills and colours, texts. Each call is safe on an object that lacks the
// component it would use (a bare test object, a template part the data left out): it does nothing.

#include "engine/component.h"
#include "engine/math.h"

#include <string>
#include <string_view>

namespace eng {
class Object;
class World;
} // namespace eng

namespace tt::looks {

// Whether effect sounds are on: the sound switches on "SoundSv" (`sfx`); on when there is none.
bool sfxOn(eng::World& w);
// Plays a clip once on the object's audio source, adding one when it has none; only with effects on.
void play(eng::Object& source, const std::string& clip);

void trigger(eng::Object* animated, std::string_view name);
void setBool(eng::Object* animated, std::string_view name, bool value);
bool getBool(eng::Object* animated, std::string_view name);
void setInteger(eng::Object* animated, std::string_view name, int value);

// Side colours of a unit's health-bar frame and level badge, and of a house's mark.
inline constexpr eng::Color kRedSideColour = eng::Color::rgb8(124, 68, 68);
inline constexpr eng::Color kBlueSideColour = eng::Color::rgb8(79, 85, 126);

// Image fill (0..1) and colour of an object's image.
float fill(eng::Object* image);
void setFill(eng::Object* image, float value);
void setColor(eng::Object* image, eng::Color c);
eng::Color color(eng::Object* image);
// Material slot of an object's renderer ("" clears it).
void setMaterial(eng::Object* renderer, int slot, const std::string& material);
std::string material(eng::Object* renderer, int slot);
// A single emission burst at time 0 of an object's particle system, with that count.
void setBurst(eng::Object* particles, int count);
int burst(eng::Object* particles);
// Text of an object's text component (UI or world text).
void setText(eng::Object* text, const std::string& value);
std::string text(eng::Object* text);

// The same, on the object of a component (an Image, a Text, an AudioSource held by a field).
inline eng::Object* of(const eng::Component* c) {
    return c ? &c->object() : nullptr;
}
inline void play(const eng::Component& source, const std::string& clip) {
    play(source.object(), clip);
}
inline void trigger(const eng::Component* c, std::string_view name) {
    trigger(of(c), name);
}
inline void setBool(const eng::Component* c, std::string_view name, bool v) {
    setBool(of(c), name, v);
}
inline void setInteger(const eng::Component* c, std::string_view name, int v) {
    setInteger(of(c), name, v);
}
inline float fill(const eng::Component* c) {
    return fill(of(c));
}
inline void setFill(const eng::Component* c, float v) {
    setFill(of(c), v);
}
inline void setColor(const eng::Component* c, eng::Color col) {
    setColor(of(c), col);
}
inline void setText(const eng::Component* c, const std::string& v) {
    setText(of(c), v);
}
inline std::string text(const eng::Component* c) {
    return text(of(c));
}

// Template building: the presentation components a unit template's parts carry.
eng::Object& addImage(eng::Object& o, eng::Color c = eng::Color::white(), float fill = 1);
eng::Object& addText(eng::Object& o, const std::string& value = {});

} // namespace tt::looks

#pragma once
// Small helpers the match screens share: texts, images, sounds and animators on objects that may be
// missing (a screen's template can leave an element out), the sound switches and the language.

#include "engine/math.h"

#include <string>
#include <string_view>

namespace eng {
class Object;
class World;
} // namespace eng

namespace tt::mui {

struct Rgba {
    int r, g, b, a;
};

void show(eng::Object* o, bool on);
void setText(eng::Object* o, std::string_view text);
std::string textOf(const eng::Object* o);
void setTextColor(eng::Object* o, Rgba c);
void setTextGradient(eng::Object* o, Rgba first, Rgba second);
void setImageColor(eng::Object* o, Rgba c);
void setSprite(eng::Object* o, std::string_view path);
std::string spriteOf(const eng::Object* o);

// The sound switches of the object "SoundSv": effects and music; on when the switches are missing.
bool effectsOn(eng::World& w);
bool musicOn(eng::World& w);
// The language holder's value ("Korean" or "English"); empty when there is none.
std::string language(eng::World& w);

// Plays (restarts) the audio source on o, with the clip `clip` when given.
void play(eng::Object* o, std::string_view clip = {});
void stop(eng::Object* o);
void enableSound(eng::Object* o, bool on);
// Plays an effect only while effects are on.
void playEffect(eng::World& w, eng::Object* o, std::string_view clip = {});

void setBool(eng::Object* o, std::string_view parameter, bool value);
bool getBool(const eng::Object* o, std::string_view parameter);
void setTrigger(eng::Object* o, std::string_view trigger);
void playState(eng::Object* o, std::string_view state, float normalizedTime);

bool interactable(const eng::Object* o);
void setInteractable(eng::Object* o, bool on);

} // namespace tt::mui

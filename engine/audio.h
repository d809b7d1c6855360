// Audio sources and the World's audio log. Nothing is heard here: every play and stop is recorded,
// for the front end to play and for tests to read.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"

namespace eng {

enum class AudioAction { Play, PlayOneShot, Stop, Pause };
const char* audioActionName(AudioAction a);

struct AudioRecord {
    long frame;
    float time;
    std::string objectPath; // the source's object, "SoundSv/SoundSfx"
    std::string clip;
    AudioAction action;
    bool loop;
    float volume;
};

class AudioLog {
  public:
    std::vector<AudioRecord> records;
    // Clip lengths decide how long a non-looping play counts as playing (default 1 s).
    float defaultClipLength = 1;
    std::map<std::string, float, std::less<>> clipLengths;
    float clipLength(std::string_view clip) const;

    // Plays (Play and PlayOneShot) of a clip; all plays when clip is empty.
    int plays(std::string_view clip = {}) const;
    const AudioRecord* last() const { return records.empty() ? nullptr : &records.back(); }
    void clear() { records.clear(); }
    // Keeps at most this many records (oldest dropped).
    size_t capacity = 10000;
    void add(AudioRecord r);
    // Records added since the World began, dropped ones included: a player reads the newest
    // `added() - seen` of them.
    unsigned long long added() const { return added_; }

    // The player's switches, kept here by whoever owns them (the records' sound settings): music
    // (looping sources) and effects. A player honours them at once, cutting what already plays.
    bool musicOn = true;
    bool effectsOn = true;
    // Buttons pressed since the World began: a player gives each its click (an effect).
    unsigned long long buttonClicks = 0;

  private:
    unsigned long long added_ = 0;
};

class AudioSource : public Component {
  public:
    AudioSource() = default;
    explicit AudioSource(std::string clipName, bool playOnEnable_ = false)
        : clip(std::move(clipName)), playOnEnable(playOnEnable_) {}
    AudioSource(const AudioSource&) = default;

    std::string clip;
    bool loop = false;
    bool playOnEnable = true; // plays its clip each time it becomes active and enabled
    float volume = 1;
    bool mute = false;

    void play();
    void playOneShot(const std::string& clipName, float volumeScale = 1);
    void stop();
    void pause();
    bool isPlaying() const;

    void enabled() override;
    void disabled() override;

  private:
    void record(AudioAction a, const std::string& c, float vol);
    bool playing_ = false;
    double endsAt_ = 0;
};

} // namespace eng

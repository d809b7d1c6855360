#pragma once
// Plays what the World's audio sources ask for (its audio log) through SDL audio, from sounds of our
// own: each clip name is synthesised once, on first use, from what its name says it is (music, a
// footstep, a hit, a death, a shot, a chime, a click). Looping plays are music, the rest effects, and
// every button pressed gives a click; the log's music and effect switches are honoured at once,
// cutting what plays.
//
// update() reads the log once a frame on the game's thread; the device's thread only mixes.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class World;
}

namespace front {

// 22 050 samples a second, mono: plenty for small synthetic sounds, and cheap to make.
constexpr int kSoundRate = 22050;

// The samples (-1..1) of a clip's sound; the same name always gives the same sound.
std::vector<float> synthesiseClip(std::string_view clip, bool music);

class SoundPlayer {
  public:
    // Opens SDL's audio device (SDL_INIT_AUDIO must be up) unless told not to; without one it still
    // keeps its voices, so a machine without sound runs the same way, silently.
    explicit SoundPlayer(bool openDevice = true);
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    bool deviceOpen() const { return device_ != 0; }
    // Reads the log's new records and switches.
    void update(eng::World& world);

    struct VoiceInfo {
        std::string source, clip;
        bool music = false;
        float volume = 1;
    };
    // What plays now.
    std::vector<VoiceInfo> voices() const;
    // Mixes the next `frames` samples into `out` (what the device's thread calls; tests call it too).
    void mix(float* out, int frames);
    float masterVolume = 0.8f;

  private:
    struct Voice {
        std::shared_ptr<const std::vector<float>> samples;
        std::string source, clip;
        bool music = false, loop = false;
        bool oneShot = false; // added to what its source plays, not replacing it
        float volume = 1;
        std::size_t at = 0;
    };
    std::shared_ptr<const std::vector<float>> clipFor(const std::string& clip, bool music);
    static void callback(void* self, std::uint8_t* stream, int len);

    std::uint32_t device_ = 0;
    mutable std::mutex mutex_; // voices_, between update() and the device's thread
    std::vector<Voice> voices_;
    std::map<std::string, std::shared_ptr<const std::vector<float>>, std::less<>> clips_;
    unsigned long long seen_ = 0;
    unsigned long long clicksSeen_ = 0;
    const void* world_ = nullptr; // the log read last: a new World starts from its beginning
};

} // namespace front

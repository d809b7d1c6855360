/*
 * Turns the World's audio log into sound made in code, with no sound files. The game calls
 * update(), which reads the records added since its last call, gets samples for each clip name
 * from a cache filled by synthesiseClip(), and edits the list of voices. SDL's audio thread calls
 * mix(), which adds those voices into the output buffer and drops the finished ones. The voice
 * list is shared by both threads and is touched only under the mutex; the clip cache has no lock,
 * so update() must stay on one thread.
 */
#include "frontend/sound_player.h"

#include "engine/audio.h"
#include "engine/world.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace front {

namespace {

constexpr float kTau = 6.2831853f;
// More voices than this at once and the oldest effect goes: a crowd of footsteps is noise anyway.
constexpr std::size_t kMaxVoices = 24;

// FNV-1a. The cast to an unsigned byte keeps the result the same whether char is signed or not.
std::uint32_t hashOf(std::string_view s) {
    std::uint32_t h = 2166136261u;
    for (char c : s)
        h = (h ^ std::uint8_t(c)) * 16777619u;
    return h;
}

// A small generator of our own, so the same name always makes the same noise.
struct Noise {
    std::uint32_t state;
    // The upper 24 bits give 0 up to just under 2, then shifted to [-1, 1). The low bits are
    // dropped because they repeat after few steps in such a generator.
    float next() {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 23) - 1.f;
    }
};

bool has(const std::string& low, std::string_view word) {
    return low.find(word) != std::string::npos;
}

// Adds a note gliding from f0 to f1 on top of what is already in the buffer, growing it only if
// needed, so calls may overlap. A `wave` of 0 is a pure sine, 1 a triangle.
void tone(std::vector<float>& out, float start, float seconds, float f0, float f1, float gain,
          float wave = 0) {
    const int a = int(start * kSoundRate), n = int(seconds * kSoundRate);
    if (out.size() < std::size_t(a + n)) out.resize(std::size_t(a + n));
    float phase = 0;
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / float(n);
        const float f = f0 + (f1 - f0) * t;
        // Summed step by step, so the wave stays continuous while the pitch glides.
        phase += kTau * f / kSoundRate;
        // A quick attack and an exponential fall: plucked rather than droning.
        const float env = std::min(1.f, float(i) / (0.004f * kSoundRate)) * std::exp(-4.f * t);
        float s = std::sin(phase);
        // asin of sin is a triangle of ±π/2; the factors bring its peak to about 0.785, a little
        // below the sine's.
        if (wave > 0) s = (1 - wave) * s + wave * (2 / kTau * std::asin(std::sin(phase)) * 1.57f);
        out[std::size_t(a + i)] += gain * env * s;
    }
}

void noise(std::vector<float>& out, float start, float seconds, float gain, float smooth,
           std::uint32_t seed) {
    const int a = int(start * kSoundRate), n = int(seconds * kSoundRate);
    if (out.size() < std::size_t(a + n)) out.resize(std::size_t(a + n));
    Noise r{seed};
    float low = 0;
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / float(n);
        low += (r.next() - low) * smooth; // a one-pole low pass: smaller is duller
        out[std::size_t(a + i)] += gain * std::exp(-5.f * t) * low;
    }
}

} // namespace

std::vector<float> synthesiseClip(std::string_view clip, bool music) {
    std::string low(clip);
    for (char& c : low)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // Hashed as written, not lowered: names differing only in case get the same kind of sound but
    // may differ in pitch.
    const std::uint32_t h = hashOf(clip);
    std::vector<float> out;
    if (music || has(low, "bgm") || has(low, "matching")) {
        // An eight-bar loop of a pentatonic tune over a bass, its notes picked by the name.
        static constexpr float scale[] = {261.6f, 293.7f, 329.6f, 392.0f, 440.0f, 523.3f, 587.3f, 659.3f};
        const float beat = 0.3f;
        const int beats = 32;
        out.assign(std::size_t(beats * beat * kSoundRate), 0.f);
        Noise r{h};
        int note = int(h % 5);
        for (int b = 0; b < beats; ++b) {
            // A step of -2 to +2 along the scale: [0, 2) times 2.5 truncates to 0..4, less 2. The
            // clamp keeps the index inside the eight notes.
            note = std::clamp(note + int((r.next() + 1) * 2.5f) - 2, 0, 7);
            if (b % 8 != 7) tone(out, b * beat, beat * 0.95f, scale[note], scale[note], 0.22f, 0.3f);
            if (b % 4 == 0)
                tone(out, b * beat, beat * 3.8f, scale[(b / 4 * 3 + h) % 4] / 2,
                     scale[(b / 4 * 3 + h) % 4] / 2, 0.18f);
        }
        // The length sets the loop point: 32 beats of 0.3 s, 9.6 s. The last bass note ends at
        // about 9.54 s; a longer one would be cut here.
        out.resize(std::size_t(beats * beat * kSoundRate));
        return out;
    }
    const float pitch = 1.f + float(h % 7) * 0.06f; // kin sounds of different sources still differ a little
    // The first match wins, so order matters: "attacked" has to be tested before "attack", which
    // it contains.
    if (has(low, "foot")) {
        noise(out, 0, 0.05f, 0.35f, 0.25f, h);
    } else if (has(low, "death") || has(low, "collapse") || has(low, "lose") || has(low, "break")) {
        tone(out, 0, 0.6f, 520 * pitch, 110 * pitch, 0.5f, 0.5f);
        noise(out, 0, 0.4f, 0.3f, 0.1f, h);
    } else if (has(low, "win")) {
        // Each note is about a third of an octave above the last, 392 Hz up to 784, and starts
        // before the previous one has ended.
        for (int i = 0; i < 4; ++i)
            tone(out, i * 0.12f, 0.3f, 392.f * std::pow(1.26f, float(i)), 392.f * std::pow(1.26f, float(i)),
                 0.4f, 0.3f);
    } else if (has(low, "hit") || has(low, "damaged") || has(low, "attacked") || has(low, "bark")) {
        tone(out, 0, 0.16f, 180 * pitch, 60 * pitch, 0.6f);
        noise(out, 0, 0.12f, 0.5f, 0.5f, h);
    } else if (has(low, "shoot") || has(low, "bullet") || has(low, "weapon") || has(low, "swish") ||
               has(low, "attack") || has(low, "spell")) {
        noise(out, 0, 0.22f, 0.55f, 0.35f, h);
        tone(out, 0, 0.2f, 900 * pitch, 300 * pitch, 0.2f);
    } else if (has(low, "spawn") || has(low, "enemyon") || has(low, "star") || has(low, "scenechange") ||
               has(low, "heal")) {
        tone(out, 0, 0.35f, 523 * pitch, 784 * pitch, 0.35f, 0.2f);
        tone(out, 0.08f, 0.35f, 784 * pitch, 1046 * pitch, 0.25f, 0.2f);
    } else if (has(low, "count")) {
        // A count beeps higher as it nears zero.
        const int n = std::isdigit(static_cast<unsigned char>(low.back())) ? low.back() - '0' : 1;
        // 3 gives 660 Hz, 2 gives 770, 1 gives 880, 0 gives 990. Digits above 3 sound like 3, and
        // a name without a final digit like 1.
        tone(out, 0, 0.12f, 660.f + 110.f * float(3 - std::min(n, 3)),
             660.f + 110.f * float(3 - std::min(n, 3)), 0.45f);
    } else if (has(low, "land")) {
        tone(out, 0, 0.12f, 240 * pitch, 120 * pitch, 0.5f);
    } else {
        // A button, or anything else: a short click.
        tone(out, 0, 0.06f, 1200 * pitch, 900 * pitch, 0.35f);
    }
    return out;
}

SoundPlayer::SoundPlayer(bool openDevice) {
    if (!openDevice || !SDL_WasInit(SDL_INIT_AUDIO)) return;
    SDL_AudioSpec want{}, have{};
    want.freq = kSoundRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &SoundPlayer::callback;
    want.userdata = this;
    // The final 0 allows no format changes, so SDL converts for the hardware and mix() can rely on
    // mono floats at kSoundRate.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    // SDL opens a device paused; from here on the callback may run at any moment.
    if (device_) SDL_PauseAudioDevice(device_, 0);
}

SoundPlayer::~SoundPlayer() {
    if (device_) SDL_CloseAudioDevice(device_);
}

void SoundPlayer::callback(void* self, std::uint8_t* stream, int len) {
    static_cast<SoundPlayer*>(self)->mix(reinterpret_cast<float*>(stream), len / int(sizeof(float)));
}

std::shared_ptr<const std::vector<float>> SoundPlayer::clipFor(const std::string& clip, bool music) {
    auto it = clips_.find(clip);
    if (it != clips_.end()) return it->second;
    auto s = std::make_shared<const std::vector<float>>(synthesiseClip(clip, music));
    clips_.emplace(clip, s);
    return s;
}

void SoundPlayer::update(eng::World& world) {
    eng::AudioLog& log = world.audio();
    // A different log starts the counters over, so all the records it still holds count as new.
    if (world_ != &log) {
        world_ = &log;
        seen_ = 0;
        clicksSeen_ = 0;
    }
    const bool click = log.buttonClicks != clicksSeen_ && log.effectsOn;
    // Moved on even with effects off, so clicks made meanwhile don't sound once they are switched
    // on.
    clicksSeen_ = log.buttonClicks;
    // The log may hold fewer records than were added: 30 new with 16 kept gives 16, read from
    // index 0; with 40 kept, reading starts at index 10.
    const unsigned long long fresh = std::min<unsigned long long>(log.added() - seen_, log.records.size());
    seen_ = log.added();
    // Make the sounds before taking the lock: the device's thread never waits on synthesis.
    struct Play {
        eng::AudioRecord r;
        std::shared_ptr<const std::vector<float>> samples;
    };
    std::vector<Play> plays;
    // Pointers into the log, good only while its records stay unchanged during this call.
    std::vector<const eng::AudioRecord*> stops;
    for (std::size_t i = log.records.size() - std::size_t(fresh); i < log.records.size(); ++i) {
        const eng::AudioRecord& r = log.records[i];
        // A pause drops the voice altogether; its position is not kept.
        if (r.action == eng::AudioAction::Stop || r.action == eng::AudioAction::Pause) {
            stops.push_back(&r);
            continue;
        }
        const bool music = r.loop && r.action == eng::AudioAction::Play;
        if (music ? !log.musicOn : !log.effectsOn) continue;
        if (r.volume <= 0 || r.clip.empty()) continue;
        plays.push_back({r, clipFor(r.clip, music)});
    }
    if (click) {
        // One click however many buttons a frame pressed.
        eng::AudioRecord r{0, 0, "Button", "Sound/Ui/Click", eng::AudioAction::PlayOneShot, false, 1};
        plays.push_back({r, clipFor(r.clip, false)});
    }
    std::lock_guard lock(mutex_);
    // A stop ends what its source plays; a Play replaces it (one-shots add to it).
    for (const eng::AudioRecord* r : stops)
        std::erase_if(voices_, [&](const Voice& v) { return v.source == r->objectPath; });
    for (Play& p : plays) {
        const bool music = p.r.loop && p.r.action == eng::AudioAction::Play;
        const bool oneShot = p.r.action == eng::AudioAction::PlayOneShot;
        if (!oneShot)
            std::erase_if(voices_, [&](const Voice& v) { return v.source == p.r.objectPath && !v.oneShot; });
        if (voices_.size() >= kMaxVoices) {
            // New voices go to the back, so the first one that isn't music is the oldest effect.
            // If all are music, the new sound is skipped.
            auto oldest =
                std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.music; });
            if (oldest == voices_.end()) continue;
            voices_.erase(oldest);
        }
        // A one-shot never loops, whatever its record says, since a looping voice doesn't end by
        // itself in mix().
        voices_.push_back({std::move(p.samples), p.r.objectPath, p.r.clip, music, p.r.loop && !oneShot,
                           oneShot, std::clamp(p.r.volume, 0.f, 1.f) * (music ? 0.45f : 1.f), 0});
    }
    // The switches count at once: what plays against them stops now.
    if (!log.musicOn) std::erase_if(voices_, [](const Voice& v) { return v.music; });
    if (!log.effectsOn) std::erase_if(voices_, [](const Voice& v) { return !v.music; });
}

std::vector<SoundPlayer::VoiceInfo> SoundPlayer::voices() const {
    std::lock_guard lock(mutex_);
    std::vector<VoiceInfo> out;
    for (const Voice& v : voices_)
        out.push_back({v.source, v.clip, v.music, v.volume});
    return out;
}

void SoundPlayer::mix(float* out, int frames) {
    std::fill(out, out + frames, 0.f);
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) {
        const std::vector<float>& s = *v.samples;
        // Without this a looping voice with no samples would wrap to 0 and read past the end.
        if (s.empty()) {
            v.at = 0;
            continue;
        }
        for (int i = 0; i < frames; ++i) {
            // Wrapping inside the buffer lets a loop restart without a gap.
            if (v.at >= s.size()) {
                if (!v.loop) break;
                v.at = 0;
            }
            out[i] += s[v.at++] * v.volume;
        }
    }
    std::erase_if(voices_, [](const Voice& v) { return !v.loop && v.at >= v.samples->size(); });
    // Voices can add up beyond full scale, so the volume is applied before the clamp: a sum of 1.8
    // at volume 0.5 comes out whole as 0.9.
    for (int i = 0; i < frames; ++i)
        out[i] = std::clamp(out[i] * masterVolume, -1.f, 1.f);
}

} // namespace front

/*
 * Turns calls on a source into log records stamped with frame, time and object path. Playing is
 * worked out from the world clock: play stores an end time from the log's clip length, and
 * isPlaying compares against it.
 */
#include "engine/audio.h"

#include "engine/world.h"

namespace eng {

AudioLog& World::audio() {
    return service<AudioLog>();
}

const char* audioActionName(AudioAction a) {
    switch (a) {
    case AudioAction::Play:
        return "Play";
    case AudioAction::PlayOneShot:
        return "PlayOneShot";
    case AudioAction::Stop:
        return "Stop";
    case AudioAction::Pause:
        return "Pause";
    }
    return "?";
}

float AudioLog::clipLength(std::string_view clip) const {
    auto it = clipLengths.find(clip);
    return it == clipLengths.end() ? defaultClipLength : it->second;
}

int AudioLog::plays(std::string_view clip) const {
    int n = 0;
    for (auto& r : records)
        if ((r.action == AudioAction::Play || r.action == AudioAction::PlayOneShot) &&
            (clip.empty() || r.clip == clip))
            ++n;
    return n;
}

void AudioLog::add(AudioRecord r) {
    // The empty test keeps erase off an empty vector when capacity is 0.
    if (records.size() >= capacity && !records.empty()) records.erase(records.begin());
    records.push_back(std::move(r));
    ++added_;
}

void AudioSource::record(AudioAction a, const std::string& c, float vol) {
    world().audio().add({world().frameCount(), world().time(), object().path(), c, a, loop, vol});
}

void AudioSource::play() {
    if (clip.empty()) return;
    playing_ = true;
    // Playing again while active restarts the end time without a Stop record.
    endsAt_ = world().timeExact() + world().audio().clipLength(clip);
    record(AudioAction::Play, clip, mute ? 0 : volume);
}

void AudioSource::playOneShot(const std::string& clipName, float volumeScale) {
    if (clipName.empty()) return;
    // A one-shot leaves the playing flag and end time alone, so isPlaying and stop ignore it.
    record(AudioAction::PlayOneShot, clipName, mute ? 0 : volume * volumeScale);
}

void AudioSource::stop() {
    // A clip that ran out by itself still has the flag set, so stopping it is recorded.
    if (!playing_) return;
    playing_ = false;
    record(AudioAction::Stop, clip, volume);
}

void AudioSource::pause() {
    if (!playing_) return;
    playing_ = false;
    record(AudioAction::Pause, clip, volume);
}

bool AudioSource::isPlaying() const {
    return playing_ && (loop || world().timeExact() < endsAt_);
}

void AudioSource::enabled() {
    if (playOnEnable) play();
}

void AudioSource::disabled() {
    stop();
}

} // namespace eng

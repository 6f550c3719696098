// Sounds on numbered channels (1..32). The window backend plays them through
// SDL_mixer; the headless backend has no device and records every call.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace plat {

using SoundId = int;  // 0 = none

class Audio {
public:
    virtual ~Audio() = default;
    // Loads a sound whole into memory, or as a stream (music). 0 on failure.
    virtual SoundId load(const std::string& path, bool stream) = 0;
    // loops: extra repetitions, 0 once, -1 until the channel is stopped.
    virtual void play(SoundId sound, int channel, int loops) = 0;
    virtual void setVolume(int channel, double volume) = 0;  // 0..1
    // The volume last set on the channel (1 until set).
    virtual double volume(int channel) const = 0;
    // Plays the channel's sound faster (higher) or slower (lower): 1 as it is,
    // 0.25..4. A looped sound carries on from where it is.
    virtual void setRate(int channel, double rate) = 0;
    virtual void setMasterVolume(double volume) = 0;
    virtual void stop(int channel) = 0;
    // { "master": v, "channels": { "5": {"sound","playing","loops","volume"} } },
    // and "rate" for a channel whose rate has been set to anything but 1
    virtual nlohmann::json dump() const = 0;
    virtual void update() {}
    // Browsers let a page make sound only after the player's first gesture:
    // audio made without its device keeps the same record until this opens it
    // (the music then starts). False when there is still no device.
    virtual bool startDevice() { return true; }
};

// Audio that only records: used headless, and when no device can be opened.
std::unique_ptr<Audio> makeRecordingAudio();
// SDL_mixer audio; falls back to recording audio (with a console line) when
// the device cannot be opened.
// Relative sound paths are looked up under `assetRoot`.
// With `openNow` false the device waits for startDevice().
std::unique_ptr<Audio> makeMixerAudio(const std::string& assetRoot = ".", bool openNow = true);

}  // namespace plat

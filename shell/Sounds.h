// The game's sounds, each on a channel of its own: the engine's hum and the
// click are sound effects, played only while sound effects are on; the music
// plays only while the music is on.
#pragma once

#include "platform/Audio.h"

namespace apex {

struct Config;

enum class Sound { Engine, Click, Music };

class Sounds {
public:
    Sounds(plat::Audio& audio, const Config& config) : audio_(audio), config_(config) {}

    // The two effects whole, the music streamed. Runs once, at start-up.
    void load();
    // The click once; the engine and the music over and over until stopped.
    void play(Sound sound);
    void stop(Sound sound);
    void setVolume(Sound sound, double volume);  // 0..1, its channel's
    double volume(Sound sound) const;            // as last set

private:
    bool enabled(Sound sound) const;
    plat::Audio& audio_;
    const Config& config_;
    plat::SoundId engine_ = 0, click_ = 0, music_ = 0;
};

}  // namespace apex

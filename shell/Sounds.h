// The game's sounds, each on a channel of its own: the engine's hum, the
// click and the race's knocks, squeal, splash and scrape are sound effects,
// played only while sound effects are on; the music plays only while the
// music is on.
#pragma once

#include "platform/Audio.h"

namespace apex {

struct Config;

enum class Sound { Engine, Click, Music, Thud, Squeal, Splash, Scrape };

class Sounds {
public:
    Sounds(plat::Audio& audio, const Config& config) : audio_(audio), config_(config) {}

    // The effects whole, the music streamed. Runs once, at start-up.
    void load();
    // The click, the thud, the splash and the scrape once; the engine, the
    // squeal and the music over and over until stopped.
    void play(Sound sound);
    void stop(Sound sound);
    void setVolume(Sound sound, double volume);  // 0..1, its channel's
    double volume(Sound sound) const;            // as last set
    void setRate(Sound sound, double rate);      // its channel's pitch: 1 as recorded

private:
    bool enabled(Sound sound) const;
    plat::Audio& audio_;
    const Config& config_;
    plat::SoundId idOf(Sound sound) const;
    plat::SoundId engine_ = 0, click_ = 0, music_ = 0;
    plat::SoundId thud_ = 0, squeal_ = 0, splash_ = 0, scrape_ = 0;
};

}  // namespace apex

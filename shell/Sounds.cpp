/*
 * Maps each game sound to a loaded file, a mixer channel and a repeat count, and passes the calls
 * on to the audio layer. play looks at the configuration first; the other controls act on the
 * sound's channel whatever the settings say. load must run before play, as the ids are 0 until
 * then.
 */
#include "shell/Sounds.h"

#include "shell/Config.h"

namespace apex {

namespace {
struct Channel {
    int number;
    int loops;  // extra repetitions: 0 once, -1 until stopped
};

Channel channelOf(Sound sound) {
    switch (sound) {
        case Sound::Click:
            return {1, 0};
        case Sound::Engine:
            return {5, -1};
        // The race's own, on channels of their own.
        case Sound::Thud:
            return {2, 0};
        case Sound::Squeal:
            return {3, -1};
        // These two share channel 4, so stopping one or changing its volume or rate acts on the
        // other as well.
        case Sound::Splash:
        case Sound::Scrape:
            return {4, 0};
        // Leaves the switch for the return below it, so every path gives a channel.
        case Sound::Music:
            break;
    }
    return {10, -1};
}
}  // namespace

void Sounds::load() {
    engine_ = audio_.load("sounds/engine.mp3", false);
    click_ = audio_.load("sounds/click.mp3", false);
    music_ = audio_.load("sounds/music.mp3", true);
    thud_ = audio_.load("sounds/thud.mp3", false);
    squeal_ = audio_.load("sounds/squeal.mp3", false);
    splash_ = audio_.load("sounds/splash.mp3", false);
    scrape_ = audio_.load("sounds/scrape.mp3", false);
}

plat::SoundId Sounds::idOf(Sound sound) const {
    switch (sound) {
        case Sound::Engine:
            return engine_;
        case Sound::Click:
            return click_;
        case Sound::Thud:
            return thud_;
        case Sound::Squeal:
            return squeal_;
        case Sound::Splash:
            return splash_;
        case Sound::Scrape:
            return scrape_;
        case Sound::Music:
            break;
    }
    return music_;
}

bool Sounds::enabled(Sound sound) const { return sound == Sound::Music ? config_.musicEnabled : config_.soundsEnabled; }

void Sounds::play(Sound sound) {
    // Read at each call, so a changed setting counts from the next play; a loop already running
    // goes on until stop().
    if (!enabled(sound)) return;
    Channel c = channelOf(sound);
    audio_.play(idOf(sound), c.number, c.loops);
}

void Sounds::stop(Sound sound) { audio_.stop(channelOf(sound).number); }

void Sounds::setVolume(Sound sound, double volume) { audio_.setVolume(channelOf(sound).number, volume); }

double Sounds::volume(Sound sound) const { return audio_.volume(channelOf(sound).number); }
void Sounds::setRate(Sound sound, double rate) { audio_.setRate(channelOf(sound).number, rate); }

}  // namespace apex

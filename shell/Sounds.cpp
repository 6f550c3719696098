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
}

bool Sounds::enabled(Sound sound) const { return sound == Sound::Music ? config_.musicEnabled : config_.soundsEnabled; }

void Sounds::play(Sound sound) {
    if (!enabled(sound)) return;
    plat::SoundId id = sound == Sound::Engine ? engine_ : sound == Sound::Click ? click_ : music_;
    Channel c = channelOf(sound);
    audio_.play(id, c.number, c.loops);
}

void Sounds::stop(Sound sound) { audio_.stop(channelOf(sound).number); }

void Sounds::setVolume(Sound sound, double volume) { audio_.setVolume(channelOf(sound).number, volume); }

double Sounds::volume(Sound sound) const { return audio_.volume(channelOf(sound).number); }

}  // namespace apex

// Sounds on channels 1..32: a recorder for headless runs, SDL_mixer in the
// window. Both keep the same per-channel record for the dump; only one
// streamed sound (music) plays at a time, as SDL_mixer has one music stream.
#include "platform/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <iostream>
#include <map>
#include <vector>

#include "platform/Texture.h"

namespace plat {

namespace {

constexpr int kChannels = 32;

bool validChannel(int ch) { return ch >= 1 && ch <= kChannels; }

// The record both backends keep: what was loaded, what each channel did.
class RecordingAudio : public Audio {
public:
    SoundId load(const std::string& path, bool stream) override {
        if (path.empty()) return 0;
        for (std::size_t i = 0; i < sounds_.size(); ++i)
            if (sounds_[i].path == path && sounds_[i].stream == stream) return static_cast<SoundId>(i) + 1;
        if (!open(path, stream)) return 0;
        sounds_.push_back({path, stream});
        return static_cast<SoundId>(sounds_.size());
    }

    void play(SoundId sound, int ch, int loops) override {
        if (!validChannel(ch) || sound < 1 || sound > static_cast<SoundId>(sounds_.size())) return;
        // Whatever the channel was playing ends.
        if (musicChannel_ == ch) {
            stopMusic();
            musicChannel_ = 0;
        }
        stopChannel(ch);
        if (sounds_[sound - 1].stream) {
            // One music stream: starting it on one channel ends it on another.
            if (musicChannel_ != 0) {
                stopMusic();
                touch(musicChannel_).playing = false;
            }
            musicChannel_ = ch;
        }
        Channel& c = touch(ch);
        c.sound = sound;
        c.loops = loops;
        c.playing = start(sound, ch, loops);
        if (!c.playing && musicChannel_ == ch) musicChannel_ = 0;
    }

    void setVolume(int ch, double volume) override {
        if (!validChannel(ch)) return;
        touch(ch).volume = std::clamp(volume, 0.0, 1.0);
        applyVolume(ch);
    }

    double volume(int ch) const override { return validChannel(ch) && channels_[ch].used ? channels_[ch].volume : 1.0; }

    void setRate(int ch, double rate) override {
        if (!validChannel(ch)) return;
        touch(ch).rate = std::clamp(rate, 0.25, 4.0);
        applyRate(ch);
    }

    void setMasterVolume(double volume) override {
        master_ = std::clamp(volume, 0.0, 1.0);
        applyMaster();
    }

    void stop(int ch) override {
        if (!validChannel(ch)) return;
        Channel& c = touch(ch);
        if (musicChannel_ == ch) {
            stopMusic();
            musicChannel_ = 0;
        } else if (c.sound) {
            stopChannel(ch);
        }
        c.playing = false;
    }

    nlohmann::json dump() const override {
        nlohmann::json channels = nlohmann::json::object();
        for (int ch = 1; ch <= kChannels; ++ch) {
            const Channel& c = channels_[ch];
            if (!c.used) continue;
            nlohmann::json& j = channels[std::to_string(ch)];
            j = {{"sound", c.sound ? nlohmann::json(sounds_[c.sound - 1].path) : nlohmann::json(nullptr)},
                 {"playing", c.playing && stillPlaying(ch)},
                 {"loops", c.loops},
                 {"volume", c.volume}};
            if (c.rate != 1) j["rate"] = c.rate;
        }
        return {{"master", master_}, {"channels", channels}};
    }

    void update() override {
        for (int ch = 1; ch <= kChannels; ++ch)
            if (Channel& c = channels_[ch]; c.playing && !stillPlaying(ch)) {
                c.playing = false;
                if (musicChannel_ == ch) musicChannel_ = 0;
            }
    }

protected:
    struct Sound {
        std::string path;
        bool stream = false;
    };
    struct Channel {
        SoundId sound = 0;
        bool playing = false;
        int loops = 0;
        double volume = 1;
        double rate = 1;
        bool used = false;  // touched by a call: the dump lists it
    };
    // A channel's record, listed in the dump from now on.
    Channel& touch(int ch) {
        Channel& c = channels_[ch];
        c.used = true;
        return c;
    }

    // Device hooks; the recorder has no device, so its sounds play until stopped.
    virtual bool open(const std::string&, bool) { return true; }
    virtual bool start(SoundId, int, int) { return true; }
    virtual void stopChannel(int) {}
    virtual void stopMusic() {}
    virtual void applyVolume(int) {}
    virtual void applyRate(int) {}
    virtual void applyMaster() {}
    virtual bool stillPlaying(int) const { return true; }

    std::vector<Sound> sounds_;
    std::array<Channel, kChannels + 1> channels_{};  // by channel number; 0 unused
    double master_ = 1;
    int musicChannel_ = 0;  // channel holding the music stream, 0 for none
};

std::string resolve(const std::string& root, const std::string& path) {
    return !path.empty() && path[0] == '/' ? path : root + "/" + path;
}

int mixVolume(double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * MIX_MAX_VOLUME)); }

// SDL_mixer: channel n is mixer channel n; the music stream belongs to the
// channel it was played on, whose volume it takes.
class MixerAudio : public RecordingAudio {
public:
    // Without a device (`deviceOpen` false) it records like the recorder
    // until startDevice().
    MixerAudio(std::string root, bool deviceOpen) : root_(std::move(root)), deviceOpen_(deviceOpen) {}
    ~MixerAudio() override {
        if (!deviceOpen_) return;
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& d : data_) {
            if (d.chunk) Mix_FreeChunk(d.chunk);
            if (d.music) Mix_FreeMusic(d.music);
        }
        Mix_CloseAudio();
        Mix_Quit();
    }

    static bool initMixer(std::string& error) {
        if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return false;
        }
        Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            error = Mix_GetError();
            Mix_Quit();
            return false;
        }
        // Mixer channel 0 stays unused so that channel numbers match.
        Mix_AllocateChannels(kChannels + 1);
        return true;
    }

protected:
    struct Data {
        Mix_Chunk* chunk = nullptr;
        Mix_Music* music = nullptr;
    };

    // Opens the device the first time; the sounds loaded so far are read,
    // volumes applied, and what loops (the music) starts from its beginning.
    // What played once meanwhile is over.
    bool startDevice() override {
        if (deviceOpen_) return true;
        if (deviceFailed_) return false;
        std::string error;
        if (!initMixer(error)) {
            std::cout << "no sound device (" << error << "): sounds are recorded, not played" << std::endl;
            deviceFailed_ = true;
            return false;
        }
        deviceOpen_ = true;
        for (std::size_t i = 0; i < sounds_.size(); ++i) data_[i] = loadData(sounds_[i].path, sounds_[i].stream);
        applyMaster();
        for (int ch = 1; ch <= kChannels; ++ch) {
            Channel& c = channels_[ch];
            if (!c.used) continue;
            applyVolume(ch);
            if (!c.playing) continue;
            c.playing = c.loops < 0 && start(c.sound, ch, c.loops);
            if (!c.playing && musicChannel_ == ch) musicChannel_ = 0;
        }
        return true;
    }

    Data loadData(const std::string& path, bool stream) {
        Data d;
        std::string full = resolve(root_, path);
        if (stream)
            d.music = Mix_LoadMUS(full.c_str());
        else
            d.chunk = Mix_LoadWAV(full.c_str());
        if (!d.music && !d.chunk) std::cout << "could not load sound " << path << ": " << Mix_GetError() << std::endl;
        return d;
    }

    bool open(const std::string& path, bool stream) override {
        if (!deviceOpen_) {
            // Read when the device opens; a file that is not there fails now.
            SDL_RWops* f = SDL_RWFromFile(resolve(root_, path).c_str(), "rb");
            if (!f) {
                std::cout << "could not load sound " << path << ": " << SDL_GetError() << std::endl;
                return false;
            }
            SDL_RWclose(f);
            data_.push_back(Data{});
            return true;
        }
        Data d = loadData(path, stream);
        if (!d.music && !d.chunk) return false;
        data_.push_back(d);
        return true;
    }

    bool start(SoundId sound, int ch, int loops) override {
        if (!deviceOpen_) return true;
        const Data& d = data_[sound - 1];
        if (d.music) {
            // Mix_PlayMusic counts plays, not repetitions.
            if (Mix_PlayMusic(d.music, loops < 0 ? -1 : loops + 1) != 0) return false;
            applyVolume(ch);
            return true;
        }
        applyVolume(ch);
        if (Mix_PlayChannel(ch, d.chunk, loops < 0 ? -1 : loops) != ch) return false;
        // Halting a channel drops its effects: a channel played at another rate gets its own again.
        auto it = rates_.find(ch);
        if (it != rates_.end()) {
            it->second.registered = false;
            attachRate(ch, d.chunk, true);
        }
        return true;
    }

    void applyRate(int ch) override {
        const Channel& c = touch(ch);
        RateState& r = rates_[ch];
        r.rate.store(c.rate);
        if (!deviceOpen_) return;  // kept for when the device opens
        if (!r.registered && c.playing && ch != musicChannel_ && c.sound)
            attachRate(ch, data_[c.sound - 1].chunk, false);
    }

    void stopChannel(int ch) override {
        if (deviceOpen_) Mix_HaltChannel(ch);
    }
    void stopMusic() override {
        if (deviceOpen_) Mix_HaltMusic();
    }

    void applyVolume(int ch) override {
        if (!deviceOpen_) return;
        double v = channels_[ch].used ? channels_[ch].volume : 1.0;
        if (ch == musicChannel_) Mix_VolumeMusic(mixVolume(v * master_));
        Mix_Volume(ch, mixVolume(v));
    }

    void applyMaster() override {
        if (!deviceOpen_) return;
        // The master volume of SDL_mixer does not reach the music stream.
        Mix_MasterVolume(mixVolume(master_));
        if (musicChannel_) applyVolume(musicChannel_);
    }

    bool stillPlaying(int ch) const override {
        if (!deviceOpen_) return true;
        if (ch == musicChannel_) return Mix_PlayingMusic() != 0;
        return Mix_Playing(ch) != 0;
    }

private:
    // A channel played at another rate: the mixer's effect writes the chunk's
    // samples read at that rate (linear between two), from its own place in
    // the chunk, over what the mixer would have played.
    struct RateState {
        std::atomic<double> rate{1};
        const Mix_Chunk* chunk = nullptr;
        double pos = 0;  // in sample frames
        bool registered = false;
        int channels = 2;
        Uint16 format = AUDIO_S16SYS;
    };

    template <class T>
    static void resample(RateState& s, T* out, int frames) {
        const int ch = s.channels;
        const T* in = reinterpret_cast<const T*>(s.chunk->abuf);
        const std::size_t n = s.chunk->alen / (sizeof(T) * static_cast<std::size_t>(ch));
        if (n < 2) return;
        const double rate = s.rate.load(std::memory_order_relaxed);
        for (int f = 0; f < frames; ++f) {
            std::size_t i = static_cast<std::size_t>(s.pos);
            std::size_t j = (i + 1) % n;
            double w = s.pos - static_cast<double>(i);
            for (int c = 0; c < ch; ++c)
                out[f * ch + c] = static_cast<T>(in[i * ch + c] * (1 - w) + in[j * ch + c] * w);
            s.pos += rate;
            while (s.pos >= static_cast<double>(n)) s.pos -= static_cast<double>(n);
        }
    }

    static void rateEffect(int, void* stream, int len, void* udata) {
        RateState& s = *static_cast<RateState*>(udata);
        if (!s.chunk || !s.chunk->abuf) return;
        if (s.format == AUDIO_S16SYS)
            resample(s, static_cast<Sint16*>(stream), len / static_cast<int>(sizeof(Sint16) * s.channels));
        else if (s.format == AUDIO_F32SYS)
            resample(s, static_cast<float*>(stream), len / static_cast<int>(sizeof(float) * s.channels));
    }

    void attachRate(int ch, const Mix_Chunk* chunk, bool fromStart) {
        RateState& r = rates_[ch];
        int freq = 0, channels = 0;
        Uint16 format = 0;
        if (!chunk || Mix_QuerySpec(&freq, &format, &channels) == 0) return;
        SDL_LockAudio();
        r.chunk = chunk;
        r.format = format;
        r.channels = channels;
        if (fromStart) r.pos = 0;
        SDL_UnlockAudio();
        r.registered = Mix_RegisterEffect(ch, rateEffect, nullptr, &r) != 0;
    }

    std::string root_;
    std::vector<Data> data_;  // by sound id - 1, as sounds_
    std::map<int, RateState> rates_;
    bool deviceOpen_ = true;
    bool deviceFailed_ = false;
};

}  // namespace

std::unique_ptr<Audio> makeRecordingAudio() { return std::make_unique<RecordingAudio>(); }

std::unique_ptr<Audio> makeMixerAudio(const std::string& assetRoot, bool openNow) {
    if (!openNow) return std::make_unique<MixerAudio>(assetRoot, false);
    std::string error;
    if (!MixerAudio::initMixer(error)) {
        std::cout << "no sound device (" << error << "): sounds are recorded, not played" << std::endl;
        return makeRecordingAudio();
    }
    return std::make_unique<MixerAudio>(assetRoot, true);
}

}  // namespace plat

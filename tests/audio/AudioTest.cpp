// Sounds: what the recorder keeps for the dump, and the mixer on SDL's dummy
// audio driver.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/Audio.h"
#include "platform/Texture.h"
#include "support/TestEngine.h"

namespace {

using nlohmann::json;

// Compares the whole dump at the end, so an extra channel or key fails the test as surely as a
// wrong value.
TEST(RecordingAudio, DumpFollowsTheCalls) {
    auto a = plat::makeRecordingAudio();
    plat::SoundId music = a->load("sounds/music.mp3", true);
    plat::SoundId engine = a->load("sounds/engine.mp3", false);
    plat::SoundId click = a->load("sounds/click.mp3", false);
    EXPECT_NE(music, 0);
    EXPECT_NE(engine, music);
    EXPECT_NE(click, engine);
    EXPECT_EQ(a->load("sounds/click.mp3", false), click) << "loading again gives the same sound";

    a->play(music, 1, -1);
    a->play(engine, 2, -1);
    a->setVolume(2, 0.6);
    a->play(click, 5, 0);
    a->setMasterVolume(0.8);
    // Stopping clears only the playing flag: channel 2 is still expected with its sound, loops and
    // 0.6 volume.
    a->stop(2);
    // Channel 7 never had a sound, yet setting its volume is enough to give it an entry, with a
    // null sound and 1.5 cut to 1.0.
    a->setVolume(7, 1.5);  // volume only, clamped

    json expected = {{"master", 0.8},
                     {"channels",
                      {{"1", {{"sound", "sounds/music.mp3"}, {"playing", true}, {"loops", -1}, {"volume", 1.0}}},
                       {"2", {{"sound", "sounds/engine.mp3"}, {"playing", false}, {"loops", -1}, {"volume", 0.6}}},
                       // A one-shot sound stays "playing" here: the recorder has no clock.
                       {"5", {{"sound", "sounds/click.mp3"}, {"playing", true}, {"loops", 0}, {"volume", 1.0}}},
                       {"7", {{"sound", nullptr}, {"playing", false}, {"loops", 0}, {"volume", 1.0}}}}}};
    EXPECT_EQ(a->dump(), expected) << a->dump().dump(2);
}

// Both tracks are loaded as streams, the third sound whole; only streams push each other out
// across channels.
TEST(RecordingAudio, OneMusicStreamAtATime) {
    auto a = plat::makeRecordingAudio();
    plat::SoundId menu = a->load("sounds/menu.mp3", true);
    plat::SoundId race = a->load("sounds/race.mp3", true);
    plat::SoundId click = a->load("sounds/click.mp3", false);
    a->play(menu, 1, -1);
    a->play(race, 3, -1);
    EXPECT_FALSE(a->dump()["channels"]["1"]["playing"]) << "the new stream ends the old one";
    EXPECT_TRUE(a->dump()["channels"]["3"]["playing"]);
    // A whole sound on the music's channel replaces the music; the music can start again elsewhere.
    a->play(click, 3, 0);
    // If the recorder still took channel 3 for the music's, this start would wrongly end the click
    // there.
    a->play(menu, 1, -1);
    auto ch = a->dump()["channels"];
    EXPECT_EQ(ch["3"]["sound"], "sounds/click.mp3");
    EXPECT_TRUE(ch["3"]["playing"]) << "starting the music elsewhere leaves channel 3's sound alone";
    EXPECT_TRUE(ch["1"]["playing"]);
}

// Each call after the loads names a bad sound or a channel outside the range, and the final dump
// must equal that of an untouched recorder.
TEST(RecordingAudio, BadCallsLeaveNoTrace) {
    auto a = plat::makeRecordingAudio();
    EXPECT_EQ(a->load("", false), 0);
    plat::SoundId s = a->load("sounds/click.mp3", false);
    a->play(0, 1, 0);      // no sound
    a->play(s + 5, 1, 0);  // unknown sound
    // 0 and 33 lie just outside the two ends of the range.
    a->play(s, 0, 0);      // channels are 1..32
    a->play(s, 33, 0);
    a->setVolume(40, 0.5);
    a->stop(-1);
    // Setting a volume on a valid idle channel does create an entry, so an empty list shows that
    // channel 40 was refused.
    EXPECT_EQ(a->dump(), (json{{"master", 1.0}, {"channels", json::object()}}));
}

// A mono 16-bit WAV file of silence.
void writeWav(const std::string& path, int ms) {
    // For 30 ms this gives 661 samples (661.5 cut down) and 1322 bytes. The product is taken in 32
    // bits, so it wraps past about 194 seconds.
    const std::uint32_t rate = 22050, samples = rate * ms / 1000, bytes = samples * 2;
    std::ofstream f(path, std::ios::binary);
    // Writes the value's bytes in memory order, which on a little-endian machine is the order WAV
    // expects.
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36, plus the samples.
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    // The format chunk's length, followed by its 16 bytes: PCM, one channel, the rate, bytes per
    // second, bytes per sample frame and bits per sample.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(bytes);
    std::string zeros(bytes, '\0');
    f.write(zeros.data(), bytes);
}

// Gives each test a mixer over a temporary asset folder with a 2 s and a 30 ms sound. The files
// are written before the mixer is made, and the tests are skipped when no audio device opens.
class MixerAudio : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument 0 keeps a driver already chosen in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        std::filesystem::create_directories(dir_.path() + "/sounds");
        writeWav(dir_.path() + "/sounds/long.wav", 2000);
        writeWav(dir_.path() + "/sounds/blip.wav", 30);
        audio_ = plat::makeMixerAudio(dir_.path());
        // The recorder (no device) would take any name.
        if (audio_->load("sounds/missing.wav", false) != 0) GTEST_SKIP() << "no audio device, not even SDL's dummy";
    }
    // Lets the mixer go while dir_ still exists; dir_ is destroyed only with the fixture.
    void TearDown() override { audio_.reset(); }
    testing_support::TempDir dir_;
    std::unique_ptr<plat::Audio> audio_;
};

TEST_F(MixerAudio, PlaysFilesFromTheAssetRootAndReportsLikeTheRecorder) {
    plat::SoundId music = audio_->load("sounds/long.wav", true);
    // The same file again, this time whole instead of streamed, so it can play beside the stream.
    plat::SoundId loop = audio_->load("sounds/long.wav", false);
    ASSERT_NE(music, 0);
    ASSERT_NE(loop, 0);
    audio_->play(music, 1, -1);
    audio_->play(loop, 32, -1);  // the last channel exists too
    audio_->setVolume(1, 0.25);
    audio_->setMasterVolume(0.5);
    // Both sounds loop, so neither can run out before the dump is taken.
    json d = audio_->dump();
    EXPECT_EQ(d["master"], 0.5);
    EXPECT_EQ(d["channels"]["1"],
              (json{{"sound", "sounds/long.wav"}, {"playing", true}, {"loops", -1}, {"volume", 0.25}}));
    EXPECT_TRUE(d["channels"]["32"]["playing"]);
    audio_->stop(1);
    audio_->stop(32);
    d = audio_->dump();
    EXPECT_FALSE(d["channels"]["1"]["playing"]);
    EXPECT_FALSE(d["channels"]["32"]["playing"]);
}

TEST_F(MixerAudio, OneShotSoundEndsWhenItIsOver) {
    plat::SoundId blip = audio_->load("sounds/blip.wav", false);
    ASSERT_NE(blip, 0);
    audio_->play(blip, 4, 0);
    bool ended = false;
    // Polls instead of waiting a fixed time: up to 300 waits of 10 ms, leaving at the first dump
    // that shows channel 4 quiet.
    for (int i = 0; i < 300 && !ended; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        audio_->update();
        ended = !audio_->dump()["channels"]["4"]["playing"];
    }
    EXPECT_TRUE(ended) << "a 30 ms sound still playing after 3 s";
}

// A looped sound played at another rate (set while it plays, and before it
// is played again) keeps playing through the mixer's effect, and says so.
TEST_F(MixerAudio, LoopAtAnotherRateKeepsPlayingAcrossARestart) {
    plat::SoundId loop = audio_->load("sounds/long.wav", false);
    ASSERT_NE(loop, 0);
    audio_->play(loop, 5, -1);
    audio_->setRate(5, 1.7);
    // Leaves the mixer time to play some of the sound at 1.7 before the restart.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Restarts the channel while it is still playing, with the earlier rate set on it.
    audio_->play(loop, 5, -1);
    audio_->setRate(5, 0.6);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    audio_->update();
    json d = audio_->dump()["channels"]["5"];
    EXPECT_TRUE(d["playing"]);
    // The latest rate must be the one reported, not the 1.7 from before the restart.
    EXPECT_EQ(d["rate"], 0.6);
    audio_->setRate(5, 9);  // beyond the range: the fastest
    EXPECT_EQ(audio_->dump()["channels"]["5"]["rate"], 4.0);
    audio_->stop(5);
}

// A page may make sound only after the player's first gesture: until then the
// mixer keeps the recorder's account, and when the device opens the music
// (what loops) starts while what played once is over.
TEST_F(MixerAudio, WithoutADeviceUntilTheFirstGesture) {
    // Closes the fixture's mixer first, so its open device cannot affect the one made below.
    audio_.reset();
    // The false holds back the device until startDevice is called.
    auto a = plat::makeMixerAudio(dir_.path(), false);
    EXPECT_EQ(a->load("sounds/missing.wav", false), 0) << "a missing file fails before the device opens too";
    plat::SoundId music = a->load("sounds/long.wav", true);
    plat::SoundId blip = a->load("sounds/blip.wav", false);
    ASSERT_NE(music, 0);
    ASSERT_NE(blip, 0);
    plat::SoundId loop = a->load("sounds/long.wav", false);
    // Three cases for the device's opening: a looping stream on 10, a one-shot on 1 and a looping
    // whole sound on 5.
    a->play(music, 10, -1);
    a->play(blip, 1, 0);
    a->play(loop, 5, -1);
    a->setRate(5, 1.5);
    a->setVolume(10, 0.5);
    a->setMasterVolume(0.8);
    // Taken before the device opens, to show that all three calls were recorded and not dropped.
    json before = a->dump();
    EXPECT_TRUE(before["channels"]["10"]["playing"]);
    EXPECT_TRUE(before["channels"]["1"]["playing"]) << "the recorder's account: no clock, no end";

    ASSERT_TRUE(a->startDevice());
    json after = a->dump();
    EXPECT_EQ(after["master"], 0.8);
    EXPECT_EQ(after["channels"]["10"]["sound"], "sounds/long.wav");
    EXPECT_TRUE(after["channels"]["10"]["playing"]) << "the music starts with the device";
    EXPECT_EQ(after["channels"]["10"]["volume"], 0.5);
    EXPECT_TRUE(after["channels"]["5"]["playing"]) << "a loop starts with the device";
    EXPECT_EQ(after["channels"]["5"]["rate"], 1.5) << "at the rate set before";
    EXPECT_FALSE(after["channels"]["1"]["playing"]) << "a sound played before the gesture is not played late";
    EXPECT_TRUE(a->startDevice()) << "opening again changes nothing";
    EXPECT_EQ(a->load("sounds/blip.wav", false), blip) << "the sounds keep their numbers";
    // The one-shot that was dropped at the opening plays normally once asked for again, under the
    // id it got before the device existed.
    a->play(blip, 1, 0);
    EXPECT_TRUE(a->dump()["channels"]["1"]["playing"]);
}

}  // namespace

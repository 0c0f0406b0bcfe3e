/*
 * Checks playback through sources, clips and the record of what was played, first on a silent
 * backend that needs no device, then on a loopback one whose mixed samples can be measured. A
 * fixture test owns a world holding one audio system. It puts sources on objects, plays them,
 * ticks the world to move sound forward, and then reads voices, positions or loudness. The
 * listener volume is global and outlives a world, so it must be back at 1 before another test
 * relies on it. Further tests feed hand-built WAV bytes to the reader and inspect the generated
 * sound files.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/audio/Audio.h"
#include "platform/core/EngineConfig.h"
#include "platform/core/Log.h"

using namespace rl;

namespace {
// Makes a mono 440 Hz sine at half of full scale. The sample count is seconds times rate, cut to a
// whole number: 0.5 s at 22050 gives 11025 samples.
std::shared_ptr<AudioClip> tone(float seconds, std::string name = "tone", int rate = 22050) {
    std::vector<float> s(std::size_t(seconds * rate));
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = 0.5f * std::sin(6.2831853f * 440.0f * float(i) / float(rate));
    return AudioClip::fromSamples(s, 1, rate, std::move(name));
}

// The world takes ownership of the audio system and sys is only borrowed from it, so sys is good
// for as long as the world lives. Setting the volume to 1 undoes whatever an earlier test left
// behind.
struct AudioFixture : ::testing::Test {
    explicit AudioFixture(AudioSystem::Kind k = AudioSystem::Kind::Silent) {
        audio::registerClasses();
        sys = world.addSystem(std::make_unique<AudioSystem>(k));
        AudioListener::setVolume(1);
    }
    // The object is off while the component is added and filled in, so that switching it on finds
    // the clip and playOnAwake already set. With playOnAwake the source is therefore playing when
    // this returns.
    AudioSource* source(std::shared_ptr<AudioClip> c, bool playOnAwake = false) {
        GameObject* o = world.createObject("speaker");
        o->setActive(false);
        auto* s = o->addComponent<AudioSource>();
        s->clip = std::move(c);
        s->playOnAwake = playOnAwake;
        o->setActive(true);
        return s;
    }
    void run(float seconds, float dt = 0.02f) {
        // The small allowance absorbs rounding in the summed steps, which could otherwise add a
        // tick: 0.1 s at 0.02 is meant to be five ticks, not six. A time that is no multiple of dt
        // is rounded up to a whole tick.
        for (float t = 0; t < seconds - 1e-4f; t += dt) world.tick(dt);
    }
    World world;
    AudioSystem* sys = nullptr;
};
}  // namespace

TEST_F(AudioFixture, ClipPlaysForLengthOverPitchUnlessLooping) {
    ASSERT_EQ(sys->kind(), AudioSystem::Kind::Silent);
    // The times bracket the expected end, length over pitch: a 1 s clip at pitch 2 ends at 0.5 s,
    // between 0.4 and 0.6. A negative goneAt marks the looping case, which never ends.
    struct Case {
        float pitch;
        bool loop;
        float stillAt;
        float goneAt;
    } cases[] = {
        {1.0f, false, 0.9f, 1.1f},
        {2.0f, false, 0.4f, 0.6f},
        {0.5f, false, 1.9f, 2.1f},
        {1.0f, true, 5.0f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " loop " << c.loop);
        // Empties the record, so that the single entry checked below belongs to this case.
        sys->resetPlayed();
        AudioSource* s = source(tone(1.0f, "sounds/shot.wav"));
        s->pitch = c.pitch;
        s->loop = c.loop;
        s->play();
        ASSERT_EQ(sys->played().size(), 1u);
        EXPECT_EQ(sys->played()[0].clip, "sounds/shot.wav");
        EXPECT_FLOAT_EQ(sys->played()[0].pitch, c.pitch);
        EXPECT_FALSE(sys->played()[0].oneShot);
        run(c.stillAt);
        EXPECT_TRUE(s->isPlaying());
        if (c.goneAt > 0) {
            // Both times count from play, so only the difference is still to run.
            run(c.goneAt - c.stillAt);
            EXPECT_FALSE(s->isPlaying());
            EXPECT_EQ(s->time(), 0.0f);
            EXPECT_EQ(sys->activeVoices(), 0) << "the voice is given back";
        } else {
            // After 5 s of a looping 1 s clip the position has wrapped and stays within the clip.
            EXPECT_LT(s->time(), 1.0f);
        }
        // A looping voice would go on into the next case, so the source is destroyed and one tick
        // run to carry that out.
        world.destroy(s->gameObject());
        world.tick(0.02f);
    }
}

TEST_F(AudioFixture, SoundRunsOnRealTimeWhilePaused) {
    AudioSource* s = source(tone(1.0f));
    s->play();
    world.setTimeScale(0);
    run(0.5f);
    // A time scale of 0 must not hold back the sound, which follows the dt handed to tick. The
    // tolerance is a little more than one 0.02 s step.
    EXPECT_NEAR(s->time(), 0.5f, 0.03f);
}

TEST_F(AudioFixture, SetTimeResumesWhereTheSoundStopped) {
    AudioSource* s = source(tone(2.0f));
    s->play();
    run(0.6f);
    float t = s->time();
    EXPECT_NEAR(t, 0.6f, 0.03f);
    // stop rewinds to 0, which is why the position was saved in t first.
    s->stop();
    EXPECT_EQ(s->time(), 0.0f);
    s->setTime(t);  // while stopped: the next play starts there
    s->play();
    // No tick lies between play and this check, so the tolerance can be far tighter than a step.
    EXPECT_NEAR(s->time(), t, 1e-3f);
    run(0.2f);
    EXPECT_NEAR(s->time(), t + 0.2f, 0.03f);
    // Leaves 0.1 s of the 2 s clip, so the 0.2 s run goes past its end.
    s->setTime(1.9f);  // while playing: seeks
    run(0.2f);
    EXPECT_FALSE(s->isPlaying());

    // The sound ran out, so this play starts from 0 and not from the earlier seek, as the 0.3 s
    // read after the pause confirms.
    s->play();
    run(0.3f);
    s->pause();
    EXPECT_FALSE(s->isPlaying());
    run(0.5f);
    EXPECT_NEAR(s->time(), 0.3f, 0.03f) << "paused time stands still";
    s->unPause();
    run(0.2f);
    EXPECT_NEAR(s->time(), 0.5f, 0.03f);
}

TEST_F(AudioFixture, OneShotsOverlapAndStopEndsThemAll) {
    // The 3 s clip outlasts the 0.7 s run below and the 0.5 s shots do not, which takes the voices
    // from three to one.
    auto loopClip = tone(3.0f, "loop");
    auto shot = tone(0.5f, "casing");
    AudioSource* s = source(loopClip);
    s->volume = 0.8f;
    s->play();
    s->playOneShot(shot, 0.5f);
    s->playOneShot(shot, 0.5f);
    EXPECT_EQ(s->clip, loopClip) << "a one-shot does not replace the clip";
    EXPECT_EQ(sys->activeVoices(), 3);
    ASSERT_EQ(sys->played().size(), 3u);
    EXPECT_TRUE(sys->played()[1].oneShot);
    // The one-shot's own volume multiplies the source's: 0.5 * 0.8 = 0.4.
    EXPECT_FLOAT_EQ(sys->played()[1].volume, 0.4f);
    run(0.7f);
    EXPECT_EQ(sys->activeVoices(), 1) << "finished one-shots are released";

    s->playOneShot(shot);
    s->stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(sys->activeVoices(), 0);

    // A source playing only a one-shot counts as playing (the casing and hurt
    // sounds check this before starting another).
    s->playOneShot(shot);
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioFixture, VoicePoolIsCappedAndOldestOneShotGivesWay) {
    auto shot = tone(1.0f, "impact");
    AudioSource* s = source(shot);
    // No tick runs between the calls, so no voice has ended by itself and the last 20 shots meet a
    // full pool.
    for (int i = 0; i < AudioSystem::kMaxVoices + 20; ++i) s->playOneShot(shot);
    EXPECT_EQ(sys->activeVoices(), AudioSystem::kMaxVoices);
    run(1.1f);
    EXPECT_EQ(sys->activeVoices(), 0);
}

TEST_F(AudioFixture, MuteAndListenerVolumeAreKept) {
    // The source already played once on creation, before mute was set. Switching the object off
    // and on plays it again, and back() looks at that later entry.
    AudioSource* s = source(tone(1.0f), true);
    s->mute = true;
    s->gameObject()->setActive(false);
    s->gameObject()->setActive(true);  // playOnAwake: plays on each enable
    EXPECT_TRUE(s->isPlaying()) << "a muted source still plays";
    EXPECT_TRUE(sys->played().back().muted);
    EXPECT_TRUE(s->mute);
    s->gameObject()->setActive(false);
    EXPECT_FALSE(s->isPlaying()) << "switching the object off stops it";

    AudioListener::setVolume(0);
    {
        World other;  // a later scene: the listener volume is global
        EXPECT_EQ(AudioListener::volume(), 0.0f);
    }
    AudioListener::setVolume(7);
    // Values above 1 are cut to 1.
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    AudioListener::setVolume(1);
}

TEST_F(AudioFixture, DestroyedSourceReleasesItsVoiceAndCopiesStartSilent) {
    AudioSource* s = source(tone(2.0f));
    s->loop = true;
    s->play();
    // Copied while the original is playing: the copy must not take over its voice, or stop on the
    // copy would silence the original.
    GameObject* copy = world.instantiate(s->gameObject());
    auto* cs = copy->getComponent<AudioSource>();
    EXPECT_FALSE(cs->isPlaying());
    cs->stop();
    EXPECT_TRUE(s->isPlaying()) << "stopping the copy leaves the original alone";
    // The clip loops, so its voice would not end by itself. A count of 0 shows that destroying the
    // object released it.
    world.destroy(s->gameObject());
    world.tick(0.02f);
    EXPECT_EQ(sys->activeVoices(), 0);
}

TEST(AudioWav, ReadsPcmAndFloatAndRefusesBrokenFiles) {
    // Builds a WAV file with a 44-byte header: 12 bytes of RIFF and WAVE, 8 + 16 for the format
    // chunk and 8 before the samples. The arguments go in unchecked, so it can also make files the
    // reader must refuse.
    auto wav = [](int format, int channels, int rate, int bits, std::vector<std::uint8_t> data) {
        std::vector<std::uint8_t> f;
        auto put32 = [&](std::uint32_t v) {
            // Lowest byte first, as WAV stores numbers: 0x12345678 becomes 78 56 34 12.
            for (int i = 0; i < 4; ++i) f.push_back(std::uint8_t(v >> (8 * i)));
        };
        auto put16 = [&](std::uint16_t v) {
            f.push_back(std::uint8_t(v));
            f.push_back(std::uint8_t(v >> 8));
        };
        f.insert(f.end(), {'R', 'I', 'F', 'F'});
        // The RIFF size leaves out its own tag and size field, so it is the 44 header bytes less
        // 8, plus the data.
        put32(std::uint32_t(36 + data.size()));
        f.insert(f.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
        put32(16);
        put16(std::uint16_t(format));
        put16(std::uint16_t(channels));
        put32(std::uint32_t(rate));
        // Bytes per second, then bytes per frame: 16-bit stereo at 44100 gives 176400 and 4.
        put32(std::uint32_t(rate * channels * bits / 8));
        put16(std::uint16_t(channels * bits / 8));
        put16(std::uint16_t(bits));
        f.insert(f.end(), {'d', 'a', 't', 'a'});
        put32(std::uint32_t(data.size()));
        f.insert(f.end(), data.begin(), data.end());
        return f;
    };
    std::vector<std::uint8_t> f32(8);
    float fv[2] = {0.5f, -1.0f};
    std::memcpy(f32.data(), fv, 8);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        int channels;
        std::size_t frames;
        std::int16_t first;
    };
    // Samples come out as 16-bit. An 8-bit sample is unsigned around 128, so 255 becomes 127 *
    // 256; the bytes 00 40 read as 0x4000; and 0.5 becomes 16383, which is 0.5 * 32767 cut down.
    // Frames count once for all channels: 8 bytes of 16-bit stereo are 2 frames.
    Case good[] = {
        {"8-bit mono", wav(1, 1, 8000, 8, {255, 128, 0, 128}), 1, 4, std::int16_t(127 << 8)},
        {"16-bit stereo", wav(1, 2, 44100, 16, {0x00, 0x40, 0x00, 0xC0, 1, 0, 2, 0}), 2, 2, 0x4000},
        {"float mono", wav(3, 1, 22050, 32, f32), 1, 2, 16383},
    };
    for (auto& c : good) {
        std::string err;
        auto clip = AudioClip::fromWavBytes(c.file.data(), c.file.size(), c.what, err);
        ASSERT_TRUE(clip) << c.what << ": " << err;
        EXPECT_EQ(clip->channels(), c.channels) << c.what;
        EXPECT_EQ(clip->frames(), c.frames) << c.what;
        EXPECT_EQ(clip->pcm()[0], c.first) << c.what;
    }
    // 44100 bytes of 16-bit mono are 22050 frames, exactly 1 s at this rate.
    auto ok = wav(1, 1, 22050, 16, std::vector<std::uint8_t>(44100, 0));
    std::string err;
    EXPECT_NEAR(AudioClip::fromWavBytes(ok.data(), ok.size(), "x", err)->length(), 1.0f, 1e-4f);

    auto truncated = ok;
    // Keeps the header and 100 bytes of samples, 50 frames, while the header still announces 44100
    // bytes.
    truncated.resize(44 + 100);
    EXPECT_EQ(AudioClip::fromWavBytes(truncated.data(), truncated.size(), "t", err)->frames(), 50u)
        << "a cut-off file keeps the samples it has";

    // In order: no bytes at all, a RIFF file of another type, six channels, an unsupported format,
    // a sample rate of 100, and a file ending inside its format chunk.
    std::vector<std::uint8_t> bad[] = {
        {},
        {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '},
        wav(1, 6, 44100, 16, {0, 0}),
        wav(2, 1, 44100, 4, {0, 0}),
        wav(1, 1, 100, 16, {0, 0}),
        std::vector<std::uint8_t>(ok.begin(), ok.begin() + 30),  // fmt chunk cut short
    };
    for (auto& b : bad) {
        // Cleared so that a message left by the previous file cannot satisfy the check.
        err.clear();
        EXPECT_FALSE(AudioClip::fromWavBytes(b.data(), b.size(), "bad", err));
        EXPECT_FALSE(err.empty());
    }
    // Has to exist before the load, whose failure is reported to the log and not through an error
    // text.
    LogCapture log;
    EXPECT_FALSE(AudioClip::loadWav("/nonexistent/shot.wav"));
    EXPECT_TRUE(log.contains("/nonexistent/shot.wav"));
}

namespace {
struct LoopbackAudio : AudioFixture {
    LoopbackAudio() : AudioFixture(AudioSystem::Kind::Loopback) {}
    // The root mean square over the samples of both output channels, in 16-bit units. An empty mix
    // counts as 0 and avoids dividing by zero.
    double rms() const {
        const auto& m = sys->lastMix();
        double acc = 0;
        for (std::int16_t v : m) acc += double(v) * v;
        return m.empty() ? 0 : std::sqrt(acc / double(m.size()));
    }
    /// Two mixes: the first after a change may still blend the old settings.
    void settle() {
        world.tick(0.05f);
        world.tick(0.05f);
    }
    /// The source fully 3-D at `at`, fading inversely from 1 to 100 units.
    static void place(AudioSource* s, Vec3 at) {
        s->spatialBlend = 1;
        s->minDistance = 1;
        s->maxDistance = 100;
        s->transform().setPosition(at);
    }
};
}  // namespace

TEST_F(LoopbackAudio, MixesTheClipAndFadesWithDistanceAndListenerVolume) {
    // The system can end up with another kind than the one asked for, and then there is no mix to
    // measure.
    if (sys->kind() != AudioSystem::Kind::Loopback) GTEST_SKIP() << "no OpenAL loopback device here";
    world.createObject("camera")->addComponent<AudioListener>();
    AudioSource* s = source(tone(5.0f, "tone", 44100));
    s->loop = true;
    world.tick(0.05f);
    EXPECT_LT(rms(), 1.0) << "silence before anything plays";
    // One tick of 0.05 s at 44100 is 2205 frames of two channels, so lastMix holds the latest tick
    // and does not pile up.
    ASSERT_EQ(sys->lastMix().size(), std::size_t(2205) * 2);
    s->play();
    settle();
    // Loudness before the source is placed in space. Later levels are compared with it as ratios,
    // so the exact level of the tone does not matter.
    double near2d = rms();
    EXPECT_GT(near2d, 1000.0) << "a playing clip mixes non-silent samples";

    // Ten units from the listener with a minimum distance of 1, inverse fading leaves 1 / 10 of
    // the loudness.
    place(s, {0, 0, 10});
    settle();
    EXPECT_NEAR(rms() / near2d, 0.1, 0.05) << "inverse fading at 10 x the minimum distance";

    AudioListener::setVolume(0);
    settle();
    EXPECT_LT(rms(), 1.0);
    AudioListener::setVolume(1);
}

// Each world hears through its own listener: a second world (a test, a tool)
// switching one on does not move the ears of the first.
TEST_F(LoopbackAudio, EachWorldHearsThroughItsOwnListener) {
    if (sys->kind() != AudioSystem::Kind::Loopback) GTEST_SKIP() << "no OpenAL loopback device here";
    world.createObject("camera")->addComponent<AudioListener>();
    AudioSource* s = source(tone(5.0f, "tone", 44100));
    s->loop = true;
    place(s, {0, 0, 10});
    s->play();
    settle();
    // The reference level at ten units. If the worlds shared one listener, the ears placed at the
    // speaker below would hear it about ten times louder.
    const double far = rms();
    ASSERT_GT(far, 100.0);
    {
        World other;
        other.addSystem(std::make_unique<AudioSystem>(AudioSystem::Kind::Silent));
        GameObject* ears = other.createObject("other camera");
        ears->transform().setPosition({0, 0, 10});  // right at the first world's speaker
        ears->addComponent<AudioListener>();
        // The other world ticks first, so its listener has had its chance to act before this world
        // mixes again.
        other.tick(0.05f);
        settle();
        EXPECT_NEAR(rms() / far, 1.0, 0.1) << "the other world's listener moved this world's ears";
    }
    // Measured once more with the other world gone, since taking down its listener must not
    // disturb this one either.
    settle();
    EXPECT_NEAR(rms() / far, 1.0, 0.1);
}

TEST(GeneratedSounds, LoadThroughTheAssetStoreAndLoopsCloseSeamlessly) {
    // Clears clips that earlier tests may have loaded from other folders. Roots and loaders are
    // then set up ahead of the first load, which also tells whether the sounds were generated.
    assets::clearCache();
    assets::setRoot(RL_SOURCE_DIR "/content");
    assets::addRoot(RL_TEST_CONTENT_DIR);
    audio::registerLoaders();
    if (!assets::load<AudioClip>("sounds/ui_click.wav")) GTEST_SKIP() << "sounds not generated in " RL_TEST_CONTENT_DIR;
    const char* oneShots[] = {"sniper_shot_1", "sniper_shot_8", "assault_shot_1", "reload",      "footstep_4",
                              "player_hurt_2", "explosion",     "reward_coins",   "impact_wood", "impact_stone"};
    for (const char* n : oneShots) {
        auto c = assets::load<AudioClip>(std::string("sounds/") + n + ".wav");
        ASSERT_TRUE(c) << n;
        EXPECT_GT(c->length(), 0.05f) << n;
        EXPECT_EQ(c->channels(), 1) << n;
        // Ending on exactly 0 lets the sound stop without a jump, which would be heard as a click.
        EXPECT_EQ(std::abs(c->pcm().back()), 0) << n << " fades to silence";
    }
    struct Loop {
        const char* name;
        float seconds;
    } loops[] = {{"helicopter_rotor_loop", 2},    {"ambience_wind_loop", 8},     {"music_menu_loop", 32},
                 {"music_mission_loop", 32},      {"ambience_village_loop", 12}, {"ambience_harbour_loop", 12},
                 {"ambience_desert_loop", 12},    {"ambience_forest_loop", 12},  {"ambience_town_loop", 12},
                 {"ambience_industrial_loop", 12}};
    for (const Loop& l : loops) {
        auto c = assets::load<AudioClip>(std::string("sounds/") + l.name + ".wav");
        ASSERT_TRUE(c) << l.name;
        EXPECT_NEAR(c->length(), l.seconds, 1e-3f) << l.name;
        const auto& p = c->pcm();
        // The steps between neighbouring samples show how much the clip normally moves, which
        // gives a scale for judging the jump where it loops.
        double meanStep = 0;
        int maxStep = 0;
        for (std::size_t i = 1; i < p.size(); ++i) {
            int d = std::abs(int(p[i]) - int(p[i - 1]));
            meanStep += d;
            maxStep = std::max(maxStep, d);
        }
        // n samples have n - 1 steps between them.
        meanStep /= double(p.size() - 1);
        // The step heard when playback wraps from the last sample to the first.
        const int seam = std::abs(int(p.front()) - int(p.back()));
        // The larger limit applies: a mean step of 100 and a largest of 2000 allow a seam below
        // max(300, 500) = 500. This suits both smooth clips and ones with a few sharp sounds.
        EXPECT_LT(seam, std::max(3 * meanStep, 0.25 * maxStep)) << l.name << ": the last sample runs into the first";
    }
    // Leaves no clips from these folders behind for later tests.
    assets::clearCache();
}

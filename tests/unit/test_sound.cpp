// Music and effects over the recording fake device: when the device starts,
// what each object opens and plays, that broken files stay silent, and how the
// player's levels, music off and a pause reach the device.
#include "platform/settings.h"
#include "sound/sound.h"
#include "tests/fake/fake_sound_device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Less than the device's full volume, so a play that ignored its object's own volume would show.
constexpr int SOFT_VOLUME = 90;

// The mode is a set of flags, so this tests the one bit and ignores the others.
bool loops(unsigned mode) {
    return (mode & soundDevice::MODE_LOOP_NORMAL) != 0;
}

// The open record of the latest attempt on the file.
fakeSound::OpenRecord lastOpenOf(const std::string& fileName) {
    // Stays like this if the file was never opened: not a stream and with no mode bits, so a test
    // expecting a looping stream fails instead of passing by accident. The search does not stop at
    // the first match, since several tests open the same file name in one process.
    fakeSound::OpenRecord found{"", 0, false};
    for (const fakeSound::OpenRecord& open : fakeSound::opens()) {
        if (open.fileName == fileName) {
            found = open;
        }
    }
    return found;
}

TEST(SoundSystem, GlobalEffectsAreLoadedInOrderBeforeMain) {
    // By the time a test runs, static initialisation has built the globals.
    // (First in the file: the next case starts the device again.)
    EXPECT_TRUE(soundDeviceInitTried);
    // Six effects were built, but only the first of them started the device.
    EXPECT_EQ(fakeSound::initCount(), 1);
    const std::vector<std::string> expected = {"lineRemoved.wav", "4_linesRemoved.wav",
                                               "boardDied.wav",   "brickRotate.wav",
                                               "brickDie.wav",    "brickFall.wav"};
    const std::vector<fakeSound::OpenRecord> opens = fakeSound::opens();
    // At least, not exactly: other globals may open files after these six. ASSERT keeps the loop
    // from indexing past the end.
    ASSERT_GE(opens.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(opens[i].fileName, expected[i]) << "load " << i;
        EXPECT_FALSE(opens[i].stream) << expected[i];
        EXPECT_FALSE(loops(opens[i].mode)) << expected[i];
    }
    // Reading the objects as well as the records shows that each one kept the sample it was given.
    for (const Sound* effect : {&lineRemovedSound, &fourLinesRemovedSound, &boardDiedSound,
                                &brickRotateSound, &brickDieSound, &brickFallSound}) {
        EXPECT_NE(effect->sample, nullptr);
        EXPECT_EQ(effect->volume, soundDevice::MAX_VOLUME);
    }
}

TEST(SoundSystem, StartsOnceHoweverManyObjectsAreBuiltEvenWhenTheCardIsMissing) {
    // The flag records that a start was tried, not that it succeeded. A missing card is therefore
    // not asked for again by each new object.
    for (const bool cardMissing : {false, true}) {
        SCOPED_TRACE(cardMissing ? "no sound card" : "sound card");
        // As at process start: nothing has asked for the device yet.
        soundDeviceInitTried = false;
        fakeSound::makeInitFail(cardMissing);
        // The fake counts over the whole process, so the test compares with the count before and
        // not with fixed numbers.
        const int initsBefore = fakeSound::initCount();

        Sound first("first.wav", soundDevice::MAX_VOLUME);
        EXPECT_TRUE(soundDeviceInitTried);
        EXPECT_EQ(fakeSound::initCount(), initsBefore + 1);

        Music music("track.mp3", soundDevice::MAX_VOLUME);
        Sound second("second.wav", soundDevice::MAX_VOLUME);
        Music again("track.mp3", soundDevice::MAX_VOLUME);
        initSoundDeviceOnce();
        EXPECT_EQ(fakeSound::initCount(), initsBefore + 1);
        EXPECT_TRUE(soundDeviceInitTried);
    }
    // The fake outlives the test, and the last round left it failing.
    fakeSound::makeInitFail(false);
}

TEST(MusicTest, WaitsWithNoChannelThenLoopsOnItsOwnChannelAtItsVolume) {
    // The fake's records carry over from one test to the next, so the counts below mean something
    // only after this.
    fakeSound::clearPlays();
    Music music("jazzy.mp3", soundDevice::MAX_VOLUME);
    EXPECT_NE(music.stream, nullptr);
    // Building the object opens the stream but takes no channel and plays nothing; both wait for
    // play().
    EXPECT_EQ(music.channel, NO_CHANNEL);
    EXPECT_FALSE(music.playing);
    EXPECT_EQ(fakeSound::totalPlays(), 0);
    const fakeSound::OpenRecord open = lastOpenOf("jazzy.mp3");
    EXPECT_TRUE(open.stream);
    EXPECT_TRUE(loops(open.mode));

    music.play();
    EXPECT_TRUE(music.playing);
    // ASSERT, because taking the last element of an empty list below would be undefined.
    ASSERT_EQ(fakeSound::playCount("jazzy.mp3"), 1);
    EXPECT_EQ(music.channel, fakeSound::plays().back().channel);
    EXPECT_NE(music.channel, NO_CHANNEL);
    EXPECT_EQ(fakeSound::volumeOf(music.channel), soundDevice::MAX_VOLUME);
}

TEST(SoundTest, RepeatedPlaysOverlapOnDifferentChannelsAtTheObjectsVolume) {
    fakeSound::clearPlays();
    Sound effect("blip.wav", SOFT_VOLUME);
    EXPECT_NE(effect.sample, nullptr);
    EXPECT_EQ(fakeSound::totalPlays(), 0);

    effect.play();
    // The object remembers only its latest channel, so it has to be read between the two plays.
    const int firstChannel = effect.channel;
    effect.play();
    const int secondChannel = effect.channel;

    const std::vector<fakeSound::PlayRecord> plays = fakeSound::plays();
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].channel, firstChannel);
    EXPECT_EQ(plays[1].channel, secondChannel);
    EXPECT_NE(firstChannel, secondChannel);
    EXPECT_EQ(fakeSound::volumeOf(firstChannel), SOFT_VOLUME);
    EXPECT_EQ(fakeSound::volumeOf(secondChannel), SOFT_VOLUME);
}

TEST(SoundTest, UnreadableFilesGiveSilentObjectsThatStillPlay) {
    // The files are opened in the constructors, so this has to come before the objects are built.
    fakeSound::makeUnreadable("gone.wav");
    fakeSound::makeUnreadable("gone.mp3");
    fakeSound::clearPlays();

    Sound effect("gone.wav", soundDevice::MAX_VOLUME);
    Music music("gone.mp3", soundDevice::MAX_VOLUME);
    EXPECT_EQ(effect.sample, nullptr);
    EXPECT_EQ(music.stream, nullptr);

    effect.play();
    effect.play();
    music.play();
    // Three calls of play() and not one recorded play: an object whose file could not be opened
    // starts nothing on the device.
    EXPECT_EQ(fakeSound::totalPlays(), 0);
    EXPECT_EQ(effect.channel, soundDevice::ANY_CHANNEL);
    EXPECT_EQ(music.channel, soundDevice::ANY_CHANNEL);
    // The flag says that play() was called, not that anything is heard.
    EXPECT_TRUE(music.playing);

    // Other sounds are not disturbed by the broken ones.
    Sound working("working.wav", soundDevice::MAX_VOLUME);
    working.play();
    EXPECT_EQ(fakeSound::playCount("working.wav"), 1);
}

// Each case starts from the settings of a player who never changed them, with
// nothing held, and leaves them so.
class SoundSettingsTest : public ::testing::Test {
  protected:
    // Settings and the pause belong to the process, not to the fixture. Clearing comes last, so
    // the plays a test counts are its own.
    void SetUp() override {
        restore();
        fakeSound::clearPlays();
    }
    void TearDown() override { restore(); }

    // Starts from the current settings, so those not named here are kept. This changes only the
    // settings: a play started afterwards picks them up, but music already playing needs
    // applySoundSettings() as well.
    static void setLevels(int music, int effects, bool musicOn = true) {
        settings::Settings changed = settings::current();
        changed.musicVolume = music;
        changed.effectsVolume = effects;
        changed.musicOn = musicOn;
        settings::change(changed);
    }

  private:
    // Resuming when nothing is held is harmless, so this can run both before and after each test.
    static void restore() {
        settings::change(settings::Settings{});
        resumeMusic();
    }
};

// Volume given to the device for a play at `volume` at each level.
struct LevelCase {
    // A level of 0 to settings::MAX_LEVEL; the object's own volume, as given to its constructor;
    // and what the device must be told.
    int level;
    int volume;
    int heard;
};
// The scale is the square of the level in hundredths, rounded to the nearest whole number. Level 5
// gives 25 hundredths, so a volume of 90 becomes 22.5 and is heard at 23; level 3 gives 9
// hundredths.
const LevelCase LEVEL_CASES[] = {
    {settings::MAX_LEVEL, soundDevice::MAX_VOLUME, soundDevice::MAX_VOLUME},
    {settings::MAX_LEVEL, SOFT_VOLUME, SOFT_VOLUME},
    {5, soundDevice::MAX_VOLUME, 64}, // a quarter
    {5, SOFT_VOLUME, 23},
    {3, soundDevice::MAX_VOLUME, 23},
    {1, soundDevice::MAX_VOLUME, 3},
    {0, soundDevice::MAX_VOLUME, 0},
    // Out of range, as no settings file should give: the nearest end.
    {settings::MAX_LEVEL + 2, SOFT_VOLUME, SOFT_VOLUME},
    {-1, soundDevice::MAX_VOLUME, 0},
};

TEST_F(SoundSettingsTest, EachPlayIsAtItsVolumeScaledByItsOwnLevel) {
    for (const LevelCase& c : LEVEL_CASES) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", volume " + std::to_string(c.volume));
        // The other kind's level is silent, so each play shows it reads its own.
        setLevels(0, c.level);
        Sound effect("blip.wav", c.volume);
        effect.play();
        EXPECT_EQ(fakeSound::volumeOf(effect.channel), c.heard) << "effect";

        setLevels(c.level, 0);
        Music music("jazzy.mp3", c.volume);
        music.play();
        EXPECT_EQ(fakeSound::volumeOf(music.channel), c.heard) << "music";
    }
}

TEST_F(SoundSettingsTest, EveryStepUpIsLouder) {
    // Below silence, so that level 0, heard at 0, passes the strict comparison too.
    int quieter = -1;
    for (int level = 0; level <= settings::MAX_LEVEL; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        setLevels(level, level);
        // Full volume keeps the steps apart after rounding. At a volume of 10, levels 0, 1 and 2
        // would all come out as 0.
        Sound effect("blip.wav", soundDevice::MAX_VOLUME);
        effect.play();
        const int heard = fakeSound::volumeOf(effect.channel);
        EXPECT_GT(heard, quieter);
        quieter = heard;
    }
}

TEST_F(SoundSettingsTest, NewLevelsReachThePlayingMusicWhenAppliedEvenAfterItsObjectIsGone) {
    // Different from the volume of the broken music below, so the result tells whose volume was
    // scaled.
    constexpr int MUSIC_VOLUME = 200;
    // Kept outside the block, because the music object is destroyed at its end while its stream
    // plays on.
    int channel = NO_CHANNEL;
    {
        Music music("jazzy.mp3", MUSIC_VOLUME);
        music.play();
        channel = music.channel;
    }
    Sound effect("blip.wav", SOFT_VOLUME);
    effect.play();
    // A music that does not start leaves the one that plays in charge.
    fakeSound::makeUnreadable("gone.mp3");
    // If this one had taken charge, level 4 would give 16 hundredths of 90, which is 14, and not
    // the 32 expected below.
    Music broken("gone.mp3", SOFT_VOLUME);
    broken.play();
    ASSERT_EQ(fakeSound::volumeOf(channel), MUSIC_VOLUME);

    setLevels(4, 2);
    EXPECT_EQ(fakeSound::volumeOf(channel), MUSIC_VOLUME) << "before it is applied";
    applySoundSettings();
    EXPECT_EQ(fakeSound::volumeOf(channel), 32) << "16 hundredths of its own volume";
    // Only music follows a change while it sounds. Rescaled to level 2, this effect would have
    // dropped from 90 to 4.
    EXPECT_EQ(fakeSound::volumeOf(effect.channel), SOFT_VOLUME) << "an effect already sounding";
    setLevels(settings::MAX_LEVEL, settings::MAX_LEVEL);
    applySoundSettings();
    EXPECT_EQ(fakeSound::volumeOf(channel), MUSIC_VOLUME);
    EXPECT_EQ(fakeSound::playCount("jazzy.mp3"), 1) << "the stream was never started again";
}

TEST_F(SoundSettingsTest, MusicOffIsSilentUntilOnBringsItBackAtItsLevel) {
    setLevels(5, 5);
    Music music("jazzy.mp3", soundDevice::MAX_VOLUME);
    music.play();
    ASSERT_EQ(fakeSound::volumeOf(music.channel), 64);

    setLevels(5, 5, false);
    applySoundSettings();
    // Off is done through the volume alone; the stream is not paused.
    EXPECT_EQ(fakeSound::volumeOf(music.channel), 0);
    Sound effect("blip.wav", soundDevice::MAX_VOLUME);
    effect.play();
    EXPECT_EQ(fakeSound::volumeOf(effect.channel), 64) << "effects are not music";
    // Started later, this becomes the music that the settings act on, which is why the checks
    // after switching on again look at its channel.
    Music another("other.mp3", soundDevice::MAX_VOLUME);
    another.play();
    EXPECT_EQ(fakeSound::volumeOf(another.channel), 0) << "music started while off";

    setLevels(5, 5);
    applySoundSettings();
    EXPECT_EQ(fakeSound::volumeOf(another.channel), 64);
    // Off went on playing, unheard: on continues it, neither held nor restarted.
    EXPECT_FALSE(fakeSound::streamHeld());
    EXPECT_EQ(fakeSound::pauseCalls(), 0);
    EXPECT_EQ(fakeSound::playCount("other.mp3"), 1);
}

TEST_F(SoundSettingsTest, PauseHoldsTheMusicAndRepeatedCallsDoNotCount) {
    Music music("jazzy.mp3", soundDevice::MAX_VOLUME);
    music.play();
    ASSERT_FALSE(fakeSound::streamHeld());

    pauseMusic();
    EXPECT_TRUE(fakeSound::streamHeld());
    // A pause is a state and not a count: the second call does not reach the device, and neither
    // does the second resume below.
    pauseMusic();
    EXPECT_EQ(fakeSound::pauseCalls(), 1);
    resumeMusic();
    EXPECT_FALSE(fakeSound::streamHeld()) << "one resume undoes two pauses";
    resumeMusic();
    EXPECT_EQ(fakeSound::resumeCalls(), 1);
    // Holding the stream leaves its volume as it was, so nothing has to be set again on resuming.
    EXPECT_EQ(fakeSound::volumeOf(music.channel), soundDevice::MAX_VOLUME);
    EXPECT_EQ(fakeSound::playCount("jazzy.mp3"), 1) << "resumed, not started again";
}

// The two use different means: off sets the volume to 0 and a pause holds the stream. Each can
// therefore change while the other is in force.
TEST_F(SoundSettingsTest, PauseAndMusicOffDoNotUndoEachOther) {
    setLevels(5, 5);
    Music music("jazzy.mp3", soundDevice::MAX_VOLUME);
    music.play();

    // Off, then a pause and its end: still silent.
    setLevels(5, 5, false);
    applySoundSettings();
    pauseMusic();
    resumeMusic();
    EXPECT_FALSE(fakeSound::streamHeld());
    // The resume released the stream but did not bring back the volume.
    EXPECT_EQ(fakeSound::volumeOf(music.channel), 0);

    // On during a pause: still held until the pause ends, then heard at its level.
    pauseMusic();
    setLevels(5, 5);
    applySoundSettings();
    EXPECT_TRUE(fakeSound::streamHeld());
    // The new volume reaches the channel while the stream is held, so the music is at the right
    // level from the moment it goes on.
    EXPECT_EQ(fakeSound::volumeOf(music.channel), 64);
    resumeMusic();
    EXPECT_FALSE(fakeSound::streamHeld());
    EXPECT_EQ(fakeSound::volumeOf(music.channel), 64);
}

TEST_F(SoundSettingsTest, MusicStartedDuringAPauseWaitsForItsEnd) {
    // No music of this test plays yet, so the pause has to be remembered and applied when play()
    // starts a stream.
    pauseMusic();
    Music music("jazzy.mp3", soundDevice::MAX_VOLUME);
    music.play();
    // Without this, music started while the game is paused would be heard at once.
    EXPECT_TRUE(fakeSound::streamHeld());
    resumeMusic();
    EXPECT_FALSE(fakeSound::streamHeld());
}

} // namespace

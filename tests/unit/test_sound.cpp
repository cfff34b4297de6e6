// Music and effects over the recording fake device: when the device starts,
// what each object opens and plays, and that broken files stay silent.
#include "sound/sound.h"
#include "tests/fake/fake_sound_device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int SOFT_VOLUME = 90;

// The mode is a set of bits, so the loop bit is tested alone and others may be set beside it.
bool loops(unsigned mode) {
    return (mode & soundDevice::MODE_LOOP_NORMAL) != 0;
}

// The open record of the latest attempt on the file.
fakeSound::OpenRecord lastOpenOf(const std::string& fileName) {
    // Runs through all the records and lets later ones overwrite earlier ones, which leaves the
    // latest. A file that was never opened gives this blank record, with no mode bits and stream
    // false.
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
    EXPECT_EQ(fakeSound::initCount(), 1);
    const std::vector<std::string> expected = {"lineRemoved.wav", "4_linesRemoved.wav",
                                               "boardDied.wav",   "brickRotate.wav",
                                               "brickDie.wav",    "brickFall.wav"};
    const std::vector<fakeSound::OpenRecord> opens = fakeSound::opens();
    // Other objects may have opened files after these six, so more records are allowed. The check
    // also keeps the loop below inside the list.
    ASSERT_GE(opens.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(opens[i].fileName, expected[i]) << "load " << i;
        EXPECT_FALSE(opens[i].stream) << expected[i];
        EXPECT_FALSE(loops(opens[i].mode)) << expected[i];
    }
    // Each effect must have loaded its sample and kept the full volume, before any test has played
    // it.
    for (const Sound* effect : {&lineRemovedSound, &fourLinesRemovedSound, &boardDiedSound,
                                &brickRotateSound, &brickDieSound, &brickFallSound}) {
        EXPECT_NE(effect->sample, nullptr);
        EXPECT_EQ(effect->volume, soundDevice::MAX_VOLUME);
    }
}

// The device is started by whichever object is built first. The flag soundDeviceInitTried records
// the attempt, not its success, so a missing card is not tried again by each later object.
TEST(SoundSystem, StartsOnceHoweverManyObjectsAreBuiltEvenWhenTheCardIsMissing) {
    for (const bool cardMissing : {false, true}) {
        SCOPED_TRACE(cardMissing ? "no sound card" : "sound card");
        // As at process start: nothing has asked for the device yet.
        soundDeviceInitTried = false;
        fakeSound::makeInitFail(cardMissing);
        // The count runs on through the whole program, so each pass compares with its own starting
        // value.
        const int initsBefore = fakeSound::initCount();

        Sound first("first.wav", soundDevice::MAX_VOLUME);
        EXPECT_TRUE(soundDeviceInitTried);
        EXPECT_EQ(fakeSound::initCount(), initsBefore + 1);

        Music music("track.mp3", soundDevice::MAX_VOLUME);
        Sound second("second.wav", soundDevice::MAX_VOLUME);
        Music again("track.mp3", soundDevice::MAX_VOLUME);
        // A direct call is held back by the same flag as the constructors.
        initSoundDeviceOnce();
        EXPECT_EQ(fakeSound::initCount(), initsBefore + 1);
        EXPECT_TRUE(soundDeviceInitTried);
    }
    // The fake would go on refusing to start, so the card is put back for the tests that follow.
    fakeSound::makeInitFail(false);
}

// Building the object opens the file as a looping stream but plays nothing; the channel is known
// only once play() has asked the device for one.
TEST(MusicTest, WaitsWithNoChannelThenLoopsOnItsOwnChannelAtItsVolume) {
    fakeSound::clearPlays();
    Music music("jazzy.mp3", soundDevice::MAX_VOLUME);
    EXPECT_NE(music.stream, nullptr);
    EXPECT_EQ(music.channel, NO_CHANNEL);
    EXPECT_FALSE(music.playing);
    EXPECT_EQ(fakeSound::totalPlays(), 0);
    const fakeSound::OpenRecord open = lastOpenOf("jazzy.mp3");
    EXPECT_TRUE(open.stream);
    EXPECT_TRUE(loops(open.mode));

    music.play();
    EXPECT_TRUE(music.playing);
    ASSERT_EQ(fakeSound::playCount("jazzy.mp3"), 1);
    // The object must hold the channel the device really gave, or the volume check below would
    // look at another sound's channel.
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
    // The object remembers the channel of its latest play alone, so the first one is copied before
    // the second play replaces it.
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
    // Set before the objects are built, because the files are opened in their constructors. No
    // other test in these cases uses the two names.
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
    // Three calls to play() and not one recorded play: an object without a sample or stream makes
    // no sound, however often it is asked.
    EXPECT_EQ(fakeSound::totalPlays(), 0);
    // play() still writes the channel: the music's is ANY_CHANNEL now, not the NO_CHANNEL of one
    // that was never played.
    EXPECT_EQ(effect.channel, soundDevice::ANY_CHANNEL);
    EXPECT_EQ(music.channel, soundDevice::ANY_CHANNEL);
    // playing tells that play() was called, not that anything can be heard.
    EXPECT_TRUE(music.playing);

    // Other sounds are not disturbed by the broken ones.
    Sound working("working.wav", soundDevice::MAX_VOLUME);
    working.play();
    EXPECT_EQ(fakeSound::playCount("working.wav"), 1);
}

} // namespace

// The notification sound, a Core Audio Format file, decoded for the mixer.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/audio/sound_file.h"
#include "test_files.h"

namespace {

// Reads four bytes with the lowest first, as RIFF stores its sizes: 24 08 00 00 in hex gives
// 0x0824, or 2084. The caller must make sure that at + 3 lies inside the buffer.
uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// The match ignores case and needs a real extension: a file named just "caf" has none.
TEST(SoundFile, OnlyCoreAudioFilesGoThroughSndfile) {
    EXPECT_TRUE(platform::needs_sndfile("alarm.caf"));
    EXPECT_TRUE(platform::needs_sndfile("assets/ALARM.CAF"));
    EXPECT_FALSE(platform::needs_sndfile("assets/snd_button.mp3"));
    EXPECT_FALSE(platform::needs_sndfile("caf"));
}

TEST(SoundFile, TheAlarmDecodesToAWaveTheMixerReads) {
    auto wav = platform::decode_to_wav(RESPIRELLO_ALARM_SOUND);
    ASSERT_TRUE(wav.has_value()) << wav.error();
    ASSERT_GT(wav->size(), 44u);
    EXPECT_EQ(std::memcmp(wav->data(), "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(wav->data() + 8, "WAVE", 4), 0);
    // The RIFF size leaves out the first 8 bytes and the data size the whole 44-byte header, so a
    // file of 1044 bytes must hold 1036 and 1000.
    EXPECT_EQ(u32(*wav, 4), wav->size() - 8);
    EXPECT_EQ(u32(*wav, 40), wav->size() - 44);
    // Some sound, not silence.
    bool heard = false;
    for (size_t i = 44; i < wav->size() && !heard; ++i) heard = (*wav)[i] != 0;
    EXPECT_TRUE(heard);
}

// The fake has the right extension and begins with the format's "caff" mark, so neither is enough
// to be accepted.
TEST(SoundFile, WhatIsNoSoundIsRefused) {
    data_test::TempDir tmp;
    auto fake = tmp.path() / "fake.caf";
    data_test::write_bytes(fake, "caff but not really");
    const auto refused = platform::decode_to_wav(fake);
    EXPECT_FALSE(refused.has_value());
    EXPECT_FALSE(refused.error().empty());
    EXPECT_FALSE(platform::decode_to_wav(tmp.path() / "missing.caf").has_value());
}

}  // namespace

// Which way a file plays: its kind from the leading bytes, then the first
// allowed route in the fixed order.

#include "sound/SoundFormat.h"

#include <gtest/gtest.h>

#include <string>

using namespace sound;

namespace {

SoundKind kindOf(const std::string& bytes)
{
    return detectSoundKind(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string riff(const char* form) { return std::string("RIFF\x24\x00\x00\x00", 8) + form + "fmt "; }

}  // namespace

TEST(SoundKind, LeadingBytesDecideNotTheName)
{
    struct Case {
        std::string bytes;
        SoundKind kind;
    };
    const Case cases[] = {
        {riff("WAVE"), SoundKind::WAVE},
        {riff("AVI "), SoundKind::UNKNOWN},  // RIFF alone is not a sample
        {std::string("FORM\0\0\0\0AIFF", 12), SoundKind::WAVE},
        {"Creative Voice File\x1a\x1a", SoundKind::WAVE},
        {"OggS\0\2", SoundKind::OGG},
        {"fLaC\0\0\0\x22", SoundKind::FLAC},
        {"MThd\0\0\0\6", SoundKind::MIDI},
        {"ID3\3\0", SoundKind::MP3},
        {"\xFF\xFB\x90\x64", SoundKind::MP3},   // MPEG-1 layer III, 128 kbit/s, 44.1 kHz
        {"\xFF\xF3\x48\xC4", SoundKind::MP3},   // MPEG-2 layer III
        {"\xFF\xFB\xF0\x64", SoundKind::UNKNOWN},  // bit-rate index 15 is invalid
        {"\xFF\xFB\x9C\x64", SoundKind::UNKNOWN},  // sample-rate index 3 is reserved
        {"\xFF\xE9\x90\x64", SoundKind::UNKNOWN},  // layer 0 is reserved
        {"\xFF\xFF", SoundKind::UNKNOWN},          // too short for a frame header
        {"\x30\x26\xB2\x75\x8E\x66\xCF\x11", SoundKind::ASF},
        {"RIF", SoundKind::UNKNOWN},
        {"", SoundKind::UNKNOWN},
        {"plain text, not a sound", SoundKind::UNKNOWN},
    };
    for (const Case& c : cases) EXPECT_EQ(kindOf(c.bytes), c.kind) << "bytes: " << c.bytes;
    EXPECT_EQ(detectSoundKind(nullptr, 10), SoundKind::UNKNOWN);
}

TEST(SoundRoute, FormatsAreTriedInOrderAndOnlyWhenAllowed)
{
    const int EFFECT = SND_WAVE | SND_OGG;                                  // wave, dwave, v, dv
    const int MUSIC = SND_WAVE | SND_OGG_STREAM | SND_MP3 | SND_MIDI;       // mp3 family
    struct Case {
        int formats;
        SoundKind kind;
        SoundRoute route;
    };
    const Case cases[] = {
        {EFFECT, SoundKind::OGG, SoundRoute::OGG_SAMPLE},
        {EFFECT, SoundKind::WAVE, SoundRoute::WAVE_SAMPLE},
        {EFFECT | SND_PRELOAD, SoundKind::WAVE, SoundRoute::WAVE_SAMPLE},
        {EFFECT, SoundKind::MP3, SoundRoute::NONE},
        {EFFECT, SoundKind::MIDI, SoundRoute::NONE},
        {MUSIC, SoundKind::OGG, SoundRoute::OGG_STREAM},
        {MUSIC, SoundKind::FLAC, SoundRoute::OGG_STREAM},
        {MUSIC, SoundKind::WAVE, SoundRoute::WAVE_SAMPLE},
        {MUSIC, SoundKind::MP3, SoundRoute::MP3_STREAM},
        {MUSIC, SoundKind::MIDI, SoundRoute::MIDI_MUSIC},
        {MUSIC, SoundKind::ASF, SoundRoute::NONE},  // never to the MIDI player
        {MUSIC, SoundKind::UNKNOWN, SoundRoute::NONE},
        {SND_MIDI, SoundKind::WAVE, SoundRoute::NONE},  // `play` with a file
        {SND_MP3, SoundKind::OGG, SoundRoute::NONE},    // cd/trackNN.mp3 holding Ogg
        {SND_WAVE, SoundKind::OGG, SoundRoute::WAVE_SAMPLE},  // cd/trackNN.wav holding Ogg
        {SND_OGG_STREAM, SoundKind::OGG, SoundRoute::OGG_STREAM},
        {SND_NONE, SoundKind::WAVE, SoundRoute::NONE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseRoute(c.formats, c.kind), c.route) << "formats " << c.formats << " kind " << int(c.kind);
}

TEST(SoundRoute, ResultFormatOfEachRoute)
{
    EXPECT_EQ(routeFormat(SoundRoute::OGG_SAMPLE), SND_OGG);
    EXPECT_EQ(routeFormat(SoundRoute::OGG_STREAM), SND_OGG_STREAM);
    EXPECT_EQ(routeFormat(SoundRoute::WAVE_SAMPLE), SND_WAVE);
    EXPECT_EQ(routeFormat(SoundRoute::MP3_STREAM), SND_MP3);
    EXPECT_EQ(routeFormat(SoundRoute::MIDI_MUSIC), SND_MIDI);
    EXPECT_EQ(routeFormat(SoundRoute::NONE), SND_OTHER);
    EXPECT_TRUE(isMusicRoute(SoundRoute::MIDI_MUSIC));
    EXPECT_FALSE(isMusicRoute(SoundRoute::OGG_SAMPLE));
}

#include "sound/SoundFormat.h"

#include <cstring>

namespace sound {

namespace {

bool startsWith(const unsigned char* data, size_t length, const char* magic, size_t offset = 0)
{
    size_t n = std::strlen(magic);
    return length >= offset + n && std::memcmp(data + offset, magic, n) == 0;
}

// An MPEG-1/2/2.5 audio frame header: 11 sync bits, a version that is not
// the reserved one, a layer that is not 0, a bit-rate index that is not 15
// and a sample-rate index that is not 3. Plain sync bits alone are too
// common in random data.
bool isMpegFrameHeader(const unsigned char* data, size_t length)
{
    if (length < 4 || data[0] != 0xFF || (data[1] & 0xE0) != 0xE0) return false;
    const int version = (data[1] >> 3) & 3;
    const int layer = (data[1] >> 1) & 3;
    const int bitrate = data[2] >> 4;
    const int rate = (data[2] >> 2) & 3;
    return version != 1 && layer != 0 && bitrate != 15 && rate != 3;
}

}  // namespace

SoundKind detectSoundKind(const unsigned char* data, size_t length)
{
    if (!data) return SoundKind::UNKNOWN;
    static const unsigned char ASF_GUID[4] = {0x30, 0x26, 0xB2, 0x75};
    if (length >= 4 && std::memcmp(data, ASF_GUID, 4) == 0) return SoundKind::ASF;
    if (startsWith(data, length, "OggS")) return SoundKind::OGG;
    if (startsWith(data, length, "fLaC")) return SoundKind::FLAC;
    if (startsWith(data, length, "RIFF") && startsWith(data, length, "WAVE", 8)) return SoundKind::WAVE;
    if (startsWith(data, length, "FORM") && (startsWith(data, length, "AIFF", 8) || startsWith(data, length, "AIFC", 8)))
        return SoundKind::WAVE;
    if (startsWith(data, length, "Creative Voice File\x1a")) return SoundKind::WAVE;
    if (startsWith(data, length, "MThd")) return SoundKind::MIDI;
    if (startsWith(data, length, "ID3") || isMpegFrameHeader(data, length)) return SoundKind::MP3;
    return SoundKind::UNKNOWN;
}

SoundRoute chooseRoute(int formats, SoundKind kind)
{
    const bool ogg_like = kind == SoundKind::OGG || kind == SoundKind::FLAC;
    if (ogg_like && (formats & SND_OGG)) return SoundRoute::OGG_SAMPLE;
    if (ogg_like && (formats & SND_OGG_STREAM)) return SoundRoute::OGG_STREAM;
    // The mixer's sample loader also reads Ogg and FLAC, so a caller that
    // allows only plain samples still gets them as samples.
    if ((kind == SoundKind::WAVE || ogg_like) && (formats & SND_WAVE)) return SoundRoute::WAVE_SAMPLE;
    if (kind == SoundKind::MP3 && (formats & SND_MP3)) return SoundRoute::MP3_STREAM;
    if (kind == SoundKind::MIDI && (formats & SND_MIDI)) return SoundRoute::MIDI_MUSIC;
    return SoundRoute::NONE;
}

int routeFormat(SoundRoute route)
{
    switch (route) {
    case SoundRoute::OGG_SAMPLE: return SND_OGG;
    case SoundRoute::OGG_STREAM: return SND_OGG_STREAM;
    case SoundRoute::WAVE_SAMPLE: return SND_WAVE;
    case SoundRoute::MP3_STREAM: return SND_MP3;
    case SoundRoute::MIDI_MUSIC: return SND_MIDI;
    case SoundRoute::NONE: break;
    }
    return SND_OTHER;
}

}  // namespace sound

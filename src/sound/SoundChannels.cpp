/*
 * Maps channel numbers to volume roles, clamps and scales script volumes and channels, builds
 * CD-track and voice file names, and computes linear fade-out volumes.
 */
#include "sound/SoundChannels.h"

#include <cstdint>

namespace sound {

VolumeRole volumeRoleOf(int channel)
{
    if (channel == CH_VOICE) return VolumeRole::VOICE;
    if (channel == CH_MUSIC) return VolumeRole::MUSIC;
    return VolumeRole::EFFECT;
}

int clampVolume(int volume) { return volume < 0 ? 0 : volume > 100 ? 100 : volume; }

// Clamp first, then scale: 50 gives 64, 100 gives 128, and 150 is held at 128.
int mixerVolume(int volume) { return clampVolume(volume) * 128 / 100; }

int clampScriptChannel(int channel) { return channel < 0 ? 0 : channel >= DWAVE_CHANNELS ? DWAVE_CHANNELS - 1 : channel; }

CBString cdTrackFileName(int track, CdSubstitute kind)
{
    const char* extension = kind == CdSubstitute::MP3 ? "mp3" : kind == CdSubstitute::OGG ? "ogg" : "wav";
    // The %2.2d format pads to two digits, so track 3 with OGG gives "cd/track03.ogg".
    return formatString("cd/track%2.2d.%s", track, extension);
}

CBString voiceFileName(const CBString& word)
{
    auto digitAt = [&](size_t i) { return word.size() > i && word[i] >= '0' && word[i] <= '9'; };
    if (word.size() > 1 && word[0] == 'v' && digitAt(1)) return "wav\\" + word.substr(1);
    if (word.size() > 2 && word[0] == 'd' && word[1] == 'v' && digitAt(2)) return "voice\\" + word.substr(2);
    return CBString();
}

int fadeVolume(int volume, int elapsed_ms, int duration_ms)
{
    if (duration_ms <= 0 || elapsed_ms >= duration_ms) return 0;
    if (elapsed_ms < 0) elapsed_ms = 0;
    // The 64-bit product keeps the multiply from overflowing; 250 ms into a 1000 ms fade at volume
    // 80 gives 750*80/1000 = 60.
    return static_cast<int>(int64_t(duration_ms - elapsed_ms) * clampVolume(volume) / duration_ms);
}

}  // namespace sound

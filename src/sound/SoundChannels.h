#pragma once

#include "common/StringUtil.h"

namespace sound {

// The mixer's 55 sample channels and what each is for.
constexpr int CH_VOICE = 0;           // `dv` and voices; the channel voice waits watch
constexpr int DWAVE_CHANNELS = 50;    // 0..49: the `dwave` family (0 shared with voices)
constexpr int CH_WAVE = 50;           // `wave`, `v`, click, select and menu voices
constexpr int CH_UNUSED = 51;
constexpr int CH_MUSIC = 52;          // music that is a plain sample
constexpr int CH_LOOPBGM_INTRO = 53;  // first part of `loopbgm`
constexpr int CH_LOOPBGM_LOOP = 54;   // looping part of `loopbgm`
constexpr int MIXER_CHANNELS = 55;

// Which of the three volumes a channel plays at.
enum class VolumeRole { VOICE, EFFECT, MUSIC };
VolumeRole volumeRoleOf(int channel);

// Script volumes run 0..100; values outside are held to that range so
// that neither the mixer nor a saved game ever sees them.
int clampVolume(int volume);
// The mixer's scale (0..128) for a script volume.
int mixerVolume(int volume);
// A channel number from the script: 0..49.
int clampScriptChannel(int channel);

// The files that stand in for CD track `track`, in the order tried:
// "cd/trackNN.mp3", ".ogg", ".wav".
enum class CdSubstitute { MP3, OGG, WAV };
CBString cdTrackFileName(int track, CdSubstitute kind);

// The file a `v` or `dv` statement plays: "wav\" or "voice\" followed by
// the word without its prefix; empty when the word is neither.
CBString voiceFileName(const CBString& word);

// Music fade-out: the volume after `elapsed_ms` of a fade of
// `duration_ms` from `volume` (0 once the fade is over).
int fadeVolume(int volume, int elapsed_ms, int duration_ms);

}  // namespace sound

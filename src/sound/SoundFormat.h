#pragma once

#include <cstddef>
#include <cstdint>

namespace sound {

// Format bits: callers of playSound pass the formats they allow, and get
// back the one that was used (or SND_NONE / SND_OTHER).
enum SoundFormat : int {
    SND_NONE = 0,        // result only: nothing played (no audio, missing, skipped)
    SND_PRELOAD = 1,     // load into the channel without starting it
    SND_WAVE = 2,        // a sample the mixer loads (WAV, AIFF, VOC, and Ogg/FLAC)
    SND_OGG = 4,         // Ogg Vorbis decoded completely into a sample
    SND_OGG_STREAM = 8,  // Ogg Vorbis streamed as music
    SND_MP3 = 16,        // MPEG audio streamed as music
    SND_MIDI = 32,       // standard MIDI file, played as music
    SND_OTHER = 64,      // result only: read, but no allowed format fitted
};

// What a file's leading bytes say it is. The name of a file never counts:
// games ship ".wav" files that hold Ogg and ".mp3" files that hold WAV.
enum class SoundKind {
    UNKNOWN,
    WAVE,  // RIFF/WAVE, AIFF, VOC: plain sample containers
    OGG,   // an Ogg container (Vorbis, or Opus on a newer mixer)
    FLAC,  // native FLAC
    MP3,   // ID3 tag or an MPEG audio frame header
    MIDI,  // "MThd"
    ASF,   // Windows Media: never handed to the MIDI player
};

SoundKind detectSoundKind(const unsigned char* data, size_t length);

// The way a file is played.
enum class SoundRoute {
    NONE,          // no allowed format fits
    OGG_SAMPLE,    // decoded whole into a channel (SND_OGG)
    OGG_STREAM,    // streamed as music (SND_OGG_STREAM)
    WAVE_SAMPLE,   // loaded into a channel (SND_WAVE)
    MP3_STREAM,    // streamed as music (SND_MP3)
    MIDI_MUSIC,    // MIDI music (SND_MIDI)
};

// Chooses the route the way the formats are tried in turn: Ogg (sample
// before stream), then a plain sample, then MPEG audio, then MIDI. FLAC
// (and Opus inside Ogg) takes the Ogg routes, since the mixer reads them
// alike. `formats` may hold SND_PRELOAD, which does not choose anything.
SoundRoute chooseRoute(int formats, SoundKind kind);

// The format bit a route reports as playSound's result.
int routeFormat(SoundRoute route);

// True for the routes that play through the mixer's one music slot.
inline bool isMusicRoute(SoundRoute route)
{
    return route == SoundRoute::OGG_STREAM || route == SoundRoute::MP3_STREAM || route == SoundRoute::MIDI_MUSIC;
}

}  // namespace sound

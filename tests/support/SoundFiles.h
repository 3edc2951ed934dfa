#pragma once

#include <string>

// Sound files made on the spot for tests and benchmarks: tones of a known
// length and amplitude, so that what is heard can be checked.
namespace sound_files {

// A 16-bit PCM WAV of a sine tone (amplitude 0..1 of full scale).
std::string wav(int length_ms, double frequency = 440.0, double amplitude = 0.5, int rate = 22050,
                int channels = 1);
// An Ogg Vorbis stream of a sine tone.
std::string oggVorbis(int length_ms, double frequency = 440.0, double amplitude = 0.5, int rate = 44100,
                      int channels = 2);
// A standard MIDI file: one note held for about `length_ms`.
std::string midi(int length_ms, int pitch = 69);

}  // namespace sound_files

#pragma once

#include <cstddef>
#include <cstdint>

// Sound in the device's own sample format, without the media layer: the
// movie's samples are kept as floats and mixed into the device's buffer in
// whatever format the device was opened with.
namespace movie {

// Bits of the media layer's format numbers.
constexpr int AUDIO_SIZE_MASK = 0xFF;
constexpr int AUDIO_FLOAT_BIT = 0x100;
constexpr int AUDIO_BIG_ENDIAN_BIT = 0x1000;
constexpr int AUDIO_SIGNED_BIT = 0x8000;

// Bytes per sample of a format that can be mixed (8-, 16- and 32-bit
// integers of either sign and endianness, 32-bit floats), else 0.
int bytesPerSample(int format);

// The mixer's scaling of a 0..100 volume: volume x 128 / 100, out of 128.
float volumeGain(int volume);

// Adds `count` samples (nominally -1..1) times `gain` to the `count`
// samples at dst, which are in `format`; the sums clip to the format's
// range. A format bytesPerSample refuses leaves dst alone.
void mixSamples(const float* src, size_t count, uint8_t* dst, int format, float gain);

}  // namespace movie

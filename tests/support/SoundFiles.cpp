/*
 * Builds small sound files in memory as byte strings: a 16-bit PCM WAV, an Ogg Vorbis stream
 * encoded with libvorbis, and a one-note MIDI file. The WAV and Ogg writers both sample the same
 * sine through tone(), so equal arguments give the same waveform in either format. The RIFF header
 * fields go through le() and the MIDI header fields through be().
 */
#include "SoundFiles.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace sound_files {

namespace {

constexpr double PI = 3.14159265358979323846;

// Appends the low `bytes` bytes of value, lowest first: le(out, 36, 4) adds 0x24 0 0 0.
void le(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xFF);
}

// Highest byte first: be(out, 480, 2) adds 0x01 0xE0.
void be(std::string& out, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i) out += char((value >> (8 * i)) & 0xFF);
}

double tone(long frame, double frequency, double amplitude, int rate)
{
    return amplitude * std::sin(2 * PI * frequency * double(frame) / rate);
}

// With flush false only full pages leave the stream; with flush true a partial page is forced out
// too, so nothing stays held back.
void appendPages(std::string& out, ogg_stream_state& stream, bool flush)
{
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
        out.append(reinterpret_cast<const char*>(page.header), page.header_len);
        out.append(reinterpret_cast<const char*>(page.body), page.body_len);
    }
}

}  // namespace

std::string wav(int length_ms, double frequency, double amplitude, int rate, int channels)
{
    // For example, 100 ms at 22050 Hz mono gives 2205 frames and 4410 data bytes, so the RIFF size
    // below is 4446: the 36 header bytes after that field plus the data.
    const uint32_t frames = uint32_t(int64_t(rate) * length_ms / 1000);
    const uint32_t data_bytes = frames * channels * 2;
    std::string out = "RIFF";
    le(out, data_bytes + 36, 4);
    out += "WAVEfmt ";
    le(out, 16, 4);
    le(out, 1, 2);
    le(out, channels, 2);
    le(out, rate, 4);
    le(out, rate * channels * 2, 4);
    le(out, channels * 2, 2);
    le(out, 16, 2);
    out += "data";
    le(out, data_bytes, 4);
    for (uint32_t frame = 0; frame < frames; ++frame) {
        // Scaling by 32767 keeps amplitude 1 inside int16; the same sample goes to every channel.
        const auto sample = int16_t(std::lround(tone(frame, frequency, amplitude, rate) * 32767));
        for (int c = 0; c < channels; ++c) le(out, uint16_t(sample), 2);
    }
    return out;
}

std::string oggVorbis(int length_ms, double frequency, double amplitude, int rate, int channels)
{
    vorbis_info info;
    vorbis_info_init(&info);
    // Quality 0.1 on the VBR scale; if libvorbis refuses the channel count or rate, the result is
    // an empty string.
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.1f) != 0) {
        vorbis_info_clear(&info);
        return std::string();
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 19);

    std::string out;
    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    // Flushing here ends the page after the three header packets, so audio starts on a new page.
    appendPages(out, stream, true);

    const long frames = long(int64_t(rate) * length_ms / 1000);
    const long chunk = 1024;
    // Runs once more than there are chunks: 4410 frames give 1024 four times, then 314, then a
    // pass with count 0 that tells the encoder the input ended and drains its last blocks before
    // the break.
    for (long done = 0; done <= frames;) {
        const long count = done < frames ? std::min(chunk, frames - done) : 0;
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, int(count));
            for (long i = 0; i < count; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = float(tone(done + i, frequency, amplitude, rate));
        }
        vorbis_analysis_wrote(&dsp, int(count));  // 0 marks the end
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                appendPages(out, stream, false);
            }
        }
        if (count == 0) break;
        done += count;
    }
    appendPages(out, stream, true);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::string midi(int length_ms, int pitch)
{
    // 480 ticks a quarter at 500000 us a quarter: 1 ms is 0.96 ticks.
    const uint32_t ticks = uint32_t(int64_t(length_ms) * 960 / 1000);
    std::string track;
    // Writes a MIDI variable-length number, 7 bits a byte, most significant group first, with bit
    // 0x80 on every byte but the last: 960 ticks become 0x87 0x40.
    auto varLen = [&track](uint32_t value) {
        std::string bytes(1, char(value & 0x7F));
        while (value >>= 7) bytes.insert(bytes.begin(), char((value & 0x7F) | 0x80));
        track += bytes;
    };
    varLen(0);
    track += std::string("\xC0\x00", 2);  // piano
    varLen(0);
    // Note on with velocity 100 at delta 0; the note off below comes `ticks` later.
    track += std::string{char(0x90), char(pitch), char(100)};
    varLen(ticks);
    track += std::string{char(0x80), char(pitch), char(0)};
    varLen(0);
    track += std::string("\xFF\x2F\x00", 3);
    std::string out = "MThd";
    be(out, 6, 4);
    // Format 0, one track, 480 ticks a quarter note.
    be(out, 0, 2);
    be(out, 1, 2);
    be(out, 480, 2);
    out += "MTrk";
    be(out, uint32_t(track.size()), 4);
    return out + track;
}

}  // namespace sound_files

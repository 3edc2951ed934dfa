#!/usr/bin/env python3
"""Makes the demo game's music and sound effects from nothing but numbers.

    python3 tools/demo-sound/make_demo_sound.py [demo-folder]

Writes into the demo folder (default: demo/ beside tools/):
  bgm_field.mid   a gentle looping tune (standard MIDI file, format 1)
  se_chime.wav    a bell chord for the sprites appearing
  se_rumble.wav   a low rumble for the shaking ground
  se_click.wav    a soft tick played at each click wait
Python standard library only; the output is the same on every run.
"""

import math
import os
import random
import struct
import sys
import wave

RATE = 22050


# ---- MIDI -----------------------------------------------------------------

def var_len(value):
    """A MIDI variable-length quantity."""
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, (value & 0x7F) | 0x80)
        value >>= 7
    return bytes(out)


def track(events):
    """events: (tick, bytes) pairs in any order; returns an MTrk chunk."""
    data = bytearray()
    now = 0
    for tick, message in sorted(events, key=lambda e: (e[0], e[1][0] & 0xF0 != 0x80)):
        data += var_len(tick - now) + message
        now = tick
    data += var_len(0) + b"\xFF\x2F\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + bytes(data)


def note(events, channel, start, length, pitch, velocity):
    events.append((start, bytes([0x90 | channel, pitch, velocity])))
    events.append((start + length, bytes([0x80 | channel, pitch, 0])))


def make_midi():
    ppq = 480
    bar = ppq * 4
    # A I-vi-IV-V walk in C, twice, with a melody over it.
    chords = [[48, 52, 55], [45, 48, 52], [41, 45, 48], [43, 47, 50]] * 2
    melody = [
        (76, 1), (74, 1), (72, 2), (69, 2), (72, 1), (74, 1), (72, 2), (67, 2),
        (69, 1), (72, 1), (76, 2), (74, 2), (72, 1), (71, 1), (67, 4),
        (76, 1), (77, 1), (79, 2), (76, 2), (74, 1), (72, 1), (69, 2), (72, 2),
        (74, 1), (76, 1), (74, 2), (71, 2), (72, 4), (0, 4),
    ]
    tempo = [(0, b"\xFF\x51\x03" + struct.pack(">I", 600000)[1:]),
             (0, b"\xFF\x58\x04\x04\x02\x18\x08")]
    piano, strings = [(0, bytes([0xC0, 0]))], [(0, bytes([0xC1, 48]))]
    beat = ppq
    t = 0
    for pitch, beats in melody:
        if pitch:
            note(piano, 0, t, beats * beat - 30, pitch, 64)
        t += beats * beat
    for i, chord in enumerate(chords):
        for pitch in chord:
            note(strings, 1, i * bar, bar - 20, pitch, 40)
        note(strings, 1, i * bar, bar - 20, chord[0] - 12, 46)
    header = b"MThd" + struct.pack(">IHHH", 6, 1, 3, ppq)
    return header + track(tempo) + track(piano) + track(strings)


# ---- WAV ------------------------------------------------------------------

def write_wav(path, samples):
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(s * 32767)))) for s in samples)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


def chime():
    n = int(RATE * 1.2)
    partials = [(880.0, 0.35), (1108.7, 0.25), (1318.5, 0.2), (1760.0, 0.1)]
    out = []
    for i in range(n):
        t = i / RATE
        attack = min(1.0, t / 0.005)
        value = sum(a * math.sin(2 * math.pi * f * t) * math.exp(-t * (2.5 + f / 900)) for f, a in partials)
        out.append(value * attack * 0.6)
    return out


def rumble():
    rng = random.Random(19)
    n = int(RATE * 0.9)
    out = []
    low = 0.0
    for i in range(n):
        t = i / RATE
        low += 0.02 * (rng.uniform(-1, 1) - low)  # low-passed noise
        tone = math.sin(2 * math.pi * (55 - 20 * t) * t)
        envelope = min(1.0, t / 0.03) * math.exp(-t * 2.2)
        out.append((0.55 * tone + 2.5 * low) * envelope * 0.8)
    return out


def click():
    n = int(RATE * 0.06)
    return [math.sin(2 * math.pi * 1500 * i / RATE) * math.exp(-i / RATE * 90) * 0.3 for i in range(n)]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "demo")
    with open(os.path.join(target, "bgm_field.mid"), "wb") as out:
        out.write(make_midi())
    write_wav(os.path.join(target, "se_chime.wav"), chime())
    write_wav(os.path.join(target, "se_rumble.wav"), rumble())
    write_wav(os.path.join(target, "se_click.wav"), click())


if __name__ == "__main__":
    main()

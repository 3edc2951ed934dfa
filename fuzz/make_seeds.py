#!/usr/bin/env python3
"""Writes the hand-made seed inputs of the fuzz targets that read save-folder
files, the game identifier, tvl.cfg and fonts into fuzz/corpus/<target>/.
Deterministic: running it again rewrites the same bytes. Inputs that the
fuzzers found later are kept beside these and are not touched."""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
LOG_MASK = 0xDD  # as the label and file logs store names


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def log_file(names):
    out = b"%d\n" % len(names)
    for name in names:
        out += b'"' + bytes(c ^ LOG_MASK for c in name) + b'"'
    return out


# --- a minimal TrueType face: .notdef, a square "A" and a triangle "あ" ---

def table_checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def glyph(points):
    """One closed contour of on-curve points."""
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    out = struct.pack(">hhhhh", 1, min(xs), min(ys), max(xs), max(ys))
    out += struct.pack(">H", len(points) - 1) + struct.pack(">H", 0)
    out += bytes([0x01] * len(points))  # on curve, 16-bit deltas
    last = 0
    for x in xs:
        out += struct.pack(">h", x - last)
        last = x
    last = 0
    for y in ys:
        out += struct.pack(">h", y - last)
        last = y
    return out + b"\0" * (-len(out) % 2)


def tiny_face(a_side=600):
    """The "A" square spans a_side font units (the em is 1000)."""
    glyphs = [b"", glyph([(100, 0), (100, a_side + 100), (a_side, a_side + 100), (a_side, 0)]),
              glyph([(50, 0), (450, 800), (850, 0)])]
    glyf = b"".join(glyphs)
    offsets = [0]
    for g in glyphs:
        offsets.append(offsets[-1] + len(g))
    loca = b"".join(struct.pack(">H", o // 2) for o in offsets)
    upm = 1000
    head = struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B, upm, 0, 0,
                       0, 0, 900, 800, 0, 8, 2, 0, 0)
    hhea = struct.pack(">IhhhHhhhhhhhhhhhH", 0x00010000, 800, -200, 0, 1000, 0, 0, 850, 1, 0, 0,
                       0, 0, 0, 0, 0, 3)
    maxp = struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, 3, 4, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0)
    hmtx = struct.pack(">HhHhHh", 500, 0, 700, 100, 900, 50)
    # cmap format 4: 'A' -> 1, U+3042 -> 2.
    segments = [(0x41, 0x41, 1 - 0x41), (0x3042, 0x3042, 2 - 0x3042), (0xFFFF, 0xFFFF, 1)]
    seg_x2 = len(segments) * 2
    sub = struct.pack(">HHHH", seg_x2, 4, 1, 2)
    sub += b"".join(struct.pack(">H", e) for _, e, _ in segments) + b"\0\0"
    sub += b"".join(struct.pack(">H", s) for s, _, _ in segments)
    sub += b"".join(struct.pack(">h", ((d + 0x8000) & 0xFFFF) - 0x8000) for _, _, d in segments)
    sub += b"\0\0" * len(segments)
    fmt4 = struct.pack(">HHH", 4, 14 + len(sub), 0) + sub
    cmap = struct.pack(">HHHHI", 0, 1, 3, 1, 12) + fmt4
    post = struct.pack(">IIhhIIIII", 0x00030000, 0, -100, 50, 0, 0, 0, 0, 0)
    name_text = "Seed".encode("utf-16-be")
    name = struct.pack(">HHH", 0, 1, 18) + struct.pack(">HHHHHH", 3, 1, 0x409, 1, len(name_text), 0) + name_text
    tables = {b"cmap": cmap, b"glyf": glyf, b"head": head, b"hhea": hhea, b"hmtx": hmtx, b"loca": loca,
              b"maxp": maxp, b"name": name, b"post": post}
    tags = sorted(tables)
    out = struct.pack(">IHHHH", 0x00010000, len(tags), 128, 3, len(tags) * 16 - 128)
    offset = 12 + 16 * len(tags)
    directory = b""
    body = b""
    for tag in tags:
        data = tables[tag]
        directory += struct.pack(">4sIII", tag, table_checksum(data), offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    return out + directory + body


def main():
    write("read_state", "short_script_full_file", b"\x00\x20" + b"\xff" * 4)
    write("read_state", "longer_file", b"\x01\x00" + bytes(range(64)))
    write("read_state", "empty_file", b"\x00\x40")

    write("read_log", "labels", log_file([b"START", b"A", b"CHAPTER\\1"]))
    write("read_log", "files", log_file([b"BG\\X.BMP"]))
    write("read_log", "empty", b"0\n")
    write("read_log", "cut_short", log_file([b"ONE", b"TWO"])[:-3])

    write("game_id", "game_id_file", b"\x00Studio\\Title\r\n")
    write("game_id", "header_line", b"\x05My Game")
    write("game_id", "caption_cp932", b"\x02\x83\x5c\x83\x74\x83\x67")
    write("game_id", "caption_utf8_fullwidth", b"\x06\xef\xbc\xa1\xef\xbc\xa2 Game")
    write("game_id", "long_identifier", b"\x00" + b"L" * 300)

    write("options_config", "typical", b"# options\nfullscreen\nroot=game\nwindow-width=800\r\ngameid=Demo\n")
    write("options_config", "empty_save", b"save=\n")
    write("options_config", "unknown_and_spaced", b"bogus\nroot = x\n\n--already\n")

    face = tiny_face()
    for modes, name in ((0x50, "tiny_face"), (0x97, "tiny_face_hinted_subpixel")):
        write("font_face", name, bytes([modes, 0, 0]) + face)
    # An "A" of 30 ems: at 32 pixels it would render 960 pixels a side. The
    # font tests load this face too (after the three bytes of modes).
    write("font_face", "oversized_glyph", bytes([0x50, 0, 0]) + tiny_face(30000))


if __name__ == "__main__":
    main()

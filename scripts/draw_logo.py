#!/usr/bin/python3
"""Draws kel_logo2.gif, the texture of the 3D graphic example's sphere: the
letters KEL in white on a band of blue that shades to violet, between a
yellow equator line and a dark blue top and bottom. 128 x 64 pixels, so that
it wraps once around the sphere. Standard library only.

    scripts/draw_logo.py f_Main/scenes/side/kel_logo2.gif
"""
import struct
import sys

WIDTH, HEIGHT = 128, 64

# 5 x 7 letters.
GLYPHS = {
    "K": ["X...X", "X..X.", "X.X..", "XX...", "X.X..", "X..X.", "X...X"],
    "E": ["XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX"],
    "L": ["X....", "X....", "X....", "X....", "X....", "X....", "XXXXX"],
}


def draw():
    """Palette indices, row by row from the top."""
    palette = []
    rows = []
    # Shades of the band: 0..31 blue to violet.
    for i in range(32):
        t = i / 31
        palette.append((int(30 + 110 * t), int(70 - 40 * t), int(200 - 40 * t)))
    dark, yellow, white = 32, 33, 34
    palette += [(10, 20, 70), (250, 210, 40), (255, 255, 255)]
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            if y < 10 or y >= HEIGHT - 10:
                row.append(dark)
            elif y in (11, HEIGHT - 12):
                row.append(yellow)
            else:
                row.append(x * 31 // (WIDTH - 1))
        rows.append(row)
    # KEL twice around, letters scaled by 3, centred in the band.
    scale = 3
    top = (HEIGHT - 7 * scale) // 2
    for start in (6, 70):
        for n, letter in enumerate("KEL"):
            for gy, line in enumerate(GLYPHS[letter]):
                for gx, cell in enumerate(line):
                    if cell != "X":
                        continue
                    for dy in range(scale):
                        for dx in range(scale):
                            rows[top + gy * scale + dy][start + n * 6 * scale + gx * scale + dx] = white
    while len(palette) < 256:
        palette.append((0, 0, 0))
    return palette, rows


def lzw(pixels):
    """8-bit codes sent as 9-bit literals, with a clear code before the
    decoder's table would need 10 bits."""
    clear, end = 256, 257
    codes = [clear]
    since_clear = 0
    for p in pixels:
        if since_clear == 250:
            codes.append(clear)
            since_clear = 0
        codes.append(p)
        since_clear += 1
    codes.append(end)
    out, bits, count = bytearray(), 0, 0
    for code in codes:
        bits |= code << count
        count += 9
        while count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    if count:
        out.append(bits & 0xFF)
    return bytes(out)


def gif(palette, rows):
    data = bytearray(b"GIF89a")
    data += struct.pack("<HHBBB", WIDTH, HEIGHT, 0xF7, 0, 0)
    for r, g, b in palette:
        data += bytes((r, g, b))
    data += b","
    data += struct.pack("<HHHHB", 0, 0, WIDTH, HEIGHT, 0)
    data.append(8)
    packed = lzw([p for row in rows for p in row])
    for i in range(0, len(packed), 255):
        block = packed[i : i + 255]
        data.append(len(block))
        data += block
    data += b"\x00;"
    return bytes(data)


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as out:
        out.write(gif(*draw()))

#!/usr/bin/env python3
"""Draws the template bitmaps the screen reader matches and writes them to
res/bitmaps/NNN.bmp. The output is committed; running this again must give the
same bytes, so every texture comes from fixed formulas, never from chance."""

import os
import struct
import sys

# Digit glyphs exactly as the game draws them: '#' white, '.' black, rows from the top.
DIGITS = {
    196: ("0", ["..###..",
                ".#####.",
                "###.###",
                "##...##",
                "##...##",
                "##...##",
                "##...##",
                "###.###",
                ".#####.",
                "..###.."]),
    169: ("1", ["..##",
                ".###",
                "####",
                "#.##",
                "..##",
                "..##",
                "..##",
                "..##",
                "..##",
                "..##"]),
    170: ("2", ["..####.",
                ".######",
                "##...##",
                "##...##",
                "....##.",
                "...##..",
                "..##...",
                ".##....",
                "#######",
                "#######"]),
    171: ("3", ["..####.",
                ".######",
                "##...##",
                ".....##",
                "...###.",
                ".....##",
                "##...##",
                "###..##",
                ".#####.",
                "..###.."]),
    172: ("4", ["....##.",
                "...###.",
                "..####.",
                "..#.##.",
                ".##.##.",
                "##..##.",
                "#######",
                "#######",
                "....##.",
                "....##."]),
    168: ("5", [".######",
                ".######",
                ".##....",
                "######.",
                "######.",
                "##...##",
                ".....##",
                "##...##",
                "######.",
                ".####.."]),
    197: ("6", ["..####.",
                ".######",
                "###..##",
                "##.....",
                "######.",
                "#######",
                "##...##",
                "##...##",
                ".######",
                "..####."]),
    204: ("7", ["#######",
                "#######",
                "....##.",
                "....##.",
                "...##..",
                "...##..",
                "...#...",
                "..##...",
                "..##...",
                "..##..."]),
    198: ("8", [".#####.",
                "#######",
                "##...##",
                "##...##",
                ".#####.",
                ".#####.",
                "##...##",
                "##...##",
                "#######",
                ".#####."]),
    # The 6 turned half a turn.
    194: ("9", [".####..",
                "######.",
                "##...##",
                "##...##",
                "#######",
                ".######",
                ".....##",
                "##..###",
                "######.",
                ".####.."]),
}

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
ORANGE = (255, 150, 0)
YELLOW = (255, 215, 40)
PALE_YELLOW = (255, 240, 160)


def clamp(v):
    return max(0, min(255, v))


def shade(colour, delta):
    return tuple(clamp(c + delta) for c in colour)


def noise(x, y, seed):
    """A fixed pseudo-random value in 0..255 for a pixel, the same on every run."""
    h = (x * 374761393 + y * 668265263 + seed * 2246822519) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return (h ^ (h >> 16)) & 0xFF


def canvas(width, height, colour):
    return [[colour] * width for _ in range(height)]


def stripe(width, height, body, row_delta):
    """A reel stripe: two orange edge columns, the body colour to the right, each row
    lightened or darkened by row_delta(y) so the stripe is not flat."""
    rows = []
    for y in range(height):
        d = row_delta(y)
        rows.append([shade(ORANGE if x < 2 else body, d + (x == width - 1) * -6)
                     for x in range(width)])
    return rows


def patch(width, height, colour, highlight=24):
    """A small patch with a light top-left corner and a darker bottom-right one."""
    rows = canvas(width, height, colour)
    rows[0][0] = shade(colour, highlight)
    if width > 1:
        rows[0][1] = shade(colour, highlight // 2)
    rows[height - 1][width - 1] = shade(colour, -highlight // 2)
    return rows


def teal_texture():
    base = (0, 70, 75)
    return [[shade(base, ((x + 2 * y) % 4) * 4 - 6 + (noise(x, y, 157) % 3))
             for x in range(11)] for y in range(11)]


def green_to_purple():
    top, bottom = (40, 170, 60), (130, 50, 150)
    rows = []
    for y in range(5):
        colour = tuple(t + (b - t) * y // 4 for t, b in zip(top, bottom))
        rows.append([shade(colour, (x % 2) * 6) for x in range(5)])
    return rows


def corner():
    bands = [(96, 112, 134), (118, 134, 158)]
    dark = (52, 52, 56)
    rows = []
    for y in range(11):
        row = []
        for x in range(11):
            if x >= 6 and y >= 6:
                row.append(shade(dark, -((x + y) % 2) * 4))
            else:
                row.append(shade(bands[(x // 2) % 2], -y))
        rows.append(row)
    return rows


def banner():
    base = (12, 12, 16)
    # Small deltas keep every pixel well away from pure black and from (33,33,33).
    return [[shade(base, (noise(x, y, 205) % 7) - 3 + ((x + y) % 5 == 0) * 2)
             for x in range(54)] for y in range(17)]


def cyan_columns(side, middle):
    return [[shade(side, -y * 8) if x != 1 else shade(middle, y * 4) for x in range(3)]
            for y in range(3)]


def digit(rows):
    return [[WHITE if c == "#" else BLACK for c in r] for r in rows]


def templates():
    t = {
        998: stripe(7, 23, YELLOW, lambda y: 10 - y),
        997: stripe(6, 25, PALE_YELLOW, lambda y: -(abs(y - 12) // 2)),
        996: stripe(7, 25, YELLOW, lambda y: ((y // 3) % 2) * 14 - 7),
        157: teal_texture(),
        193: green_to_purple(),
        206: corner(),
        205: banner(),
        165: patch(5, 5, (168, 208, 240)),
        166: patch(5, 5, (20, 70, 30)),
        167: patch(5, 5, (28, 84, 36)),
        191: patch(5, 5, (14, 58, 24), highlight=16),
        192: patch(5, 5, (0, 128, 128)),
        199: patch(5, 5, (0, 88, 94)),
        200: cyan_columns((176, 232, 238), (28, 40, 46)),
        203: cyan_columns((208, 250, 255), (24, 34, 40)),
    }
    lit = patch(5, 5, (20, 70, 30))
    lit[2][2] = (70, 230, 80)
    t[190] = lit
    for number, (_, rows) in DIGITS.items():
        t[number] = digit(rows)
    return t


def bmp_bytes(rows):
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) // 4 * 4
    data = bytearray()
    for row in reversed(rows):  # bottom-up
        for r, g, b in row:
            data += bytes((b, g, r))
        data += bytes(stride - width * 3)
    pixels_per_metre = 3780
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data),
                       pixels_per_metre, pixels_per_metre, 0, 0)
    offset = 14 + len(info)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    return header + info + bytes(data)


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "res", "bitmaps")
    os.makedirs(out, exist_ok=True)
    for number, rows in sorted(templates().items()):
        assert all(len(r) == len(rows[0]) for r in rows), number
        with open(os.path.join(out, "%03d.bmp" % number), "wb") as f:
            f.write(bmp_bytes(rows))


if __name__ == "__main__":
    main()

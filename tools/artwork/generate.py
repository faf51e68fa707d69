#!/usr/bin/env python3
"""Draws the window's artwork from the SVG sources beside this script and writes it
to res/: the skin (156), the button pictures, the status panel's pictures, the icons
and the start sound. The output is committed; running this again must give the same
bytes, so every texture comes from fixed seeds, never from chance.

    python3 tools/artwork/generate.py [--preview DIR]

--preview also writes preview pictures (not committed) of the composed window."""

import io
import math
import os
import struct
import subprocess
import sys
import wave
from string import Template

try:
    from PIL import Image, ImageChops, ImageStat
except ImportError:  # A Python without PIL (say a pyenv one): use the system's.
    system = "/usr/bin/python3"
    if os.path.exists(system) and os.path.realpath(sys.executable) != os.path.realpath(system):
        os.execv(system, [system] + sys.argv)
    raise

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
RES = os.path.join(ROOT, "res")

WHITE = (255, 255, 255)
# The status panel's surface; the panel pictures are antialiased against it.
PANEL = (16, 26, 31)
# The socket colour the buttons' rounded corners blend into.
WELL = (11, 10, 9)


def hex_colour(rgb):
    return "#%02x%02x%02x" % tuple(rgb)


def source(name, **params):
    with open(os.path.join(HERE, name), encoding="utf-8") as f:
        return Template(f.read()).substitute(params)


def render(svg, width, height):
    """The SVG text drawn at width x height, as an RGBA image."""
    png = subprocess.run(["rsvg-convert", "-w", str(width), "-h", str(height)],
                         input=svg.encode("utf-8"), stdout=subprocess.PIPE, check=True).stdout
    image = Image.open(io.BytesIO(png)).convert("RGBA")
    assert image.size == (width, height), (image.size, width, height)
    return image


def flatten(image, colour):
    background = Image.new("RGBA", image.size, colour + (255,))
    return Image.alpha_composite(background, image).convert("RGB")


# --- the skin ---------------------------------------------------------------------

def lcg(seed):
    """A small fixed pseudo-random sequence in [0, 1)."""
    state = seed
    while True:
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        yield state / 0x80000000


def tongue(x, width, height, lean, base=230.0):
    """One flame tongue standing on `base`: a drop drawn to a point `height` above."""
    half = width / 2
    top = base - height
    return ("M%.1f %.1f C%.1f %.1f %.1f %.1f %.1f %.1f C%.1f %.1f %.1f %.1f %.1f %.1f Z" % (
        x - half, base,
        x - half, base - height * 0.55, x + lean * 0.3 - half * 0.25, top + height * 0.3,
        x + lean, top,
        x + lean * 0.3 + half * 0.3, top + height * 0.35, x + half, base - height * 0.5,
        x + half, base))


def tongues():
    """Layers of flame tongues across the stats window: tall orange ones behind, then
    ever shorter and paler ones towards the hot base."""
    layers = [  # colour, opacity, count, width range, height range
        ("#ff9a2e", 0.9, 16, (13, 22), (25, 37)),
        ("#ffbe46", 0.85, 21, (11, 18), (16, 28)),
        ("#ffdf82", 0.85, 25, (8, 14), (7, 16)),
        ("#fff1b8", 0.6, 30, (6, 10), (3, 7)),
    ]
    random = lcg(1937)
    lines = []
    for colour, opacity, count, (w0, w1), (h0, h1) in layers:
        step = 220.0 / count
        paths = []
        for i in range(count):
            x = 3 + step * (i + 0.5) + (next(random) - 0.5) * step * 0.6
            w = w0 + (w1 - w0) * next(random)
            h = h0 + (h1 - h0) * next(random)
            lean = (next(random) - 0.5) * 9
            paths.append(tongue(x, w, h, lean))
        lines.append('      <path fill="%s" opacity="%s" d="%s"/>'
                     % (colour, opacity, " ".join(paths)))
    return "\n".join(lines)


def skin():
    svg = source("skin.svg", panel=hex_colour(PANEL), tongues=tongues())
    return flatten(render(svg, 227, 328), WELL)


# --- the window buttons -----------------------------------------------------------

# Picture numbers of each button's states: normal, hover, pressed, disabled.
BUTTONS = [
    ("AUTOPLAY", (150, 151, 152, 164)),
    ("STOP", (153, 154, 155, 159)),
    ("PLAY HINT", (144, 145, 146, 162)),
    ("SHOW HINT", (147, 148, 149, 163)),
    ("COLLAPSE", (138, 139, 140, 160)),
    ("EXPAND", (141, 142, 143, 161)),
]

# The look of a button state: plate gradient, lit and shaded bevel edges, label ink,
# the label's glow and its offset.
STATES = [
    dict(plate_top="#6f685f", plate_bottom="#48433d", edge_a="#978d80", edge_b="#26221f",
         ink="#7fe35c", ink_shadow="#0a1606", glow=0.35, dx=0, grain=0.8, grain_bias=0.1),
    dict(plate_top="#8c847a", plate_bottom="#5f5951", edge_a="#b9ae9f", edge_b="#2e2a26",
         ink="#b0ff86", ink_shadow="#0c1a08", glow=0.7, dx=0, grain=0.8, grain_bias=0.1),
    dict(plate_top="#3c3833", plate_bottom="#4a453f", edge_a="#171412", edge_b="#6b635a",
         ink="#5fbf44", ink_shadow="#050a03", glow=0.15, dx=1, grain=0.8, grain_bias=0.1),
    dict(plate_top="#5d5d5d", plate_bottom="#4b4b4b", edge_a="#767676", edge_b="#2d2d2d",
         ink="#979797", ink_shadow="#2a2a2a", glow=0.0, dx=0, grain=0.5, grain_bias=0.25),
]


def buttons():
    pictures = {}
    for look, (label, numbers) in enumerate(BUTTONS):
        for number, state in zip(numbers, STATES):
            params = dict(state, label=label, seed=20 + look, outline="#0c0a09",
                          x=45 + state["dx"], y=18 + state["dx"])
            del params["dx"]
            pictures[number] = flatten(render(source("button.svg", **params), 90, 28), WELL)
    return pictures


# --- the status panel's pictures --------------------------------------------------

# Below this alpha (of 255) a pixel of a panel picture counts as background: pure white.
ALPHA_MIN = 16

BET = dict(
    one=dict(label="BET ONE", w=77, h=31, top="#f9bf4c", mid="#dc7c18", bottom="#8a3c06",
             rim="#3b2410", edge="#5a2804", ink="#fff3d6", shadow="#4a1c02"),
    max=dict(label="BET MAX", w=77, h=32, top="#ff8466", mid="#c9261c", bottom="#6a0808",
             rim="#3b1612", edge="#4a0404", ink="#fff3d6", shadow="#3a0202"),
)


def bet_svg(look):
    w, h = look["w"], look["h"]
    return source("bet.svg", iw=w - 1, ih=h - 1, fw=w - 5, fh=h - 5, gx=w - 8, gr=w - 3.5,
                  gy=h // 2, tx=w / 2, ty=round(h / 2 + 4.5), **look)


def greyed(image):
    """The unavailable look: grey, dimmer and flatter, alpha kept."""
    r, g, b, a = image.split()
    grey = Image.merge("RGB", (r, g, b)).convert("L").point(lambda v: 24 + v * 58 // 100)
    return Image.merge("RGBA", (grey, grey, grey, a))


def on_panel(image):
    """The picture composited over the panel colour, pure white wherever it is (nearly)
    transparent, and never pure white where it is drawn."""
    drawn = flatten(image, PANEL)
    out = Image.new("RGB", image.size, WHITE)
    mask = image.getchannel("A").point(lambda a: 255 if a >= ALPHA_MIN else 0)
    out.paste(drawn.point(lambda v: min(v, 254)), mask=mask)
    white = sum(1 for p in out.getdata() if p == WHITE)
    clear = mask.histogram()[0]
    assert white == clear, "pure white inside a panel picture"
    return out


def panel_pictures():
    pointer = render(source("pointer.svg"), 23, 23)
    bet_one = render(bet_svg(BET["one"]), 77, 31)
    bet_max = render(bet_svg(BET["max"]), 77, 32)
    skull = render(source("skull.svg", ember=1), 41, 57)
    dead_skull = render(source("skull.svg", ember=0), 41, 57)
    play = render(source("play.svg"), 113, 44)
    return {
        158: on_panel(pointer), 184: on_panel(bet_one), 185: on_panel(bet_max),
        183: on_panel(skull), 195: on_panel(play), 188: on_panel(greyed(bet_one)),
        187: on_panel(greyed(bet_max)), 186: on_panel(greyed(dead_skull)),
    }


# --- icons and the start sound ----------------------------------------------------

ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)


def png_bytes(image):
    out = io.BytesIO()
    image.save(out, "PNG")
    return out.getvalue()


# The sound buttons' icons in the Windows program: 16 pixels at 96 dots per inch, and
# the sizes the other usual scales ask for, each drawn at its size.
BUTTON_ICON_SIZES = (16, 20, 24, 32)


def ico_bytes(images):
    """A Windows icon file holding each RGBA image: 32-bit device-independent bitmaps
    with their AND masks, and the 256-pixel one as PNG, as Windows keeps it."""
    entries = []
    for image in sorted(images, key=lambda i: i.size[0]):
        width, height = image.size
        if width >= 256:
            entries.append((image.size, png_bytes(image)))
            continue
        rgba = image.tobytes()
        pixels = bytearray()
        mask = bytearray()
        mask_stride = (width + 31) // 32 * 4
        for y in reversed(range(height)):
            row = rgba[y * width * 4:(y + 1) * width * 4]
            bits = bytearray(mask_stride)
            for x in range(width):
                r, g, b, a = row[x * 4:x * 4 + 4]
                pixels += bytes((b, g, r, a))
                if a == 0:
                    bits[x // 8] |= 0x80 >> (x % 8)
            mask += bits
        info = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
        entries.append((image.size, info + bytes(pixels) + bytes(mask)))
    out = bytearray(struct.pack("<HHH", 0, 1, len(entries)))
    offset = 6 + 16 * len(entries)
    for (width, height), data in entries:
        out += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in entries:
        out += data
    return bytes(out)


def icons():
    """Icon files by path below res/icons."""
    with open(os.path.join(HERE, "icon.svg"), encoding="utf-8") as f:
        emblem = f.read()
    files = {"128.svg": emblem.encode("utf-8")}
    program = []
    for size in ICON_SIZES:
        # The smallest size has its own drawing on the pixel grid.
        svg = source("icon-16.svg") if size == 16 else emblem
        image = render(svg, size, size)
        program.append(image)
        files["128-%d.png" % size] = png_bytes(image)
    files["128.ico"] = ico_bytes(program)
    for number, name in ((133, "speaker.svg"), (134, "folder.svg")):
        sizes = {size: render(source(name), size, size) for size in BUTTON_ICON_SIZES}
        files["%d.png" % number] = png_bytes(sizes[16])
        files["%d.ico" % number] = ico_bytes(sizes.values())
    return files


RATE = 22050


def chime():
    """The start sound: three bell strokes rising (C6, E6, G6), each a few inharmonic
    partials dying away, as 16-bit mono samples."""
    notes = [(0.0, 1046.5, 0.85), (0.11, 1318.5, 0.8), (0.22, 1568.0, 1.0)]
    partials = [(1.0, 1.0, 1.0), (2.0, 0.45, 1.6), (2.76, 0.25, 2.4), (5.4, 0.12, 4.0)]
    length = int(RATE * 0.9)
    samples = [0.0] * length
    for start, frequency, loudness in notes:
        first = int(start * RATE)
        for i in range(first, length):
            t = (i - first) / RATE
            attack = min(1.0, t / 0.003)
            value = 0.0
            for ratio, level, damping in partials:
                value += (level * math.exp(-t * 5.0 * damping)
                          * math.sin(2 * math.pi * frequency * ratio * t))
            samples[i] += loudness * attack * value
    peak = max(abs(v) for v in samples)
    fade = int(RATE * 0.05)
    out = bytearray()
    for i, v in enumerate(samples):
        v = v / peak * 0.7 * min(1.0, (length - i) / fade)
        out += struct.pack("<h", int(round(v * 32767)))
    return bytes(out)


def wav_bytes(frames):
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)
    return out.getvalue()


# --- invariants -------------------------------------------------------------------

SIZES = {156: (227, 328), 158: (23, 23), 183: (41, 57), 184: (77, 31), 185: (77, 32),
         186: (41, 57), 187: (77, 32), 188: (77, 31), 195: (113, 44)}
SIZES.update((number, (90, 28)) for _, numbers in BUTTONS for number in numbers)
# Bitmaps drawn by tools/bitmaps/generate.py; this script must never write them.
TEMPLATE_BITMAPS = {157, 165, 166, 167, 168, 169, 170, 171, 172, 190, 191, 192, 193, 194,
                    196, 197, 198, 199, 200, 201, 202, 203, 204, 205, 206, 996, 997, 998}
PANEL_AT = (11, 11)
# Where the program draws pictures on the panel (x, y, width, height), panel-relative.
PANEL_PLACES = [(60, 72, 113, 44), (25, 72, 77, 31), (25, 110, 77, 32), (129, 80, 41, 57),
                (25, 60, 23, 23), (25, 98, 23, 23), (129, 68, 23, 23), (60, 60, 23, 23)]
# The program's text rectangles on the skin (left, top, right, bottom; right and bottom
# excluded): the colour of its text and the least contrast the skin must give it.
TEXT_PLACES = [
    ((9, 193, 111, 208), "black", 5.5), ((112, 194, 222, 207), "black", 5.5),
    ((9, 208, 222, 223), "black", 5.5),
    ((9, 309, 152, 326), "white", 10.0), ((168, 309, 227, 324), "white", 10.0),
]


def luminance(rgb):
    def linear(v):
        v /= 255.0
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(v) for v in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def check(bitmaps, sound):
    assert {n: b.size for n, b in bitmaps.items()} == SIZES
    assert not TEMPLATE_BITMAPS & set(bitmaps)

    skin = bitmaps[156]
    for x, y, w, h in PANEL_PLACES:
        left, top = PANEL_AT[0] + x, PANEL_AT[1] + y
        area = skin.crop((left, top, left + w, top + h))
        for channel, (low, high) in zip(PANEL, area.getextrema()):
            assert channel - 2 <= low and high <= channel + 2, ("panel not plain", x, y)
    for (l, t, r, b), ink, least in TEXT_PLACES:
        area = skin.crop((l, t, min(r, skin.width), b)).getdata()
        if ink == "black":
            contrast = (min(luminance(p) for p in area) + 0.05) / 0.05
        else:
            contrast = 1.05 / (max(luminance(p) for p in area) + 0.05)
        assert contrast >= least, ("text hard to read", (l, t), contrast)

    for number in (158, 183, 184, 185, 186, 187, 188, 195):
        w, h = bitmaps[number].size
        corners = [(0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1)]
        assert all(bitmaps[number].getpixel(c) == WHITE for c in corners), number

    pictures = [bitmaps[n].tobytes() for _, numbers in BUTTONS for n in numbers]
    assert len(set(pictures)) == len(pictures), "two button pictures are the same"
    for _, numbers in BUTTONS:
        for i, a in enumerate(numbers):
            for b in numbers[i + 1:]:
                change = ImageStat.Stat(ImageChops.difference(bitmaps[a], bitmaps[b])).mean
                assert sum(change) / 3 >= 4, ("button states too alike", a, b)

    with wave.open(io.BytesIO(sound)) as w:
        assert (w.getnchannels(), w.getsampwidth(), w.getframerate()) == (1, 2, RATE)
        assert 0.5 <= w.getnframes() / RATE <= 1.0
        frames = w.readframes(w.getnframes())
    peak = max(abs(v) for v in struct.unpack("<%dh" % (len(frames) // 2), frames))
    assert 8000 < peak < 32000, peak
    assert len(sound) < 100 * 1024


# --- files ------------------------------------------------------------------------

def bmp_bytes(image):
    """An uncompressed 24-bit BMP: BITMAPINFOHEADER, rows bottom-up, padded to 4 bytes."""
    width, height = image.size
    rgb = image.convert("RGB").tobytes()
    stride = (width * 3 + 3) // 4 * 4
    data = bytearray()
    for y in reversed(range(height)):
        row = rgb[y * width * 3:(y + 1) * width * 3]
        data += bytes(v for i in range(0, len(row), 3) for v in (row[i + 2], row[i + 1], row[i]))
        data += bytes(stride - width * 3)
    pixels_per_metre = 3780
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data),
                       pixels_per_metre, pixels_per_metre, 0, 0)
    offset = 14 + len(info)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    return header + info + bytes(data)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    args = sys.argv[1:]
    preview = args[args.index("--preview") + 1] if "--preview" in args else None
    bitmaps = {156: skin()}
    bitmaps.update(buttons())
    bitmaps.update(panel_pictures())
    sound = wav_bytes(chime())
    check(bitmaps, sound)
    for number, image in sorted(bitmaps.items()):
        write(os.path.join(RES, "bitmaps", "%03d.bmp" % number), bmp_bytes(image))
    for name, data in sorted(icons().items()):
        write(os.path.join(RES, "icons", name), data)
    write(os.path.join(RES, "sounds", "Tarnwick.wav"), sound)
    if preview:
        sys.dont_write_bytecode = True
        sys.path.insert(0, HERE)
        import preview as p
        p.write(preview, bitmaps)


if __name__ == "__main__":
    main()

"""Preview pictures of the composed window for generate.py --preview DIR; they are
for looking at, never committed."""

import os

from PIL import Image, ImageChops, ImageDraw, ImageFont

PANEL_AT = (11, 11)
WELLS = [(16, 237), (117, 237), (16, 273), (117, 273)]
# Sample texts in the program's places: rectangle (right and bottom excluded), colour.
TEXTS = [
    ("Spins: 12", (9, 193, 111, 208), (0, 0, 0)),
    ("Best: 250", (112, 194, 222, 207), (0, 0, 0)),
    ("Tokens: -35", (9, 208, 222, 223), (0, 0, 0)),
    ("Monitoring game...", (9, 309, 152, 326), (255, 255, 255)),
    ("00:12:34", (168, 309, 227, 324), (255, 255, 255)),
]
FONT = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"


def blit_keyed(target, picture, at):
    """Draws the picture with pure white as its transparent colour, as the program does:
    a pixel is drawn when any of its channels is below 255."""
    below = [c.point(lambda v: 255 if v < 255 else 0) for c in picture.split()]
    mask = ImageChops.lighter(ImageChops.lighter(below[0], below[1]), below[2])
    target.paste(picture, at, mask)


def window(bitmaps, panel, buttons):
    image = bitmaps[156].copy()
    for number, (x, y) in panel:
        blit_keyed(image, bitmaps[number], (PANEL_AT[0] + x, PANEL_AT[1] + y))
    for number, at in zip(buttons, WELLS):
        image.paste(bitmaps[number], at)
    draw = ImageDraw.Draw(image)
    font = ImageFont.truetype(FONT, 13)
    for text, (l, t, r, b), colour in TEXTS:
        top, bottom = font.getbbox("Ag")[1], font.getbbox("Ag")[3]
        draw.text((l, t + (b - t - (bottom - top)) // 2 - top), text, font=font, fill=colour)
    return image


def write(out, bitmaps):
    os.makedirs(out, exist_ok=True)
    buttons = (150, 145, 147, 138)
    colour = window(bitmaps, [(183, (129, 80)), (184, (25, 72)), (185, (25, 110)),
                              (158, (25, 60))], buttons)
    play = window(bitmaps, [(195, (60, 72))], (153, 162, 148, 140))
    grey = window(bitmaps, [(186, (129, 80)), (188, (25, 72)), (187, (25, 110))],
                  (164, 159, 163, 141))
    collapsed = colour.crop((0, 232, 227, 328))
    gap = 12
    sheet = Image.new("RGB", (4 * 227 + 5 * gap, 328 + 2 * gap), (200, 200, 204))
    for i, picture in enumerate((colour, play, grey, collapsed)):
        sheet.paste(picture, (gap + i * (227 + gap), gap))
    sheet.save(os.path.join(out, "preview.png"))
    sheet.resize((sheet.width * 3, sheet.height * 3), Image.NEAREST).save(
        os.path.join(out, "preview-3x.png"))
    for name, picture in (("colour", colour), ("play", play), ("grey", grey),
                          ("collapsed", collapsed)):
        picture.resize((picture.width * 3, picture.height * 3), Image.NEAREST).save(
            os.path.join(out, "%s-3x.png" % name))

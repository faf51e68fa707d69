"""Prints a BMP file's size and pixels as PIL decodes it: 'W H' then one line per
row from the top, each pixel as rrggbb."""
import sys

from PIL import Image

with Image.open(sys.argv[1]) as image:
    image = image.convert("RGB")
    width, height = image.size
    print(width, height)
    for y in range(height):
        print(" ".join("%02x%02x%02x" % image.getpixel((x, y)) for x in range(width)))

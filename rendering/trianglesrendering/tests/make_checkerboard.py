#!/usr/bin/env python3
"""make_checkerboard.py PATH M: writes an M x M checkerboard PNG with python3-pil. Texel (x, y) (y = 0 is
the image's first row) has red 40 x + 30, green 40 y + 30 and blue 255 on the dark squares ((x + y) even),
0 on the others, so that every texel differs and the board's orientation can be read back."""
import sys

from PIL import Image


def main():
    path, m = sys.argv[1], int(sys.argv[2])
    image = Image.new("RGBA", (m, m))
    for y in range(m):
        for x in range(m):
            image.putpixel((x, y), (40 * x + 30, 40 * y + 30, 255 if (x + y) % 2 == 0 else 0, 255))
    image.save(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())

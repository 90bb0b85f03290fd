#!/usr/bin/env python3
"""The real-render tests' measurements of their screenshots, one line of numbers each.

The pictures are read with Pillow and every figure is worked out here, so the numbers mean the
same whatever image tools the machine has: ImageMagick's text output is not the same from one
major version to the next. Channels are 0..1 unless a measurement says 0..255, and an AREA is
WIDTHxHEIGHT+X+Y within the picture ("-" for all of it).

usage: measure_png.py MEASUREMENT IMAGE [ARGS...]
  size IMAGE                 FORMAT WIDTH HEIGHT, e.g. "PNG 640 480"
  nonblack IMAGE [AREA]      share of the pixels that are not exactly black
  share IMAGE AREA EXPR...   for each EXPR (Python, over r, g and b), the share of the picture,
                             cut to AREA and scaled down to a quarter by averaging 4 x 4 blocks,
                             whose pixels satisfy it; one line per EXPR
  brightness IMAGE           mean grey level (Rec. 709 luma of the stored values)
  spread IMAGE               standard deviation of that grey level
  green IMAGE CX CY ROWS     orb-green pixels in the top ROWS rows (green ahead of red and of blue
                             by 5 steps of 255): COUNT MEAN_X MEAN_Y FARTHEST_FROM_(CX,CY)
  lit IMAGE                  share of the pixels with any channel at 4 of 255 or more
  versus A B                 PIXELS_OF_A_BRIGHTER MEAN_A MEAN_B DETAIL_A DETAIL_B: a pixel of A is
                             brighter when its channel sum exceeds B's by more than 6; means are
                             of the channels' mean (0..255); detail is the mean step between
                             neighbouring pixels of a row
"""

import math
import re
import sys
from array import array

from PIL import Image

LUMA = (0.212656, 0.715158, 0.072186)


def fail(message):
    print(f"measure_png.py: {message}", file=sys.stderr)
    sys.exit(2)


def load(path):
    try:
        with Image.open(path) as picture:
            picture.load()
            return picture
    except OSError as error:
        fail(f"cannot read {path}: {error}")


def rgb(path):
    return load(path).convert("RGB")


def cut(picture, area):
    if area in ("", "-"):
        return picture
    match = re.fullmatch(r"(\d+)x(\d+)\+(\d+)\+(\d+)", area)
    if not match:
        fail(f"not an area: {area!r} (want WIDTHxHEIGHT+X+Y)")
    w, h, x, y = map(int, match.groups())
    if w == 0 or h == 0 or x + w > picture.width or y + h > picture.height:
        fail(f"area {area} is not inside the {picture.width} x {picture.height} picture")
    return picture.crop((x, y, x + w, y + h))


def number(value):
    return f"{value:.6g}"


def size(path):
    picture = load(path)
    return f"{picture.format} {picture.width} {picture.height}"


def nonblack(path, area="-"):
    picture = cut(rgb(path), area)
    # A pixel is black only when all three channels are 0; one channel alone does not say so.
    raw = picture.tobytes()
    pixels = len(raw) // 3
    dark = sum(1 for i in range(0, len(raw), 3) if not (raw[i] or raw[i + 1] or raw[i + 2]))
    return number((pixels - dark) / pixels)


def share(path, area, *expressions):
    if not expressions:
        fail("share: no expression")
    picture = cut(rgb(path), area)
    if picture.width < 4 or picture.height < 4:
        fail("share: the area is smaller than one 4 x 4 block")
    # Averages kept as floats, so a threshold is met by the block's true mean, not a rounded one.
    bands = [array("f", band.convert("F").reduce(4).tobytes()) for band in picture.split()]
    pixels = list(zip(*(tuple(v / 255 for v in band) for band in bands)))
    lines = []
    for expression in expressions:
        try:
            test = eval(compile(f"lambda r, g, b: {expression}", "<expression>", "eval"), {})
        except SyntaxError as error:
            fail(f"share: not an expression over r, g, b: {expression!r} ({error.msg})")
        lines.append(number(sum(1 for p in pixels if test(*p)) / len(pixels)))
    return "\n".join(lines)


def grey_levels(path):
    raw = rgb(path).tobytes()
    a, b, c = LUMA
    return [(a * raw[i] + b * raw[i + 1] + c * raw[i + 2]) / 255 for i in range(0, len(raw), 3)]


def brightness(path):
    levels = grey_levels(path)
    return number(math.fsum(levels) / len(levels))


def spread(path):
    levels = grey_levels(path)
    mean = math.fsum(levels) / len(levels)
    return number(math.sqrt(math.fsum((v - mean) ** 2 for v in levels) / (len(levels) - 1)))


def green(path, cx, cy, rows):
    picture = rgb(path)
    cx, cy, rows = float(cx), float(cy), int(rows)
    width = picture.width
    raw = picture.tobytes()[: 3 * width * min(rows, picture.height)]
    count, sx, sy, far = 0, 0, 0, 0.0
    for i in range(len(raw) // 3):
        r, g, b = raw[3 * i], raw[3 * i + 1], raw[3 * i + 2]
        if g >= r + 5 and g >= b + 5:
            x, y = i % width, i // width
            count += 1
            sx += x
            sy += y
            far = max(far, math.hypot(x - cx, y - cy))
    mean_x = sx / count if count else -1
    mean_y = sy / count if count else -1
    return f"{count} {mean_x:.1f} {mean_y:.1f} {far:.1f}"


def lit(path):
    raw = rgb(path).tobytes()
    pixels = len(raw) // 3
    bright = sum(1 for i in range(0, len(raw), 3)
                 if raw[i] >= 4 or raw[i + 1] >= 4 or raw[i + 2] >= 4)
    return f"{bright / pixels:.4f}"


def versus(path_a, path_b):
    a, b = rgb(path_a), rgb(path_b)
    if a.size != b.size:
        fail(f"versus: {path_a} is {a.width} x {a.height}, {path_b} {b.width} x {b.height}")
    width = a.width
    raw_a, raw_b = a.tobytes(), b.tobytes()
    n = len(raw_a) // 3
    brighter, sum_a, sum_b, detail_a, detail_b = 0, 0, 0, 0, 0
    last_a = last_b = 0
    for i in range(n):
        la = raw_a[3 * i] + raw_a[3 * i + 1] + raw_a[3 * i + 2]
        lb = raw_b[3 * i] + raw_b[3 * i + 1] + raw_b[3 * i + 2]
        if la > lb + 6:
            brighter += 1
        sum_a += la
        sum_b += lb
        if i % width:
            detail_a += abs(la - last_a)
            detail_b += abs(lb - last_b)
        last_a, last_b = la, lb
    return (f"{brighter} {sum_a / 3 / n:.2f} {sum_b / 3 / n:.2f} {detail_a / 3 / n:.3f} "
            f"{detail_b / 3 / n:.3f}")


MEASUREMENTS = {
    "size": (size, 1, 1),
    "nonblack": (nonblack, 1, 2),
    "share": (share, 3, None),
    "brightness": (brightness, 1, 1),
    "spread": (spread, 1, 1),
    "green": (green, 4, 4),
    "lit": (lit, 1, 1),
    "versus": (versus, 2, 2),
}


def main(argv):
    if not argv or argv[0] not in MEASUREMENTS:
        fail(f"usage: measure_png.py {{{','.join(MEASUREMENTS)}}} IMAGE [ARGS...]")
    measure, least, most = MEASUREMENTS[argv[0]]
    args = argv[1:]
    if len(args) < least or (most is not None and len(args) > most):
        fail(f"{argv[0]}: wrong number of arguments (see the usage at the top of this file)")
    print(measure(*args))


if __name__ == "__main__":
    main(sys.argv[1:])

#!/usr/bin/env python3
"""Writes AppIcon.ico beside this script: the control panel's icon at 48 x 48 and
32 x 32 pixels (32-bit images), drawn here so that the icon is our own.

The picture: a blue rounded square holding a white ring with a short tail, a "Q" for
the server, and three small dots for the copies that join it. Edges are smoothed by
sampling each pixel 4 x 4 times. Standard library only; run it again after a change."""

import math
import os
import struct

SAMPLES = 4
BACKGROUND = (0x1F, 0x5F, 0xA8)
FOREGROUND = (0xFF, 0xFF, 0xFF)
DOTS = (0xFF, 0xC8, 0x3C)


def inside_rounded_square(x, y, size):
    radius = size * 0.22
    cx = min(max(x, radius), size - radius)
    cy = min(max(y, radius), size - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def colour_at(x, y, size):
    """The colour of one sample point, or None outside the icon."""
    if not inside_rounded_square(x, y, size):
        return None
    u, v = x / size, y / size
    # The ring of the "Q".
    r = math.hypot(u - 0.45, v - 0.45)
    if 0.17 <= r <= 0.27:
        return FOREGROUND
    # Its tail, a thick stroke towards the lower right.
    t = ((u - 0.58) + (v - 0.58)) / 2
    d = abs((u - 0.58) - (v - 0.58)) / math.sqrt(2)
    if 0 <= t <= 0.17 and d <= 0.05:
        return FOREGROUND
    # Three dots along the top and right edges.
    for du, dv in ((0.84, 0.18), (0.84, 0.40), (0.62, 0.18)):
        if math.hypot(u - du, v - dv) <= 0.065:
            return DOTS
    return BACKGROUND


def render(size):
    """Rows of (r, g, b, a), top row first."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0]
            covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES, size)
                    if c is not None:
                        covered += 1
                        for i in range(3):
                            acc[i] += c[i]
            if covered == 0:
                row.append((0, 0, 0, 0))
            else:
                alpha = round(255 * covered / (SAMPLES * SAMPLES))
                row.append(tuple(round(a / covered) for a in acc) + (alpha,))
        rows.append(row)
    return rows


def dib(size):
    """One icon image: a BITMAPINFOHEADER, BGRA rows bottom-up, then the AND mask."""
    rows = render(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + pixels + bytes(mask)


def main():
    sizes = (48, 32)
    images = [dib(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "AppIcon.ico")
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the program's icon: a swatch card with three colour chips and an eyedropper across it.

Plain standard library. Shapes are signed distance functions in a unit square, filled by
supersampling, so each size is drawn from the same shapes rather than scaled from a bitmap.
Writes, next to this script, every form the builds use, so that neither build decodes images:

- mainicon.ico, the Windows build's icon: the 256 px image as PNG, the others as 32-bit BGRA
  bitmaps with an AND mask, so the icon also reads on systems that predate PNG icons;
- hicolor/<n>x<n>/apps/mswatchet.png, the icons the native build installs;
- net_wm_icon.inc, the X11 window's _NET_WM_ICON value for the bitmap sizes, included as C++.

The outputs are committed; run it after changing the art: python3 resources/make_icon.py
"""
import math
import os
import struct
import zlib

SIZES = (256, 48, 32, 24, 16)

OUTLINE = (0x2B, 0x2F, 0x3A)
CARD = (0xF6, 0xF4, 0xEE)
CHIPS = ((0xE5, 0x48, 0x3B), (0x3C, 0xAE, 0x63), (0x35, 0x78, 0xD6))
GLASS = (0xD8, 0xEE, 0xF6)
COLLAR = (0x8A, 0x92, 0xA0)
BULB = (0x4A, 0x50, 0x5E)


def rounded_box(x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def sdf(x, y):
        dx, dy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(dx, 0.0), max(dy, 0.0))
        return outside + min(max(dx, dy), 0.0) - r

    return sdf, (x0 - r, y0 - r, x1 + r, y1 + r)


def capsule(ax, ay, bx, by, r):
    vx, vy = bx - ax, by - ay
    length2 = vx * vx + vy * vy

    def sdf(x, y):
        t = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / length2))
        return math.hypot(x - ax - t * vx, y - ay - t * vy) - r

    return sdf, (min(ax, bx) - r, min(ay, by) - r, max(ax, bx) + r, max(ay, by) + r)


def along(t):
    # The eyedropper's axis: tip on the green chip, bulb beyond the card's top right corner.
    tip, end = (0.40, 0.60), (0.92, 0.08)
    return tip[0] + t * (end[0] - tip[0]), tip[1] + t * (end[1] - tip[1])


def layers(size):
    """Bottom to top: (sdf, bounds, colour). Outlines are the same shape grown, drawn first."""
    line = max(0.022, 1.1 / size)  # at least about a pixel wide at small sizes
    out = []

    def outlined(shape_maker, args, colour):
        # Every shape here ends with its corner or end radius: growing it by the line width
        # grows the outline around it evenly.
        grown = list(args)
        if shape_maker is rounded_box:
            grown[:4] = (args[0] - line, args[1] - line, args[2] + line, args[3] + line)
        grown[-1] += line
        out.append((*shape_maker(*grown), OUTLINE))
        out.append((*shape_maker(*args), colour))

    outlined(rounded_box, (0.07, 0.07, 0.76, 0.93, 0.09), CARD)
    for i, colour in enumerate(CHIPS):
        top = 0.14 + i * 0.26
        out.append((*rounded_box(0.14, top, 0.68, top + 0.20, 0.035), colour))

    outlined(capsule, (*along(0.00), *along(0.10), 0.020), GLASS)
    outlined(capsule, (*along(0.06), *along(0.58), 0.050), GLASS)
    out.append((*capsule(*along(0.10), *along(0.30), 0.026), CHIPS[1]))  # sampled colour inside
    outlined(capsule, (*along(0.58), *along(0.66), 0.082), COLLAR)
    outlined(capsule, (*along(0.70), *along(0.95), 0.080), BULB)
    return out


def render(size):
    """Rows of (r, g, b, a) tuples, top row first."""
    shapes = layers(size)
    n = 3 if size > 64 else 8
    offsets = [(k + 0.5) / n for k in range(n)]
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            x0, y0 = px / size, py / size
            hits = [s for s in shapes
                    if s[1][0] <= x0 + 1 / size and x0 <= s[1][2]
                    and s[1][1] <= y0 + 1 / size and y0 <= s[1][3]]
            r = g = b = a = 0.0
            for oy in offsets:
                for ox in offsets:
                    x, y = (px + ox) / size, (py + oy) / size
                    colour = None
                    for sdf, _, c in hits:
                        if sdf(x, y) <= 0:
                            colour = c
                    if colour:
                        r, g, b, a = r + colour[0], g + colour[1], b + colour[2], a + 1
            if a == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((round(r / a), round(g / a), round(b / a), round(255 * a / (n * n))))
        rows.append(row)
    return rows


def png(rows):
    size = len(rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in rows)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def dib(rows):
    size = len(rows)
    mask_stride = (size + 31) // 32 * 4
    pixels = bytearray()
    mask = bytearray()
    for row in reversed(rows):  # bottom-up
        pixels += bytes(v for (r, g, b, a) in row for v in (b, g, r, a))
        bits = bytearray(mask_stride)
        for x, p in enumerate(row):
            if p[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0,
                         len(pixels) + len(mask), 0, 0, 0, 0)
    return header + bytes(pixels) + bytes(mask)


def ico(images):
    offset = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    data = b""
    for size, blob in images:
        side = 0 if size >= 256 else size
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
        data += blob
    return directory + data


def net_wm_icon(images):
    """C++ initialiser text: for each image its width, its height, then 0xAARRGGBB per pixel."""
    lines = ["// Written by make_icon.py; do not edit. _NET_WM_ICON: for each image its width, its",
             "// height, then its pixels as 0xAARRGGBB, rows top first."]
    for rows in images:
        lines.append(f"{len(rows[0])}, {len(rows)},")
        pixels = [f"0x{a:02X}{r:02X}{g:02X}{b:02X}," for row in rows for (r, g, b, a) in row]
        lines += [" ".join(pixels[i:i + 8]) for i in range(0, len(pixels), 8)]
    return "\n".join(lines) + "\n"


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    print(f"wrote {path}")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    rendered = {size: render(size) for size in SIZES}
    write(os.path.join(here, "mainicon.ico"),
          ico([(size, png(rows) if size >= 256 else dib(rows)) for size, rows in rendered.items()]))
    for size, rows in rendered.items():
        write(os.path.join(here, "hicolor", f"{size}x{size}", "apps", "mswatchet.png"), png(rows))
    # The bitmap sizes only: a window manager scales down, and 256 px would add 256 KiB.
    write(os.path.join(here, "net_wm_icon.inc"),
          net_wm_icon([rows for size, rows in rendered.items() if size < 256]).encode())


if __name__ == "__main__":
    main()

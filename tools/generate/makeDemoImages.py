#!/usr/bin/env python3
"""Draws the bundled demo's pictures procedurally and writes them as RGBA PNG files
under data/ (Python's standard library only): the moon, the harbour skyline, a star, a
soft spark, the lighthouse's painted bands, its lamp and the rock of its island, and the
tile pattern of the guide's examples. Run from the repository root: tools/generate/makeDemoImages.py"""
import math
import random
import struct
import zlib


def write_png(path, width, height, pixel):
    """Writes pixel(x, y) -> (r, g, b, a), y from the top, as an 8-bit RGBA PNG."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(max(0, min(255, int(round(v)))) for v in pixel(x, y))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    with open(path, "wb") as out:
        out.write(data + chunk(b"IEND", b""))


def smooth(edge0, edge1, x):
    t = max(0.0, min(1.0, (x - edge0) / (edge1 - edge0)))
    return t * t * (3 - 2 * t)


def moon(x, y):
    size, radius = 128, 50.0
    dx, dy = x + 0.5 - size / 2, y + 0.5 - size / 2
    d = math.hypot(dx, dy)
    disc = 1 - smooth(radius - 1.5, radius + 0.5, d)
    glow = (1 - smooth(radius, size / 2, d)) * 0.35
    shade = 1.0
    for cx, cy, cr in ((-18, -12, 11), (14, 8, 8), (-4, 22, 6), (20, -20, 5)):
        shade -= 0.12 * (1 - smooth(cr - 2, cr + 1, math.hypot(dx - cx, dy - cy)))
    r, g, b = 250 * shade, 240 * shade, 200 * shade
    alpha = disc + (1 - disc) * glow
    return (r, g, b, 255 * alpha)


def make_skyline():
    rng = random.Random(7)
    width, height = 512, 128
    tops = [height] * width
    windows = set()
    x = 0
    while x < width:
        w, h = rng.randint(14, 40), rng.randint(20, 80)
        for i in range(x, min(width, x + w)):
            tops[i] = min(tops[i], height - h)
        for wy in range(height - h + 6, height - 12, 7):
            for wx in range(x + 3, min(width, x + w) - 3, 6):
                if rng.random() < 0.3:
                    windows.add((wx, wy))
        x += w + rng.randint(0, 10)
    for crane in (120, 380):
        for i in range(crane, crane + 3):
            tops[i] = min(tops[i], 8)
    return tops, windows


SKYLINE = make_skyline()


def harbor(x, y):
    tops, windows = SKYLINE
    boom = y in (10, 11) and any(c - 30 <= x <= c + 50 for c in (120, 380))
    if y >= 120:
        wave = 0.5 + 0.5 * math.sin(x * 0.15 + y)
        return (20, 30 + 20 * wave, 60 + 30 * wave, 255)
    if boom or y >= tops[x]:
        for wx, wy in windows:
            if wx <= x < wx + 2 and wy <= y < wy + 3:
                return (255, 210, 120, 255)
        return (12, 14, 28, 255)
    return (0, 0, 0, 0)


def star(x, y):
    dx, dy = x + 0.5 - 16, y + 0.5 - 16
    d = math.hypot(dx, dy)
    core = math.exp(-d * d / 6.0)
    spikes = math.exp(-abs(dx) * 1.2) * math.exp(-abs(dy) / 6) + math.exp(-abs(dy) * 1.2) * math.exp(-abs(dx) / 6)
    a = min(1.0, core + 0.6 * spikes) * (1 - smooth(12, 16, d))
    return (255, 255, 235, 255 * a)


def tiles(x, y):
    u, v = x / 64.0, y / 64.0
    checker = ((x // 16) + (y // 16)) % 2
    ripple = 0.5 + 0.5 * math.sin((u + v) * math.pi * 4)
    base = (40 + 60 * ripple, 120 + 80 * ripple, 200) if checker else (230, 120 + 60 * ripple, 60)
    border = x % 16 in (0, 15) or y % 16 in (0, 15)
    return (255, 255, 255, 255) if border else base + (255,)


def spark(x, y):
    """A soft round glow for particles: white in the middle, fading to nothing at the edge."""
    d = math.hypot(x + 0.5 - 16, y + 0.5 - 16) / 16
    a = math.exp(-d * d * 5.0) * (1 - smooth(0.8, 1.0, d))
    return (255, 255, 255, 255 * a)


def value_noise(x, y, period):
    """Smooth noise that tiles every period pixels, from a few sines of fixed phases."""
    v = 0.0
    for i, (fx, fy, phase) in enumerate(((1, 2, 0.3), (3, 1, 1.7), (2, 5, 2.9), (7, 3, 0.8), (5, 9, 4.1))):
        v += math.sin((fx * x + fy * y) * 2 * math.pi / period + phase) / (i + 1)
    return 0.5 + 0.25 * v


def bands(x, y):
    """The lighthouse's tower: red and white bands of painted stone, weathered, 64 x 128."""
    band = (y // 32) % 2
    course = y % 8 == 0 or (x + (y // 8) * 5) % 16 == 0
    grain = value_noise(x, y, 64)
    base = (178, 40, 36) if band else (226, 222, 208)
    shade = 0.82 + 0.18 * grain - (0.12 if course else 0.0)
    return tuple(c * shade for c in base) + (255,)


def lamp(x, y):
    """The lamp house's glass: warm light with the dark bars of its frame, 32 x 32."""
    bar = x % 16 in (0, 1) or y in (0, 1, 30, 31)
    glow = 0.75 + 0.25 * math.cos((y - 16) / 16 * math.pi / 2)
    return (40, 35, 30, 255) if bar else (255, 225 * glow, 140 * glow, 255)


def rock(x, y):
    """Weathered rock for the island, 64 x 64, tiling."""
    n = value_noise(x, y, 64) * 0.7 + value_noise(x * 3, y * 3, 64) * 0.3
    return (70 + 60 * n, 66 + 52 * n, 60 + 40 * n, 255)


if __name__ == "__main__":
    write_png("data/moon.png", 128, 128, moon)
    write_png("data/harbor.png", 512, 128, harbor)
    write_png("data/star.png", 32, 32, star)
    write_png("data/tiles.png", 64, 64, tiles)
    write_png("data/spark.png", 32, 32, spark)
    write_png("data/bands.png", 64, 128, bands)
    write_png("data/lamp.png", 32, 32, lamp)
    write_png("data/rock.png", 64, 64, rock)

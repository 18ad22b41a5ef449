#!/usr/bin/env python3
"""Compares two captures of the same range (frame_NNNNN.png files and music.wav), for
example the Linux and the Windows build's: same frame count, same music bytes, and
frames that are the same bytes or else differ in few pixels by little. PNG files are
decoded with tools/pngReference.py (Python's zlib only).

Usage: tools/compareCaptures.py DIR_A DIR_B [MAX_DIFFERING_FRACTION [MAX_CHANNEL_DIFFERENCE]]
Prints one line per differing frame and a summary; exit status 1 when a bound is broken.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngReference import decode  # noqa: E402


def frames(directory):
    return sorted(name for name in os.listdir(directory) if name.startswith("frame_") and name.endswith(".png"))


def read(path):
    with open(path, "rb") as file:
        return file.read()


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    first, second = sys.argv[1], sys.argv[2]
    max_fraction = float(sys.argv[3]) if len(sys.argv) > 3 else 0.0
    max_difference = int(sys.argv[4]) if len(sys.argv) > 4 else 0
    names = frames(first)
    if not names or names != frames(second):
        print("frame lists differ: %d against %d frames" % (len(names), len(frames(second))))
        return 1
    ok = True
    for music in ("music.wav",):
        a, b = os.path.join(first, music), os.path.join(second, music)
        if os.path.exists(a) != os.path.exists(b) or (os.path.exists(a) and read(a) != read(b)):
            print("%s differs" % music)
            ok = False
    identical, worst_fraction, worst_difference = 0, 0.0, 0
    for name in names:
        a, b = read(os.path.join(first, name)), read(os.path.join(second, name))
        if a == b:
            identical += 1
            continue
        width, height, pixels_a = decode(a)
        width_b, height_b, pixels_b = decode(b)
        if (width, height) != (width_b, height_b):
            print("%s: size %dx%d against %dx%d" % (name, width, height, width_b, height_b))
            ok = False
            continue
        differing, largest = 0, 0
        for row_a, row_b in zip(pixels_a, pixels_b):
            for p, q in zip(row_a, row_b):
                if p != q:
                    differing += 1
                    largest = max(largest, max(abs(x - y) for x, y in zip(p, q)))
        fraction = differing / float(width * height)
        worst_fraction, worst_difference = max(worst_fraction, fraction), max(worst_difference, largest)
        print("%s: %d of %d pixels differ (%.4f%%), by at most %d" % (name, differing, width * height,
                                                                       100 * fraction, largest))
        if fraction > max_fraction or largest > max_difference:
            ok = False
    print("%d frames, %d identical; worst frame %.4f%% of pixels differ, largest channel difference %d"
          % (len(names), identical, 100 * worst_fraction, worst_difference))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())

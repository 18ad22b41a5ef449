#!/usr/bin/env python3
"""Compares two captures of the same range (frame_NNNNN.png files and music.wav), for
example the Linux and the Windows build's: the same frame list, frames that are the same
bytes or else differ in few pixels by little, and music with the same header whose
16-bit samples are the same or else differ in few samples by little. PNG files are
decoded with tools/dev/pngReference.py (Python's zlib only).

Usage: tools/dev/compareCaptures.py DIR_A DIR_B [--pixel-fraction F] [--pixel-difference N]
                                            [--sample-fraction F] [--sample-difference N]
(the bounds are 0 by default: byte-identical captures). Prints what differs and a
summary; exit status 1 when a bound is broken.
"""
import argparse
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngReference import decode  # noqa: E402


def frames(directory):
    return sorted(name for name in os.listdir(directory) if name.startswith("frame_") and name.endswith(".png"))


def read(path):
    with open(path, "rb") as file:
        return file.read()


def compare_music(first, second, max_fraction, max_difference):
    """Compares the music files; True when they agree within the bounds."""
    a, b = os.path.join(first, "music.wav"), os.path.join(second, "music.wav")
    if not os.path.exists(a) and not os.path.exists(b):
        print("music: none in either capture")
        return True
    if os.path.exists(a) != os.path.exists(b):
        print("music: only in one capture")
        return False
    a, b = read(a), read(b)
    if a == b:
        print("music: identical (%d bytes)" % len(a))
        return True
    if len(a) != len(b) or a[:44] != b[:44] or (len(a) - 44) % 2:
        print("music: lengths or headers differ")
        return False
    count = (len(a) - 44) // 2
    samples_a = struct.unpack("<%dh" % count, a[44:])
    samples_b = struct.unpack("<%dh" % count, b[44:])
    differing = [abs(x - y) for x, y in zip(samples_a, samples_b) if x != y]
    fraction = len(differing) / float(count)
    print("music: %d of %d samples differ (%.4f%%), by at most %d" % (len(differing), count, 100 * fraction,
                                                                      max(differing)))
    return fraction <= max_fraction and max(differing) <= max_difference


def compare_frame(path_a, path_b, max_fraction, max_difference):
    """Compares one frame; (identical, fraction, largest difference, within bounds)."""
    a, b = read(path_a), read(path_b)
    if a == b:
        return True, 0.0, 0, True
    width, height, pixels_a = decode(a)
    width_b, height_b, pixels_b = decode(b)
    if (width, height) != (width_b, height_b):
        print("%s: size %dx%d against %dx%d" % (os.path.basename(path_a), width, height, width_b, height_b))
        return False, 1.0, 255, False
    differing, largest = 0, 0
    for row_a, row_b in zip(pixels_a, pixels_b):
        for p, q in zip(row_a, row_b):
            if p != q:
                differing += 1
                largest = max(largest, max(abs(x - y) for x, y in zip(p, q)))
    fraction = differing / float(width * height)
    print("%s: %d of %d pixels differ (%.4f%%), by at most %d" % (os.path.basename(path_a), differing,
                                                                   width * height, 100 * fraction, largest))
    return False, fraction, largest, fraction <= max_fraction and largest <= max_difference


def main():
    parser = argparse.ArgumentParser(description="Compares two captures of the same range.")
    parser.add_argument("first")
    parser.add_argument("second")
    parser.add_argument("--pixel-fraction", type=float, default=0.0)
    parser.add_argument("--pixel-difference", type=int, default=0)
    parser.add_argument("--sample-fraction", type=float, default=0.0)
    parser.add_argument("--sample-difference", type=int, default=0)
    args = parser.parse_args()
    names = frames(args.first)
    if not names or names != frames(args.second):
        print("frame lists differ: %d against %d frames" % (len(names), len(frames(args.second))))
        return 1
    ok = compare_music(args.first, args.second, args.sample_fraction, args.sample_difference)
    identical, worst_fraction, worst_difference = 0, 0.0, 0
    for name in names:
        same, fraction, largest, within = compare_frame(os.path.join(args.first, name),
                                                        os.path.join(args.second, name),
                                                        args.pixel_fraction, args.pixel_difference)
        identical += same
        worst_fraction, worst_difference = max(worst_fraction, fraction), max(worst_difference, largest)
        ok = ok and within
    print("frames: %d, %d identical; worst frame %.4f%% of pixels differ, largest channel difference %d"
          % (len(names), identical, 100 * worst_fraction, worst_difference))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())

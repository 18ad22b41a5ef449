#!/usr/bin/env python3
"""Writes reference pixels for the PNG test images, decoded here with Python's zlib only,
independently of the engine's libpng loader.

Each image becomes one line of reference.txt:
  <file> <width> <height> <crc32> <top-left> <top-right> <centre> <bottom-left>
with the CRC-32 of the 8-bit RGBA pixels, top row first, and four RGBA pixels in hex;
a file the decoder must refuse becomes "<file> refused <reason>".

The RGBA is what the engine promises: 16-bit samples keep their high byte, gray of
1, 2 and 4 bits is scaled to 8 bits, palettes are looked up, a tRNS colour (compared
at the file's own depth) becomes transparent and the rest opaque; gamma, background
and significant-bit chunks change nothing.

Usage: tools/dev/pngReference.py DIRECTORY  (writes DIRECTORY/reference.txt)
"""
import os
import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
VALID_DEPTHS = {0: (1, 2, 4, 8, 16), 2: (8, 16), 3: (1, 2, 4, 8), 4: (8, 16), 6: (8, 16)}
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


class Refused(Exception):
    pass


def read_chunks(data):
    if data[:8] != SIGNATURE:
        raise Refused("signature")
    at, chunks = 8, []
    while at + 12 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        (crc,) = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        critical = not (kind[0] & 0x20)
        if zlib.crc32(kind + body) != crc and critical:
            raise Refused("crc-" + kind.decode("latin-1"))
        chunks.append((kind, body))
        at += 12 + length
        if kind == b"IEND":
            break
    return chunks


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def unfilter(raw, at, width, height, bpp, bits_per_pixel):
    """Returns the unfiltered rows of one (sub)image and the offset after it."""
    stride = (width * bits_per_pixel + 7) // 8
    rows, previous = [], bytearray(stride)
    for _ in range(height):
        if at + 1 + stride > len(raw):
            raise Refused("short-data")
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = previous[i], previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + ((a + b) >> 1)) & 255
            elif kind == 4:
                line[i] = (line[i] + paeth(a, b, c)) & 255
            elif kind != 0:
                raise Refused("filter")
        rows.append(line)
        previous = line
    return rows, at


def samples(line, width, depth, channels):
    """Splits one row into per-pixel tuples of samples at the file's depth."""
    values = []
    if depth == 16:
        values = [line[i] << 8 | line[i + 1] for i in range(0, width * channels * 2, 2)]
    elif depth == 8:
        values = list(line[:width * channels])
    else:
        per_byte = 8 // depth
        for i in range(width * channels):
            byte = line[i // per_byte]
            shift = 8 - depth * (i % per_byte + 1)
            values.append((byte >> shift) & ((1 << depth) - 1))
    return [tuple(values[i * channels:(i + 1) * channels]) for i in range(width)]


def to_rgba(pixel, header, palette, trns):
    color_type, depth = header
    eight = (lambda v: v >> 8) if depth == 16 else (lambda v: v * 255 // ((1 << depth) - 1))
    if color_type == 3:
        index = pixel[0]
        r, g, b = palette[index] if index < len(palette) else (0, 0, 0)
        alpha = trns[index] if trns is not None and index < len(trns) else 255
        return (r, g, b, alpha)
    if color_type == 0:
        alpha = 0 if trns is not None and pixel[0] == trns else 255
        v = eight(pixel[0])
        return (v, v, v, alpha)
    if color_type == 2:
        alpha = 0 if trns is not None and tuple(pixel) == trns else 255
        return tuple(eight(v) for v in pixel) + (alpha,)
    if color_type == 4:
        v = eight(pixel[0])
        return (v, v, v, eight(pixel[1]))
    return tuple(eight(v) for v in pixel)


def parse_trns(color_type, body, palette):
    if color_type == 3:
        return list(body)
    if color_type == 0:
        return struct.unpack(">H", body[:2])[0]
    if color_type == 2:
        return struct.unpack(">HHH", body[:6])
    return None


def decode(data):
    chunks = read_chunks(data)
    if not chunks or chunks[0][0] != b"IHDR" or len(chunks[0][1]) != 13:
        raise Refused("ihdr")
    width, height, depth, color_type, compression, filtering, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    if color_type not in VALID_DEPTHS or depth not in VALID_DEPTHS[color_type]:
        raise Refused("format")
    if compression or filtering or interlace > 1 or not width or not height:
        raise Refused("header")
    palette, trns, idat = [], None, b""
    for kind, body in chunks[1:]:
        if kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body) - 2, 3)]
        elif kind == b"tRNS":
            trns = parse_trns(color_type, body, palette)
        elif kind == b"IDAT":
            idat += body
    if not idat:
        raise Refused("no-idat")
    if color_type == 3 and not palette:
        raise Refused("no-palette")
    try:
        raw = zlib.decompress(idat)
    except zlib.error:
        raise Refused("zlib")
    channels = CHANNELS[color_type]
    bits_per_pixel = depth * channels
    bpp = max(1, bits_per_pixel // 8)
    image = [[None] * width for _ in range(height)]
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    at = 0
    for x0, y0, dx, dy in passes:
        pass_width, pass_height = (width - x0 + dx - 1) // dx, (height - y0 + dy - 1) // dy
        if pass_width <= 0 or pass_height <= 0:
            continue
        rows, at = unfilter(raw, at, pass_width, pass_height, bpp, bits_per_pixel)
        for j, line in enumerate(rows):
            for i, pixel in enumerate(samples(line, pass_width, depth, channels)):
                image[y0 + j * dy][x0 + i * dx] = to_rgba(pixel, (color_type, depth), palette, trns)
    return width, height, image


def describe(name, data):
    try:
        width, height, image = decode(data)
    except Refused as reason:
        return "%s refused %s" % (name, reason)
    rgba = bytes(v for row in image for pixel in row for v in pixel)
    hexed = lambda p: "%02x%02x%02x%02x" % p
    picks = [image[0][0], image[0][width - 1], image[height // 2][width // 2], image[height - 1][0]]
    return "%s %d %d %08x %s" % (name, width, height, zlib.crc32(rgba), " ".join(hexed(p) for p in picks))


def main():
    directory = sys.argv[1]
    lines = []
    for name in sorted(os.listdir(directory)):
        if name.endswith(".png"):
            with open(os.path.join(directory, name), "rb") as handle:
                lines.append(describe(name, handle.read()))
    with open(os.path.join(directory, "reference.txt"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()

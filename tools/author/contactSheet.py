#!/usr/bin/env python3
"""Lays captured frames out as a contact sheet: one thumbnail per picked frame, in rows.

Reads the engine's capture PNGs (8-bit RGB, not interlaced) with Python's zlib only,
shrinks each by an integer factor (box filter) and writes one RGB PNG.

Usage: tools/author/contactSheet.py OUTPUT.png COLUMNS SHRINK FRAME.png...
"""
import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
GAP = 4  # pixels between thumbnails and around the sheet
BACKGROUND = (24, 24, 28)


def read_png(path):
    """Returns width, height and rows of RGB bytes of an 8-bit RGB PNG."""
    data = open(path, "rb").read()
    if not data.startswith(SIGNATURE):
        raise ValueError(path + ": not a PNG")
    offset, idat, header = 8, b"", None
    while offset < len(data):
        length, kind = struct.unpack(">I4s", data[offset:offset + 8])
        body = data[offset + 8:offset + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        offset += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour != 2 or interlace:
        raise ValueError(path + ": not an 8-bit RGB PNG without interlacing")
    raw = zlib.decompress(idat)
    stride, rows, previous = width * 3, [], bytearray(width * 3)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - 3] if x >= 3 else 0
            b = previous[x]
            c = previous[x - 3] if x >= 3 else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        previous = line
    return width, height, rows


def shrink(width, height, rows, factor):
    """Averages factor x factor blocks."""
    out = []
    for y in range(height // factor):
        line = bytearray()
        for x in range(width // factor):
            for channel in range(3):
                total = 0
                for dy in range(factor):
                    row = rows[y * factor + dy]
                    for dx in range(factor):
                        total += row[(x * factor + dx) * 3 + channel]
                line.append(total // (factor * factor))
        out.append(line)
    return width // factor, height // factor, out


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    with open(path, "wb") as out:
        out.write(SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                  chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    output, columns, factor, frames = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4:]
    thumbs = [shrink(*read_png(frame), factor) for frame in frames]
    thumb_width, thumb_height = thumbs[0][0], thumbs[0][1]
    grid_rows = (len(thumbs) + columns - 1) // columns
    width = GAP + columns * (thumb_width + GAP)
    height = GAP + grid_rows * (thumb_height + GAP)
    sheet = [bytearray(bytes(BACKGROUND) * width) for _ in range(height)]
    for index, (_, _, rows) in enumerate(thumbs):
        left = GAP + (index % columns) * (thumb_width + GAP)
        top = GAP + (index // columns) * (thumb_height + GAP)
        for y, row in enumerate(rows):
            sheet[top + y][left * 3:(left + thumb_width) * 3] = row
    write_png(output, width, height, sheet)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the bundled demo's line drawing of the coast as a spline file, data/splines/coast.dat,
in the spline editor's format on its 640 x 360 canvas (Python's standard library only): the
horizon, the headland, the lighthouse on it, the moon, a sailing boat, waves, gulls and the
lamp's beams, in the order the demo draws them. Run from the repository root:
tools/generate/makeDemoSplines.py"""
import math
import struct

STEP = 16.0  # pixels between the points of a stroke, as the editor's key 4 spaces them


def polyline(corners, step=STEP):
    """The points along straight lines through the corners, about step pixels apart."""
    points = [corners[0]]
    for (x0, y0), (x1, y1) in zip(corners, corners[1:]):
        count = max(1, int(math.hypot(x1 - x0, y1 - y0) / step))
        points += [(x0 + (x1 - x0) * i / count, y0 + (y1 - y0) * i / count) for i in range(1, count + 1)]
    return points


def arc(cx, cy, rx, ry, start, end, count):
    """count + 1 points on an elliptic arc from angle start to end, in degrees."""
    return [(cx + rx * math.cos(math.radians(start + (end - start) * i / count)),
             cy + ry * math.sin(math.radians(start + (end - start) * i / count))) for i in range(count + 1)]


def strokes():
    """Every stroke of the drawing as (width, points)."""
    drawing = [
        (2, polyline([(300, 150), (640, 150)], 16)),
        (3, polyline([(0, 112), (40, 140), (90, 184), (130, 199), (175, 203), (205, 195), (230, 170),
                      (250, 142), (275, 124), (320, 113)])),
        (3, polyline([(149, 202), (154, 268), (166, 268), (171, 202)], 6)),
        (2, polyline([(144, 270), (176, 270)], 6)),
        (2, polyline([(152, 271), (152, 287), (168, 287), (168, 271)], 4)),
        (3, polyline([(146, 289), (160, 304), (174, 289)], 4)),
        (2, arc(540, 285, 26, 26, 90, 450, 28)),
        (3, polyline([(372, 122), (388, 106), (446, 106), (462, 122)], 6)),
        (2, polyline([(418, 107), (418, 178)], 6)),
        (2, polyline([(422, 174), (452, 124), (422, 118)], 6)),
    ]
    for row, y in enumerate((92, 70, 46, 22)):
        for x in range(330 + row * 30 % 60, 640, 110):
            drawing.append((2, arc(x + 18, y, 18, 6, 180, 360, 8)))
    for x, y in ((470, 230), (500, 246), (520, 222)):
        drawing.append((2, polyline([(x - 8, y + 5), (x, y), (x + 8, y + 5)], 3)))
    drawing.append((2, polyline([(170, 280), (640, 330)], 20)))
    drawing.append((2, polyline([(170, 278), (640, 236)], 20)))
    return drawing


def record(width, points):
    """One stroke in the file's form: point count, width, the first point, then each point as
    the previous one minus it."""
    data = struct.pack("<ii", len(points), width) + struct.pack("<ff", *points[0])
    for (px, py), (x, y) in zip(points, points[1:]):
        data += struct.pack("<ff", px - x, py - y)
    return data


if __name__ == "__main__":
    with open("data/splines/coast.dat", "wb") as out:
        out.write(b"".join(record(width, points) for width, points in strokes()))

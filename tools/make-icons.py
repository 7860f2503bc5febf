#!/usr/bin/env python3
"""Draws the four ticket icons of the slide-out panels and the program's
desktop icon as PNG files.

Standard library only: each icon is a list of simple shapes (thick lines,
polygons, rectangles) rasterised with 4 x 4 supersampling.

    python3 tools/make-icons.py [output folder, default: images]
"""
import os
import struct
import sys
import zlib

SIZE = 64
SAMPLES = 4
WHITE = (255, 255, 255, 255)
DARK = (40, 40, 40, 255)


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0.0 if length == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length))
    cx, cy = ax + t * dx, ay + t * dy
    return ((px - cx) ** 2 + (py - cy) ** 2) ** 0.5


def line(points, width):
    """A polyline with round joins and caps."""
    half = width / 2.0
    segments = list(zip(points, points[1:]))

    def inside(x, y):
        return any(segment_distance(x, y, a[0], a[1], b[0], b[1]) <= half for a, b in segments)
    return inside


def polygon(points):
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    return inside


def ring(cx, cy, radius, width):
    half = width / 2.0

    def inside(x, y):
        return abs(((x - cx) ** 2 + (y - cy) ** 2) ** 0.5 - radius) <= half
    return inside


def rounded_rect(left, top, right, bottom, radius):
    def inside(x, y):
        if not (left <= x <= right and top <= y <= bottom):
            return False
        cx = min(max(x, left + radius), right - radius)
        cy = min(max(y, top + radius), bottom - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius
    return inside


def render(shapes):
    pixels = []
    for row in range(SIZE):
        for column in range(SIZE):
            red = green = blue = alpha = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = column + (sx + 0.5) / SAMPLES
                    y = row + (sy + 0.5) / SAMPLES
                    colour = None
                    for inside, shape_colour in shapes:  # later shapes paint over earlier ones
                        if inside(x, y):
                            colour = shape_colour
                    if colour is not None:
                        a = colour[3] / 255.0
                        red += colour[0] * a
                        green += colour[1] * a
                        blue += colour[2] * a
                        alpha += a
            count = SAMPLES * SAMPLES
            if alpha > 0:
                pixels.append((round(red / alpha), round(green / alpha), round(blue / alpha),
                               round(255 * alpha / count)))
            else:
                pixels.append((0, 0, 0, 0))
    return pixels


def write_png(path, pixels):
    raw = bytearray()
    for row in range(SIZE):
        raw.append(0)
        for r, g, b, a in pixels[row * SIZE:(row + 1) * SIZE]:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


def code_icon():
    # "</>": two angle brackets and a slash.
    return [
        (line([(22, 16), (7, 32), (22, 48)], 6.5), WHITE),
        (line([(42, 16), (57, 32), (42, 48)], 6.5), WHITE),
        (line([(36, 12), (28, 52)], 5.5), WHITE),
    ]


def save_icon():
    # A floppy disk: body with a cut corner, a shutter on top and a label below.
    return [
        (polygon([(8, 8), (48, 8), (56, 16), (56, 56), (8, 56)]), WHITE),
        (rounded_rect(18, 8, 44, 24, 1.5), DARK),
        (rounded_rect(35, 11, 40, 21, 1), WHITE),
        (rounded_rect(15, 34, 49, 52, 2), DARK),
        (line([(20, 40), (44, 40)], 2), WHITE),
        (line([(20, 46), (38, 46)], 2), WHITE),
    ]


def play_icon():
    # A triangle pointing right, with rounded corners.
    corners = [(18, 10), (54, 32), (18, 54)]
    return [
        (polygon(corners), WHITE),
        (line(corners + [corners[0]], 5), WHITE),
    ]


def flight_icon():
    # A quadcopter seen from above: crossed arms, four rotor rings, the body.
    rotors = [(14, 14), (50, 14), (14, 50), (50, 50)]
    return [
        (line([(15, 15), (49, 49)], 6), WHITE),
        (line([(49, 15), (15, 49)], 6), WHITE),
    ] + [(ring(x, y, 10.5, 4.5), WHITE) for x, y in rotors] + [
        (rounded_rect(23, 23, 41, 41, 5), WHITE),
    ]


def studio_icon():
    # The program's icon for the desktop menu: "</>" on an orange tile.
    orange = (232, 144, 70, 255)
    return [
        (rounded_rect(2, 2, 62, 62, 12), orange),
        (line([(23, 19), (11, 32), (23, 45)], 5.5), WHITE),
        (line([(41, 19), (53, 32), (41, 45)], 5.5), WHITE),
        (line([(35, 15), (29, 49)], 5), WHITE),
    ]


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "images"
    os.makedirs(folder, exist_ok=True)
    for name, shapes in (("code_icon.png", code_icon()),
                         ("save_icon.png", save_icon()),
                         ("play_icon.png", play_icon()),
                         ("flight_icon.png", flight_icon()),
                         ("kivorastudio.png", studio_icon())):
        write_png(os.path.join(folder, name), render(shapes))
        print(os.path.join(folder, name))


if __name__ == "__main__":
    main()

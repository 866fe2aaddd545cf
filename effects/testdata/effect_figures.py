#!/usr/bin/env python3
"""Figures for the effect tests, worked from the drawing rules alone (not from our code).

Bevel frames: ring k is two polylines on the rectangle shrunk by k (Right and Bottom taken
one in first): the top colour along (L, B), (L, T), (Rt, T), then the bottom colour along
(Rt, T), (Rt, B), (L - 1, B). A polyline paints every point of each segment from its start
towards its end, the end left out (a segment of no length paints nothing). All Width rings
are drawn: past the middle they cross over and go on outwards, also out of the rectangle;
only the canvas's edge cuts them. An empty or inverted rectangle is no exception.

Gradients, the centred vertical kind: Step = 1 / ((W - 1) div 2); t runs from 0 at column
W div 2 towards column 0, then from 0 at column W div 2 + 1 towards column W - 1, growing by
repeated addition of Step (doubles, as Python's floats are); each channel becomes
Round(c * t + (1 - t) * k), halves to even, clamped to 0..255.

Run it to print the tables the tests hold:  python3 effects/testdata/effect_figures.py
"""


def segment(a, b):
    (x0, y0), (x1, y1) = a, b
    dx = (x1 > x0) - (x1 < x0)
    dy = (y1 > y0) - (y1 < y0)
    points = []
    x, y = x0, y0
    while (x, y) != (x1, y1):
        points.append((x, y))
        x, y = x + dx, y + dy
    return points


def polyline(vertices):
    points = set()
    for a, b in zip(vertices, vertices[1:]):
        points.update(segment(a, b))
    return points


def bevel(canvas_w, canvas_h, rect, width):
    left, top, right, bottom = rect
    grid = [['.'] * canvas_w for _ in range(canvas_h)]
    l, t, r, b = left, top, right - 1, bottom - 1
    for _ in range(width):
        upper = polyline([(l, b), (l, t), (r, t)])
        lower = polyline([(r, t), (r, b), (l - 1, b)])
        for colour, points in (('T', upper), ('B', lower)):
            for x, y in points:
                if 0 <= x < canvas_w and 0 <= y < canvas_h:
                    grid[y][x] = colour
        l, t, r, b = l + 1, t + 1, r - 1, b - 1
    return [''.join(row) for row in grid]


def vcenter(picture, colour):
    """picture: one row of (r, g, b); colour: (r, g, b). Returns the new row."""
    w = len(picture)
    step = 1.0 / ((w - 1) // 2)
    weights = [None] * w
    t = 0.0
    for x in range(w // 2, -1, -1):
        weights[x] = t
        t += step
    t = 0.0
    for x in range(w // 2 + 1, w):
        weights[x] = t
        t += step
    out = []
    for x, pixel in enumerate(picture):
        t = weights[x]
        out.append(tuple(min(255, max(0, round(c * t + (1 - t) * k))) for c, k in zip(pixel, colour)))
    return out


BEVELS = [
    # canvas, rectangle, width
    ((6, 5), (0, 0, 6, 5), 3),
    ((6, 5), (0, 0, 6, 5), 4),
    ((6, 5), (0, 0, 6, 5), 9),
    ((6, 5), (0, 0, 6, 5), 40),  # the rings past the sixth lie beyond the canvas
    ((6, 5), (1, 1, 5, 4), 9),
    ((6, 5), (0, 1, 6, 3), 5),
    ((6, 5), (2, 0, 4, 5), 5),
    ((6, 5), (3, 3, 3, 5), 2),  # empty: no width
    ((6, 5), (4, 1, 2, 3), 1),  # inverted: Right left of Left
    ((6, 5), (4, 1, 2, 3), 3),
    ((6, 4), (5, 5, 1, -1), 1),  # a 6 x 4 progress panel's frame set in by 5
]

# A focus button's whole picture, no caption, not pressed: its raised frame (InnerColor 'T',
# OuterColor 'B') of FrameWidth on the client rectangle, the off-screen bitmap one pixel
# larger than the button, of which the button's own size shows.
FOCUS_BUTTONS = [
    # width, height, frame width
    (75, 25, 30),
]

GRADIENTS = [
    # width, picture grey (or r, g, b), colour (r, g, b)
    (4, (100, 100, 100), (40, 40, 40)),
    (4, (200, 10, 100), (100, 100, 100)),
    (4, (100, 100, 100), (40, 200, 0)),
    (6, (90, 90, 90), (0, 0, 0)),
    (8, (90, 90, 90), (0, 0, 0)),
    (8, (200, 200, 200), (10, 10, 10)),
]


def main():
    print('// Bevel frames: canvas, rectangle, width, map')
    for (cw, ch), rect, width in BEVELS:
        rows = ', '.join('"%s"' % r for r in bevel(cw, ch, rect, width))
        print('{%d, %d, Rect(%d, %d, %d, %d), %d, {%s}},' % ((cw, ch) + rect + (width, rows)))
    print('// Focus buttons: width, height, frame width, then the picture row by row')
    for w, h, frame in FOCUS_BUTTONS:
        print('// %d x %d, FrameWidth %d' % (w, h, frame))
        shown = [row[:w] for row in bevel(w + 1, h + 1, (0, 0, w, h), frame)[:h]]
        print(',\n'.join('"%s"' % r for r in shown))
    print('// Centred gradients on even widths: width, picture, colour, row (r, g, b)')
    for w, pixel, colour in GRADIENTS:
        row = vcenter([pixel] * w, colour)
        cells = ', '.join('{%d, %d, %d}' % p for p in row)
        print('{%d, {%d, %d, %d}, {%d, %d, %d}, {%s}},' % ((w,) + pixel + colour + (cells,)))


if __name__ == '__main__':
    main()

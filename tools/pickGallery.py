#!/usr/bin/env python3
"""Proposes the page's gallery: renders many candidate views with
kalmeron-render across the plane (regions, zooms, first steps), scores each
picture by what makes it worth looking at, and writes the best that are no
near-copies of each other to data/gallery.txt, keeping the titles of views
already there; a person then keeps about a dozen, and titles them.

  python3 tools/pickGallery.py build/kalmeron-render [--out data/gallery.txt]
      [--count 20] [--candidates 1500] [--seed 28] [--sheet DIR]

The score of a picture (its 640x480 colour indices):
  - spread:   the entropy of its colour histogram, and how far its most
              common colour stays below half of the picture;
  - scales:   one-colour shapes of every size at 160x120, a few large,
              some middling, many small; neighbouring pixels that differ
              at full size near an eighth (noise differs everywhere, a
              flat picture nowhere), and not much of the area in specks;
  - both:     a share of black (where nearby orbits part) near a third,
              beside the bands of colour where they close, in many
              regions of each (seen at 160x120), not one black side;
  - coverage: the share of its 8x6 tiles that hold more than one colour
              in earnest, so that the interest fills the picture rather
              than one corner.
A first round samples the plane at random; a second zooms into the best
of the first, as a visitor would. The proposals are taken best first, skipping
any view that is a near-copy of one taken: one that overlaps it in the
plane at a like zoom, or sits near it at a like zoom, or whose picture
looks the same at 40x30.
--sheet DIR keeps the chosen pictures there (and a contact sheet, with
ImageMagick's montage) to look at."""
import argparse
import concurrent.futures
import math
import operator
import os
import random
import shutil
import struct
import subprocess
import sys
import zlib

WIDTH, HEIGHT = 640, 480
NIBBLES = [bytes((b >> 4, b & 15)) for b in range(256)]


def indicesOfPng(data):
    """The colour indices of an 8-bit-or-less indexed PNG, row by row."""
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError('not a PNG')
    position, idat = 8, []
    while position < len(data):
        length, kind = struct.unpack('>I4s', data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colourType = struct.unpack('>IIBB', body[:10])
        elif kind == b'IDAT':
            idat.append(body)
        position += 12 + length
    if colourType != 3:
        raise ValueError('not an indexed PNG')
    raw = zlib.decompress(b''.join(idat))
    stride = (width * depth + 7) // 8
    rows, previous, offset = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[offset], bytearray(raw[offset + 1:offset + 1 + stride])
        offset += 1 + stride
        for i in range(stride):  # depths below 8 filter by whole bytes: the left byte is one back
            left = line[i - 1] if i else 0
            up = previous[i]
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 255
            elif kind == 4:
                corner = previous[i - 1] if i else 0
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        previous = line
        if depth == 4:
            rows.append(b''.join(NIBBLES[b] for b in line)[:width])
        else:
            perByte, mask = 8 // depth, (1 << depth) - 1
            rows.append(bytes((line[x // perByte] >> (8 - depth * (x % perByte + 1))) & mask for x in range(width)))
    return rows


def differingNeighbours(rows):
    """The share of neighbouring pixels (across and down) whose colours differ."""
    differ = 0
    for row, below in zip(rows, rows[1:]):
        differ += sum(map(operator.ne, row[:-1], row[1:])) + sum(map(operator.ne, row, below))
    return differ / ((HEIGHT - 1) * (2 * WIDTH - 1))


def entropy(counts):
    total = sum(counts)
    return -sum(c / total * math.log2(c / total) for c in counts if c)


def bump(value, ideal, width=0.9):
    """1 at `ideal`, falling off on a log scale on either side."""
    if value <= 0:
        return 0.0
    return math.exp(-(math.log(value / ideal) / width) ** 2 / 2)


def shapeSizes(rows):
    """The sizes of the one-colour shapes (4-connected) of the picture seen
    at 160x120, every fourth pixel."""
    small = [rows[y][::4] for y in range(0, HEIGHT, 4)]
    w, h = len(small[0]), len(small)
    seen = bytearray(w * h)
    sizes = []
    for start in range(w * h):
        if seen[start]:
            continue
        colour, stack, size = small[start // w][start % w], [start], 0
        seen[start] = 1
        while stack:
            at = stack.pop()
            size += 1
            x, y = at % w, at // w
            for nx, ny in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)):
                if 0 <= nx < w and 0 <= ny < h and not seen[ny * w + nx] and small[ny][nx] == colour:
                    seen[ny * w + nx] = 1
                    stack.append(ny * w + nx)
        sizes.append(size)
    return sizes


def score(rows):
    counts = [sum(row.count(c) for row in rows) for c in range(16)]
    spread = entropy(counts) / 4 * min(1.0, 2 * (1 - max(counts) / (WIDTH * HEIGHT)))
    fine = differingNeighbours(rows)
    sizes = shapeSizes(rows)
    # Shapes of every size: a few large, some middling, many small.
    buckets = [sum(1 for n in sizes if low <= n < high) for low, high in ((4, 30), (30, 300), (300, 20000))]
    shapes = math.prod(min(1.0, n / target) for n, target in zip(buckets, (60, 15, 3))) ** (1 / 3)
    specks = sum(n for n in sizes if n < 4) / (160 * 120)  # noise: its area in tiny shapes
    scales = shapes * bump(fine, 0.1, 0.8) * max(0.0, 1 - max(0.0, specks - 0.15) * 3)
    tiles = 0
    for ty in range(6):
        for tx in range(8):
            part = b''.join(rows[y][tx * 80:tx * 80 + 80] for y in range(ty * 80, ty * 80 + 80, 2))
            tiles += max(part.count(c) for c in range(16)) < 0.9 * len(part)
    coverage = tiles / 48
    # Black is where nearby orbits part (chaos), the bands where they close:
    # the pictures people keep show both, and the edge between them.
    both = bump(counts[0] / (WIDTH * HEIGHT), 0.3, 0.8)
    # ... and many of each, interleaved, not one black side beside bands.
    regions = sum(1 for n in shapeSizes([bytes(c == 0 for c in row) for row in rows]) if n >= 30)
    both *= min(1.0, (regions - 1) / 6) ** 0.5
    return spread * scales * coverage * both, {'black': counts[0] / (WIDTH * HEIGHT), 'regions': regions, 'spread': spread, 'fine': fine, 'shapes': shapes, 'specks': specks,
                                        'coverage': coverage}


def signature(rows):
    return [rows[y][x] for y in range(6, HEIGHT, 16) for x in range(8, WIDTH, 16)]


def shortText(value, quantum):
    """`value` to a multiple of `quantum` (a power of ten), written as a person would."""
    digits = max(0, -round(math.log10(quantum)))
    text = f'{round(value / quantum) * quantum:.{digits}f}'
    if '.' in text:
        text = text.rstrip('0').rstrip('.')
    return '0' if text in ('-0', '') else text


def viewOf(firstStep, left, right, top, bottom):
    """The five entries of a view of the plane, each edge rounded to a short
    decimal within about a hundredth of the view's size."""
    quantum = 10 ** math.floor(math.log10(min(right - left, bottom - top) / 40))
    return (str(firstStep), shortText(-left, quantum), shortText(right, quantum), shortText(-top, quantum),
            shortText(bottom, quantum))


def edgesOf(entries):
    _, x1, x2, y1, y2 = (float(t) for t in entries)
    return -x1, x2, -y1, y2


def randomFirstStep(generator):
    return generator.choice([0, 1, 1, 1, 1, 2, generator.randint(2, 40), generator.randint(40, 240)])


def randomView(generator):
    width = 6.5 * 2 ** -generator.uniform(0, 8)
    height = width * generator.choice([0.75, 1.0, 0.75])
    cx, cy = generator.uniform(-2.5, 4.5), generator.uniform(-2.5, 4.5)
    return viewOf(randomFirstStep(generator), cx - width / 2, cx + width / 2, cy - height / 2, cy + height / 2)


def zoomInto(entries, generator):
    left, right, top, bottom = edgesOf(entries)
    factor = 2 ** generator.uniform(1, 3.5)
    width, height = (right - left) / factor, (bottom - top) / factor
    cx = generator.uniform(left + width / 2, right - width / 2)
    cy = generator.uniform(top + height / 2, bottom - height / 2)
    firstStep = entries[0] if generator.random() < 0.8 else str(randomFirstStep(generator))
    return viewOf(firstStep, cx - width / 2, cx + width / 2, cy - height / 2, cy + height / 2)


def render(tool, entries):
    done = subprocess.run([tool, '-q', '-t', '1', '-o', '-', '--', *entries], capture_output=True)
    if done.returncode != 0:
        return None  # a run-time error, or numbers the prompts refuse
    return done.stdout


def assess(tool, entries):
    png = render(tool, entries)
    if png is None:
        return None
    rows = indicesOfPng(png)
    value, parts = score(rows)
    return {'entries': entries, 'score': value, 'parts': parts, 'signature': signature(rows), 'png': png}


def assessAll(tool, views, jobs):
    with concurrent.futures.ProcessPoolExecutor(jobs) as pool:
        return [r for r in pool.map(assess, [tool] * len(views), views, chunksize=4) if r is not None]


def nearCopy(a, b):
    """Whether view a looks like a copy of view b: the same place at a like
    zoom in the plane, or the same picture at 40x30."""
    la, ra, ta, ba = edgesOf(a['entries'])
    lb, rb, tb, bb = edgesOf(b['entries'])
    overlap = max(0, min(ra, rb) - max(la, lb)) * max(0, min(ba, bb) - max(ta, tb))
    areaA, areaB = (ra - la) * (ba - ta), (rb - lb) * (bb - tb)
    if overlap > 0.25 * min(areaA, areaB) and max(areaA, areaB) < 30 * min(areaA, areaB):
        return True
    # Neighbours at a like zoom: centres less than the smaller view's size apart.
    size = min(max(ra - la, ba - ta), max(rb - lb, bb - tb))
    near = math.hypot((la + ra - lb - rb) / 2, (ta + ba - tb - bb) / 2) < size
    if near and max(areaA, areaB) < 16 * min(areaA, areaB):
        return True
    same = sum(x == y for x, y in zip(a['signature'], b['signature']))
    return same > 0.5 * len(a['signature'])


def pick(assessed, count):
    chosen = []
    for candidate in sorted(assessed, key=lambda r: -r['score']):
        if not any(nearCopy(candidate, c) for c in chosen):
            chosen.append(candidate)
        if len(chosen) == count:
            break
    return chosen


HEAD = """# The page's gallery: views to start from, one a line: the five numbers as
# typed at the prompts (first step, x1, x2, y1, y2: the plane runs from -x1
# to x2 across and from -y1 to y2 down), then a title.
# Chosen with tools/pickGallery.py (its help says how it scores a picture):
#   python3 tools/pickGallery.py build/kalmeron-render --candidates {candidates} --count {count}
# rendered {candidates} candidate views with kalmeron-render, at random across
# the plane and then zoomed into the best, first steps from 0 to 240, and
# proposed the best {count} that are no near-copies of each other; a dozen
# of those were kept by eye (plain stripes and a near-twin left out) and
# titled by hand. The web build draws each thumbnail with kalmeron-render;
# the page shows them in this order.
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('render')
    parser.add_argument('--out', default=os.path.join(os.path.dirname(__file__), '..', 'data', 'gallery.txt'))
    parser.add_argument('--count', type=int, default=20)
    parser.add_argument('--candidates', type=int, default=1500)
    parser.add_argument('--seed', type=int, default=28)
    parser.add_argument('--jobs', type=int, default=5)
    parser.add_argument('--sheet')
    options = parser.parse_args()
    generator = random.Random(options.seed)

    first = [randomView(generator) for _ in range(options.candidates * 2 // 3)]
    assessed = assessAll(options.render, first, options.jobs)
    best = sorted(assessed, key=lambda r: -r['score'])[:30]
    perParent = max(1, (options.candidates - len(first)) // len(best))
    second = [zoomInto(parent['entries'], generator) for parent in best for _ in range(perParent)]
    assessed += assessAll(options.render, second, options.jobs)
    chosen = pick(assessed, options.count)

    titles = {}
    if os.path.exists(options.out):  # titles given by hand to views chosen before stay theirs
        with open(options.out) as old:
            for line in old:
                if line.strip() and not line.startswith('#'):
                    parts = line.split(None, 5)
                    titles[tuple(parts[:5])] = parts[5].strip() if len(parts) > 5 else ''
    with open(options.out, 'w') as out:
        out.write(HEAD.format(candidates=options.candidates, count=options.count))
        for c in chosen:
            name = titles.get(c['entries']) or 'untitled'
            out.write(' '.join(c['entries']) + '  ' + name + '\n')
    for c in chosen:
        print(f"{c['score']:.3f} {' '.join(c['entries']):40} " +
              ' '.join(f'{k} {v:.2f}' for k, v in c['parts'].items()))

    if options.sheet:
        os.makedirs(options.sheet, exist_ok=True)
        paths = []
        for n, c in enumerate(chosen, 1):
            path = os.path.join(options.sheet, f'{n:02d}.png')
            with open(path, 'wb') as f:
                f.write(c['png'])
            paths.append(path)
        if shutil.which('montage'):
            subprocess.run(['montage', *paths, '-geometry', '320x240+4+4', '-tile', '4x',
                            os.path.join(options.sheet, 'sheet.png')], check=True)


if __name__ == '__main__':
    sys.exit(main())

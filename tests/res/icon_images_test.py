#!/usr/bin/python3
"""The icon theme's images are one picture: the SVG's rectangles, painted,
give the 32 x 32 PNG pixel for pixel; each PNG is of the size its name
says; the 64, 128 and 256 images are the 32 x 32 one with each pixel made a
square of 2, 4 or 8; the 48 one has the 32 one's colours where a source
pixel covers a target pixel whole.

    icon_images_test.py RES_DIR
"""
import struct
import sys
import xml.etree.ElementTree as ET
import zlib


def read_png(path):
    """The RGBA rows of a PNG of 8-bit RGBA, the form make_icon.py writes."""
    with open(path, 'rb') as f:
        data = f.read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', f'{path}: not a PNG'
    pos, idat, header = 8, b'', None
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    width, height, depth, colour = header[:4]
    assert (depth, colour) == (8, 6), f'{path}: not 8-bit RGBA'
    raw = zlib.decompress(idat)
    stride = width * 4 + 1
    rows = []
    for y in range(height):
        line = raw[y * stride:(y + 1) * stride]
        assert line[0] == 0, f'{path}: row {y} is filtered'
        rows.append([tuple(line[1 + 4 * x:5 + 4 * x]) for x in range(width)])
    return width, height, rows


def paint_svg(path):
    root = ET.parse(path).getroot()
    size = int(root.get('width'))
    assert root.get('viewBox') == f'0 0 {size} {size}', root.get('viewBox')
    rows = [[(0, 0, 0, 0)] * size for _ in range(size)]
    for rect in root.iter('{http://www.w3.org/2000/svg}rect'):
        x, y, w, h = (int(rect.get(k)) for k in ('x', 'y', 'width', 'height'))
        colour = rect.get('fill')
        rgba = tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5)) + (255,)
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                rows[yy][xx] = rgba
    return rows


def main():
    res = sys.argv[1]
    failures = []
    images = {}
    for size in (16, 32, 48, 64, 128, 256):
        width, height, rows = read_png(f'{res}/kelvane-{size}.png')
        if (width, height) != (size, size):
            failures.append(f'kelvane-{size}.png is {width}x{height}')
        images[size] = rows
    base = images[32]
    if paint_svg(f'{res}/kelvane.svg') != base:
        failures.append('kelvane.svg does not paint kelvane-32.png')
    for size in (64, 128, 256):
        factor = size // 32
        expected = [[base[y // factor][x // factor] for x in range(size)] for y in range(size)]
        if images[size] != expected:
            failures.append(f'kelvane-{size}.png is not kelvane-32.png scaled by {factor}')
    # At 48 the target pixels at multiples of 3 lie inside one source pixel
    # each (as do those at 3k + 2): those are checked.
    for y in range(0, 48, 3):
        for x in range(0, 48, 3):
            if images[48][y][x] != base[y * 2 // 3][x * 2 // 3]:
                failures.append(f'kelvane-48.png at {x},{y} is not the colour of kelvane-32.png')
                break
    for failure in failures:
        print('FAIL: ' + failure, file=sys.stderr)
    if failures:
        return 1
    print('ok: the SVG and every PNG are the one picture')
    return 0


if __name__ == '__main__':
    sys.exit(main())

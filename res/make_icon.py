#!/usr/bin/python3
"""Draws the application icon IDR_MAINFRAME and writes it as res/kelvane.ico
(two images: 32 x 32 in 16 colours with a transparency mask, 16 x 16 in 16
colours, fully opaque) and as the files of the desktop's icon theme: PNG
images of 16, 32, 48, 64, 128 and 256 pixels and a scalable SVG.

Everything is drawn from the pixel maps below, so running the script again
gives the same bytes: `res/make_icon.py res/`. The larger images are the
32 x 32 map: each of its pixels a square of 2, 4 or 8 pixels, and at 48 a
square of one and a half, whose edges take the mean of the pixels they
cover; the SVG draws each of its rows as rectangles of one colour.
"""
import struct
import sys
import zlib

# The 16 colours of the classic 4-bit palette, as (R, G, B).
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
# Letters of the pixel maps and their palette index; '.' is transparent.
COLOURS = {'k': 0, 'r': 9, 'n': 4, 'b': 12, 'g': 8, 's': 7, 'w': 15, 'y': 11, 't': 6, 'c': 14}

# 32 x 32: a sheet of paper with a folded corner, lettered "KJ" (the input
# and the "J" file the tool writes beside it), a red line striking out a
# record between the two.
LARGE = """
................................
....kkkkkkkkkkkkkkkkkkkkk.......
....kwwwwwwwwwwwwwwwwwwwkk......
....kwwwwwwwwwwwwwwwwwwwkwk.....
....kwwwwwwwwwwwwwwwwwwwkwwk....
....kwwwwwwwwwwwwwwwwwwwkwwwk...
....kwwwwwwwwwwwwwwwwwwwkkkkkk..
....kwwnnwwwwnnwwwwwwwwwwwwwwk..
....kwwnnwwwnnwwwwwwwwbbbbwwwk..
....kwwnnwwnnwwwwwwwwwwwbbwwwk..
....kwwnnwnnwwwwwwwwwwwwbbwwwk..
....kwwnnnnwwwwwwwwwwwwwbbwwwk..
....kwwnnnnwwwwwwwwwwwwwbbwwwk..
....kwwnnwnnwwwwwwwwwwwwbbwwwk..
....kwwnnwwnnwwwwwwwbbwwbbwwwk..
....kwwnnwwwnnwwwwwwbbwwbbwwwk..
....kwwnnwwwwnnwwwwwwbbbbwwwwk..
....kwwwwwwwwwwwwwwwwwwwwwwwwk..
....kwwwwwwwwwwwwwwwwwwwwwwwwk..
....kwwggggggggggggggggggggwwk..
....kwwwwwwwwwwwwwwwwwwwwwwwwk..
....kwrrrrrrrrrrrrrrrrrrrrrrwk..
....kwwssssssssssssssssssswwwk..
....kwwwwwwwwwwwwwwwwwwwwwwwwk..
....kwwggggggggggggggggwwwwwwk..
....kwwwwwwwwwwwwwwwwwwwwwwwwk..
....kwwggggggggggggggggggwwwwk..
....kwwwwwwwwwwwwwwwwwwwwwwwwk..
....kwwwwwwwwwwwwwwwwwwwwwwwwk..
....kkkkkkkkkkkkkkkkkkkkkkkkkk..
................................
................................
"""

# 16 x 16: a yellow funnel on a teal ground, lines going in at the top and
# fewer coming out below.
SMALL = """
tttttttttttttttt
tccccccccccccctt
tttttttttttttttt
tcccccccccccccct
tttttttttttttttt
tyyyyyyyyyyyyyyt
tkyyyyyyyyyyyykt
ttkyyyyyyyyyykkt
tttkyyyyyyyykttt
ttttkyyyyyyktttt
tttttkyyyykttttt
ttttttkyykttttt
ttttttkyykttttt
ttttttkyykttcctt
ttttttkkkktttttt
tttttttttttttttt
"""


def parse(art, size):
    rows = [line for line in art.strip('\n').split('\n')]
    assert len(rows) == size, (len(rows), size)
    pixels = []
    for row in rows:
        row = row.ljust(size, row[-1])[:size]
        pixels.append([None if ch == '.' else COLOURS[ch] for ch in row])
    return pixels


def row_bytes(bits_per_row):
    return ((bits_per_row + 31) // 32) * 4


def ico_image(pixels):
    size = len(pixels)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in PALETTE)
    xor = bytearray()
    mask = bytearray()
    for row in reversed(pixels):  # bottom-up, as a DIB stores it
        line = bytearray(row_bytes(size * 4))
        for x, index in enumerate(row):
            value = 0 if index is None else index
            line[x // 2] |= value << (4 if x % 2 == 0 else 0)
        xor += line
        bits = bytearray(row_bytes(size))
        for x, index in enumerate(row):
            if index is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + palette + bytes(xor) + bytes(mask)


def write_ico(path, images):
    data = [ico_image(p) for p in images]
    out = struct.pack('<HHH', 0, 1, len(data))
    offset = 6 + 16 * len(data)
    for pixels, blob in zip(images, data):
        size = len(pixels)
        out += struct.pack('<BBBBHHII', size, size, 16, 0, 1, 4, len(blob), offset)
        offset += len(blob)
    out += b''.join(data)
    with open(path, 'wb') as f:
        f.write(out)


def rgba(pixels):
    """The map as rows of (R, G, B, A) tuples."""
    return [[(0, 0, 0, 0) if index is None else PALETTE[index] + (255,) for index in row]
            for row in pixels]


def scaled(image, size):
    """The RGBA rows scaled to SIZE: each target pixel is the mean of the
    source area it covers, weighted by alpha, so that the transparent
    outside lends no colour to the edge."""
    source = len(image)
    scale = source / size
    out = []
    for y in range(size):
        row = []
        for x in range(size):
            sums = [0.0, 0.0, 0.0, 0.0]
            y0, y1 = y * scale, (y + 1) * scale
            x0, x1 = x * scale, (x + 1) * scale
            for sy in range(int(y0), min(source, int(-(-y1 // 1)))):
                wy = min(y1, sy + 1) - max(y0, sy)
                for sx in range(int(x0), min(source, int(-(-x1 // 1)))):
                    w = wy * (min(x1, sx + 1) - max(x0, sx))
                    r, g, b, a = image[sy][sx]
                    sums[0] += r * a * w
                    sums[1] += g * a * w
                    sums[2] += b * a * w
                    sums[3] += a * w
            area = scale * scale
            alpha = sums[3] / area
            if sums[3] == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(int(sums[c] / sums[3] + 0.5) for c in range(3)) +
                           (int(alpha + 0.5),))
        out.append(row)
    return out


def write_png(path, image):
    size = len(image)
    raw = bytearray()
    for row in image:
        raw.append(0)
        for pixel in row:
            raw += bytes(pixel)

    def chunk(kind, body):
        return (struct.pack('>I', len(body)) + kind + body +
                struct.pack('>I', zlib.crc32(kind + body) & 0xFFFFFFFF))

    png = b'\x89PNG\r\n\x1a\n'
    png += chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(bytes(raw), 9))
    png += chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(png)


def write_svg(path, pixels):
    size = len(pixels)
    rects = []
    for y, row in enumerate(pixels):
        x = 0
        while x < size:
            index = row[x]
            end = x
            while end < size and row[end] == index:
                end += 1
            if index is not None:
                colour = '#%02x%02x%02x' % PALETTE[index]
                rects.append(f'<rect x="{x}" y="{y}" width="{end - x}" height="1" fill="{colour}"/>')
            x = end
    with open(path, 'w', encoding='utf-8', newline='\n') as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n')
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
                f'viewBox="0 0 {size} {size}" shape-rendering="crispEdges">\n')
        for rect in rects:
            f.write(f'  {rect}\n')
        f.write('</svg>\n')


# The sizes of the theme's PNG images drawn from the 32 x 32 map.
THEME_SIZES = (32, 48, 64, 128, 256)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else '.'
    large = parse(LARGE, 32)
    small = parse(SMALL, 16)
    write_ico(f'{out}/kelvane.ico', [large, small])
    write_png(f'{out}/kelvane-16.png', rgba(small))
    for size in THEME_SIZES:
        write_png(f'{out}/kelvane-{size}.png', scaled(rgba(large), size))
    write_svg(f'{out}/kelvane.svg', large)


if __name__ == '__main__':
    main()

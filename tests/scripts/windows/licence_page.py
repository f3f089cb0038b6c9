#!/usr/bin/python3
"""Whether an NSIS installer shows a text on its licence page:

    licence_page.py SETUP_EXE LICENCE_TXT

The installer's data follows its first header ("NullsoftInst") as one raw
LZMA stream (SetCompressor /SOLID lzma): the script's header, then every
file. A licence page keeps its text in that header as UTF-16, while a file
the installer puts on disk lies there as its own bytes; so the text found
as UTF-16 is the page's. Exits 0 when the page holds the licence's text
whole, 1 when not, and says which.
"""
import lzma
import struct
import sys


def installer_data(setup):
    signature = b'\xef\xbe\xad\xdeNullsoftInst'
    at = setup.find(signature)
    if at < 0:
        raise ValueError('no NSIS first header')
    body = setup[at + len(signature) + 8:]
    props = body[0]
    dict_size = struct.unpack('<I', body[1:5])[0]
    lzma1 = {'id': lzma.FILTER_LZMA1, 'dict_size': dict_size,
             'lc': props % 9, 'lp': (props // 9) % 5, 'pb': props // 45}
    decompressor = lzma.LZMADecompressor(format=lzma.FORMAT_RAW, filters=[lzma1])
    return decompressor.decompress(body[5:], max_length=64 << 20)


def main():
    with open(sys.argv[1], 'rb') as f:
        data = installer_data(f.read())
    with open(sys.argv[2], 'rb') as f:
        licence = f.read().decode('utf-8')
    # Each paragraph, as NSIS may join the page's lines its own way.
    paragraphs = [p.strip() for p in licence.replace('\r\n', '\n').split('\n\n') if p.strip()]
    missing = [p[:40] for p in paragraphs
               if not all(line.encode('utf-16-le') in data for line in p.split('\n'))]
    if missing:
        print('the licence page lacks: ' + ' / '.join(missing))
        return 1
    print(f'the licence page holds all {len(paragraphs)} paragraphs of {sys.argv[2]}')
    return 0


if __name__ == '__main__':
    sys.exit(main())

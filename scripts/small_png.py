#!/usr/bin/env python3
"""Writes a PNG picture again, the same pixels in fewer bytes.

    small_png.py IN.png OUT.png

The window test writes its pictures uncompressed (stored deflate blocks)
so that it needs no compression library. For a picture kept in the
repository this writes the same 8-bit RGB pixels as a palette when they
have at most 256 colours (a window's few greys and its text), compressed by
zlib; the palette in colour order, so that the same picture gives the same
bytes.
"""
import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def fail(message):
    print("small_png.py: " + message, file=sys.stderr)
    sys.exit(1)


def chunks(data):
    """(type, body) of each chunk after the signature."""
    at = len(SIGNATURE)
    while at + 8 <= len(data):
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        yield kind, data[at + 8:at + 8 + size]
        at += 12 + size


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(
        ">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def read_rgb_rows(data):
    """Width, height and the rows of an unfiltered 8-bit RGB picture."""
    if not data.startswith(SIGNATURE):
        fail("not a PNG file")
    found = dict()
    pixels = b""
    for kind, body in chunks(data):
        if kind == b"IDAT":
            pixels += body
        else:
            found.setdefault(kind, body)
    if b"IHDR" not in found:
        fail("no IHDR chunk")
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", found[b"IHDR"])
    if (depth, colour, interlace) != (8, 2, 0):
        fail("not an 8-bit RGB picture without interlace")
    raw = zlib.decompress(pixels)
    stride = 1 + width * 3
    if len(raw) != stride * height:
        fail("pixel data of %d bytes, not %d" % (len(raw), stride * height))
    rows = [raw[row * stride:(row + 1) * stride] for row in range(height)]
    if any(row[0] != 0 for row in rows):
        fail("a row with a filter (this reads only unfiltered rows)")
    return width, height, [row[1:] for row in rows]


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        sys.exit(2)
    with open(sys.argv[1], "rb") as picture:
        width, height, rows = read_rgb_rows(picture.read())
    colours = sorted({row[i:i + 3] for row in rows for i in range(0, len(row), 3)})
    if len(colours) <= 256:
        index = {colour: i for i, colour in enumerate(colours)}
        header = struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0)
        extra = chunk(b"PLTE", b"".join(colours))
        raw = b"".join(b"\0" + bytes(index[row[i:i + 3]] for i in range(0, len(row), 3))
                       for row in rows)
    else:
        header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
        extra = b""
        raw = b"".join(b"\0" + row for row in rows)
    with open(sys.argv[2], "wb") as out:
        out.write(SIGNATURE + chunk(b"IHDR", header) + extra +
                  chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    main()

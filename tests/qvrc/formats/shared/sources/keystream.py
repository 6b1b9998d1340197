# Bytes at packed entropy, the same at every build: the xorshift64 keystream
# (shifts 13, 7, 17) that the packed fixtures' stubs undo at run time.
#   keystream.py IN OUT   OUT is IN (padded to 8 bytes) XORed with the stream
#   keystream.py -n N OUT OUT is N bytes of the stream itself
import struct
import sys

SEED = 0x9E3779B97F4A7C15
MASK = (1 << 64) - 1


def stream(words):
    x = SEED
    for _ in range(words):
        x ^= (x << 13) & MASK
        x ^= x >> 7
        x ^= (x << 17) & MASK
        yield x


if sys.argv[1] == "-n":
    data = bytes(int(sys.argv[2]))
else:
    data = open(sys.argv[1], "rb").read()
data += bytes(-len(data) % 8)
words = struct.unpack("<%dQ" % (len(data) // 8), data)
with open(sys.argv[-1], "wb") as f:
    f.write(struct.pack("<%dQ" % len(words), *(w ^ k for w, k in zip(words, stream(len(words))))))

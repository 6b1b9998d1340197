# A 16 x 16 picture in the plain PPM format, for the image tools of the
# media and documents fixtures: dot_ppm.py FILE
import sys
with open(sys.argv[1], "wb") as f:
    f.write(b"P6\n16 16\n255\n")
    f.write(b"".join(bytes((x * 16, y * 16, 128)) for y in range(16) for x in range(16)))

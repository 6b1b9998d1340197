#!/usr/bin/env bash
# Images of the formats that png2icns (icnsutils), cjxl (libjxl-tools),
# JxrEncApp (libjxr-tools), oiiotool (openimageio-tools), ImageMagick and
# netpbm write, each from a small gradient.
#
#   make_images.sh OUT_FOLDER
source "$(dirname "$0")/../../fixtures/fixture_script.sh"

convert=(/usr/bin/convert -define png:exclude-chunks=date,time)
"${convert[@]}" -size 16x16 gradient:red-green -depth 8 -type TrueColorAlpha small16.png
"${convert[@]}" -size 32x32 gradient:blue-yellow -depth 8 -type TrueColorAlpha small32.png
"${convert[@]}" -size 40x24 gradient: -depth 8 -type Grayscale grey.png

# An Apple icon of two sizes; JPEG XL bare and in its container.
png2icns icon.icns small16.png small32.png >/dev/null
cp icon.icns "$out/icon.icns"
cjxl -q 90 --quiet small32.png "$out/image.jxl" 2>/dev/null
cjxl -d 0 --quiet grey.png "$out/grey.jxl" 2>/dev/null
cjxl -d 0 --quiet --container=1 small16.png "$out/boxed.jxl" 2>/dev/null

# JPEG XR from a 24-bit bitmap; OpenEXR in half floats (oiiotool keeps its
# command line as the software, so it runs on names without a folder).
"${convert[@]}" small32.png -type truecolor BMP3:small32.bmp
JxrEncApp -i small32.bmp -o "$out/image.jxr" -q 1 >/dev/null
oiiotool small32.png -d half --eraseattrib capDate -o image.exr
cp image.exr "$out/image.exr"

# Radiance HDR; FITS of 8-bit and 16-bit samples.
"${convert[@]}" small32.png "$out/image.hdr"
pngtopnm small16.png | pnmtofits >"$out/image.fits"
pngtopnm small16.png | pamdepth 65535 | pnmtofits >"$out/image16.fits"

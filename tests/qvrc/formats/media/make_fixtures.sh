#!/usr/bin/env bash
# Images, audio and video, each by the real tool that writes its format:
# WebP, icons and cursors, TIFF, Netpbm, animated PNG, Photoshop, JPEG 2000,
# Matroska, WAV, FLAC, Ogg Vorbis and MPEG audio.
#
#   make_fixtures.sh OUT_FOLDER
source "$(dirname "$0")/../../fixtures/fixture_script.sh"

# Icons and pictures.
$python "$shared/dot_ppm.py" dot.ppm
cwebp -quiet -lossless dot.ppm -o "$out/lossless.webp"
cwebp -quiet dot.ppm -o "$out/lossy.webp"
dwebp -quiet "$out/lossless.webp" -o dot.png
icotool -c -o "$out/icon.ico" dot.png
icotool -c --cursor --hotspot-x=3 --hotspot-y=5 -o "$out/pointer.cur" dot.png
ppm2tiff dot.ppm "$out/picture.tif"

# More images: animated PNG, Photoshop, Netpbm, JPEG 2000; a Matroska file.
pbmmake -white 8 4 | pnmtoplainpnm >"$out/plain.pbm"
ppmmake rgb:10/20/30 8 4 >"$out/raw.ppm"
pnmtopng "$out/raw.ppm" >frame1.png
ppmmake rgb:30/20/10 8 4 | pnmtopng >frame2.png
apngasm "$out/animated.png" frame1.png frame2.png >/dev/null
/usr/bin/convert frame1.png "$out/image.psd"
ppmmake rgb:10/20/30 32 32 >square.ppm  # the default resolution levels want 32 pixels
opj_compress -i square.ppm -o "$out/image.jp2" >/dev/null
printf '1\n00:00:00,000 --> 00:00:01,000\nhello\n' >subtitle.srt
mkvmerge --quiet -o "$out/subtitle.mkv" subtitle.srt

# Audio.
$python - <<'EOF'
# One second of a 440 Hz tone, 16-bit stereo at 44100 Hz.
import math, struct, wave
with wave.open("tone.wav", "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(44100)
    w.writeframes(b"".join(struct.pack("<hh", v, v) for v in
                  (int(8000 * math.sin(2 * math.pi * 440 * i / 44100)) for i in range(44100))))
EOF
cp tone.wav "$out/tone.wav"
flac -s -f -T TITLE=Tone -T ARTIST=Quivarro tone.wav -o "$out/tone.flac"
oggenc -Q -t Tone -a Quivarro tone.wav -o "$out/tone.ogg"
lame --quiet --id3v2-only --tt Tone --ta Quivarro tone.wav "$out/tone.mp3"
lame --quiet --id3v1-only --tt Tone --ta Quivarro tone.wav "$out/tone-id3v1.mp3"
# MPEG audio of other versions and layers, with no tag: MPEG-2 and 2.5 by
# their lower sample rates, MPEG-1 layer II.
lame --quiet -t --resample 22.05 tone.wav "$out/tone-mpeg2.mp3"
lame --quiet -t --resample 8 tone.wav "$out/tone-mpeg25.mp3"
twolame --quiet tone.wav "$out/tone.mp2"

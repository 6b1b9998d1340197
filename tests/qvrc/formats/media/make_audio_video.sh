#!/usr/bin/env bash
# Audio and video of the formats that ffmpeg and sox write, each a short tone
# (and a few frames of a test picture) of a few KiB.
#
#   make_audio_video.sh OUT_FOLDER
source "$(dirname "$0")/../../fixtures/fixture_script.sh"

ff=(ffmpeg -nostdin -hide_banner -loglevel error -y -fflags +bitexact)
tone=(-f lavfi -i "sine=frequency=440:sample_rate=8000:duration=0.5")

# Creative voice files: ffmpeg writes version 1.20, sox 1.10.
"${ff[@]}" "${tone[@]}" -c:a pcm_u8 -f voc "$out/tone.voc"
sox -R -n -r 8000 -c 1 -b 8 "$out/sox.voc" synth 0.3 sine 440

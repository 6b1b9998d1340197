#!/usr/bin/env bash
# Audio and video of the formats that ffmpeg, sox and mpcenc write, each a
# short tone (and a few frames of a test picture) of a few KiB.
#
#   make_audio_video.sh OUT_FOLDER
source "$(dirname "$0")/../../fixtures/fixture_script.sh"

ff=(ffmpeg -nostdin -hide_banner -loglevel error -y -fflags +bitexact)
tone=(-f lavfi -i "sine=frequency=440:sample_rate=8000:duration=0.5")
tags=(-metadata title=Tone -metadata artist=Quivarro -metadata author=Quivarro)
frames=(-f lavfi -i "testsrc=size=64x48:rate=8:duration=1")

# Creative voice files: ffmpeg writes version 1.20, sox 1.10.
"${ff[@]}" "${tone[@]}" -c:a pcm_u8 -f voc "$out/tone.voc"
sox -R -n -r 8000 -c 1 -b 8 "$out/sox.voc" synth 0.3 sine 440

# AAC in ADTS frames; AIFF (a name and a comment), AIFF-C with A-law.
"${ff[@]}" "${tone[@]}" -ac 1 -c:a aac -b:a 16k -f adts -flags +bitexact "$out/tone.aac"
"${ff[@]}" "${tone[@]}" "${tags[@]}" -metadata comment=QVR -c:a pcm_s16be -f aiff "$out/tone.aiff"
"${ff[@]}" "${tone[@]}" -c:a pcm_alaw -f aiff "$out/tone.aifc"
sox -R -n -r 8000 -c 1 -b 16 "$out/sox.aiff" synth 0.3 sine 440

# Sun audio: ffmpeg's tags in the annotation, sox's own note; sox -L writes
# the little-endian (DEC) kind.
"${ff[@]}" "${tone[@]}" "${tags[@]}" -c:a pcm_s16be -f au "$out/tone.au"
sox -R -n -r 8000 -c 1 -e mu-law "$out/sox.au" synth 0.3 sine 440
sox -R -n -r 8000 -c 1 -e signed -b 16 -L "$out/sox-le.au" synth 0.3 sine 440

# Windows Media audio and video, RealMedia, MPEG-1 and MPEG-2 program streams.
"${ff[@]}" "${tone[@]}" "${tags[@]}" -c:a wmav2 -b:a 32k -f asf "$out/tone.wma"
"${ff[@]}" "${frames[@]}" "${tone[@]}" -c:v wmv2 -c:a wmav2 -b:a 32k -f asf "$out/clip.wmv"
"${ff[@]}" "${frames[@]}" "${tone[@]}" "${tags[@]}" -c:v rv10 -c:a real_144 -ar 8000 -f rm \
    "$out/clip.rm"
"${ff[@]}" -f lavfi -i "testsrc=size=64x48:rate=24:duration=0.4" "${tone[@]}" \
    -c:v mpeg1video -c:a mp2 -ar 32000 -b:a 32k -f mpeg "$out/clip.mpg"
"${ff[@]}" -f lavfi -i "testsrc=size=64x48:rate=25:duration=0.4" "${tone[@]}" \
    -c:v mpeg2video -c:a mp2 -ar 48000 -b:a 64k -f vob "$out/clip.vob"

# Musepack SV8 with an APE tag (mpcenc wants 44.1 kHz stereo).
sox -R -n -r 44100 -c 2 -b 16 in.wav synth 0.3 sine 440
mpcenc --silent --overwrite --tag Title=Tone --artist Quivarro in.wav "$out/tone.mpc" 2>/dev/null

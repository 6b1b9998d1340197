#!/usr/bin/env bash
# Kinds of text, each by a tool that writes it: CSV and TSV (sqlite3), an
# iCalendar (python3-icalendar) and a vCard (python3-vobject), SubRip and
# WebVTT subtitles from one another and an HLS playlist (ffmpeg), an X
# pixmap (ImageMagick); scripts with binary data after them (makeself's
# installer, a shell line before gzip's bytes); a real PDF (ghostscript,
# then qpdf to keep it text) behind comment lines or other bytes, whole,
# cut, with a long tail, and its header past the first KiB (a near miss).
#
#   make_text_kinds.sh OUT_FOLDER
source "$(dirname "$0")/../../fixtures/fixture_script.sh"
export HOME=$work

sqlite3 -batch :memory: "create table t(name text, n int, price real);
insert into t values('alpha',1,1.5),('beta, the second',22,2.25),('gamma \"g\"',333,3.125);" \
    -cmd ".headers on" ".mode csv" ".output $out/table.csv" "select * from t;" ".mode tabs" \
    ".output $out/table.tsv" "select * from t;"
$python - "$out" <<'PY'
import sys, datetime
from icalendar import Calendar, Event
import vobject
out = sys.argv[1]
utc = datetime.timezone.utc
calendar = Calendar()
calendar.add("prodid", "-//QVR test//EN")
calendar.add("version", "2.0")
for i, summary in enumerate(["Meeting", "Review"]):
    event = Event()
    event.add("summary", summary)
    event.add("uid", "%d@example.org" % i)
    event.add("dtstart", datetime.datetime(2020, 9, 13, 12 + i, 0, tzinfo=utc))
    event.add("dtstamp", datetime.datetime(2020, 9, 13, 12, 0, tzinfo=utc))
    calendar.add_component(event)
open(out + "/meeting.ics", "wb").write(calendar.to_ical())
card = vobject.vCard()
card.add("n").value = vobject.vcard.Name(family="Author", given="Ann")
card.add("fn").value = "Ann Author"
card.add("email").value = "ann@example.org"
open(out + "/ann.vcf", "w", newline="").write(card.serialize())
PY
printf '1\r\n00:00:01,000 --> 00:00:02,500\r\nHello\r\n\r\n2\r\n00:00:03,000 --> 00:00:04,000\r\nWorld\r\n' >in.srt
ffmpeg -nostdin -hide_banner -loglevel error -y -i in.srt "$out/subs.vtt"
ffmpeg -nostdin -hide_banner -loglevel error -y -i "$out/subs.vtt" "$out/subs.srt"
ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "sine=duration=1:sample_rate=8000" \
    -c:a aac -b:a 16k -f hls -hls_time 0.5 -hls_segment_filename "$work/seg%d.ts" "$out/playlist.m3u8"
convert -size 8x8 gradient:red-blue -colors 4 "$out/image.xpm"

# makeself writes the archive's own name into it: made here under a fixed
# one, its payload's times fixed and gzip's left out (-n).
mkdir payload && printf 'echo hello\n' >payload/run.sh && chmod +x payload/run.sh
touch -d @$SOURCE_DATE_EPOCH payload payload/run.sh
GZIP=-n makeself --quiet --nox11 --nomd5 --nocrc --packaging-date "Sun Sep 13 12:26:40 UTC 2020" \
    --tar-extra "--owner=0 --group=0 --numeric-owner --mtime=@$SOURCE_DATE_EPOCH" \
    payload installer.run "demo" ./run.sh >/dev/null 2>&1
cp installer.run "$out/"
{ printf '#!/bin/sh\nexec tail -c +48 "$0" | gzip -d\nexit\n'; printf 'binary' | gzip -9n; } \
    >"$out/shebang-gzip.sh"

printf '%%!PS\n/Helvetica findfont 12 scalefont setfont 72 720 moveto (Hello) show showpage\n' >p.ps
gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -dCompressPages=false -sOutputFile=g.pdf p.ps
qpdf --qdf --object-streams=disable --deterministic-id g.pdf plain.pdf
comments() { printf '%%comment written by a mail gateway\n%%another comment\n%%and a third\n'; }
{ comments; cat plain.pdf; } >"$out/comments-whole.pdf"
{ comments; head -c 1200 plain.pdf; } >"$out/comments-cut.pdf"
{ comments; cat plain.pdf; head -c 3000 /dev/zero | tr '\0' '\n'; } >"$out/comments-tail.pdf"
{ printf 'X-Header: mail\r\n\r\n'; head -c 1200 plain.pdf; } >"$out/bytes-cut.pdf"
{ for i in $(seq 64); do printf '%%comment line %02d\n' "$i"; done; cat plain.pdf; } \
    >"$out/comments-past-1k.pdf"

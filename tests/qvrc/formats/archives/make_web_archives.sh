#!/usr/bin/env bash
# Web archives (WARC), plain and gzip-compressed, as wget writes them when it
# fetches a page from a web server of this script's own on the loopback
# interface, stopped before the script ends.
#
#   make_web_archives.sh OUT_FOLDER
source "$(dirname "$0")/../../fixtures/fixture_script.sh"
server=
stop() { [[ -n $server ]] && kill "$server" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"; }
trap stop EXIT
mkdir site
printf '<html><head><title>t</title></head><body>hi</body></html>\n' >site/index.html
port=$($python -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
# The server stops itself after a while should this script be killed first.
timeout 60 $python -m http.server "$port" --bind 127.0.0.1 --directory site >/dev/null 2>&1 </dev/null &
server=$!
for _ in $(seq 100); do
    $python -c "import socket; socket.create_connection(('127.0.0.1', $port))" 2>/dev/null && break
    sleep 0.05
done
fetch() { wget -q --no-proxy --no-warc-keep-log -O /dev/null "$@" "http://127.0.0.1:$port/"; }
fetch --warc-file=plain --no-warc-compression
fetch --warc-file=packed
cp plain.warc "$out/page.warc"
cp packed.warc.gz "$out/page.warc.gz"

#!/bin/sh
# Start or stop the persistent Wine server of the test prefix. Detached from
# our output so that CTest does not wait on services that inherit its pipes.
set -eu
: "${WINEPREFIX:?}"
case "${1:-}" in
start)
    mkdir -p "$WINEPREFIX"
    # A server that already runs for this prefix is fine.
    setsid wineserver -p >/dev/null 2>&1 </dev/null || true
    setsid wine cmd /c exit >/dev/null 2>&1 </dev/null
    # Windows are drawn with Wine's own fonts (captions, dialogs), which a
    # prefix finds only in its Fonts folder.
    fonts=$WINEPREFIX/drive_c/windows/Fonts
    for font in /usr/share/wine/fonts/*.ttf; do
        if [ -e "$font" ] && [ -d "$fonts" ] && [ ! -e "$fonts/${font##*/}" ]; then
            ln -s "$font" "$fonts/"
        fi
    done
    ;;
stop)
    wineserver -k >/dev/null 2>&1 || true
    ;;
*)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac

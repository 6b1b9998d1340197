#!/usr/bin/env bash
# The scanner's folders are layers: a file includes only its own folder's
# headers and those of the layers below it. Within formats/, a family may use
# the headers at formats/'s top, formats/shared/ and no other family. The
# platform layers, windows/ and posix/, share the top and never include each
# other.
#
#   check_layers.sh SCANNER_FOLDER
set -euo pipefail
cd "$1"
layers=(read measure report rules formats core windows posix)  # bottom first

rank() {
    local i
    for i in "${!layers[@]}"; do [[ ${layers[$i]} == "$1" ]] && { echo "$i"; return; }; done
    echo -1
}

status=0
while IFS= read -r file; do
    from=${file%%/*}
    while IFS= read -r included; do
        to=${included%%/*}
        # What the tools' Windows programs share lies beside them, below all.
        [[ $included == tools/common/* && $from == windows ]] && continue
        if [[ $(rank "$to") -lt 0 ]]; then
            echo "$file includes \"$included\": not in a layer folder"; status=1
        elif [[ $from != "$to" && $from$to =~ ^(windowsposix|posixwindows)$ ]]; then
            echo "$file includes \"$included\": one platform layer uses the other"; status=1
        elif [[ $(rank "$to") -gt $(rank "$from") ]]; then
            echo "$file includes \"$included\": $to lies above $from"; status=1
        elif [[ $from == formats && $to == formats ]]; then
            family=$(cut -d/ -f2 <<<"$file") target=$(cut -d/ -f2 <<<"$included")
            [[ $family == *.* ]] && family=top
            [[ $target == *.* ]] && target=top
            if [[ $target != top && $target != shared && $target != "$family" ]]; then
                echo "$file includes \"$included\": another family"; status=1
            elif [[ $family == shared && $target != shared && $target != top ]]; then
                echo "$file includes \"$included\": shared code uses no family"; status=1
            fi
        fi
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file" | grep -v '^qvr_version.h$' || true)
done < <(find "${layers[@]}" -name '*.h' -o -name '*.cpp' | sort)
[[ $status == 0 ]] && echo "layers hold: every include runs down or sideways within a family"
exit "$status"

#!/usr/bin/env bash
# The scanner's folders are layers: a file includes only its own folder's
# headers and those of the layers below it. Within formats/, a family uses
# its own folder, formats/shared/ and the layers below, never another
# family: it does not include another's headers, nor name another's
# recognisers (a declaration of its own would hide that call from the
# includes). formats/shared/ uses no family, and no header gathers the
# functions of several families: only core's lists name them all. The
# platform layers, windows/ and posix/, share the top and never include
# each other.
#
#   check_layers.sh SCANNER_FOLDER
set -euo pipefail
cd "$1"
layers=(read measure fields report rules formats output core windows posix)  # bottom first

rank() {
    local i
    for i in "${!layers[@]}"; do [[ ${layers[$i]} == "$1" ]] && { echo "$i"; return; }; done
    echo -1
}

# The family of a file under formats/: its folder, or "top" for a file
# that lies in formats/ itself.
family() {
    local part
    part=$(cut -d/ -f2 <<<"$1")
    [[ $part == *.* ]] && part=top
    echo "$part"
}

# What is wrong with `file` including `included`, both under formats/; empty if nothing.
family_problem() {
    local from to
    from=$(family "$1") to=$(family "$2")
    if [[ $from == shared && $to != shared ]]; then
        echo "shared code uses no family"
    elif [[ $from != "$to" && $to != shared ]]; then
        echo "another family"
    fi
}

status=0
while IFS= read -r file; do
    from=${file%%/*}
    families=()
    while IFS= read -r included; do
        to=${included%%/*}
        # What the tools' Windows programs share lies beside them, below all.
        [[ $included == tools/common/* && $from == windows ]] && continue
        [[ $included =~ ^formats/([a-z_]+)/([a-z_]+)\.h$ &&
           ${BASH_REMATCH[1]} == "${BASH_REMATCH[2]}" ]] && families+=("${BASH_REMATCH[1]}")
        if [[ $(rank "$to") -lt 0 ]]; then
            echo "$file includes \"$included\": not in a layer folder"; status=1
        elif [[ $from != "$to" && $from$to =~ ^(windowsposix|posixwindows)$ ]]; then
            echo "$file includes \"$included\": one platform layer uses the other"; status=1
        elif [[ $(rank "$to") -gt $(rank "$from") ]]; then
            echo "$file includes \"$included\": $to lies above $from"; status=1
        elif [[ $from == formats && $to == formats ]]; then
            problem=$(family_problem "$file" "$included")
            [[ -z $problem ]] || { echo "$file includes \"$included\": $problem"; status=1; }
        fi
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file" | grep -v '^qvr_version.h$' || true)
    gathered=$(printf '%s\n' "${families[@]}" | sort -u | grep -c . || true)
    if [[ $file == *.h && $gathered -gt 1 ]]; then
        echo "$file gathers the recognisers of $gathered families: only core's lists may"
        status=1
    fi
done < <(find "${layers[@]}" -name '*.h' -o -name '*.cpp' | sort)

# The functions each family's header (formats/pe/pe.h) offers, named in
# another family's files.
for header in formats/*/*.h; do
    owner=$(family "$header")
    [[ $header == "formats/$owner/$owner.h" ]] || continue
    while IFS= read -r name; do
        while IFS= read -r user; do
            echo "$user names $name of $owner: another family"; status=1
        done < <(grep -rlw --include='*.h' --include='*.cpp' "$name" formats |
                 grep -v "^formats/$owner/" || true)
    done < <(sed -n 's/^[a-z:]* \([A-Za-z0-9_]*\)(.*/\1/p' "$header")
done
[[ $status == 0 ]] && echo "layers hold: every include runs down, each family keeps to its own"
exit "$status"

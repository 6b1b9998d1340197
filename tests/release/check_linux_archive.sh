#!/usr/bin/env bash
# The Linux archive as a user downloads it, made from a native build: its
# name, exactly its layout in one folder, sums that match, the program that
# was built (executable, naming the version), its README and manual page
# holding the legend that its --help gives (the table of line kinds), the
# manual page read by man without a warning, `make install` putting both
# where Linux users look for them, and the licence.
#
#   tests/release/check_linux_archive.sh NATIVE_BUILD_DIR VERSION
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "$1")
version=$2
fail() {
    echo "check_linux_archive: $*" >&2
    exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=QVR_qvrc-$version-linux-$(uname -m)
"$root/release/make-linux-archive.sh" "$build" "$work/$name.tar.gz"

layout="$name/
$name/LICENSE
$name/Makefile
$name/README
$name/SHA256SUMS
$name/qvrc
$name/qvrc.1"
listing=$(tar -tzf "$work/$name.tar.gz")
[[ $listing == "$layout" ]] || fail "entries, in this order, are"$'\n'"$listing"
owners=$(tar -tvzf "$work/$name.tar.gz" | awk '{print $1, $2}' | sort -u)
[[ $owners == $'-rw-r--r-- 0/0\n-rwxr-xr-x 0/0\ndrwxr-xr-x 0/0' ]] ||
    fail "modes and owners are"$'\n'"$owners"

cd "$work"
tar -xzf "$name.tar.gz"
cd "$name"
[[ $(cut -c67- SHA256SUMS) == $'LICENSE\nMakefile\nREADME\nqvrc\nqvrc.1' ]] || fail "SHA256SUMS names"
sha256sum --check --strict --quiet SHA256SUMS || fail "a sum does not match"
cmp qvrc "$build/bin/qvrc" || fail "qvrc is not the built scanner"
[[ -x qvrc ]] || fail "qvrc is not executable"
cmp LICENSE "$root/LICENSE" || fail "LICENSE is not the licence"
./qvrc --version | grep -qF "qvrc $version," || fail "qvrc --version does not name $version"
grep -qF "qvrc $version" README || fail "README does not name $version"

# The legend of --help, row by row, in the README (80 columns, wrapped) and
# the manual page (a tagged paragraph a row).
./qvrc --help >help.txt
python3 - help.txt README qvrc.1 <<'EOF_PY' || fail "the README or qvrc.1 lacks the legend"
import re, sys
help_text, readme, manual = (open(name).read() for name in sys.argv[1:])
legend = help_text.split("in this order (later kinds give way first):\n")[1].split("\n--json")[0]
squeeze = lambda text: " ".join(text.split())
ok = squeeze(legend) in squeeze(readme)
if not ok:
    print("README lacks the legend:\n" + legend)
if any(len(line) > 80 for line in readme.splitlines()):
    print("README has lines over 80 columns")
    ok = False
for line in legend.splitlines():
    named = re.match(r"  (\S.*?)  +(\S.*)$", line) or re.match(r"  (\S.*?:) (\S.*)$", line)
    name, meaning = named.groups()
    macro = ".B " if name.endswith(":") else ".I "
    if "\n.TP\n%s%s\n%s\n" % (macro, name, meaning) not in manual:
        print("qvrc.1 lacks the row: " + line)
        ok = False
sys.exit(0 if ok else 1)
EOF_PY
warnings=$(groff -man -Tutf8 -ww -z qvrc.1 2>&1)
[[ -z $warnings ]] || fail "groff warns of qvrc.1: $warnings"
groff -man -Tascii -P-cbou qvrc.1 | grep -q '^       qvrc - tell what a file is' ||
    fail "qvrc.1 renders no NAME"

# make install as a user types it, into a staging root; and make uninstall.
make --no-print-directory install DESTDIR="$work/root" PREFIX=/usr/local >/dev/null ||
    fail "make install failed"
installed=$(cd "$work/root" && find . -type f -printf '%P %m\n' | LC_ALL=C sort)
[[ $installed == $'usr/local/bin/qvrc 755\nusr/local/share/man/man1/qvrc.1 644' ]] ||
    fail "make install put"$'\n'"$installed"
cmp "$work/root/usr/local/bin/qvrc" qvrc || fail "the installed qvrc is not the archive's"
make --no-print-directory uninstall DESTDIR="$work/root" PREFIX=/usr/local >/dev/null ||
    fail "make uninstall failed"
[[ -z $(find "$work/root" -type f) ]] || fail "make uninstall left files"

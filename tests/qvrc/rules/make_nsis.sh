#!/usr/bin/env bash
# NSIS installers made by Debian's makensis: the 32-bit Unicode stub with
# LZMA, the 64-bit stub with zlib, a payload larger than 64 KiB; and near
# misses: the bare stub (no data behind it) and a plain program, and a
# text, that only contain the words NSIS writes.
#   make_nsis.sh OUTPUT_FOLDER
source "$(dirname "$0")/../fixtures/fixture_script.sh"
# Bytes that do not compress, the same at every build.
$python -c 'import random,sys; random.seed(1); sys.stdout.buffer.write(random.randbytes(70000))' \
    > payload.bin
installer() {  # NAME TARGET COMPRESSOR
    cat > "$1.nsi" <<NSI
Target $2
SetCompressor $3
OutFile "$out/$1.exe"
Name "Example"
RequestExecutionLevel user
Section
  SetOutPath \$TEMP
  File payload.bin
SectionEnd
NSI
    makensis -V1 "$1.nsi" >/dev/null
}
installer nsis-x86-unicode-lzma x86-unicode lzma
installer nsis-amd64-zlib amd64-unicode zlib
cp /usr/share/nsis/Stubs/zlib-x86-unicode "$out/nsis-nearmiss-bare-stub.exe"
words='Nullsoft Install System v3.08 NullsoftInst'
printf '#include <stdio.h>\nint main(void){puts("%s");return 0;}\n' "$words" > words.c
i686-w64-mingw32-gcc-posix -O2 -s -o "$out/nsis-nearmiss-strings.exe" words.c
printf '%s\n' "$words" > "$out/nsis-nearmiss-words.txt"

#!/usr/bin/env bash
# Rules files that are there but are no rules to read, each in a folder of
# its own where the tests put a scanner beside it: a folder, a FIFO, a
# socket, a device, a link to nothing, a file no one may read, one too
# large; and, to compare with, a readable one and none at all. Most of them
# a Windows program cannot make. A block device too, where the system lets
# us make one (as root); the tests pass it by otherwise.
#
#   make_rules_cases.sh FOLDER
set -euo pipefail
out=$1
rm -rf "$out"
mkdir -p "$out"
cd "$out"
mkdir none folder fifo socket device dangling unreadable large readable
mkdir folder/qvrc.rules
mkfifo fifo/qvrc.rules
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' socket/qvrc.rules
ln -s /dev/null device/qvrc.rules
ln -s nothing-here dangling/qvrc.rules
# Write-only for everyone, root too: the kernel's settings keep their modes.
ln -s /proc/sys/vm/compact_memory unreadable/qvrc.rules
truncate -s $(((1 << 20) + 1)) large/qvrc.rules
printf 'compiler | Example Lang | head:64 | "EXLANG/" | +7:4\n' >readable/qvrc.rules
mkdir disk
mknod disk/qvrc.rules b 7 7 2>/dev/null || rmdir disk  # a loop device's node, never read
touch made

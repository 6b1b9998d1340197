#!/usr/bin/env bash
# Disk and partition images, file systems on them, optical discs, virtual
# disks and a classic Mac volume, each made by the tool that makes them.
#
#   make_fixtures.sh OUT_FOLDER
source "$(dirname "$0")/../../fixtures/fixture_script.sh"
cp "$shared"/one.c .

dd if=/dev/zero of="$out/classic.hfs" bs=1k count=800 status=none
hformat -l QvrDisk "$out/classic.hfs" >/dev/null

# Disk and partition images, and file systems on them.
truncate -s 2M fat.img && mkfs.vfat -n QVRFAT -i 12345678 fat.img >/dev/null && cp fat.img "$out/fat12.img"
truncate -s 8M fat16.img && mkfs.vfat -F 16 -s 2 -n QVRFAT16 fat16.img >/dev/null && cp fat16.img "$out/fat16.img"
truncate -s 33M fat32.img && mkfs.vfat -F 32 -s 1 -n QVRFAT32 fat32.img >/dev/null && cp fat32.img "$out/fat32.img"
truncate -s 4M ext4.img && mkfs.ext4 -q -F -L qvrext -U 0b2d8c40-5f1e-4a44-9d2c-2f8b1d1a0e01 \
    -E root_owner=0:0 ext4.img && cp ext4.img "$out/ext4.img"
truncate -s 2M ext2.img && mkfs.ext2 -q -F -L old ext2.img && cp ext2.img "$out/ext2.img"
truncate -s 4M ntfs.img && mkntfs -q -F -Q -L QVRNTFS ntfs.img >/dev/null 2>&1 && cp ntfs.img "$out/ntfs.img"
truncate -s 4M exfat.img && mkfs.exfat -L QVREXFAT exfat.img >/dev/null && cp exfat.img "$out/exfat.img"
truncate -s 8M mbr.img
printf 'label: dos\n2048,4096,c,*\n6144,,83\n' | sfdisk -q mbr.img >/dev/null
cp mbr.img "$out/mbr.img"
truncate -s 8M gpt.img
sgdisk -n 1:2048:4095 -t 1:ef00 -c 1:boot -n 2:4096:0 -t 2:8300 -c 2:root gpt.img >/dev/null 2>&1
cp gpt.img "$out/gpt.img"
# Partitions that hold real file systems, each made on its own and written
# in at its partition's start.
put() {  # put IMAGE FILE_SYSTEM START_SECTOR
    dd if="$2" of="$1" bs=512 seek="$3" conv=notrunc status=none
}
truncate -s 4M part-fat16.img && mkfs.vfat -F 16 -s 1 -n EFI part-fat16.img >/dev/null
truncate -s 4M part-ntfs.img && mkntfs -q -F -Q -L QVRDATA part-ntfs.img >/dev/null 2>&1
truncate -s 4M part-exfat.img && mkfs.exfat -L QVRSWAP part-exfat.img >/dev/null
truncate -s 4M part-ext4.img && mkfs.ext4 -q -F -L qvrhome -E root_owner=0:0 part-ext4.img
truncate -s 16M mbr-fs.img
printf 'label: dos\n2048,8192,e,*\n10240,,83\n' | sfdisk -q mbr-fs.img >/dev/null
put mbr-fs.img part-fat16.img 2048 && put mbr-fs.img part-ext4.img 10240
cp mbr-fs.img "$out/mbr-fs.img"
truncate -s 20M gpt-fs.img
sgdisk -n 1:2048:10239 -t 1:ef00 -c 1:boot -n 2:10240:18431 -t 2:0700 -c 2:data \
    -n 3:18432:26623 -t 3:0700 -c 3:exchange -n 4:26624:34815 -t 4:8300 -c 4:home gpt-fs.img >/dev/null 2>&1
put gpt-fs.img part-fat16.img 2048 && put gpt-fs.img part-ntfs.img 10240
put gpt-fs.img part-exfat.img 18432 && put gpt-fs.img part-ext4.img 26624
cp gpt-fs.img "$out/gpt-fs.img"
mkdir -p disc && cp one.c disc/
genisoimage -quiet -J -V QVRDISC -o "$out/disc.iso" disc
genisoimage -quiet -udf -V QVRBRIDGE -o "$out/bridge.iso" disc
truncate -s 2M udf.img && mkudffs --label=QVRUDF udf.img >/dev/null 2>&1 && cp udf.img "$out/udf.img"
for format in vpc vhdx vmdk qcow2 vdi; do
    qemu-img create -q -f $format "$out/disk.$format" 64M
done
qemu-img create -q -f qcow2 -b disk.qcow2 -F qcow2 "$out/overlay.qcow2"
# A squashfs image of the disc's folder, its times the fixed one.
touch -h -d @"$SOURCE_DATE_EPOCH" disc disc/one.c
mksquashfs disc "$out/real.sqfs" -quiet -noappend -all-root -comp xz >/dev/null

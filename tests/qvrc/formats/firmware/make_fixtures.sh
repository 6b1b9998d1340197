#!/usr/bin/env bash
# A U-Boot image of a small gzipped kernel-like payload (mkimage) and a
# flattened device tree (dtc).
#
#   make_fixtures.sh OUT_FOLDER
source "$(dirname "$0")/../../fixtures/fixture_script.sh"
seq 1 300 | gzip -9 -n >kernel.gz
mkimage -A arm -O linux -T kernel -C gzip -a 0x8000 -e 0x8000 -n 'qvr test kernel' \
    -d kernel.gz "$out/kernel.uimage" >/dev/null
printf '/dts-v1/;\n/ { model = "qvr test board"; compatible = "qvr,test";\n' >board.dts
printf '    memory@0 { device_type = "memory"; reg = <0x0 0x8000000>; }; };\n' >>board.dts
dtc -q -I dts -O dtb -o "$out/board.dtb" board.dts

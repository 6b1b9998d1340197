#!/usr/bin/env bash
# Captures: a few packets from a hex dump, written by the capture tools.
#
#   make_fixtures.sh OUT_FOLDER
source "$(dirname "$0")/../../fixtures/fixture_script.sh"

printf '%s\n' '0000  ff ff ff ff ff ff 02 00 00 00 00 01 08 06 00 01' \
    '0010  08 00 06 04 00 01 02 00 00 00 00 01 c0 a8 00 01' \
    '0020  00 00 00 00 00 00 c0 a8 00 02' '' \
    '0000  02 00 00 00 00 01 02 00 00 00 00 02 08 06 00 01' \
    '0010  08 00 06 04 00 02 02 00 00 00 00 02 c0 a8 00 02' \
    '0020  02 00 00 00 00 01 c0 a8 00 01' >packets.txt
text2pcap -q -F pcap packets.txt "$out/capture.pcap"
text2pcap -q -F pcapng packets.txt "$out/capture.pcapng"
editcap -F nsecpcap "$out/capture.pcap" "$out/capture-ns.pcap"

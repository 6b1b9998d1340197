// The captures family on captures that the capture tools wrote at build
// time, and on pcap laid out in the byte order no tool here writes (its file
// and packet headers, with this test's own constants).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "expect_lines.h"

namespace {

using expect::Bytes;

// pcap: magic, version 2.4, zone, accuracy, snapshot length, link type;
// then each packet: seconds, microseconds, captured and original lengths.
Bytes BigEndianPcap(uint32_t capturedLength) {
    Bytes b = {0xA1, 0xB2, 0xC3, 0xD4, 0, 2, 0,    4,    0, 0, 0, 0,
               0,    0,    0,    0,    0, 0, 0xFF, 0xFF, 0, 0, 0, 1};
    Bytes packet = {0x5F, 0x5E, 0x10, 0x00, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 4};
    packet[11] = static_cast<uint8_t>(capturedLength);
    packet[10] = static_cast<uint8_t>(capturedLength >> 8);
    b.insert(b.end(), packet.begin(), packet.end());
    for (int i = 0; i < 4; ++i) b.push_back(0xAB);
    return b;
}

TEST(CapturesTest, RealFilesAreNamedOnTheFirstLine) {
    expect::ExpectNamedOnTheFirstLine({
        {"captures/capture.pcap",
         "pcap network capture, version 2.4, Ethernet, snapshot length 262144, 2 packets",
         "first packet at "},
        {"captures/capture-ns.pcap",
         "pcap network capture, version 2.4, Ethernet, snapshot length 262144, 2 packets, "
         "nanosecond times",
         ""},
        {"captures/capture.pcapng",
         "pcapng network capture, version 1.0, Ethernet, snapshot length 262144, 1 interface, 2 "
         "packets",
         "written by: \"Text2pcap"},
    });
}

// pcap in the byte order no tool here writes, and a packet cut short.
TEST(CapturesTest, BigEndianPcapAndAPacketPastTheEnd) {
    expect::ExpectOutputs({
        {"big-endian pcap", BigEndianPcap(4),
         "pcap network capture, version 2.4, Ethernet, snapshot length 65535, 1 packet, "
         "big-endian\r\n"
         "first packet at 2020-09-13 12:26:40 UTC\r\n"},
        {"pcap packet past the end", BigEndianPcap(1000),
         "pcap network capture, version 2.4, Ethernet, snapshot length 65535, big-endian\r\n"
         "problem: pcap packet 1 at offset 24 claims 1000 bytes, more than the file holds\r\n"},
    });
}

}  // namespace

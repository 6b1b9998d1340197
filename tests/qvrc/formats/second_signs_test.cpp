// Documents, text formats, keys and captures where a real tool makes no
// such file: weak marks without their second sign stay unnamed, damaged
// records give problem lines, and the byte orders no tool here writes.
// The bytes are laid out from the published formats with this test's own
// constants (pcap's file and packet headers, Intel HEX and S-record lines,
// OpenPGP and DER headers).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "scan_text.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

struct Case {
    const char* name;
    Bytes bytes;
    const char* expected;  // the whole output, problems shown
};

// pcap: magic, version 2.4, zone, accuracy, snapshot length, link type;
// then each packet: seconds, microseconds, captured and original lengths.
Bytes BigEndianPcap(uint32_t capturedLength) {
    Bytes b = {0xA1, 0xB2, 0xC3, 0xD4, 0, 2, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0,
               0, 0, 0xFF, 0xFF, 0, 0, 0, 1};
    Bytes packet = {0x5F, 0x5E, 0x10, 0x00, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 4};
    packet[11] = static_cast<uint8_t>(capturedLength);
    packet[10] = static_cast<uint8_t>(capturedLength >> 8);
    b.insert(b.end(), packet.begin(), packet.end());
    for (int i = 0; i < 4; ++i) b.push_back(0xAB);
    return b;
}

// The binary EPS header: signature, PostScript offset and length, metafile
// and TIFF offsets and lengths (none here), checksum (0xFFFF: none).
Bytes BinaryEps() {
    std::string postScript = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 1 1\n%%EndComments\n";
    uint8_t length = static_cast<uint8_t>(postScript.size());
    Bytes b = {0xC5, 0xD0, 0xD3, 0xC6, 30, 0, 0, 0, length, 0, 0, 0,
               0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    b.insert(b.end(), postScript.begin(), postScript.end());
    return b;
}

Bytes LongJsonArray() {
    std::string text = "[";
    while (text.size() < 70 * 1024) text += "1, ";
    return Text(text + "1]\n");
}

std::vector<Case> Cases() {
    return {
        // Text that only looks like a format at its first byte stays text.
        {"ini", Text("[section]\nkey=value\n"), "ASCII text\r\n"},
        {"braces", Text("{ not json }\n"), "ASCII text\r\n"},
        {"mail quote", Text("<someone@example.org> wrote:\nhello\n"), "ASCII text\r\n"},
        {"markup in prose", Text("<b>bold</b> and more\n"), "ASCII text\r\n"},
        {"s words", Text("S1 is a label\nS2 too\n"), "ASCII text\r\n"},
        {"colon lines", Text(":first\n:second\n"), "ASCII text\r\n"},
        {"json lines broken", Text("{\"a\": 1}\n{\"a\": \n"), "ASCII text\r\n"},
        {"script with a pem block", Text("#!/bin/sh\ncat <<EOF\n-----BEGIN CERTIFICATE-----\nMA==\n"
                                         "-----END CERTIFICATE-----\nEOF\n"),
         "script for sh, ASCII text\r\n"},
        {"pdf header without an end", Text("junk\n%PDF-1.4\n1 0 obj\n"), "ASCII text\r\n"},
        // The format without its optional marks.
        {"xml without declaration", Text("<note><to>x</to></note>\n"),
         "XML document, root element \"note\", ASCII text\r\n"},
        {"html without doctype", Text("<html><body>hi</body></html>\n"),
         "HTML document, ASCII text\r\n"},
        {"pdf after other data", Text("junk\n%PDF-1.4\n1 0 obj\n<<>>\nendobj\n%%EOF\n"),
         "PDF document, version 1.4, header at offset 5 (after other data)\r\n"},
        {"json cut by the sample", LongJsonArray(), "JSON data, an array, ASCII text\r\n"},
        {"osm ways", Text("<osm version=\"0.6\"><way id=\"1\"/><way id=\"2\"/></osm>\n"),
         "OpenStreetMap XML data, version 0.6, 0 nodes, 2 ways, 0 relations, ASCII text\r\n"},
        {"eps behind its binary header", BinaryEps(),
         "Encapsulated PostScript document, structured comments 3.0, EPSF 3.0, "
         "bounding box 0 0 1 1, "
         "behind a binary header\r\n"},
        // Records whose checksums or ends are wrong.
        {"intel hex, wrong checksum", Text(":0400000001020304F3\n:00000001FF\n"),
         "Intel HEX data, 1 data record, 4 bytes, 16-bit addresses, ASCII text\r\n"
         "problem: 1 record with a wrong checksum (the first, record 1, has 0xF3, "
         "its bytes give 0xF2)\r\n"},
        {"s-record without its end", Text("S107000001020304EE\nS107000405060708DA\n"),
         "Motorola S-record data, 2 data records, 8 bytes, 16-bit addresses, ASCII text\r\n"
         "problem: S-record data has no end record (truncated?)\r\n"},
        {"xml not in the utf-8 it says", Text("<?xml version=\"1.0\"?>\n<a>caf\xE9</a>\n"),
         "XML 1.0 document, root element \"a\", 8-bit text (not UTF-8)\r\n"
         "problem: the XML declares UTF-8 or no encoding (UTF-8), but its bytes are not UTF-8\r\n"},
        // pcap in the byte order no tool here writes, and a packet cut short.
        {"big-endian pcap", BigEndianPcap(4),
         "pcap network capture, version 2.4, Ethernet, snapshot length 65535, 1 packet, big-endian\r\n"
         "first packet at 2020-09-13 12:26:40 UTC\r\n"},
        {"pcap packet past the end", BigEndianPcap(1000),
         "pcap network capture, version 2.4, Ethernet, snapshot length 65535, big-endian\r\n"
         "problem: pcap packet 1 at offset 24 claims 1000 bytes, more than the file holds\r\n"},
        // A key packet's header (old format, tag 6, two-byte length) whose
        // body is too short to be a key; a DER sequence that is none of the kinds.
        {"openpgp header alone", Bytes{0x99, 0x00, 0x05, 4, 0, 0, 0, 0},
         "unknown binary data, 8 bytes\r\n"},
        {"der of no kind", Bytes{0x30, 0x0E, 0x02, 0x01, 0x05, 0x02, 0x01, 0x06, 0x02, 0x01, 0x07,
                                 0x02, 0x01, 0x08, 0x05, 0x00},
         "unknown binary data, 16 bytes\r\n"},
    };
}

TEST(SecondSignsTest, WeakMarksNeedTheirSecondSignAndDamageIsAProblem) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Scan(c.bytes), c.expected);
    }
}

}  // namespace

// The documents family on documents and text that real tools made at build
// time, and on bytes laid out from the published formats with this test's
// own constants where a real tool makes no such file: weak marks without
// their second sign stay unnamed, damaged records give problem lines.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "expect_lines.h"

namespace {

using expect::Bytes;
using fixtures::Text;

// The binary EPS header: signature, PostScript offset and length, metafile
// and TIFF offsets and lengths (none here), checksum (0xFFFF: none).
Bytes BinaryEps() {
    // These three comment lines come to 61 bytes, and the expected output takes its structure
    // version, EPSF version and bounding box from them.
    std::string postScript = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 1 1\n%%EndComments\n";
    // The length goes into the header as one byte, with the three higher bytes of its field fixed
    // at 0. The PostScript must therefore stay within 255 bytes, or the cast would cut the length.
    uint8_t length = static_cast<uint8_t>(postScript.size());
    // The header is exactly 30 bytes: 4 of signature, 8 for the PostScript's offset and length, 16
    // zeros for the absent metafile and TIFF, and 2 of checksum. The offset field says 30 as well,
    // so a byte added or removed here has to change it too.
    Bytes b = {0xC5, 0xD0, 0xD3, 0xC6, 30, 0, 0, 0, length, 0, 0, 0, 0, 0,    0,
               0,    0,    0,    0,    0,  0, 0, 0, 0,      0, 0, 0, 0, 0xFF, 0xFF};
    // Appended straight after the header, the text starts at byte 30, where the offset field
    // points.
    b.insert(b.end(), postScript.begin(), postScript.end());
    return b;
}

// A valid array of more than 70 KiB. Its row expects an array without a member count, where the
// small settings.json is given as an object of 3 members.
Bytes LongJsonArray() {
    // The text grows by 3 characters a round from this one bracket, so it reaches 71680 after
    // 23893 rounds.
    std::string text = "[";
    while (text.size() < 70 * 1024) text += "1, ";
    // The last element has no comma after it, which keeps the array valid JSON: what the row tests
    // is its length, not a syntax error.
    return Text(text + "1]\n");
}

// The 8-bit encodings carry no mark of their own, so those rows expect the word likely, and two
// names where the bytes fit both, as with ISO-8859-7 and windows-1253. Files with a structure are
// named by it first, with the text encoding at the end of the line.
TEST(DocumentsTest, RealFilesAreNamedOnTheFirstLine) {
    // The third field is a detail looked for beyond the first line, or empty. The groff creator
    // leaves its quote open so that the version of groff installed at build time doesn't matter.
    // In the two firmware files, 16 records of 16 bytes give the 256 bytes, and the start address
    // 0x8000000 doesn't fit in 16 bits, hence the 32-bit addresses.
    expect::ExpectNamedOnTheFirstLine({
        {"documents/russian-cp1251.txt", "Cyrillic 8-bit text, likely windows-1251", ""},
        {"documents/russian-koi8-r.txt", "Cyrillic 8-bit text, likely KOI8-R", ""},
        {"documents/russian-cp866.txt", "Cyrillic 8-bit text, likely IBM866", ""},
        {"documents/greek-iso-8859-7.txt", "Greek 8-bit text, likely ISO-8859-7 or windows-1253",
         ""},
        {"documents/thai-tis-620.txt", "Thai 8-bit text, likely TIS-620 or windows-874", ""},
        {"documents/japanese-shift_jis.txt", "Japanese text, likely Shift_JIS", ""},
        {"documents/japanese-euc-jp.txt", "Japanese text, likely EUC-JP", ""},
        {"documents/greek-utf32-bom.txt", "UTF-32LE text, with byte-order mark", ""},
        {"documents/greek-utf32le.txt", "UTF-32LE text, without byte-order mark", ""},
        {"documents/greek-utf32be.txt", "UTF-32BE text, without byte-order mark", ""},
        {"documents/tool.py", "Python script (no #! line), ASCII text", ""},
        {"documents/module.wat", "WebAssembly text module, ASCII text", ""},
        {"documents/mail-header.pdf",
         "PDF document, version 1.1, header at offset 33 (after other data)", ""},
        {"documents/picture.ps",
         "Encapsulated PostScript document, structured comments 3.0, EPSF 3.0, 1 page, "
         "bounding box 298 388 314 404",
         "creator: \"pnmtops\""},
        {"documents/notes.ps", "PostScript document, structured comments 3.0, 1 page",
         "creator: \"groff version"},
        {"documents/dot.svg", "SVG image, 8.000000pt x 8.000000pt, ASCII text", ""},
        {"documents/settings.json", "JSON data, an object of 3 members, ASCII text", ""},
        {"documents/events.jsonl", "JSON Lines data, 3 records, ASCII text", ""},
        {"documents/latin1.xml",
         "XML 1.0 document, root element \"catalog\", declared ISO-8859-1, 8-bit text (not UTF-8)",
         ""},
        {"documents/utf16.xml",
         "XML 1.0 document, root element \"catalog\", declared UTF-16, UTF-16LE text, with "
         "byte-order mark",
         ""},
        {"documents/ebcdic.xml",
         "XML 1.0 document, root element \"note\", declared IBM037, EBCDIC text", ""},
        {"documents/map.osm",
         "OpenStreetMap XML data, version 0.6, 2 nodes, 1 way, 0 relations, ASCII text",
         "generator: \"qvr-fixtures\""},
        {"documents/settings.plist", "property list (XML), ASCII text", ""},
        {"documents/page.html", "HTML document, ASCII text", "title: \"Python: module qvrpage\""},
        {"documents/firmware.srec",
         "Motorola S-record data, 16 data records, 256 bytes, 16-bit addresses, start address "
         "0x1000, "
         "ASCII text, CRLF line ends",
         "header: \"firmware.srec\""},
        {"documents/firmware.hex",
         "Intel HEX data, 16 data records, 256 bytes, 32-bit addresses, start address 0x8000000, "
         "ASCII text, CRLF line ends",
         ""},
        {"documents/secret.vault", "Ansible Vault encrypted data, format 1.1, AES256, ASCII text",
         ""},
        {"documents/family.ged",
         "GEDCOM genealogy data, version 5.5.1, character set UTF-8, 2 individuals, 1 family, "
         "ASCII text",
         "source: \"QVR_FIXTURES\""},
    });
}

// These three share the OLE container and its signature, so the first bytes can't tell them apart;
// the kind has to come from what the container holds.
TEST(DocumentsTest, NamesWhatRealToolsWrite) {
    expect::ExpectWholeOutputs(
        {
            {"documents/real.doc", "OLE compound file: Word document (legacy Office)\r\n"},
            {"documents/real.xls", "OLE compound file: Excel workbook (legacy Office)\r\n"},
            {"documents/real.msi", "OLE compound file: Windows Installer package (MSI)\r\n"},
        },
        false);
}

// Each file is cut or lacks its end, yet the expected text still opens with the identification.
// Damage adds a line after the name and doesn't replace it.
TEST(DocumentsTest, ReportsParseProblemsAfterTheIdentificationOnlyWhenAsked) {
    expect::ExpectProblemsOnlyWhenAsked({
        {"documents/ole-truncated",
         "OLE compound file\r\nproblem: compound file header truncated\r\n"},
        {"documents/pdf-truncated",
         "PDF document, version 1.4\r\nproblem: no %%EOF marker at the end (truncated?)\r\n"},
        {"documents/rtf-cut",
         "Rich Text Format document, version 1, code page 1251\r\n"
         "problem: RTF document has no closing brace (truncated?)\r\n"},
    });
}

// The rows come in three groups: text that resembles a format at its start and must stay text,
// formats lacking an optional mark that must still be named, and damaged records that keep their
// name and gain a problem line. Some rows work as pairs: the PDF header after junk is plain text
// without an end marker and a PDF with one, at offset 5 because "junk" and its newline take 5
// bytes.
TEST(DocumentsTest, WeakMarksNeedTheirSecondSignAndDamageIsAProblem) {
    // The checksums are worked out by hand. The Intel HEX record's bytes add up to 0x0E, whose
    // two's complement is 0xF2, so the F3 written there is wrong by one. The S-records add up to
    // 0x11 and 0x25, whose complements EE and DA are right, which leaves the absent end record as
    // their sole problem. In the last row, 0xE9 would open a three-byte UTF-8 sequence, but a "<"
    // follows it. Changing a data byte means working out its checksum again.
    expect::ExpectOutputs({
        // Text that only looks like a format at its first byte stays text.
        {"ini", Text("[section]\nkey=value\n"), "ASCII text\r\n"},
        {"braces", Text("{ not json }\n"), "ASCII text\r\n"},
        {"mail quote", Text("<someone@example.org> wrote:\nhello\n"), "ASCII text\r\n"},
        {"markup in prose", Text("<b>bold</b> and more\n"), "ASCII text\r\n"},
        {"s words", Text("S1 is a label\nS2 too\n"), "ASCII text\r\n"},
        {"colon lines", Text(":first\n:second\n"), "ASCII text\r\n"},
        {"json lines broken", Text("{\"a\": 1}\n{\"a\": \n"), "ASCII text\r\n"},
        {"script with a pem block",
         Text("#!/bin/sh\ncat <<EOF\n-----BEGIN CERTIFICATE-----\nMA==\n"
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
    });
}

// Several rows differ from a neighbour by one sign: UTF-8 and UTF-16LE with and without the
// byte-order mark, and OLE files with and without a known kind inside. Together they show which
// sign adds which words to the line.
TEST(DocumentsTest, IdentifiesLaidOutFormatsWithTheirDetails) {
    // The closing argument is true for these laid-out files and false for the tool-made ones in
    // the test further up, so a row moved between the two lists comes under the other setting.
    expect::ExpectWholeOutputs(
        {
            {"documents/rtf",
             "Rich Text Format document, version 1, code page 1252\r\n"
             "generator: \"Riched20 10.0.19041\"\r\n"},
            {"documents/ole-word", "OLE compound file: Word document (legacy Office)\r\n"},
            {"documents/ole-msi", "OLE compound file: Windows Installer package (MSI)\r\n"},
            {"documents/ole-other", "OLE compound file\r\n"},
            {"documents/pdf", "PDF document, version 1.7\r\n"},
            {"documents/ascii", "ASCII text\r\n"},
            {"documents/utf8", "UTF-8 text, CRLF line ends\r\n"},
            {"documents/utf8-bom", "UTF-8 text, with byte-order mark\r\n"},
            {"documents/utf16le-bom", "UTF-16LE text, with byte-order mark\r\n"},
            {"documents/utf16le", "UTF-16LE text, without byte-order mark\r\n"},
            {"documents/latin1", "8-bit text (not UTF-8)\r\n"},
            // Weak signs alone name no format: a letter above 0x7F last in the
            // file, a cut UTF-8 lead byte, a class magic before junk.
            {"documents/latin1-last-letter", "8-bit text (not UTF-8)\r\n"},
            {"documents/latin1-with-rule", "8-bit text (not UTF-8)\r\n"},
            {"documents/big-endian-words", "unknown binary data, 64 bytes\r\n"},
            {"documents/backtick-and-lead-byte", "unknown binary data, 2 bytes\r\n"},
            {"documents/script", "script for python3, ASCII text\r\n"},
            {"documents/shell", "script for sh, ASCII text\r\n"},
        },
        true);
}

}  // namespace

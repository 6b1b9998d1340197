// Simple formats as rows, matched by the rules' engine: the built-in rows
// on bytes laid out from the published headers with the tests' own
// constants, and the rows the user's rules file teaches.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder.h"
#include "formats/format_rows.h"
#include "rules/rules.h"
#include "scan_text.h"

namespace {

using fixtures::Builder;
using fixtures::Bytes;
using fixtures::Padded;
using testing::HasSubstr;
using testing::StartsWith;

struct Laid {
    const char* name;
    Bytes bytes;
    const char* firstLine;
};

// An EBML header: its ID, a size, then DocType "webm" and DocTypeVersion 2.
Bytes Webm() {
    return Builder(0)
        .At(0)
        .U32BE(0x1A45DFA3)
        .U8(0x8B)
        .U16BE(0x4282)
        .U8(0x84)
        .Text("webm")
        .U16BE(0x4287)
        .U8(0x81)
        .U8(2)
        .Done();
}

// JPEG 2000 files of every part: the signature box, then the file type box
// (its length, "ftyp", the brand, the minor version, one compatible brand).
Bytes Jpeg2000(const char* brand) {
    return Builder(64)
        .At(0)
        .U32BE(12)
        .Text("jP  \r\n\x87\n")
        .U32BE(20)
        .Text("ftyp")
        .Text(brand)
        .U32BE(0)
        .Text(brand)
        .Done();
}

Bytes At(size_t offset, const Bytes& mark, size_t size) {
    Bytes bytes(size, 0xC3);
    std::copy(mark.begin(), mark.end(), bytes.begin() + offset);
    return bytes;
}

TEST(FormatRowsTest, BuiltInRowsNameLaidOutFormats) {
    const Laid cases[] = {
        {"webm", Webm(), "WebM media, version 2"},
        {"swf", Padded(std::string("FWS\x0A", 4)), "Flash movie (SWF), version 10"},
        {"swf-lzma", Padded(std::string("ZWS\x0D", 4)),
         "Flash movie (SWF, LZMA-compressed), version 13"},
        {"flv", Padded(std::string("FLV\x01\x05", 5)), "Flash video (FLV)"},
        {"dicom", At(128, Builder(0).At(0).Text("DICM").Done(), 256), "DICOM medical image"},
        {"amr", Padded("#!AMR\n"), "AMR audio (narrowband)"},
        {"amr-wb", Padded("#!AMR-WB\n"), "AMR audio (wideband)"},
        {"dsf", Builder(64).At(0).Text("DSD ").U64(28).Done(), "DSD audio (DSF)"},
        {"dsdiff", Builder(64).At(0).Text("FRM8").U64BE(50).Text("DSD ").Done(),
         "DSD audio (DSDIFF)"},
        {"rifx", Builder(64).At(0).Text("RIFX").U32BE(56).Text("WAVEfmt ").Done(),
         "WAV audio, big-endian (RIFX)"},
        {"bpg", Padded("BPG\xFB"), "BPG image"},
        {"flif", Padded("FLIF"), "FLIF image"},
        {"psid", Builder(124).At(0).Text("PSID").U16BE(2).Done(),
         "Commodore 64 SID tune (PSID), version 2"},
        {"spc", Padded("SNES-SPC700 Sound File Data v0.30"), "SNES SPC700 sound file"},
        {"nes", Builder(16).At(0).Text("NES\x1A").U8(2).U8(1).Done(), "NES ROM (iNES)"},
        {"n64", Builder(64).At(0).U32BE(0x80371240).Done(), "Nintendo 64 ROM (big-endian)"},
        {"uf2", Builder(512).At(0).U32(0x0A324655).U32(0x9E5D5157).At(508).U32(0x0AB16F30).Done(),
         "UF2 firmware image"},
        {"xclbin", Padded(std::string("xclbin2\0", 8)), "Xilinx FPGA container (xclbin)"},
        {"fit", Builder(32).At(0).U8(14).U8(0x10).U16(2132).U32(100).Text(".FIT").Done(),
         "Garmin FIT activity data"},
        {"bgcode", Builder(16).At(0).Text("GCDE").U32(1).Done(), "binary G-code, version 1"},
        {"jpm", Jpeg2000("jpm "), "JPEG 2000 compound image (JPM)"},
        {"jpx", Jpeg2000("jpx "), "JPEG 2000 image, extended (JPX)"},
        {"mj2", Jpeg2000("mjp2"), "Motion JPEG 2000 video (MJ2)"},
        // A brand that names no other part, and JPM's brand a byte too far, are JP2's.
        {"jp2", Jpeg2000("jp2 "), "JPEG 2000 image (JP2)"},
        {"jpm-moved",
         Builder(64).At(0).U32BE(12).Text("jP  \r\n\x87\n").U32BE(21).Text(" ftypjpm ").Done(),
         "JPEG 2000 image (JP2)"},
        // The EFI GUID for X.509 entries, as the firmware stores it.
        {"efi-x509",
         Builder(64)
             .At(0)
             .U32(0xA5C059A1)
             .U16(0x94E4)
             .U16(0x4AA7)
             .U8(0x87)
             .U8(0xB5)
             .U8(0xAB)
             .U8(0x15)
             .U8(0x5C)
             .U8(0x2B)
             .U8(0xF0)
             .U8(0x72)
             .Done(),
         "EFI signature list (X.509 certificates)"},
        // Documents no tool here writes. Hangul word processor 3.0 (Hancom's
        // published format): its 30-byte signature, then the document info.
        {"hwp3",
         Builder(1024).At(0).Text("HWP Document File V3.00 \x1A\x01\x02\x03\x04\x05").Done(),
         "Hangul word processor document (HWP), version 3.00"},
        // Access databases: 00 01 00 00, the engine's name, its version (le32
        // at 0x14; as mdbtools' notes give it); an encrypted disk image's
        // "encrcdsa" and version (be32).
        {"mdb-jet3", Builder(2048).At(0).U32(0x100).Text("Standard Jet DB").At(0x14).U32(0).Done(),
         "Microsoft Access database (MDB, Jet 3)"},
        {"mdb-jet4", Builder(4096).At(0).U32(0x100).Text("Standard Jet DB").At(0x14).U32(1).Done(),
         "Microsoft Access database (MDB, Jet 4)"},
        {"accdb-ace12",
         Builder(4096).At(0).U32(0x100).Text("Standard ACE DB").At(0x14).U32(2).Done(),
         "Microsoft Access database (ACCDB, ACE 12)"},
        {"accdb-ace16",
         Builder(4096).At(0).U32(0x100).Text("Standard ACE DB").At(0x14).U32(5).Done(),
         "Microsoft Access database (ACCDB, ACE 16)"},
        // A version no engine wrote: the name alone is not enough.
        {"accdb-ace-unknown",
         Builder(4096).At(0).U32(0x100).Text("Standard ACE DB").At(0x14).U32(9).Done(),
         "unknown binary data, 4096 bytes"},
        {"encrypted-dmg", Builder(4096).At(0).Text("encrcdsa").U32BE(2).U32BE(16).Done(),
         "Apple encrypted disk image (encrcdsa), version 2"},
    };
    for (const Laid& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = Scan(c.bytes);
        EXPECT_EQ(text.substr(0, text.find("\r\n")), c.firstLine) << text;
    }
}

TEST(FormatRowsTest, EveryBuiltInFormatRowParses) {
    const qvrc::RuleSet& rows = qvrc::BuiltinFormatRows();
    EXPECT_EQ(rows.problems, std::vector<std::string>{});
    EXPECT_TRUE(rows.rules.empty()) << "a detection among the format rows";
    EXPECT_FALSE(rows.formats.empty());
}

// Bytes laid out here: a made-up magic at 0, then binary filler.
Bytes Sample(const std::string& head) {
    Bytes bytes(256);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 0x80);
    std::copy(head.begin(), head.end(), bytes.begin());
    return bytes;
}

struct RowCase {
    const char* rows;   // the user's rules file
    std::string head;   // the file's first bytes
    const char* first;  // the first line the scan starts with
};

TEST(FormatRowsTest, UserFormatRowsNameWhatNothingStrongerNamed) {
    const RowCase cases[] = {
        {"format | Example data | at:0 | \"QVRX\"\n", "QVRX", "Example data\r\n"},
        {"format | Example data | at:0 | \"QVRX\" | +6:8\n", "QVRX v2.10",
         "Example data, version 2.10\r\n"},
        {"format | Example data | head:64 | \"QVRX\"\n", "....QVRX", "Example data\r\n"},
        // Numbers as the version: a byte each, or 16-bit words either way round.
        {"format | Example data | at:0 | \"QVRX\" | +4:u8.u8\n", "QVRX\x02\x0A",
         "Example data, version 2.10\r\n"},
        {"format | Example data | at:0 | \"QVRX\" | +4:le16.be16\n",
         std::string("QVRX\x03\x00\x00\x01", 8), "Example data, version 3.1\r\n"},
        {"format | Example data | at:0 | \"QVRX\" | +254:le32\n", "QVRX",
         "Example data\r\n"},  // past the end
        {"format | Example data | tail:16 | \"QVRX\"\n", "QVRX", "unknown binary data"},
        // The first row that matches wins.
        {"format | First | at:0 | \"QV\"\nformat | Second | at:0 | \"QVRX\"\n", "QVRX",
         "First\r\n"},
        // A strong mark outranks a row: the file stays a PDF.
        {"format | Not PDF | at:0 | \"%PDF-\"\n", "%PDF-1.7", "PDF document, version 1.7\r\n"},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.rows);
        qvrc::ScanOptions options;
        options.userRules = c.rows;
        EXPECT_THAT(Scan(Sample(c.head), options), StartsWith(c.first));
    }
}

TEST(FormatRowsTest, AFormatRowLooksAtTheFileOnly) {
    qvrc::RuleSet set =
        qvrc::ParseRules("format | Code | ep | 60\nformat | Where | section:.x |\n", "qvrc.rules");
    EXPECT_TRUE(set.formats.empty());
    ASSERT_EQ(set.problems.size(), 2u);
    EXPECT_THAT(set.problems[0],
                HasSubstr("rule \"Code\" (qvrc.rules line 1) skipped: a format row "
                          "looks at the file only"));
    // And a detection rule never names a format.
    qvrc::ScanOptions options;
    options.userRules = "packer | Example | head:64 | \"QVRX\"\n";
    EXPECT_THAT(Scan(Sample("QVRX"), options), StartsWith("unknown binary data, 256 bytes\r\n"));
}

}  // namespace

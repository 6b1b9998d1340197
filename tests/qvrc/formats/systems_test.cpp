// Objects and executables of other systems that no tool here writes, laid
// out from their published formats with the tests' own constants: each is
// named on the first line, and a near miss (the mark without the second
// sign) is not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "scan_text.h"

namespace {

using fixtures::Builder;
using fixtures::Bytes;

// Both tests below share this row type. The first reads all four fields, while the second leaves
// the two expectations empty and reads only the name and the bytes.
struct Laid {
    const char* name;
    Bytes bytes;
    // Compared as a whole line, without its "\r\n", so a field added to or dropped from the
    // scanner's first line fails the row.
    const char* firstLine;
    // Matched from the start of a line but not to its end: "sections: code" would also accept
    // "sections: code bss".
    const char* detail;  // a later line that must appear, or ""
};

// HP-UX SOM: system id, magic, version id; the header's 32 words XOR to zero.
Bytes Som(uint32_t versionId) {
    Builder b(256);
    b.At(0).U16BE(0x210).U16BE(0x10E).U32BE(versionId).At(36).U32BE(256).At(48).U32BE(2).At(56).U32BE(5);
    Bytes bytes = b.Done();
    uint32_t sum = 0;
    for (size_t i = 0; i < 124; i += 4)
        sum ^= uint32_t(bytes[i]) << 24 | bytes[i + 1] << 16 | bytes[i + 2] << 8 | bytes[i + 3];
    for (int i = 0; i < 4; ++i) bytes[124 + i] = uint8_t(sum >> (24 - 8 * i));
    return bytes;
}

// Amiga: a header hunk (no resident libraries, hunks 0 and 1), then a code
// hunk of two longwords and a bss hunk, each closed by an end hunk.
Bytes AmigaExecutable() {
    return Builder(0).At(0).U32BE(0x3F3).U32BE(0).U32BE(2).U32BE(0).U32BE(1).U32BE(2).U32BE(1)
        .U32BE(0x3E9).U32BE(2).U32BE(0x4E714E71).U32BE(0x4E754E75).U32BE(0x3F2)
        .U32BE(0x3EB).U32BE(1).U32BE(0x3F2).Done();
}

Bytes AmigaObject() {
    return Builder(0).At(0).U32BE(0x3E7).U32BE(1).Text("qvr").U8(0).U32BE(0x3E9).U32BE(1)
        .U32BE(0x4E754E75).U32BE(0x3F2).Done();
}

// PDP-11 a.out: eight little-endian words; text and data follow, the
// relocation stripped (flag 1), so the file is 16 + text + data bytes.
Bytes Pdp11(size_t extra = 0) {
    Builder b(16 + 4 + 2 + extra);
    b.At(0).U16(0407).U16(4).U16(2).U16(6).U16(0).U16(0).U16(0).U16(1);
    return b.Done();
}

// Plan 9 a.out: eight big-endian words (a 64-bit entry after them for the
// 64-bit magics), then text, data, symbols and the two line tables.
Bytes Plan9(uint32_t magic, size_t header, size_t extra = 0) {
    Builder b(header + 8 + 4 + 4 + extra);
    b.At(0).U32BE(magic).U32BE(8).U32BE(4).U32BE(16).U32BE(0).U32BE(0x1020).U32BE(0).U32BE(4);
    return b.Done();
}

// DOL: seven text and eleven data offsets, addresses and sizes, then bss
// and entry; one text and one data section behind the 256-byte header.
Bytes Dol(uint32_t entry) {
    Builder b(0x140);
    b.At(0x00).U32BE(0x100).At(0x1C).U32BE(0x120);
    b.At(0x48).U32BE(0x80003100).At(0x64).U32BE(0x80004000);
    b.At(0x90).U32BE(0x20).At(0xAC).U32BE(0x20);
    b.At(0xD8).U32BE(0x80005000).U32BE(0x100).U32BE(entry);
    return b.Done();
}

// REL version 3: a 0x4C-byte header, a table of three sections (null,
// code, bss), eight bytes of code, one import entry.
Bytes Rel() {
    Builder b(0x80);
    b.At(0).U32BE(7).U32BE(0).U32BE(0).U32BE(3).U32BE(0x4C).U32BE(0).U32BE(0).U32BE(3)
        .U32BE(0x10).U32BE(0x74).U32BE(0x6C).U32BE(8).U8(1).U8(1).U8(1).U8(2);
    b.At(0x4C).U32BE(0).U32BE(0).U32BE(0x64 | 1).U32BE(8).U32BE(0).U32BE(0x10);
    b.At(0x6C).U32BE(0).U32BE(0x74);
    return b.Done();
}

// LE/LX with no MZ stub: the header at 0, its object table and resident
// names after it, the pages further on.
Bytes Linear(const char* signature, uint16_t os, uint32_t objects, uint32_t pageField) {
    Builder b(0x300);
    b.At(0).Text(signature).U8(0).U8(0).U32(0).U16(2).U16(os);
    b.At(0x14).U32(1).At(0x28).U32(4096).U32(pageField);
    b.At(0x40).U32(0xC4).U32(objects).At(0x58).U32(0xF4);
    b.At(0x80).U32(0x200).At(0xF4).U8(5).Text("QVRVD");
    return b.Done();
}

// OMF: type, length, the payload and a checksum that makes the bytes add up to zero.
Bytes OmfRecord(uint8_t type, const std::string& payload) {
    Bytes r = Builder(0).At(0).U8(type).U16(payload.size() + 1).Text(payload).Done();
    uint8_t sum = 0;
    for (uint8_t c : r) sum = uint8_t(sum + c);
    r.push_back(uint8_t(-sum));
    return r;
}

// An OMF library: its header record pads the first page (16 bytes), the
// first module follows, the dictionary (one 512-byte block) after it.
Bytes OmfLibrary() {
    Bytes bytes = Builder(16).At(0).U8(0xF0).U16(13).U32(0x40).U16(1).Done();
    for (const Bytes& r : {OmfRecord(0x80, std::string("\x05" "a.asm", 6)), OmfRecord(0x8A, std::string(1, '\0'))})
        for (uint8_t c : r) bytes.push_back(c);
    bytes.resize(0x40 + 512);
    return bytes;
}

// An MS-DOS program of one 128-byte page with an LHA member right behind it.
Bytes LhaSelfExtractor() {
    Builder b(0);
    b.At(0).Text("MZ").U16(128).U16(1).U16(0).U16(2).At(0x7F).U8(0);
    b.At(128).U8(0x22).U8(0x5A).Text("-lh5-").U32(10).U32(10);
    b.At(128 + 0x24).Fill(0, 16);
    return b.Done();
}

Bytes Padded(const std::string& head, size_t size = 64) {
    Bytes bytes = Builder(size).At(0).Text(head).Done();
    for (size_t i = head.size(); i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(0x80 + i);
    return bytes;
}

// Lines in the output end in "\r\n". Where there is none, find gives npos and substr then returns
// the whole text, so a one-line result without an ending still compares.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find("\r\n")); }

TEST(SystemsTest, LaidOutObjectsAndExecutablesAreNamed) {
    const Laid cases[] = {
        {"som", Som(85082112), "HP-UX SOM shared library for PA-RISC 1.1, 2 spaces, 5 subspaces", ""},
        {"amiga-exe", AmigaExecutable(), "Amiga hunk executable, 2 hunks", "sections: code bss"},
        {"amiga-obj", AmigaObject(), "Amiga hunk object, unit \"qvr\"", "sections: code"},
        {"pdp11", Pdp11(), "PDP-11 a.out executable (0407, impure)",
         "text 4 bytes, data 2 bytes, bss 6 bytes, symbols 0 bytes"},
        {"plan9-386", Plan9(0x1EB, 32), "Plan 9 a.out executable for 386", "text 8 bytes"},
        {"plan9-amd64", Plan9(0x8A97, 40), "Plan 9 a.out executable for AMD64", ""},
        {"dol", Dol(0x80003100),
         "GameCube/Wii executable (DOL), 1 text section, 1 data section, entry 0x80003100", ""},
        {"rel", Rel(), "GameCube/Wii relocatable module (REL), version 3, module 7, 3 sections, 1 import", ""},
        {"le", Linear("LE", 4, 1, 0x100),
         "LE executable without an MZ stub, for Windows 386, 80386, 1 object, module \"QVRVD\"", ""},
        {"lx", Linear("LX", 1, 2, 0),
         "LX executable without an MZ stub, for OS/2, 80386, 2 objects, module \"QVRVD\"", ""},
        {"omf-library", OmfLibrary(), "OMF object library, pages of 16 bytes", "first module: \"a.asm\""},
        {"sfx-lha", LhaSelfExtractor(), "DOS self-extracting LHA archive", "archive at 0x80"},
        {"racket", Padded(std::string("#~\x03" "8.7\x0B" "chez-schemeD", 19)),
         "Racket compiled code (.zo), version 8.7, for chez-scheme", ""},
        {"wat", Padded(";; a test module\n(module $qvr\n  (func (export \"one\") (result i32) i32.const 1))\n", 0),
         "WebAssembly text module, ASCII text", ""},
        // The rows.
        {"xbe", Builder(64).At(0).Text("XBEH").At(0x104).U32(0x10000).Done(), "Xbox executable (XBE)", ""},
        {"pef", Builder(40).At(0).Text("Joy!peffpwpc").U32BE(1).Done(), "Apple PEF executable (PowerPC), version 1", ""},
        {"bflt", Builder(64).At(0).Text("bFLT").U32BE(4).Done(), "uClinux bFLT executable, version 4", ""},
        {"nso", Builder(0x100).At(0).Text("NSO0").U32(0).Done(), "Nintendo Switch executable (NSO), version 0", ""},
        {"zimage", Builder(0x40).At(0x24).U32(0x016F2818).Done(), "ARM Linux kernel image (zImage)", ""},
        {"vdex", Padded(std::string("vdex027\0", 8)), "Android verified DEX container (vdex), version 027", ""},
        {"odex", Padded(std::string("dey\n036\0", 8)), "Android optimized DEX (odex), version 036", ""},
        {"oat", Padded(std::string("oat\n124\0", 8)), "Android OAT file, version 124", ""},
        {"hermes", Builder(128).At(0).U64(0x1F1903C103BC1FC6).U32(96).Done(), "Hermes JavaScript bytecode, version 96", ""},
    };
    for (const Laid& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = Scan(c.bytes);
        EXPECT_EQ(FirstLine(text), c.firstLine) << text;
        EXPECT_NE(text.find(std::string("\r\n") + c.detail), std::string::npos) << text;
        EXPECT_EQ(text.find("problem:"), std::string::npos) << text;
    }
}

TEST(SystemsTest, MarksWithoutTheirSecondSignAreNotNamed) {
    Bytes badOmf = OmfRecord(0x80, std::string("\x05" "a.asm", 6));
    badOmf.back() ^= 0x55;  // the checksum no longer adds up
    badOmf.resize(64, 0x8A);
    const Laid cases[] = {
        {"som-version", Som(12345), "", ""},
        {"pdp11-size", Pdp11(9), "", ""},
        {"plan9-size", Plan9(0x1EB, 32, 3), "", ""},
        {"dol-entry", Dol(0x80009000), "", ""},
        {"omf-checksum", badOmf, "", ""},
        {"le-text", Padded("LE petit prince, chapter one", 0x300), "", ""},
        {"racket-text", Padded("#~ a note, not compiled code"), "", ""},
        {"wat-word", Padded("(modules are described below)\n", 0), "", ""},
    };
    for (const Laid& c : cases) {
        SCOPED_TRACE(c.name);
        std::string first = FirstLine(Scan(c.bytes));
        for (const char* name : {"SOM", "PDP-11", "Plan 9", "DOL", "OMF", "LE ", "Racket", "WebAssembly"})
            EXPECT_EQ(first.find(name), std::string::npos) << first;
    }
}

}  // namespace

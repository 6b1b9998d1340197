// Objects and executables of other systems that no tool here writes, laid
// out from their published formats with the tests' own constants
// (laid_out.cpp): each is named on the first line, and a near miss
// (the mark without the second sign) is not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "damage.h"
#include "expect_lines.h"
#include "laid_out.h"

namespace {

using fixtures::Builder;
using fixtures::Bytes;
using fixtures::Padded;
using fixtures::With;
using namespace fixtures::systems;

struct Laid {
    const char* name;
    Bytes bytes;
    const char* firstLine;
    const char* detail;  // a later line that must appear, or ""
};

using expect::FirstLine;

TEST(SystemsTest, LaidOutObjectsAndExecutablesAreNamed) {
    const Laid cases[] = {
        {"som", Som(85082112), "HP-UX SOM shared library for PA-RISC 1.1, 2 spaces, 5 subspaces",
         ""},
        {"amiga-exe", AmigaExecutable(), "Amiga hunk executable, 2 hunks", "sections: code bss"},
        {"amiga-obj", AmigaObject(), "Amiga hunk object, unit \"qvr\"", "sections: code"},
        {"pdp11", Pdp11(), "PDP-11 a.out executable (0407, impure)",
         "text 4 bytes, data 2 bytes, bss 6 bytes, symbols 0 bytes"},
        {"plan9-386", Plan9(0x1EB, 32), "Plan 9 a.out executable for 386", "text 8 bytes"},
        {"plan9-amd64", Plan9(0x8A97, 40), "Plan 9 a.out executable for AMD64", ""},
        {"dol", Dol(0x80003100),
         "GameCube/Wii executable (DOL), 1 text section, 1 data section, entry 0x80003100", ""},
        {"rel", Rel(),
         "GameCube/Wii relocatable module (REL), version 3, module 7, 3 sections, 1 import", ""},
        {"le", Linear("LE", 4, 1, 0x100),
         "LE executable without an MZ stub, for Windows 386, 80386, 1 object, module \"QVRVD\"",
         ""},
        {"lx", Linear("LX", 1, 2, 0),
         "LX executable without an MZ stub, for OS/2, 80386, 2 objects, module \"QVRVD\"", ""},
        {"omf-library", OmfLibrary(), "OMF object library, pages of 16 bytes",
         "first module: \"a.asm\""},
        {"sfx-lha", LhaSelfExtractor(), "DOS self-extracting LHA archive", "archive at 0x80"},
        {"racket",
         Padded(std::string("#~\x03"
                            "8.7\x0B"
                            "chez-schemeD",
                            19)),
         "Racket compiled code (.zo), version 8.7, for chez-scheme", ""},
        {"wat",
         Padded(";; a test module\n(module $qvr\n  (func (export \"one\") (result i32) i32.const "
                "1))\n",
                0),
         "WebAssembly text module, ASCII text", ""},
        // Windows NT's Alpha objects are plain COFF: machine, one section, its header.
        {"alpha-nt-coff", Builder(60).At(0).U16(0x184).U16(1).At(20).Text(".text").Done(),
         "COFF object file for Alpha, 1 section, 0 symbols", "sections: .text"},
        // The rows.
        {"xbe", Xbe(), "Xbox executable (XBE), title \"QVR Test\", 2 sections",
         "linked: 2020-09-13 12:26:40 UTC"},
        {"pef", Pef(), "Apple PEF executable (PowerPC), version 1, 2 sections",
         "sections: code loader"},
        {"bflt", Builder(64).At(0).Text("bFLT").U32BE(4).Done(),
         "uClinux bFLT executable, version 4", ""},
        {"nso", Builder(0x100).At(0).Text("NSO0").U32(0).Done(),
         "Nintendo Switch executable (NSO), version 0", ""},
        {"zimage", Builder(0x40).At(0x24).U32(0x016F2818).Done(), "ARM Linux kernel image (zImage)",
         ""},
        {"vdex", Padded(std::string("vdex027\0", 8)),
         "Android verified DEX container (vdex), version 027", ""},
        {"wdex",
         Padded(std::string("wdex019\0"
                            "002\0",
                            12)),
         "Android verified DEX container (vdex), unfinished (wdex), version 019", ""},
        // Programs and snapshots of old systems and small devices.
        {"psx", PsxExecutable(0x80010000),
         "PlayStation executable (PS-X EXE), entry 0x80010000, text of 2048 bytes at 0x80010000",
         "region text \"Sony Computer Entertainment Inc. for Europe area\", stack at 0x801FFFF0"},
        {"pebble", PebbleApp(0x58),
         "Pebble app binary, \"QVR Watchface\" by \"QVR Makers\", version 2.1",
         "loads 192 bytes, entry at 0x58"},
        {"vice", ViceSnapshot(true),
         "VICE emulator snapshot, version 2.0, of a C64SC, by VICE 3.6.1, 1 module",
         "first module \"MAINCPU\""},
        {"odex", Padded(std::string("dey\n036\0", 8)), "Android optimized DEX (odex), version 036",
         ""},
        {"oat", Padded(std::string("oat\n124\0", 8)), "Android OAT file, version 124", ""},
        {"hermes", Builder(128).At(0).U64(0x1F1903C103BC1FC6).U32(96).Done(),
         "Hermes JavaScript bytecode, version 96", ""},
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
    Bytes badOmf = OmfRecord(0x80, std::string("\x05"
                                               "a.asm",
                                               6));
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
        {"psx-padding", With(PsxExecutable(0x80010000), [](Bytes& b) { b[8] = 1; }), "", ""},
        {"pebble-entry", PebbleApp(0x100), "", ""},
        // The C64's load address before bytes that are no BASIC line.
        {"prg-no-basic", Padded("\x01\x08\x20\x20", 200), "", ""},
        {"prg-link-back", Builder(16).At(0).U16(0x0801).U16(0x0700).U16(10).Text("x").Done(), "",
         ""},
    };
    for (const Laid& c : cases) {
        SCOPED_TRACE(c.name);
        std::string first = FirstLine(Scan(c.bytes));
        for (const char* name : {"SOM", "PDP-11", "Plan 9", "DOL", "OMF", "LE ", "Racket",
                                 "WebAssembly", "PlayStation", "Pebble", "Commodore"})
            EXPECT_EQ(first.find(name), std::string::npos) << first;
    }
}

}  // namespace

namespace {

// A hunk that counts more longwords than the file holds is a problem of
// the file that is still named.
TEST(SystemsTest, AmigaHunkPastTheEndIsAProblem) {
    Bytes cut = AmigaExecutable();
    cut[7 * 4 + 4 + 2] = 0x10;  // the code hunk's size: 0x1002 longwords
    std::string text = Scan(cut);
    EXPECT_EQ(FirstLine(text), "Amiga hunk executable, 2 hunks") << text;
    EXPECT_NE(text.find("\r\nproblem: a hunk extends past the end of the file"), std::string::npos)
        << text;
}

// Objects of other systems that real tools wrote.
TEST(SystemsTest, RealFilesAreNamedOnTheFirstLine) {
    expect::ExpectNamedOnTheFirstLine({
        {"systems/module.obj", "OMF object module \"omf.asm\", 8 records, 32-bit",
         "translator: The Netwide Assembler"},
        {"systems/xcoff32.o", "XCOFF (AIX, 32-bit) object file, 1 section, 3 symbols",
         "sections: .data"},
        {"systems/xcoff64.o", "XCOFF (AIX, 64-bit) object file, 1 section, 3 symbols",
         "sections: .data"},
        {"systems/alpha-ecoff.o", "Alpha ECOFF object file, 1 section", "sections: .data"},
        {"systems/mips-ecoff.o", "MIPS ECOFF (big-endian) object file, 1 section",
         "sections: .data"},
        {"systems/qvrunit.ppu", "Free Pascal unit (.ppu), format 207, compiler 3.2.2, for x86-64",
         ""},
        {"systems/one.bc", "LLVM bitcode", ""},
        {"systems/one-wrapped.bc", "LLVM bitcode (wrapper)", ""},
        // cc65's programs: a load address and a BASIC line calling the code.
        {"systems/hello-c64.prg",
         "Commodore 64 program (PRG), loads at 0x801, BASIC line \"800 SYS 2061\"", ""},
        {"systems/hello-c128.prg",
         "Commodore 128 program (PRG), loads at 0x1C01, BASIC line \"800 SYS 7181\"", ""},
        {"systems/hello-vic20.prg",
         "Commodore VIC-20, C16 or Plus/4 program (PRG), loads at 0x1001, BASIC line \"800 SYS "
         "4109\"",
         ""},
        {"systems/hello-plus4.prg",
         "Commodore VIC-20, C16 or Plus/4 program (PRG), loads at 0x1001, BASIC line \"800 SYS "
         "4109\"",
         ""},
        {"systems/hello-pet.prg",
         "Commodore PET (or a VIC-20 with 3K expansion) program (PRG), loads at 0x401, BASIC line "
         "\"800 SYS 1037\"",
         ""},
        {"systems/tiny-c64.prg",
         "Commodore 64 program (PRG), loads at 0x801, BASIC line \"800 SYS 2061\"", ""},
        {"systems/gzexe-hello", "gzexe compressed program (a sh script that unpacks its gzip body)",
         "gzip body at 0x39C, "},
    });
    // Cut inside its BASIC line, a program is two bytes of address and no more.
    EXPECT_EQ(FirstLine(Scan(LaidOut("systems/prg-cut-in-basic"))), "unknown binary data, 9 bytes");
}

// gzexe's program: the gzip member's name and size as its header and
// trailer state them; not named when "skip=" points at no gzip body (the
// mark moved by a line, or a script that only mentions gzip).
TEST(SystemsTest, GzexeProgramsByTheirScriptAndBody) {
    Bytes packed = RequiredFixture("systems/gzexe-hello");
    ASSERT_GT(packed.size(), 1000u);
    std::string text = Scan(packed);
    EXPECT_NE(text.find("\"hello\", "), std::string::npos) << text;
    EXPECT_NE(text.find(" bytes unpacked\r\n"), std::string::npos) << text;
    const std::string skip = "\nskip=49\n";
    ASSERT_EQ(std::string(packed.begin(), packed.begin() + 20).find(skip), 9u);
    Bytes moved = packed;
    moved[9 + skip.size() - 2] = '8';  // skip=48: a line of the script, not the body
    for (const Bytes& miss : {moved, RequiredFixture("systems/gzexe-near-miss")}) {
        std::string first = FirstLine(Scan(miss));
        EXPECT_EQ(first.find("gzexe"), std::string::npos) << first;
    }
}

}  // namespace

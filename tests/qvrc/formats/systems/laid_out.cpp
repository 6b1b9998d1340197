#include "laid_out.h"

#include <utility>

#include "damage.h"

namespace fixtures::systems {

// HP-UX SOM: system id, magic, version id; the header's 32 words XOR to zero.
Bytes Som(uint32_t versionId) {
    Builder b(256);
    b.At(0)
        .U16BE(0x210)
        .U16BE(0x10E)
        .U32BE(versionId)
        .At(36)
        .U32BE(256)
        .At(48)
        .U32BE(2)
        .At(56)
        .U32BE(5);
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
    return Builder(0)
        .At(0)
        .U32BE(0x3F3)
        .U32BE(0)
        .U32BE(2)
        .U32BE(0)
        .U32BE(1)
        .U32BE(2)
        .U32BE(1)
        .U32BE(0x3E9)
        .U32BE(2)
        .U32BE(0x4E714E71)
        .U32BE(0x4E754E75)
        .U32BE(0x3F2)
        .U32BE(0x3EB)
        .U32BE(1)
        .U32BE(0x3F2)
        .Done();
}

Bytes AmigaObject() {
    return Builder(0)
        .At(0)
        .U32BE(0x3E7)
        .U32BE(1)
        .Text("qvr")
        .U8(0)
        .U32BE(0x3E9)
        .U32BE(1)
        .U32BE(0x4E754E75)
        .U32BE(0x3F2)
        .Done();
}

// PDP-11 a.out: eight little-endian words; text and data follow, the
// relocation stripped (flag 1), so the file is 16 + text + data bytes.
Bytes Pdp11(size_t extra) {
    Builder b(16 + 4 + 2 + extra);
    b.At(0).U16(0407).U16(4).U16(2).U16(6).U16(0).U16(0).U16(0).U16(1);
    return b.Done();
}

// Plan 9 a.out: eight big-endian words (a 64-bit entry after them for the
// 64-bit magics), then text, data, symbols and the two line tables.
Bytes Plan9(uint32_t magic, size_t header, size_t extra) {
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
    b.At(0)
        .U32BE(7)
        .U32BE(0)
        .U32BE(0)
        .U32BE(3)
        .U32BE(0x4C)
        .U32BE(0)
        .U32BE(0)
        .U32BE(3)
        .U32BE(0x10)
        .U32BE(0x74)
        .U32BE(0x6C)
        .U32BE(8)
        .U8(1)
        .U8(1)
        .U8(1)
        .U8(2);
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
    for (const Bytes& r : {OmfRecord(0x80, std::string("\x05"
                                                       "a.asm",
                                                       6)),
                           OmfRecord(0x8A, std::string(1, '\0'))})
        for (uint8_t c : r) bytes.push_back(c);
    bytes.resize(0x40 + 512);
    return bytes;
}

// An MS-DOS program of one 128-byte page with an LHA member right behind it.
Bytes LhaSelfExtractor() {
    Builder b(128 + 0x24 + 16);
    b.At(0).Text("MZ").U16(128).U16(1).U16(0).U16(2);
    b.At(128).U8(0x22).U8(0x5A).Text("-lh5-").U32(10).U32(10);
    return b.Done();
}

// XBE: base 0x10000, 4 KiB of headers; the certificate (its title in
// UTF-16) and two section headers inside them.
Bytes Xbe() {
    Builder b(0x1000);
    b.At(0).Text("XBEH").At(0x104).U32(0x10000).U32(0x1000).U32(0x3000).U32(0x178);
    b.U32(1600000000).U32(0x10200).U32(2).U32(0x10300);
    b.At(0x200).U32(0x1D0).U32(1600000000).U32(0x51560001);
    for (char c : std::string("QVR Test")) b.U16(uint8_t(c));
    return b.Done();
}

// PEF: the container header (PowerPC, format 1, made 2001-01-01), then
// two section headers: code and the loader, their data behind them.
Bytes Pef() {
    Builder b(40 + 2 * 28 + 16);
    b.At(0).Text("Joy!peffpwpc").U32BE(1).U32BE(3061152000u).At(32).U16BE(2).U16BE(1);
    b.At(40).U32BE(0xFFFFFFFF).U32BE(0).U32BE(8).U32BE(8).U32BE(8).U32BE(96).U8(0);
    b.At(68).U32BE(0xFFFFFFFF).U32BE(0).U32BE(8).U32BE(8).U32BE(8).U32BE(104).U8(4);
    return b.Done();
}

// A PlayStation executable (as the console's community documents it): a
// 2 KiB header of "PS-X EXE", eight zeros, the entry point, gp, the text's
// address and size, data, bss, the stack's base and offset (le32), the
// region text at 0x4C; then the text.
Bytes PsxExecutable(uint32_t entry) {
    Builder b(0x800 + 0x800);
    b.At(0).Text("PS-X EXE").At(0x10).U32(entry).U32(0).U32(0x80010000).U32(0x800);
    b.At(0x30).U32(0x801FFFF0).At(0x4C).Text("Sony Computer Entertainment Inc. for Europe area");
    return b.Done();
}

// A Pebble app binary (the SDK's process information header): "PBLAPP" and
// two NULs, the structure's, the SDK's and the app's versions (two bytes
// each), the loaded size (le16), the entry's offset and a CRC (le32), the
// app's name and its maker's (32 bytes each); code after.
Bytes PebbleApp(uint32_t entry) {
    Builder b(0x100);
    b.At(0).Text(std::string("PBLAPP\0\0", 8)).U8(16).U8(0).U8(5).U8(86).U8(2).U8(1);
    b.U16(0xC0).U32(entry).U32(0).Text("QVR Watchface").At(0x38).Text("QVR Makers");
    return b.Done();
}

// A VICE snapshot: its magic, version 2.0, the machine's name (16 bytes);
// VICE's own version mark and 3.6.1; then modules, each its name (16
// bytes), version and size (le32, its 22-byte head counted).
Bytes ViceSnapshot(bool withModule) {
    Builder b;
    b.Text("VICE Snapshot File\x1A").U8(2).U8(0).Text("C64SC").Fill(0, 11);
    b.Text("VICE Version\x1A").U8(3).U8(6).U8(1).U8(0).U32(42000);
    if (withModule) b.Text("MAINCPU").Fill(0, 9).U8(1).U8(1).U32(22 + 8).Fill(0x11, 8);
    return b.Done();
}

namespace {

const std::vector<Damage> DAMAGES = {
    // Objects of other systems, cut before their end record or symbol table.
    {"systems/module.obj", "omf-cut-before-module-end", 60, 0, ""},
    {"systems/xcoff32.o", "xcoff-cut-before-symbols", 100, 0, ""},
    {"systems/alpha-ecoff.o", "ecoff-cut-before-symbols", 170, 0, ""},
};

// A Commodore program cut inside its BASIC line: no longer named.
const std::vector<Damage> NEAR_MISSES = {
    {"systems/hello-c64.prg", "prg-cut-in-basic", 9, 0, ""},
};

}  // namespace

std::vector<Fixture> LaidOut(const Made& made) {
    std::vector<Fixture> all = {
        {"som", Som(85082112)},
        {"xbe", Xbe()},
        {"pef", Pef()},
        {"amiga-exe", AmigaExecutable()},
        {"amiga-obj", AmigaObject()},
        {"pdp11-aout", Pdp11()},
        {"plan9-386", Plan9(0x1EB, 32)},
        {"plan9-amd64", Plan9(0x8A97, 40)},
        {"dol", Dol(0x80003100)},
        {"rel", Rel()},
        {"le-bare", Linear("LE", 4, 1, 0x100)},
        {"lx-bare", Linear("LX", 1, 2, 0)},
        {"omf-library", OmfLibrary()},
        {"sfx-lha", LhaSelfExtractor()},
        {"racket-zo", Padded(std::string("#~\x03"
                                         "8.7\x0B"
                                         "chez-schemeD",
                                         19))},
        {"psx-exe", PsxExecutable(0x80010000)},
        {"pebble-app.bin", PebbleApp(0x58)},
        {"vice-c64.vsf", ViceSnapshot(true)},
    };
    for (Fixture& f : Damaged(made, DAMAGES)) all.push_back(std::move(f));
    for (Fixture& f : NearMisses(made, NEAR_MISSES)) all.push_back(std::move(f));
    return all;
}

}  // namespace fixtures::systems

// Windows data and debugging files that no tool on this system writes,
// laid out from their published formats with this file's own constants:
// an MSF 2.00 program database, a minidump, a registry hive and policy
// file, a shortcut, event logs of both kinds, prefetch files. And real
// tools' program database, help and catalog damaged.
#include <cstdint>
#include <string>
#include <utility>

#include "damage.h"
#include "png_file.h"

namespace fixtures::windows_data {
namespace {

// 2020-09-13 12:26:40 UTC, as Unix seconds and as a FILETIME.
constexpr uint32_t UNIX_TIME = 1600000000;
constexpr uint64_t FILE_TIME = (UNIX_TIME + 11644473600ull) * 10000000ull;

// UTF-16LE of ASCII text, with a NUL after it when asked.
Builder& Wide(Builder& b, const std::string& text, bool nul = false) {
    for (char c : text) b.U16(static_cast<uint8_t>(c));
    if (nul) b.U16(0);
    return b;
}

// Program database 2.00: its 44-byte signature, 1 KiB pages, 4 of them.
Bytes Msf2() {
    Builder b(4 * 1024);
    b.At(0).Text(std::string("Microsoft C/C++ program database 2.00\r\n\x1AJG\0\0", 44));
    b.U32(1024).U16(1).U16(4);
    return b.Done();
}

// A minidump of four streams: an empty thread list, the module list (the
// program alone), system information and an access violation.
Bytes Minidump() {
    constexpr uint32_t DIRECTORY = 32, THREADS = 80, MODULES = 84, NAME = 196, SYSTEM = 236;
    constexpr uint32_t EXCEPTION = 292;
    const std::string program = "C:\\qvr\\crashy.exe";
    Builder b(EXCEPTION + 168);
    b.At(0).Text("MDMP").U16(0xA793).U16(0).U32(4).U32(DIRECTORY).U32(0).U32(UNIX_TIME).U64(0);
    b.At(DIRECTORY).U32(3).U32(4).U32(THREADS);  // thread list: a count of none
    b.U32(4).U32(4 + 108).U32(MODULES);          // module list
    b.U32(7).U32(56).U32(SYSTEM);                // system information
    b.U32(6).U32(168).U32(EXCEPTION);            // the exception
    b.At(MODULES).U32(1).U64(0x400000).U32(0x10000).U32(0).U32(UNIX_TIME).U32(NAME);
    b.At(NAME).U32(static_cast<uint32_t>(program.size() * 2));
    Wide(b, program, true);
    b.At(SYSTEM).U16(0);  // x86
    b.At(EXCEPTION).U32(1234).U32(0).U32(0xC0000005).U32(0).U64(0).U64(0x401000);
    return b.Done();
}

// A hive: the 4 KiB base block (its checksum the XOR of its first 127
// words), one 4 KiB bin holding the root key "ROOT" and free space.
// Checked when written against hivex's reader (hivexsh), which opens it.
Bytes RegistryHive() {
    constexpr uint32_t BASE = 4096, ROOT_CELL = 0x20;
    Builder b(2 * BASE);
    b.At(0).Text("regf").U32(5).U32(5).U64(FILE_TIME).U32(1).U32(5).U32(0).U32(1);
    b.U32(ROOT_CELL).U32(BASE).U32(1);
    Wide(b, "qvr\\NTUSER.DAT");
    b.At(BASE).Text("hbin").U32(0).U32(BASE);
    b.At(BASE + ROOT_CELL).U32(static_cast<uint32_t>(-88)).Text("nk").U16(0x2C).U64(FILE_TIME);
    constexpr uint32_t NONE = 0xFFFFFFFF, CELL = 88;
    b.At(BASE + ROOT_CELL + 32).U32(NONE).U32(NONE).U32(0).U32(NONE);  // no subkeys, no values
    b.At(BASE + ROOT_CELL + 76).U16(4).U16(0).Text("ROOT");
    b.At(BASE + ROOT_CELL + CELL).U32(BASE - ROOT_CELL - CELL);  // the rest: one free cell
    Bytes bytes = b.Done();
    uint32_t sum = 0;
    for (size_t i = 0; i < 508; i += 4)
        sum ^= bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | uint32_t(bytes[i + 3]) << 24;
    for (size_t i = 0; i < 4; ++i) bytes[508 + i] = static_cast<uint8_t>(sum >> (8 * i));
    return bytes;
}

// One Registry.pol setting: [key;value;type;size;data], the brackets and
// separators UTF-16 like the names.
void PolicySetting(Builder& b, const std::string& key, const std::string& value, uint32_t type,
                   const Bytes& data) {
    Wide(b, "[");
    Wide(b, key, true);
    Wide(b, ";");
    Wide(b, value, true);
    Wide(b, ";").U32(type);
    Wide(b, ";").U32(static_cast<uint32_t>(data.size()));
    Wide(b, ";");
    for (uint8_t byte : data) b.U8(byte);
    Wide(b, "]");
}

Bytes RegistryPolicy() {
    Builder b(8);
    b.At(0).Text("PReg").U32(1);
    PolicySetting(b, "Software\\Policies\\Qvr", "Enabled", 4, {1, 0, 0, 0});         // REG_DWORD
    PolicySetting(b, "Software\\Policies\\Qvr", "Name", 1, {'Q', 0, 'v', 0, 0, 0});  // REG_SZ
    return b.Done();
}

// A shortcut with link info (a local path), a relative path and arguments,
// its strings in UTF-16, then the terminal block.
Bytes Shortcut() {
    constexpr uint32_t LINK_INFO = 0x2, RELATIVE_PATH = 0x8, ARGUMENTS = 0x20, UNICODE = 0x80;
    Builder b(8);
    b.At(0).U32(76).U32(0x00021401).U16(0).U16(0);
    for (uint8_t byte : {0xC0, 0, 0, 0, 0, 0, 0, 0x46}) b.U8(byte);
    b.U32(LINK_INFO | RELATIVE_PATH | ARGUMENTS | UNICODE).U32(0x20);
    b.U64(FILE_TIME).U64(FILE_TIME).U64(FILE_TIME).U32(12345).U32(0).U32(1).U16(0).U16(0);
    b.U32(0).U32(0);
    // LinkInfo: header, a volume ID (fixed disk, no label), the path.
    const std::string path = "C:\\qvr\\tool.exe";
    constexpr uint32_t HEADER = 0x1C, VOLUME_SIZE = 0x11, PATH_AT = HEADER + VOLUME_SIZE;
    uint32_t suffixAt = PATH_AT + static_cast<uint32_t>(path.size()) + 1, size = suffixAt + 1;
    b.U32(size).U32(HEADER).U32(1).U32(HEADER).U32(PATH_AT).U32(0).U32(suffixAt);
    b.U32(VOLUME_SIZE).U32(3).U32(0x1234ABCD).U32(0x10).U8(0);
    b.Text(path).U8(0).U8(0);
    b.U16(10);
    Wide(b, ".\\tool.exe");
    b.U16(6);
    Wide(b, "/quiet");
    b.U32(0);
    return b.Done();
}

// A shortcut with an ID list alone for its target: My Computer, drive C:,
// a folder and a file by their 8.3 names; then its arguments.
Bytes ListedShortcut() {
    constexpr uint32_t ID_LIST = 0x1, ARGUMENTS = 0x20, UNICODE = 0x80;
    Builder b(8);
    b.At(0).U32(76).U32(0x00021401).U16(0).U16(0);
    for (uint8_t byte : {0xC0, 0, 0, 0, 0, 0, 0, 0x46}) b.U8(byte);
    b.U32(ID_LIST | ARGUMENTS | UNICODE).U32(0x20).At(60).U32(7).At(76);
    b.U16(20 + 25 + 18 + 24 + 2);  // the list's size, its terminator included
    b.U16(20).U8(0x1F).U8(0x50).ClassId(
        {0x20D04FE0, 0x3AEA, 0x1069, {0xA2, 0xD8, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D}});
    b.U16(25).U8(0x2F).Text("C:\\").Fill(0, 25 - 3 - 3);
    b.U16(18).U8(0x31).U8(0).U32(0).U32(0).U16(0x10).Text("QVR").Fill(0, 1);
    b.U16(24).U8(0x32).U8(0).U32(4096).U32(0).U16(0x20).Text("TOOL.EXE").Fill(0, 2);
    b.U16(0);
    b.U16(2);
    Wide(b, "-x");
    b.U32(0);
    return b.Done();
}

// An EVTX log: its 4 KiB header block and one 64 KiB chunk.
// The header's checksum: CRC-32 (the same as PNG's) of its first 120
// bytes, stored behind them and the flags.
Bytes Evtx() {
    Builder b(4096 + 65536);
    b.At(0).Text(std::string("ElfFile\0", 8)).U64(0).U64(0).U64(5).U32(128).U16(1).U16(3);
    b.U16(4096).U16(1);
    b.At(4096).Text(std::string("ElfChnk\0", 8));
    Bytes bytes = b.Done();
    uint32_t crc = png::Crc(bytes.data(), 120);
    for (size_t i = 0; i < 4; ++i) bytes[124 + i] = static_cast<uint8_t>(crc >> (8 * i));
    return bytes;
}

// An old event log holding no records: its header alone, its size twice.
Bytes Evt() {
    Builder b(0x30);
    b.At(0).U32(0x30).Text("LfLe").U32(1).U32(1).U32(0x30).U32(0x30).U32(1).U32(1);
    b.U32(0x10000).U32(0).U32(0).U32(0x30);
    return b.Done();
}

// Windows 10's uncompressed prefetch file (version 30) for NOTEPAD.EXE.
Bytes Prefetch() {
    Builder b(256);
    b.At(0).U32(30).Text("SCCA").U32(17).U32(256);
    Wide(b, "NOTEPAD.EXE");
    b.At(76).U32(0x12345678);
    return b.Done();
}

// The compressed form: "MAM", Xpress Huffman, 8 KiB unpacked, then data
// (stand-in bytes: nothing here decompresses it).
Bytes CompressedPrefetch() {
    Builder b(8);
    b.At(0).Text("MAM").U8(4).U32(8192);
    for (int i = 0; i < 56; ++i) b.U8(static_cast<uint8_t>(i * 37));
    return b.Done();
}

const std::vector<Damage> DAMAGES = {
    {"windows_data/msvc32.pdb", "pdb-cut-in-directory", 8192, 0, ""},
    {"windows_data/help.chm", "chm-cut-in-header", 0x80, 0, ""},
    {"windows_data/security.cat", "catalog-cut-in-certificate", 600, 0, ""},
};

}  // namespace

std::vector<Fixture> LaidOut(const Made& made) {
    std::vector<Fixture> all = {
        {"msf2.pdb", Msf2()},
        {"crash.dmp", Minidump()},
        {"ntuser.hive", RegistryHive()},
        {"registry.pol", RegistryPolicy()},
        {"tool.lnk", Shortcut()},
        {"listed.lnk", ListedShortcut()},
        {"system.evtx", Evtx()},
        {"system.evt", Evt()},
        {"notepad.pf", Prefetch()},
        {"notepad-mam.pf", CompressedPrefetch()},
    };
    for (Fixture& f : Damaged(made, DAMAGES)) all.push_back(std::move(f));
    return all;
}

}  // namespace fixtures::windows_data

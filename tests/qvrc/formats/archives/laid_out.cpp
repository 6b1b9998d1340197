// Archives and compressed data that no tool here writes any more, or whose
// headers a test needs exactly: laid out from their published formats; and
// real tools' archives damaged.
#include "damage.h"
#include "png_file.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

namespace fixtures::archives {
namespace {

// gzip's member header (RFC 1952), then what its flags announce.
Bytes Gzip(const std::string& name, size_t dataSize) {
    constexpr uint8_t ID1 = 0x1F, ID2 = 0x8B, DEFLATE = 8, FLAG_NAME = 0x08, OS_UNIX = 3;
    return Builder()
        .U8(ID1)
        .U8(ID2)
        .U8(DEFLATE)
        .U8(FLAG_NAME)
        .U32(0)
        .U8(0)
        .U8(OS_UNIX)  // modification time, extra flags, system
        .Text(name)
        .Fill(0x55, dataSize)
        .Done();
}

// RAR 5 (the RAR 5.0 archive format's technical note): the signature, then
// headers of a CRC-32 (over the size field and what follows), the size in
// base-128, and the type, flags and fields in base-128: a main archive
// header, one stored file and its data, the end of the archive.
Bytes Rar5Header(const Bytes& body) {
    Bytes sized = {static_cast<uint8_t>(body.size())};  // every body here is under 128 bytes
    sized.insert(sized.end(), body.begin(), body.end());
    uint32_t crc = png::Crc(sized.data(), sized.size());
    Bytes header = Builder().U32(crc).Done();
    header.insert(header.end(), sized.begin(), sized.end());
    return header;
}

Bytes Rar5Stored() {
    constexpr uint8_t MAIN = 1, FILE = 2, END = 5, DATA_AREA = 0x02, CRC_PRESENT = 0x04;
    const std::string data = "hello rar\n", name = "a.txt";
    Bytes file = Builder()
                     .U8(FILE)
                     .U8(DATA_AREA)
                     .U8(data.size())  // the data area's size
                     .U8(CRC_PRESENT)
                     .U8(data.size())  // unpacked size
                     .U8(0x20)         // attributes
                     .U32(png::Crc(reinterpret_cast<const uint8_t*>(data.data()), data.size()))
                     .U8(0)  // stored, version 0
                     .U8(0)  // written on Windows
                     .U8(name.size())
                     .Text(name)
                     .Done();
    Bytes archive = Text(std::string("Rar!\x1A\x07\x01\x00", 8));
    for (const Bytes& part :
         {Rar5Header({MAIN, 0, 0}), Rar5Header(file), Text(data), Rar5Header({END, 0, 0})})
        archive.insert(archive.end(), part.begin(), part.end());
    return archive;
}

// RAR 4 (RAR 3.x's technical note): the marker block, then blocks whose
// header starts with the low 16 bits of the CRC-32 of the rest of it: the
// archive header, one stored file's header and data, the end of the archive.
Bytes Rar4Block(const Bytes& rest) {
    uint32_t crc = png::Crc(rest.data(), rest.size());
    Bytes block = Builder().U16(crc & 0xFFFF).Done();
    block.insert(block.end(), rest.begin(), rest.end());
    return block;
}

Bytes Rar4Stored() {
    constexpr uint8_t ARCHIVE = 0x73, FILE = 0x74, END = 0x7B, STORE = 0x30, VERSION_2_0 = 20;
    constexpr uint16_t LONG_BLOCK = 0x8000, FILE_HEADER = 32;
    const std::string data = "hello rar\n", name = "a.txt";
    Bytes archive = Text(std::string("Rar!\x1A\x07\x00", 7));
    Bytes main = Builder().U8(ARCHIVE).U16(0).U16(13).U16(0).U32(0).Done();
    Bytes file = Builder()
                     .U8(FILE)
                     .U16(LONG_BLOCK)
                     .U16(FILE_HEADER + name.size())
                     .U32(data.size())  // packed
                     .U32(data.size())  // unpacked
                     .U8(2)             // written on Win32
                     .U32(png::Crc(reinterpret_cast<const uint8_t*>(data.data()), data.size()))
                     .U32(0x51232A00)  // an MS-DOS date and time
                     .U8(VERSION_2_0)
                     .U8(STORE)
                     .U16(name.size())
                     .U32(0x20)
                     .Text(name)
                     .Done();
    Bytes end = Builder().U8(END).U16(0).U16(7).Done();
    for (const Bytes& part : {Rar4Block(main), Rar4Block(file), Text(data), Rar4Block(end)})
        archive.insert(archive.end(), part.begin(), part.end());
    return archive;
}

// The cabinet header (CFHEADER), padded to `size` bytes.
Bytes Cab(uint32_t size, uint16_t files) {
    return Builder(size)
        .Text("MSCF")
        .U32(0)  // signature, reserved
        .U32(size)
        .U32(0)  // the cabinet's size, reserved
        .U32(0)
        .U32(0)  // first file entry's offset, reserved
        .U8(0)
        .U8(0)  // format version minor and major
        .U16(0)
        .U16(files)  // folder and file counts
        .Done();
}

// An ar member's 60-byte header: name, date, owner, group, mode, size, "`\n".
std::string ArMember(const std::string& name, size_t size) {
    char header[61];
    std::snprintf(header, sizeof header, "%-16s%-12s%-6s%-6s%-8s%-10zu`\n", name.c_str(), "0", "0",
                  "0", "644", size);
    return header;
}

// An ar archive whose index is `index`, followed by one two-byte member.
Bytes ArWithIndex(const std::string& index) {
    return Builder()
        .Text("!<arch>\n" + ArMember("/", index.size()) + index + ArMember("a.o/", 2) + "xx")
        .Done();
}

const std::vector<Damage> DAMAGES = {
    {"archives/static.a", "ar-cut-in-symbols", 8 + 60 + 10, 0, ""},
    {"archives/static.a", "ar-huge-member", KEEP, 8 + 48, "9999999999"},
    {"archives/package.deb", "deb-cut-in-header", 8 + 30, 0, ""},
    {"archives/import.lib", "lib-cut-in-member", 200, 0, ""},
    {"archives/import-short.lib", "short-lib-cut-in-member", 400, 0, ""},
    {"archives/ustar.tar", "tar-cut-in-header", 1024 + 100, 0, ""},
    {"archives/ustar.tar", "tar-cut-after-member", 2048, 0, ""},
    {"archives/gnu.tar", "tar-damaged-second-header", KEEP, 1024 + 124, "77777777777"},
    {"archives/numbers.zst", "zstd-cut-in-header", 6, 0, ""},
    {"archives/numbers.lz4", "lz4-cut-in-header", 5, 0, ""},
};

}  // namespace

std::vector<Fixture> LaidOut(const Made& made) {
    std::vector<Fixture> all = {
        // Magics that no tool here still writes, from their published formats.
        {"rar1", Builder(64).At(0).Text("RE~^").U16(7).Done()},
        {"zstd-v07", Builder(32).At(0).U32(0xFD2FB527).Done()},
        // An end record counting 60000 entries for a directory of two.
        {"zip-huge-count",
         [] {
             Bytes b = Zip({"a.txt", "b/c.bin"});
             b[b.size() - 22 + 10] = 0x60, b[b.size() - 22 + 11] = 0xEA;
             return b;
         }()},
        // HP-UX's index: a SOM library symbol table (system id 0x214, magic
        // 0x0619) of 6 KB, whose first word is no symbol count.
        {"ar-hpux", ArWithIndex(std::string("\x02\x14\x06\x19", 4) + std::string(6140, '\0'))},
        // A SysV index claiming 34,866,713 symbols in 16 bytes.
        {"ar-huge-index", ArWithIndex(std::string("\x02\x14\x06\x20", 4) + std::string(12, '\0'))},
        {"zip", Zip({"a.txt", "b/c.bin"})},
        {"jar", Zip({"META-INF/MANIFEST.MF", "a/B.class"})},
        {"apk", Zip({"AndroidManifest.xml", "classes.dex", "META-INF/MANIFEST.MF"})},
        {"docx", Zip({"[Content_Types].xml", "word/document.xml"})},
        {"xlsx", Zip({"[Content_Types].xml", "xl/workbook.xml"})},
        {"pptx", Zip({"[Content_Types].xml", "ppt/presentation.xml"})},
        {"zip-no-directory", Zip({"META-INF/MANIFEST.MF"}, false)},
        {"gzip", Gzip(std::string("notes.txt\0", 10), 20)},
        {"gzip-unterminated-name", Gzip("abc", 0)},
        {"bzip2", Text("BZh91AY&SY")},
        {"xz", Builder()
                   .At(0)
                   .Text(std::string("\xFD"
                                     "7zXZ\0\0\x04",
                                     8))
                   .Done()},
        // The 32-byte start header: signature, version, then CRC and an empty next header.
        {"7z", Builder(32).Text(std::string("7z\xBC\xAF\x27\x1C\x00\x04", 8)).Done()},
        {"7z-6-bytes", Text(std::string("7z\xBC\xAF\x27\x1C", 6))},
        {"rar4", Text(std::string("Rar!\x1A\x07\x00", 7))},
        {"rar5", Text(std::string("Rar!\x1A\x07\x01\x00", 8))},
        {"rar5-stored.rar", Rar5Stored()},
        {"rar4-stored.rar", Rar4Stored()},
        {"cab", Cab(36 + 3 * 18, 3)},  // room for three file entries with one-letter names
        {"cab-overfull", Cab(40, 3)},
    };
    for (Fixture& f : Damaged(made, DAMAGES)) all.push_back(std::move(f));
    return all;
}

}  // namespace fixtures::archives

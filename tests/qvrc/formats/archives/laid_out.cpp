// Archives and compressed data that no tool here writes any more, or whose
// headers a test needs exactly: laid out from their published formats; and
// real tools' archives damaged.
#include "damage.h"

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
        {"cab", Cab(36 + 3 * 18, 3)},  // room for three file entries with one-letter names
        {"cab-overfull", Cab(40, 3)},
    };
    for (Fixture& f : Damaged(made, DAMAGES)) all.push_back(std::move(f));
    return all;
}

}  // namespace fixtures::archives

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

// A browser extension: "Cr24", its version, then (version 2) the key's and
// the signature's lengths and bytes, or (version 3) the length of a
// protocol-buffer header; a ZIP archive follows, its offsets its own.
constexpr uint8_t PROTO_BYTES = 2;  // a length-delimited field's wire type

void ProtoBytes(Builder& b, uint32_t field, const Bytes& value) {
    for (uint64_t key = uint64_t(field) << 3 | PROTO_BYTES;; key >>= 7) {
        b.U8((key & 0x7F) | (key > 0x7F ? 0x80 : 0));
        if (key <= 0x7F) break;
    }
    b.U8(value.size());  // every value here is shorter than 128 bytes
    for (uint8_t byte : value) b.U8(byte);
}

Bytes Sequence(uint8_t first, size_t count) {
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}

// CrxFileHeader: an RSA proof (field 2: a key, field 1, and a signature,
// field 2) and the signed data (field 10000) holding the 16-byte id (field 1).
Bytes Crx3(bool withZip) {
    Builder proof, signedData, header;
    ProtoBytes(proof, 1, Sequence(0x30, 16));
    ProtoBytes(proof, 2, Sequence(0x50, 16));
    ProtoBytes(signedData, 1, Sequence(0x00, 16));
    ProtoBytes(header, 2, proof.Done());
    ProtoBytes(header, 10000, signedData.Done());
    Bytes head = header.Done();
    Builder b;
    b.Text("Cr24").U32(3).U32(head.size());
    for (uint8_t byte : head) b.U8(byte);
    Bytes zip = withZip ? Zip({"manifest.json", "icon.png"}) : Padded("not a zip", 64);
    for (uint8_t byte : zip) b.U8(byte);
    return b.Done();
}

Bytes Crx2() {
    Builder b;
    b.Text("Cr24").U32(2).U32(16).U32(32).Fill(0x30, 16).Fill(0x50, 32);
    for (uint8_t byte : Zip({"manifest.json"})) b.U8(byte);
    return b.Done();
}

// zlib (RFC 1950) around one stored deflate block (RFC 1951): its header,
// the block's LEN and NLEN, the bytes, and their Adler-32, big-endian.
Bytes StoredZlib(const std::string& text) {
    uint32_t a = 1, b = 0;
    for (unsigned char c : text) a = (a + c) % 65521, b = (b + a) % 65521;
    Builder z;
    z.U8(0x78).U8(0x01).U8(0x01).U16(text.size()).U16(~text.size() & 0xFFFF).Text(text);
    return z.U32BE(b << 16 | a).Done();
}

// xar: "xar!", the header's size (28) and version (1), the table of
// contents' compressed and full sizes (be64), its checksum kind (1, SHA-1),
// then the table and the heap, which starts with that checksum.
Bytes Xar(bool damaged) {
    const std::string toc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xar>\n <toc>\n"
        "  <checksum style=\"sha1\"><offset>0</offset><size>20</size></checksum>\n"
        "  <file id=\"1\"><name>notes.txt</name><type>file</type></file>\n"
        "  <file id=\"2\"><name>data</name><type>directory</type>\n"
        "   <file id=\"3\"><name>table.csv</name><type>file</type></file>\n  </file>\n"
        " </toc>\n</xar>\n";
    Bytes packed = StoredZlib(toc);
    if (damaged) packed[3] ^= 0xFF;  // the block's length no longer matches its check
    Builder b;
    b.Text("xar!").U16BE(28).U16BE(1).U64BE(packed.size()).U64BE(toc.size()).U32BE(1);
    for (uint8_t byte : packed) b.U8(byte);
    return b.Fill(0x5A, 20).Done();
}

// InstallShield's common header: "ISc(", the version, the volume
// information, the cabinet descriptor's offset and size.
Bytes InstallShield(uint32_t version) {
    return Builder(1024).Text("ISc(").U32(version).U32(1).U32(0x200).U32(0x100).Done();
}

// real.zip's end record is its last 22 bytes (zip writes no comment): the
// central directory's size at +12, its offset at +16.
constexpr size_t END_RECORD = 22, END_SIZE = 12, END_OFFSET = 16;
constexpr size_t CENTRAL_NAME_LENGTH = 28, CENTRAL_HEADER = 46;

Bytes EndRecordChanged(const Bytes& zip, size_t field, int64_t by) {
    return With(zip, [&](Bytes& b) {
        size_t at = b.size() - END_RECORD + field;
        Put(b, at, 4, Get(b, at, 4) + by);
    });
}

// The second central header's offset, where the first one's name ends.
int64_t FirstCentralHeader(const Bytes& zip) {
    size_t directory = Get(zip, zip.size() - END_RECORD + END_OFFSET, 4);
    return CENTRAL_HEADER + Get(zip, directory + CENTRAL_NAME_LENGTH, 2);
}

void AddZipDamage(const Made& made, std::vector<Fixture>& all) {
    Bytes zip = made("archives/real.zip");
    if (zip.empty()) return;
    int64_t offset = Get(zip, zip.size() - END_RECORD + END_OFFSET, 4);
    all.push_back({"damaged-zip-directory-size-over", EndRecordChanged(zip, END_SIZE, 10)});
    all.push_back({"damaged-zip-directory-size-under", EndRecordChanged(zip, END_SIZE, -10)});
    all.push_back({"damaged-zip-directory-past-end", EndRecordChanged(zip, END_SIZE, 1000)});
    all.push_back({"damaged-zip-offset-one-on", EndRecordChanged(zip, END_OFFSET, 1)});
    all.push_back({"damaged-zip-offset-zero", EndRecordChanged(zip, END_OFFSET, -offset)});
    all.push_back({"damaged-zip-offset-second-header",
                   EndRecordChanged(zip, END_OFFSET, FirstCentralHeader(zip))});
}

// An ARJ archive's main header: the mark, the basic header's size (le16),
// the basic header, its CRC-32. Cut right after the basic header, and
// inside its 30 fixed bytes (a near miss).
void AddArjCuts(const Made& made, std::vector<Fixture>& all) {
    Bytes arj = made("archives/sample.arj");
    if (arj.empty()) return;
    all.push_back({"damaged-arj-cut-before-main-crc", Cut(arj, 4 + Get(arj, 2, 2))});
    all.push_back({"arj-cut-in-fixed-fields", Cut(arj, 4 + 26)});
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
    {"archives/numbers.lz", "lzip-cut-in-data", 100, 0, ""},
    {"archives/page.warc", "warc-cut-in-second-record", 1000, 0, ""},
};

const std::vector<Damage> NEAR_MISSES = {
    // A checksum of seven octal digits that no longer holds: no tar at all.
    {"archives/v7.tar", "v7-tar-bad-checksum", KEEP, 148, "0000001"},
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
        // Formats no tool here writes, from their published layouts.
        {"crx3", Crx3(true)},
        {"crx2", Crx2()},
        {"crx3-without-zip", Crx3(false)},
        {"xar", Xar(false)},
        {"xar-damaged-toc", Xar(true)},
        {"installshield-6", InstallShield(0x0100600C)},
        {"installshield-unknown-coding", InstallShield(0x0300600C)},
        // Packages by the entries their tools write: a Keyman package's
        // kmp.json, a Pebble bundle's appinfo.json with an app binary.
        {"keyboard.kmp", Zip({"kmp.json", "kmp.inf", "qvr.kmx"})},
        {"watchface.pbw",
         Zip({"appinfo.json", "basalt/pebble-app.bin", "basalt/app_resources.pbpack"})},
        {"appinfo-only.zip", Zip({"appinfo.json", "readme.txt"})},
    };
    for (Fixture& f : NearMisses(made, NEAR_MISSES)) all.push_back(std::move(f));
    AddZipDamage(made, all);
    AddArjCuts(made, all);
    for (Fixture& f : Damaged(made, DAMAGES)) all.push_back(std::move(f));
    return all;
}

}  // namespace fixtures::archives

#include "fixtures.h"

#include "damaged_copies.h"
#include "file_bytes.h"
#include "systems_fixtures.h"
#include "windows_data_fixtures.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>

namespace fixtures {

namespace {

// The PE layout as published, for the fixtures alone.
constexpr size_t NEW_HEADER_FIELD = 0x3C;       // e_lfanew
constexpr size_t SIGNATURE_AND_COFF = 4 + 20;   // "PE\0\0", COFF file header
constexpr size_t COFF_SECTION_COUNT = 4 + 2;    // from the signature
constexpr size_t COFF_OPTIONAL_SIZE = 4 + 16;
constexpr size_t SECTION_ENTRY = 40;
constexpr size_t SECTION_VIRTUAL_ADDRESS = 12, SECTION_RAW_SIZE = 16, SECTION_RAW_POINTER = 20;
constexpr size_t SECTION_CHARACTERISTICS = 36;
constexpr size_t OPTIONAL_ENTRY_POINT = 16;
constexpr size_t OPTIONAL_LINKER_MAJOR = 2, OPTIONAL_LINKER_MINOR = 3;
constexpr size_t OPTIONAL32_FIELDS = 96;         // before the data directories
constexpr size_t IMPORT_DIRECTORY = 1, SECURITY_DIRECTORY = 4, LOAD_CONFIG_DIRECTORY = 10,
                 CLR_DIRECTORY = 14;
constexpr size_t OPTIONAL_SUBSYSTEM = 68;
constexpr size_t DIRECTORY_ENTRY = 8;
constexpr uint32_t RICH = 0x68636952, DANS = 0x536E6144;

uint32_t Rotate(uint32_t value, uint32_t by) {
    by &= 31;
    return by ? (value << by) | (value >> (32 - by)) : value;
}

}  // namespace

uint32_t PeFile::Get32(size_t offset) const {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | bytes_.at(offset + i);
    return v;
}
uint16_t PeFile::Get16(size_t offset) const {
    return static_cast<uint16_t>(bytes_.at(offset) | bytes_.at(offset + 1) << 8);
}
void PeFile::Put8(size_t offset, uint8_t value) { bytes_.at(offset) = value; }
void PeFile::Put32(size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes_.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
}
uint32_t PeFile::NewHeader() const { return Get32(NEW_HEADER_FIELD); }
uint16_t PeFile::SectionCount() const { return Get16(NewHeader() + COFF_SECTION_COUNT); }
size_t PeFile::SectionHeader(size_t index) const {
    return NewHeader() + SIGNATURE_AND_COFF + Get16(NewHeader() + COFF_OPTIONAL_SIZE) +
           SECTION_ENTRY * index;
}
std::string PeFile::SectionName(size_t index) const {
    std::string name(bytes_.begin() + SectionHeader(index), bytes_.begin() + SectionHeader(index) + 8);
    return name.substr(0, name.find('\0'));
}
uint32_t PeFile::SectionRawOffset(size_t index) const {
    return Get32(SectionHeader(index) + SECTION_RAW_POINTER);
}
uint32_t PeFile::SectionRawSize(size_t index) const {
    return Get32(SectionHeader(index) + SECTION_RAW_SIZE);
}
uint32_t PeFile::SectionVirtualAddress(size_t index) const {
    return Get32(SectionHeader(index) + SECTION_VIRTUAL_ADDRESS);
}
size_t PeFile::SectionTableEnd() const { return SectionHeader(SectionCount()); }
uint32_t PeFile::EntryPoint() const { return Get32(NewHeader() + SIGNATURE_AND_COFF + OPTIONAL_ENTRY_POINT); }
size_t PeFile::SectionIndex(const std::string& name) const {
    for (size_t i = 0; i < SectionCount(); ++i)
        if (SectionName(i) == name) return i;
    return SectionCount();
}
void PeFile::SetNewHeader(uint32_t offset) { Put32(NEW_HEADER_FIELD, offset); }
void PeFile::SetSectionCount(uint16_t count) {
    bytes_.at(NewHeader() + COFF_SECTION_COUNT) = static_cast<uint8_t>(count);
    bytes_.at(NewHeader() + COFF_SECTION_COUNT + 1) = static_cast<uint8_t>(count >> 8);
}
void PeFile::PlaceSection(size_t index, uint32_t offset, uint32_t size) {
    Put32(SectionHeader(index) + SECTION_RAW_POINTER, offset);
    Put32(SectionHeader(index) + SECTION_RAW_SIZE, size);
}
void PeFile::SetSectionCharacteristics(size_t index, uint32_t characteristics) {
    Put32(SectionHeader(index) + SECTION_CHARACTERISTICS, characteristics);
}
void PeFile::FillWithNoise(size_t index, uint32_t seed) {
    uint32_t state = seed;
    for (uint32_t k = 0; k < SectionRawSize(index); ++k) {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        Put8(SectionRawOffset(index) + k, static_cast<uint8_t>(state));
    }
}
void PeFile::SetEntryPoint(uint32_t rva) {
    Put32(NewHeader() + SIGNATURE_AND_COFF + OPTIONAL_ENTRY_POINT, rva);
}
void PeFile::SetLinkerVersion(uint8_t major, uint8_t minor) {
    bytes_.at(NewHeader() + SIGNATURE_AND_COFF + OPTIONAL_LINKER_MAJOR) = major;
    bytes_.at(NewHeader() + SIGNATURE_AND_COFF + OPTIONAL_LINKER_MINOR) = minor;
}
void PeFile::RenameSection(size_t index, const std::string& name) {
    for (size_t i = 0; i < 8; ++i)
        bytes_.at(SectionHeader(index) + i) = i < name.size() ? static_cast<uint8_t>(name[i]) : 0;
}
void PeFile::Resize(size_t size, uint8_t fill) { bytes_.resize(size, fill); }
void PeFile::Cut(size_t count) { bytes_.resize(bytes_.size() > count ? bytes_.size() - count : 0); }
void PeFile::Append(const std::string& bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
bool PeFile::Replace(const std::string& from, const std::string& to) {
    std::string text(bytes_.begin(), bytes_.end());
    size_t at = text.find(from);
    if (at == std::string::npos) return false;
    std::copy(to.begin(), to.end(), bytes_.begin() + at);
    return true;
}
size_t PeFile::SecurityEntry() const {
    return NewHeader() + SIGNATURE_AND_COFF + OPTIONAL32_FIELDS + SECURITY_DIRECTORY * DIRECTORY_ENTRY;
}

void PeFile::SetDirectory(size_t index, uint32_t rva, uint32_t size) {
    size_t entry = NewHeader() + SIGNATURE_AND_COFF + OPTIONAL32_FIELDS + index * DIRECTORY_ENTRY;
    Put32(entry, rva);
    Put32(entry + 4, size);
}

uint32_t PeFile::DirectoryRva(size_t index) const {
    return Get32(NewHeader() + SIGNATURE_AND_COFF + OPTIONAL32_FIELDS + index * DIRECTORY_ENTRY);
}
size_t PeFile::OffsetOf(uint32_t rva) const {
    for (size_t i = 0; i < SectionCount(); ++i) {
        uint32_t va = SectionVirtualAddress(i);
        if (rva >= va && rva - va < SectionRawSize(i)) return SectionRawOffset(i) + (rva - va);
    }
    return 0;
}

void PeFile::MoveHeadersToEnd() {
    size_t start = NewHeader(), end = SectionTableEnd(), at = (bytes_.size() + 7) / 8 * 8;
    Bytes headers(bytes_.begin() + start, bytes_.begin() + end);
    bytes_.resize(at);
    bytes_.insert(bytes_.end(), headers.begin(), headers.end());
    SetNewHeader(static_cast<uint32_t>(at));
}

bool PeFile::InsertRichHeader(const std::vector<RichEntry>& entries, bool rightChecksum) {
    const size_t dans = 0x80;  // where Microsoft's linker puts it, behind its stub
    size_t richSize = 16 + 8 * entries.size() + 8, moved = dans + ((richSize + 15) / 16) * 16;
    size_t headers = SectionHeader(SectionCount()) - NewHeader();
    size_t firstRaw = SIZE_MAX;
    for (size_t i = 0; i < SectionCount(); ++i)
        if (SectionRawSize(i) != 0) firstRaw = std::min<size_t>(firstRaw, SectionRawOffset(i));
    if (NewHeader() > dans || moved + headers > firstRaw) return false;
    Bytes block(bytes_.begin() + NewHeader(), bytes_.begin() + NewHeader() + headers);
    std::fill(bytes_.begin() + dans, bytes_.begin() + moved + headers, 0);
    std::copy(block.begin(), block.end(), bytes_.begin() + moved);
    SetNewHeader(static_cast<uint32_t>(moved));

    uint32_t sum = static_cast<uint32_t>(dans);
    for (size_t i = 0; i < dans; ++i)
        if (i < NEW_HEADER_FIELD || i >= NEW_HEADER_FIELD + 4) sum += Rotate(bytes_[i], i);
    for (const RichEntry& e : entries) sum += Rotate(uint32_t(e.productId) << 16 | e.build, e.count);
    uint32_t key = rightChecksum ? sum : sum ^ 0x10;
    size_t at = dans;
    Put32(at, DANS ^ key);
    for (int i = 0; i < 3; ++i) Put32(at += 4, key);
    for (const RichEntry& e : entries) {
        Put32(at += 4, (uint32_t(e.productId) << 16 | e.build) ^ key);
        Put32(at += 4, e.count ^ key);
    }
    Put32(at += 4, RICH);
    Put32(at += 4, key);
    return true;
}

// ZIP's records field by field, in the order its application note gives.
namespace zip {
constexpr uint32_t LOCAL_HEADER = 0x04034B50;    // "PK\3\4"
constexpr uint32_t CENTRAL_HEADER = 0x02014B50;  // "PK\1\2"
constexpr uint32_t END_RECORD = 0x06054B50;      // "PK\5\6"
constexpr uint16_t VERSION_2_0 = 20;
constexpr uint16_t STORED = 0;
}  // namespace zip

Bytes Zip(const std::vector<std::string>& names, bool withDirectory) {
    Builder b;
    std::vector<size_t> locals;
    for (const std::string& name : names) {
        locals.push_back(b.Offset());
        b.U32(zip::LOCAL_HEADER).U16(zip::VERSION_2_0)  // version needed
            .U16(0).U16(zip::STORED)                  // flags, method
            .U16(0).U16(0)                            // time, date
            .U32(0).U32(0).U32(0)                     // CRC-32, compressed and full size
            .U16(name.size()).U16(0)                  // name and extra field lengths
            .Text(name);
    }
    if (!withDirectory) return b.Done();
    size_t directory = b.Offset();
    for (size_t i = 0; i < names.size(); ++i) {
        b.U32(zip::CENTRAL_HEADER).U16(zip::VERSION_2_0).U16(zip::VERSION_2_0)  // made by, needed
            .U16(0).U16(zip::STORED).U16(0).U16(0)  // flags, method, time, date
            .U32(0).U32(0).U32(0)                   // CRC-32, compressed and full size
            .U16(names[i].size()).U16(0).U16(0)     // name, extra field, comment lengths
            .U16(0).U16(0).U32(0)                   // disk, internal and external attributes
            .U32(locals[i])                         // the local header's offset
            .Text(names[i]);
    }
    size_t end = b.Offset();
    b.U32(zip::END_RECORD).U16(0).U16(0)       // this disk, the directory's disk
        .U16(names.size()).U16(names.size())  // entries on this disk, in all
        .U32(end - directory).U32(directory)  // the directory's size and offset
        .U16(0);                              // comment length
    return b.Done();
}

// The compound file's header and directory entries field by field, as
// published; the fields the fixtures need no value in stay zero.
namespace cfb {
constexpr char SIGNATURE[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr uint16_t VERSION_3 = 3, LITTLE_ENDIAN_MARK = 0xFFFE, SECTOR_SHIFT_512 = 9;
constexpr size_t SECTOR = 512, ENTRY = 128, NAME_BYTES = 64;
constexpr uint8_t STORAGE_ROOT = 5, STREAM = 2;
}  // namespace cfb

Bytes Ole(const Guid* rootClass, const std::vector<std::string>& streams) {
    Builder b(cfb::SECTOR * 3);
    b.At(0).Text(std::string(cfb::SIGNATURE, 8)).Fill(0, 16)  // signature, class
        .U16(0).U16(cfb::VERSION_3)                        // minor and major version
        .U16(cfb::LITTLE_ENDIAN_MARK).U16(cfb::SECTOR_SHIFT_512)
        .U16(0).Fill(0, 6)                                 // mini sector shift, reserved
        .U32(0).U32(0)                                     // directory and FAT sector counts
        .U32(0);                                           // directory: sector 0, after the header
    std::vector<std::string> names = {"Root Entry"};
    names.insert(names.end(), streams.begin(), streams.end());
    for (size_t i = 0; i < names.size() && i < cfb::SECTOR / cfb::ENTRY; ++i) {
        b.At(cfb::SECTOR + cfb::ENTRY * i);
        for (char c : names[i]) b.U16(static_cast<uint8_t>(c));
        b.Fill(0, cfb::NAME_BYTES - 2 * names[i].size())
            .U16(2 * (names[i].size() + 1))               // name length, its NUL included
            .U8(i == 0 ? cfb::STORAGE_ROOT : cfb::STREAM)
            .U8(0).U32(0).U32(0).U32(0);                  // colour, siblings, child
        if (i == 0 && rootClass) b.ClassId(*rootClass);
    }
    return b.Done();
}

namespace {

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Elf(bool wide, bool big, uint16_t type, uint16_t machine) {
    Builder b(wide ? 64 : 52);
    b.At(0).Text("\x7F" "ELF").U8(wide ? 2 : 1).U8(big ? 2 : 1).U8(1);
    b.At(16);
    if (big) b.U16BE(type).U16BE(machine);
    else b.U16(type).U16(machine);
    return b.Done();
}

// gzip's member header (RFC 1952), then what its flags announce.
Bytes Gzip(const std::string& name, size_t dataSize) {
    constexpr uint8_t ID1 = 0x1F, ID2 = 0x8B, DEFLATE = 8, FLAG_NAME = 0x08, OS_UNIX = 3;
    return Builder().U8(ID1).U8(ID2).U8(DEFLATE).U8(FLAG_NAME)
        .U32(0).U8(0).U8(OS_UNIX)  // modification time, extra flags, system
        .Text(name).Fill(0x55, dataSize).Done();
}

// The cabinet header (CFHEADER), padded to `size` bytes.
Bytes Cab(uint32_t size, uint16_t files) {
    return Builder(size).Text("MSCF").U32(0)  // signature, reserved
        .U32(size).U32(0)                     // the cabinet's size, reserved
        .U32(0).U32(0)                        // first file entry's offset, reserved
        .U8(0).U8(0)                          // format version minor and major
        .U16(0).U16(files)                    // folder and file counts
        .Done();
}

// The signature and the image header chunk up to its colour type.
Bytes Png(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType) {
    constexpr uint32_t IHDR_LENGTH = 13;
    return Builder().Text("\x89PNG\r\n\x1A\n").U32BE(IHDR_LENGTH).Text("IHDR")
        .U32BE(width).U32BE(height).U8(depth).U8(colourType).Done();
}

// JPEG markers; each segment's big-endian length counts itself.
namespace jpeg {
constexpr uint8_t PREFIX = 0xFF, START = 0xD8, APP0 = 0xE0, BASELINE_FRAME = 0xC0;
}  // namespace jpeg

// A JFIF segment, then a baseline frame header for one component.
Bytes Jpeg(uint16_t width, uint16_t height) {
    constexpr uint16_t JFIF_LENGTH = 2 + 14, FRAME_LENGTH = 2 + 6 + 3;
    return Builder().U8(jpeg::PREFIX).U8(jpeg::START)
        .U8(jpeg::PREFIX).U8(jpeg::APP0).U16BE(JFIF_LENGTH)
        .Text(std::string("JFIF\0", 5)).Fill(0, 9)  // version, units, density, thumbnail
        .U8(jpeg::PREFIX).U8(jpeg::BASELINE_FRAME).U16BE(FRAME_LENGTH)
        .U8(8).U16BE(height).U16BE(width).U8(1)    // precision, size, components
        .Fill(0, 3)                                // the component's id, sampling, table
        .Done();
}

// The header and the logical screen descriptor.
Bytes Gif(uint16_t width, uint16_t height) {
    return Builder().Text("GIF89a").U16(width).U16(height)
        .U8(0).U8(0).U8(0)  // flags, background colour, aspect ratio
        .Done();
}

// The file header and a BITMAPINFOHEADER's first fields.
Bytes Bmp(int32_t width, int32_t height, uint16_t bitsPerPixel) {
    constexpr uint32_t FILE_HEADER = 14, INFO_HEADER = 40;
    return Builder(FILE_HEADER + INFO_HEADER).Text("BM")
        .U32(FILE_HEADER + INFO_HEADER).U16(0).U16(0)  // file size, reserved
        .U32(0)                                        // pixel data offset: none here
        .U32(INFO_HEADER).U32(static_cast<uint32_t>(width)).U32(static_cast<uint32_t>(height))
        .U16(1).U16(bitsPerPixel)                      // planes, bits per pixel
        .Done();
}

// {000C1084-0000-0000-C000-000000000046}, the class of installer packages.
constexpr Guid MSI_PACKAGE = {0x000C1084, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Formats without a light tool in Debian, laid out from their published
// descriptions (synthetic): ISO base media, AVI, DEX, RTF.
Bytes Mp4(bool typed) {
    Builder b;
    size_t at = 0;
    if (typed) {
        b.At(0).U32BE(24).Text("ftypisom").U32BE(512).Text("isommp41");
        at = 24;
    }
    b.At(at).U32BE(8 + 108).Text("moov").U32BE(108).Text("mvhd").U32BE(0).U32BE(0).U32BE(0)
        .U32BE(1000).U32BE(5000).Fill(0, 108 - 28);
    b.At(at + 116).U32BE(16).Text("mdat").Fill(0x42, 8);
    return b.Done();
}

Bytes Avi() {
    Builder b;
    b.At(0).Text("RIFF").U32(4 + 12 + 64 + 12 + 64).Text("AVI ");
    b.Text("LIST").U32(4 + 64 + 12 + 64).Text("hdrl").Text("avih").U32(56)
        .U32(40000).U32(0).U32(0).U32(0).U32(10).U32(0).U32(1).U32(0).U32(320).U32(240).Fill(0, 16);
    b.Text("LIST").U32(4 + 64).Text("strl").Text("strh").U32(56).Text("vidsMJPG").Fill(0, 48);
    return b.Done();
}

Bytes Dex() {
    Builder b(0x70);
    b.At(0).Text(std::string("dex\n035\0", 8)).At(32).U32(0x70 + 5 * 4 + 2 * 8 + 32).U32(0x70);
    b.U32(0x12345678);
    // Five string ids, two method ids and one class definition behind the header.
    b.At(56).U32(5).U32(0x70).At(88).U32(2).U32(0x70 + 5 * 4).U32(1).U32(0x70 + 5 * 4 + 2 * 8);
    b.At(0x70 + 5 * 4 + 2 * 8).Fill(0, 32);
    return b.Done();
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
    return Builder().Text("!<arch>\n" + ArMember("/", index.size()) + index + ArMember("a.o/", 2) + "xx")
        .Done();
}

// A bcachefs superblock, 4 KiB in, as published: its magic UUID 24 bytes
// into it. No tool here writes the file system.
Bytes Bcachefs() {
    const uint8_t magic[16] = {0xC6, 0x85, 0x73, 0xF6, 0x4E, 0x1A, 0x45, 0xCA,
                               0x82, 0x65, 0xF5, 0x7F, 0x48, 0xBA, 0x6D, 0x81};
    Builder b(8192);
    b.At(4096 + 16).U16(1026).U16(1026).At(4096 + 24);
    for (uint8_t byte : magic) b.U8(byte);
    b.At(4096 + 72).Text("qvrdata");
    return b.Done();
}

// An HFS+ volume header 1 KiB in, as published; no tool here makes HFS+.
Bytes HfsPlus() {
    Builder b(4096);
    b.At(1024).Text("H+").U16BE(4).U32BE(0x100).Text("10.0").At(1024 + 32).U32BE(12).U32BE(3)
        .U32BE(4096).U32BE(1);  // one block: the image holds the whole volume
    return b.Done();
}

// A disk image's "koly" trailer, as published: version 4, 512 bytes, its
// property list and sector count; no tool here writes disk images.
Bytes Dmg() {
    Builder b(1024 + 512);
    b.At(1024).Text("koly").U32BE(4).U32BE(512).At(1024 + 216).U64BE(600).U64BE(300)
        .At(1024 + 492).U64BE(20480);
    return b.Done();
}

Bytes Cycle(size_t size) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i);
    return bytes;
}

}  // namespace

std::vector<Fixture> AllFixtures() {
    std::vector<Fixture> all = {
        {"bcachefs", Bcachefs()},
        {"hfsplus", HfsPlus()},
        {"dmg", Dmg()},
        // Magics that no tool here still writes, from their published formats.
        {"rar1", Builder(64).At(0).Text("RE~^").U16(7).Done()},
        {"zstd-v07", Builder(32).At(0).U32(0xFD2FB527).Done()},
        {"mz-dos", Builder(64).At(0).Text("MZ").Done()},
        {"mz-ne", Builder(0x90).At(0).Text("MZ").At(0x3C).U32(0x80).At(0x80).Text("NE").Done()},
        {"mz-short", Text("MZ\x90")},
        {"elf64-so", Elf(true, false, 3, 62)},
        {"elf32-be-exec", Elf(false, true, 2, 8)},
        {"elf-truncated", Text("\x7F" "ELF\x02\x01")},
        {"macho64-arm64", Builder(32).At(0).U32BE(0xCFFAEDFE).U32(0x0100000C).U32(0).U32(2).Done()},
        {"macho32-ppc", Builder(28).At(0).U32BE(0xFEEDFACE).U32BE(18).U32BE(0).U32BE(6).Done()},
        {"macho-universal", Builder(64).At(0).U32BE(0xCAFEBABE).U32BE(2)
                                .U32BE(0x01000007).U32BE(3).U32BE(0x1000).U32BE(0x100).U32BE(12)
                                .U32BE(0x0100000C).U32BE(0).U32BE(0x2000).U32BE(0x100).U32BE(14)
                                .Done()},
        // A constant pool of two entries, the first a UTF-8 name.
        {"java-class", Builder(16).At(0).U32BE(0xCAFEBABE).U16BE(0).U16BE(52).U16BE(3).U8(1).Done()},
        {"java-magic-junk", Builder(24).At(0).U32BE(0xCAFEBABE).Text("Zq=f!wB@nm,.Ax#1t0~kQr9").Done()},
        {"java-class-bad-pool", Builder(16).At(0).U32BE(0xCAFEBABE).U16BE(0).U16BE(52).U16BE(3)
                                    .U8(2).Done()},
        {"java-class-cut", Builder(8).At(0).U32BE(0xCAFEBABE).U16BE(0).U16BE(65).Done()},
        {"mp4", Mp4(true)},
        {"mov-bare", Mp4(false)},
        {"mp4-cut", [] { Bytes b = Mp4(true); b.resize(60); return b; }()},
        {"avi", Avi()},
        {"avi-cut", [] { Bytes b = Avi(); b.resize(40); return b; }()},
        {"dex", Dex()},
        {"dex-cut", [] { Bytes b = Dex(); b.resize(40); return b; }()},
        // A method count whose ids would need 4 GB.
        // HP-UX's index: a SOM library symbol table (system id 0x214, magic
        // 0x0619) of 6 KB, whose first word is no symbol count.
        // An end record counting 60000 entries for a directory of two.
        {"zip-huge-count", [] {
             Bytes b = Zip({"a.txt", "b/c.bin"});
             b[b.size() - 22 + 10] = 0x60, b[b.size() - 22 + 11] = 0xEA;
             return b;
         }()},
        // A universal header claiming five architectures, with one entry.
        {"macho-fat-cut", Builder().U32BE(0xCAFEBABE).U32BE(5).U32BE(0x01000007).U32BE(3)
                              .U32BE(0x1000).U32BE(0x100).U32BE(12).Done()},
        {"ar-hpux", ArWithIndex(std::string("\x02\x14\x06\x19", 4) + std::string(6140, '\0'))},
        // A SysV index claiming 34,866,713 symbols in 16 bytes.
        {"ar-huge-index", ArWithIndex(std::string("\x02\x14\x06\x20", 4) + std::string(12, '\0'))},
        {"dex-huge-methods", [] { Bytes b = Dex(); b[88] = 0x08; b[89] = 0x00; b[90] = 0x14; b[91] = 0x1E; return b; }()},
        {"rtf", Text("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}"
                     "{\\*\\generator Riched20 10.0.19041;}Hello\\par}")},
        {"rtf-cut", Text("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl")},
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
        {"xz", Builder().At(0).Text(std::string("\xFD" "7zXZ\0\0\x04", 8)).Done()},
        // The 32-byte start header: signature, version, then CRC and an empty next header.
        {"7z", Builder(32).Text(std::string("7z\xBC\xAF\x27\x1C\x00\x04", 8)).Done()},
        {"7z-6-bytes", Text(std::string("7z\xBC\xAF\x27\x1C", 6))},
        {"rar4", Text(std::string("Rar!\x1A\x07\x00", 7))},
        {"rar5", Text(std::string("Rar!\x1A\x07\x01\x00", 8))},
        {"cab", Cab(36 + 3 * 18, 3)},  // room for three file entries with one-letter names
        {"cab-overfull", Cab(40, 3)},
        {"ole-word", Ole(nullptr, {"WordDocument", "1Table"})},
        {"ole-msi", Ole(&MSI_PACKAGE, {"x"})},
        {"ole-other", Ole(nullptr, {"Contents"})},
        {"ole-truncated", Text("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")},
        {"pdf", Text("%PDF-1.7\n1 0 obj\n<<>>\nendobj\ntrailer\n%%EOF\n")},
        {"pdf-truncated", Text("%PDF-1.4\n1 0 obj\n")},
        {"png", Png(640, 480, 8, 6)},  // colour type 6: RGB with alpha
        {"jpeg", Jpeg(1024, 768)},
        {"jpeg-bad-segment", Builder().U8(jpeg::PREFIX).U8(jpeg::START).U8(jpeg::PREFIX)
                                 .U8(jpeg::APP0).U16BE(0).Done()},
        {"gif", Gif(320, 200)},
        {"bmp", Bmp(16, -8, 24)},  // a negative height: rows stored top-down
        {"ascii", Text("plain words\nand lines\n")},
        {"utf8", Text("gr\xC3\xBC\xC3\x9F" "e\r\n")},
        {"utf8-bom", Text("\xEF\xBB\xBFhello")},
        {"utf16le-bom", Text(std::string("\xFF\xFEh\0i\0", 6))},
        {"utf16le", Text(std::string("h\0e\0l\0l\0o\0", 10))},
        {"latin1", Text("caf\xE9 au lait\n")},
        // Big-endian words whose first bytes fit an LZMA header (a
        // dictionary of 1 MiB, an original size of 0).
        {"big-endian-words", [] {
             Builder b;
             for (uint32_t word : {0x10u, 0u, 0u, 0u, 0x20u, 0x30u, 0x40u, 0x50u, 0x60u, 0x70u,
                                   0x80u, 0x90u, 0xA0u, 0xB0u, 0xC0u, 0xD0u})
                 b.U32BE(word);
             return b.Done();
         }()},
        {"latin1-last-letter", Text("un caf\xE9")},
        // A long rule of one character is no sign of data (message files have them).
        {"latin1-with-rule", Text(std::string(70, '=') + "\nd\xE9j\xE0 vu, \xE0 la fin du message\n")},
        {"backtick-and-lead-byte", Text("`\xEA")},
        {"script", Text("#!/usr/bin/env python3 -u\nprint(1)\n")},
        {"shell", Text("#!/bin/sh\necho hi\n")},
        // Weak signatures alone, with nothing around them that makes sense.
        {"weak-coff-machine", Builder(64).At(0).U16(0x14C).U16(1).Done()},
        {"weak-boot-signature", Builder(512).At(510).U8(0x55).U8(0xAA).Done()},
        {"weak-ext-magic", Builder(2048).At(1024 + 56).U16(0xEF53).Done()},
        {"weak-icon-header", Builder(22).At(0).U16(0).U16(1).U16(1).Done()},
        {"unknown", Builder(6).At(0).U8(1).U8(2).U8(0).U8(3).U8(4).U8(0).Done()},
        {"uniform", Bytes(4096, 0xAA)},
        {"every-byte", Cycle(256 * 64)},
    };
    // Objects and executables of other systems.
    for (Fixture& f : systems::SystemsFixtures()) all.push_back(std::move(f));
    for (Fixture& f : WindowsDataFixtures()) all.push_back(std::move(f));
    return all;
}

const std::vector<PeFile::RichEntry> SYNTHETIC_RICH_ENTRIES = {
    {0x0001, 0, 61},      // imports
    {0x0104, 30040, 12},  // C
    {0x0105, 30040, 30},  // C++
    {0x0103, 30040, 4},   // MASM
    {0x00FF, 30040, 1},   // resource converter
    {0x0102, 30040, 1},   // linker
};

namespace {

std::string BigEndian32(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

uint32_t Little32(const Bytes& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | bytes.at(at + i);
    return v;
}

// The "#~" stream of an assembly: the metadata root's signature, then the
// stream header named "#~", whose offset counts from the root.
size_t TablesStream(const Bytes& bytes) {
    std::string text(bytes.begin(), bytes.end());
    size_t root = text.find("BSJB"), header = text.find(std::string("#~\0", 3), root);
    if (root == std::string::npos || header == std::string::npos) return 0;
    return root + Little32(bytes, header - 8);
}
constexpr size_t TABLES_HEADER = 24;  // the row counts follow, Module's first

// Go's build information erased, as stripping tools do: its magic made zeros.
void EraseGoBuildInfo(PeFile& pe) {
    const std::string magic(damage::GO_BUILD_INFO_MAGIC);
    pe.Replace(magic, std::string(magic.size(), '\0'));
}

using Patch = void (*)(PeFile& pe);
struct Variant {
    const char* name;
    const char* base;
    Patch patch;
};

const Variant VARIANTS[] = {
    {"pe-new-header-past-end", "mingw32.exe",
     [](PeFile& pe) { pe.SetNewHeader(static_cast<uint32_t>(pe.bytes().size()) + 0x1000); }},
    {"pe-section-table-cut", "mingw32.exe",
     [](PeFile& pe) { pe.Resize(pe.NewHeader() + SIGNATURE_AND_COFF + 224 + SECTION_ENTRY + 10); }},
    {"pe-last-section-cut", "mingw32.exe",
     [](PeFile& pe) { pe.Resize(pe.SectionRawOffset(pe.SectionCount() - 1) + 16); }},
    {"pe-section-count-huge", "mingw32.exe", [](PeFile& pe) { pe.SetSectionCount(0xFFFE); }},
    {"pe-packer-names-overlay", "mingw32.exe",
     [](PeFile& pe) {
         pe.RenameSection(0, "UPX0");
         pe.RenameSection(1, "UPX1");
         pe.Resize(pe.bytes().size() + 256, 0x11);
     }},
    {"pe-rich-synthetic", "mingw32.exe",
     [](PeFile& pe) {
         pe.InsertRichHeader(SYNTHETIC_RICH_ENTRIES, true);
         pe.SetLinkerVersion(14, 29);  // as that linker writes it
     }},
    {"pe-rich-altered", "mingw32.exe",
     [](PeFile& pe) {
         pe.InsertRichHeader(SYNTHETIC_RICH_ENTRIES, false);
         pe.SetLinkerVersion(14, 29);
     }},
    {"pe-vb6-import", "mingw32.exe",
     [](PeFile& pe) { pe.Replace("KERNEL32.dll", "MSVBVM60.DLL"); }},
    {"pe-delphi-sections", "mingw32.exe",
     [](PeFile& pe) {
         pe.RenameSection(pe.SectionIndex(".text"), "CODE");
         pe.RenameSection(pe.SectionIndex(".data"), "DATA");
         pe.RenameSection(pe.SectionIndex(".bss"), "BSS");
     }},
    // The section only Embarcadero's linker makes.
    {"pe-itext-section", "mingw32.exe",
     [](PeFile& pe) { pe.RenameSection(pe.SectionIndex(".CRT"), ".itext"); }},
    // Delphi's sections and Borland's linker version, which is no GNU ld's.
    {"pe-delphi-linker", "mingw32.exe",
     [](PeFile& pe) {
         pe.RenameSection(pe.SectionIndex(".text"), "CODE");
         pe.RenameSection(pe.SectionIndex(".data"), "DATA");
         pe.RenameSection(pe.SectionIndex(".bss"), "BSS");
         pe.SetLinkerVersion(2, 25);
     }},
    // The identification string Borland C++'s runtime carries, whole, and
    // its linker's version.
    {"pe-borland-cpp", "mingw32.exe",
     [](PeFile& pe) {
         pe.Replace("Mingw-w64 runtime failure:",
                    std::string("Borland C++ - Copyright 2002 Borland Corporation\0", 49));
         pe.SetLinkerVersion(5, 0);
     }},
    // The old MinGW (mingw.org) runtime's message and the name its GCC's
    // SJLJ exception support registers.
    {"pe-mingw-org-sjlj", "mingw32.exe",
     [](PeFile& pe) {
         pe.Replace("Mingw-w64 runtime failure:", std::string("Mingw runtime failure:\n\0", 24));
         pe.Replace("  VirtualQuery failed for %d bytes",
                    std::string("-LIBGCCW32-EH-3-SJLJ-GTHR-MINGW32\0", 34));
     }},
    // Bare copies of those marks, each ended right after it, as a program
    // that looks for them keeps them (this scanner among them): no toolchain.
    {"pe-bare-marks", "mingw32.exe",
     [](PeFile& pe) {
         pe.Replace("  VirtualQuery failed for %d bytes",
                    std::string("Borland C++ - Copyright\0Mingw runtime failure:\0"
                                "-LIBGCCW32-EH-\0GCC: (\0FPC \0", 74));
     }},
    {"pe-fpc-string", "mingw32.exe",
     [](PeFile& pe) {
         pe.Replace("Mingw-w64 runtime failure:",
                    std::string("FPC 3.2.2 [2021/05/16] for i386", 32));
     }},
    {"pe-pyinstaller", "mingw32.exe",
     [](PeFile& pe) {
         std::string library = "python311.dll";
         library.resize(64, '\0');
         pe.Append(std::string(1000, 'z') + "MEI\014\013\012\013\016" + BigEndian32(1088) +
                   BigEndian32(0) + BigEndian32(0) + BigEndian32(311) + library);
     }},
    {"pe-autoit", "mingw32.exe",
     [](PeFile& pe) {
         pe.Append("\xA3\x48\x4B\xBE\x98\x6C\x4A\xA9\x99\x4C\x53\x0A\x86\xD6\x48\x7D" "AU3!EA06");
     }},
    // The resource root's first entry (behind its 16-byte header) made to
    // point back at the root.
    {"pe-resource-loop", "tool32.exe",
     [](PeFile& pe) {
         pe.Put32(pe.SectionRawOffset(pe.SectionIndex(".rsrc")) + 16 + 4, 0x80000000);
     }},
    {"pe-certificate-cut", "signed32.exe", [](PeFile& pe) { pe.Cut(300); }},
    {"pe-headers-at-end", "mingw32.exe", [](PeFile& pe) { pe.MoveHeadersToEnd(); }},
    // The load configuration's SafeSEH handler count (at 68 in it) made
    // larger than the file.
    {"pe-safeseh-count-huge", "notifu.exe",
     [](PeFile& pe) {
         pe.Put32(pe.OffsetOf(pe.DirectoryRva(LOAD_CONFIG_DIRECTORY)) + 68, 0x40000000);
     }},
    // The resource section's raw size cut to its root directory: the data
    // entries then lie behind its raw data, in the file still.
    {"pe-resources-behind-raw", "tool32.exe",
     [](PeFile& pe) {
         size_t rsrc = pe.SectionIndex(".rsrc");
         pe.PlaceSection(rsrc, pe.SectionRawOffset(rsrc), 0x40);
     }},
    // An EFI program whose code is noise in a writable section: still no
    // verdict, as EFI programs are not unpacked by any loader of Windows.
    {"efi-dense-code", "efi-hello.efi",
     [](PeFile& pe) {
         pe.FillWithNoise(0, 0x9E3779B9);
         pe.SetSectionCharacteristics(0, 0xE0000020);
     }},
    // Go programs whose build information a tool removed (its magic gone).
    {"go-pe-no-buildinfo-386", "go-windows-386.exe", EraseGoBuildInfo},
    {"go-pe-no-buildinfo-amd64", "go-windows-amd64.exe", EraseGoBuildInfo},
    // The same made to look as Go 1.17 wrote it: the function table's
    // header of that generation (magic 0xFFFFFFFA, published in Go's
    // sources) and that release's version string.
    {"go-pe-1.17", "go-windows-amd64.exe",
     [](PeFile& pe) {
         EraseGoBuildInfo(pe);
         pe.Replace(std::string("\xF0\xFF\xFF\xFF\0\0\x01\x08", 8),
                    std::string("\xFA\xFF\xFF\xFF\0\0\x01\x08", 8));
         while (pe.Replace("go1.19.8", "go1.17.9")) {
         }
     }},
    // A driver without imports (native subsystem, the import directory
    // cleared) whose code is noise in a writable section: not judged.
    {"driver-dense-code", "mingw32.exe",
     [](PeFile& pe) {
         pe.FillWithNoise(0, 0x2545F491);
         pe.SetSectionCharacteristics(0, 0xE0000020);
         pe.SetDirectory(IMPORT_DIRECTORY, 0, 0);
         pe.Put8(pe.NewHeader() + SIGNATURE_AND_COFF + OPTIONAL_SUBSYSTEM, 1);  // native
     }},
    // The entry point moved into the last section, made writable and
    // executable, whose bytes are plain: two weak signs, no packing.
    {"pe-entry-in-writable-last", "tool32.exe",
     [](PeFile& pe) {
         size_t last = pe.SectionCount() - 1;
         pe.SetEntryPoint(pe.SectionVirtualAddress(last) + 0x10);
         pe.SetSectionCharacteristics(last, 0xE0000040);
     }},
    // Directory entries that point at the program's code: no header there.
    {"pe-clr-entry-garbage", "mingw32.exe",
     [](PeFile& pe) { pe.SetDirectory(CLR_DIRECTORY, pe.SectionVirtualAddress(0), 72); }},
    {"pe-security-entry-garbage", "mingw32.exe",
     [](PeFile& pe) { pe.SetDirectory(SECURITY_DIRECTORY, pe.SectionRawOffset(0), 0x100); }},
    // The entry and the table's header claim less than the signed data needs.
    {"pe-certificate-short", "signed32.exe",
     [](PeFile& pe) {
         pe.Put32(pe.SecurityEntry() + 4, 400);
         pe.Put32(Little32(pe.bytes(), pe.SecurityEntry()), 400);
     }},
    {"net-rows-huge", "net.exe",
     [](PeFile& pe) { pe.Put32(TablesStream(pe.bytes()) + TABLES_HEADER, 0x7FFFFFFF); }},
    {"net-rows-overflow", "net.exe",
     [](PeFile& pe) { pe.Put32(TablesStream(pe.bytes()) + TABLES_HEADER, 200); }},
};

}  // namespace

std::vector<Fixture> PeVariants(const std::string& folder) {
    std::vector<Fixture> variants;
    for (const Variant& v : VARIANTS) {
        Bytes base = ReadFileBytes(folder + v.base);
        if (base.empty()) continue;
        PeFile pe(base);
        v.patch(pe);
        variants.push_back({v.name, pe.bytes()});
    }
    return variants;
}

}  // namespace fixtures

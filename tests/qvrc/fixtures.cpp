#include "fixtures.h"

namespace fixtures {

Bytes Pe(const PeOptions& options) {
    const uint32_t header = 0x80;
    const uint16_t optionalSize = options.plus ? 240 : 224;
    uint16_t count = options.sectionCount == 0xFFFF
                         ? static_cast<uint16_t>(options.sections.size())
                         : options.sectionCount;
    Builder b(options.fileSize);
    b.At(0).Text("MZ").At(0x3C).U32(header);
    b.At(header).Text(std::string("PE\0\0", 4)).U16(options.machine).U16(count)
        .U32(options.timestamp).U32(0).U32(0).U16(optionalSize)
        .U16(options.dll ? 0x2102 : 0x0102);
    size_t optional = header + 24;
    b.At(optional).U16(options.plus ? 0x20B : 0x10B);
    b.At(optional + 68).U16(options.subsystem);
    size_t countAt = optional + (options.plus ? 108 : 92);
    b.At(countAt).U32(16);
    if (options.clr) b.At(countAt + 4 + 14 * 8).U32(0x2000).U32(0x48);
    size_t table = optional + optionalSize;
    for (size_t i = 0; i < options.sections.size(); ++i) {
        const PeSection& s = options.sections[i];
        b.At(table + 40 * i).Text(s.name.substr(0, 8));
        b.At(table + 40 * i + 16).U32(s.rawSize).U32(s.rawOffset);
        if (s.rawOffset + s.rawSize <= options.fileSize)
            b.At(s.rawOffset).Fill(static_cast<uint8_t>(0x90 + i), s.rawSize);
    }
    Bytes bytes = b.Done();
    bytes.resize(options.fileSize);
    return bytes;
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

Bytes Cycle(size_t size) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i);
    return bytes;
}

}  // namespace

std::vector<Fixture> AllFixtures() {
    PeOptions upx;
    upx.sections = {{"UPX0", 0x200, 0}, {"UPX1", 0x200, 0x200}};
    upx.fileSize = 0x500;
    PeOptions net;
    net.machine = 0x8664, net.plus = true, net.dll = true, net.subsystem = 3, net.clr = true;
    PeOptions truncated;
    truncated.sectionCount = 5;
    truncated.fileSize = 0x80 + 24 + 224 + 40 * 2 + 10;
    truncated.sections = {};
    PeOptions huge;
    huge.sectionCount = 0xFFFE;
    PeOptions pastEnd;
    pastEnd.sections = {{".text", 0x200, 0x10000}};
    pastEnd.fileSize = 0x400;

    std::vector<Fixture> all = {
        {"pe32-exe", Pe({})},
        {"pe32plus-net-dll", Pe(net)},
        {"pe-upx-overlay", Pe(upx)},
        {"pe-truncated-table", Pe(truncated)},
        {"pe-huge-count", Pe(huge)},
        {"pe-section-past-end", Pe(pastEnd)},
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
        {"java-class", Builder(16).At(0).U32BE(0xCAFEBABE).U16BE(0).U16BE(52).Done()},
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
        {"7z", Text(std::string("7z\xBC\xAF\x27\x1C\x00\x04", 8))},
        {"rar4", Text(std::string("Rar!\x1A\x07\x00", 7))},
        {"rar5", Text(std::string("Rar!\x1A\x07\x01\x00", 8))},
        {"cab", Cab(40, 3)},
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
        {"script", Text("#!/usr/bin/env python3 -u\nprint(1)\n")},
        {"shell", Text("#!/bin/sh\necho hi\n")},
        {"unknown", Builder(6).At(0).U8(1).U8(2).U8(0).U8(3).U8(4).U8(0).Done()},
        {"uniform", Bytes(4096, 0xAA)},
        {"every-byte", Cycle(256 * 64)},
    };
    return all;
}

}  // namespace fixtures

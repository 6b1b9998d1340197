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

Bytes Zip(const std::vector<std::string>& names, bool withDirectory) {
    Builder b;
    std::vector<size_t> locals;
    size_t at = 0;
    for (const std::string& name : names) {
        locals.push_back(at);
        b.At(at).Text("PK\x03\x04").U16(20).U16(0).U16(0).U32(0).U32(0).U32(0).U32(0)
            .U16(name.size()).U16(0).Text(name);
        at += 30 + name.size();
    }
    if (!withDirectory) return b.Done();
    size_t directory = at;
    for (size_t i = 0; i < names.size(); ++i) {
        b.At(at).Text("PK\x01\x02").U16(20).U16(20).U16(0).U16(0).U32(0).U32(0).U32(0).U32(0)
            .U16(names[i].size()).U16(0).U16(0).U16(0).U16(0).U32(0).U32(locals[i])
            .Text(names[i]);
        at += 46 + names[i].size();
    }
    b.At(at).Text("PK\x05\x06").U16(0).U16(0).U16(names.size()).U16(names.size())
        .U32(at - directory).U32(directory).U16(0);
    return b.Done();
}

Bytes Ole(const uint8_t* rootClass, const std::vector<std::string>& streams) {
    Builder b(512 * 3);
    b.At(0).Text("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1").At(0x1A).U16(3).U16(0xFFFE).U16(9)
        .At(0x30).U32(0);  // directory in sector 0, at offset 512
    std::vector<std::string> names = {"Root Entry"};
    names.insert(names.end(), streams.begin(), streams.end());
    for (size_t i = 0; i < names.size() && i < 4; ++i) {
        size_t entry = 512 + 128 * i;
        b.At(entry);
        for (char c : names[i]) b.U16(static_cast<uint8_t>(c));
        b.At(entry + 0x40).U16(2 * (names[i].size() + 1)).U8(i == 0 ? 5 : 2);
        if (i == 0 && rootClass)
            for (int k = 0; k < 16; ++k) b.At(entry + 0x50 + k).U8(rootClass[k]);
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
    b.At(0).Text(std::string("dex\n035\0", 8)).At(32).U32(0x70).U32(0x70).U32(0x12345678);
    b.At(56).U32(5).At(88).U32(2).At(96).U32(1);
    return b.Done();
}

Bytes Cycle(size_t size) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i);
    return bytes;
}

}  // namespace

std::vector<Fixture> AllFixtures() {
    static const uint8_t msi[16] = {0x84, 0x10, 0x0C, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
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
        {"java-class-cut", Builder(8).At(0).U32BE(0xCAFEBABE).U16BE(0).U16BE(65).Done()},
        {"mp4", Mp4(true)},
        {"mov-bare", Mp4(false)},
        {"mp4-cut", [] { Bytes b = Mp4(true); b.resize(60); return b; }()},
        {"avi", Avi()},
        {"avi-cut", [] { Bytes b = Avi(); b.resize(40); return b; }()},
        {"dex", Dex()},
        {"dex-cut", [] { Bytes b = Dex(); b.resize(40); return b; }()},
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
        {"gzip", Builder().At(0).U8(0x1F).U8(0x8B).U8(8).U8(0x08).U32(0).U8(0).U8(3)
                     .Text(std::string("notes.txt\0", 10)).Fill(0x55, 20).Done()},
        {"gzip-unterminated-name", Builder().At(0).U8(0x1F).U8(0x8B).U8(8).U8(0x08).U32(0).U8(0)
                                       .U8(3).Text("abc").Done()},
        {"bzip2", Text("BZh91AY&SY")},
        {"xz", Builder().At(0).Text(std::string("\xFD" "7zXZ\0\0\x04", 8)).Done()},
        {"7z", Text(std::string("7z\xBC\xAF\x27\x1C\x00\x04", 8))},
        {"rar4", Text(std::string("Rar!\x1A\x07\x00", 7))},
        {"rar5", Text(std::string("Rar!\x1A\x07\x01\x00", 8))},
        {"cab", Builder(40).At(0).Text("MSCF").U32(0).U32(40).At(28).U16(3).Done()},
        {"ole-word", Ole(nullptr, {"WordDocument", "1Table"})},
        {"ole-msi", Ole(msi, {"x"})},
        {"ole-other", Ole(nullptr, {"Contents"})},
        {"ole-truncated", Text("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")},
        {"pdf", Text("%PDF-1.7\n1 0 obj\n<<>>\nendobj\ntrailer\n%%EOF\n")},
        {"pdf-truncated", Text("%PDF-1.4\n1 0 obj\n")},
        {"png", Builder().At(0).Text("\x89PNG\r\n\x1A\n").U32BE(13).Text("IHDR").U32BE(640)
                    .U32BE(480).U8(8).U8(6).Done()},
        {"jpeg", Builder().At(0).U8(0xFF).U8(0xD8).U8(0xFF).U8(0xE0).U16BE(16).Text("JFIF")
                     .Fill(0, 10).U8(0xFF).U8(0xC0).U16BE(11).U8(8).U16BE(768).U16BE(1024)
                     .U8(1).Fill(0, 3).Done()},
        {"jpeg-bad-segment", Builder().At(0).U8(0xFF).U8(0xD8).U8(0xFF).U8(0xE0).U16BE(0).Done()},
        {"gif", Builder(13).At(0).Text("GIF89a").U16(320).U16(200).Done()},
        {"bmp", Builder(54).At(0).Text("BM").U32(54).At(14).U32(40).U32(16).U32(0xFFFFFFF8)
                    .U16(1).U16(24).Done()},
        {"ascii", Text("plain words\nand lines\n")},
        {"utf8", Text("gr\xC3\xBC\xC3\x9F" "e\r\n")},
        {"utf8-bom", Text("\xEF\xBB\xBFhello")},
        {"utf16le-bom", Text(std::string("\xFF\xFEh\0i\0", 6))},
        {"utf16le", Text(std::string("h\0e\0l\0l\0o\0", 10))},
        {"latin1", Text("caf\xE9 au lait\n")},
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
    return all;
}

}  // namespace fixtures

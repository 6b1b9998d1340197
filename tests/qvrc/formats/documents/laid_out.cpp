// Documents, compound files and text, laid out from their published
// formats: the cases no tool here writes, or that a test needs exactly.
#include "lay_out.h"

#include <cstdint>
#include <string>

namespace fixtures::documents {
namespace {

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
    b.At(0)
        .Text(std::string(cfb::SIGNATURE, 8))
        .Fill(0, 16)  // signature, class
        .U16(0)
        .U16(cfb::VERSION_3)  // minor and major version
        .U16(cfb::LITTLE_ENDIAN_MARK)
        .U16(cfb::SECTOR_SHIFT_512)
        .U16(0)
        .Fill(0, 6)  // mini sector shift, reserved
        .U32(0)
        .U32(0)   // directory and FAT sector counts
        .U32(0);  // directory: sector 0, after the header
    std::vector<std::string> names = {"Root Entry"};
    names.insert(names.end(), streams.begin(), streams.end());
    for (size_t i = 0; i < names.size() && i < cfb::SECTOR / cfb::ENTRY; ++i) {
        b.At(cfb::SECTOR + cfb::ENTRY * i);
        for (char c : names[i]) b.U16(static_cast<uint8_t>(c));
        b.Fill(0, cfb::NAME_BYTES - 2 * names[i].size())
            .U16(2 * (names[i].size() + 1))  // name length, its NUL included
            .U8(i == 0 ? cfb::STORAGE_ROOT : cfb::STREAM)
            .U8(0)
            .U32(0)
            .U32(0)
            .U32(0);  // colour, siblings, child
        if (i == 0 && rootClass) b.ClassId(*rootClass);
    }
    return b.Done();
}

// {000C1084-0000-0000-C000-000000000046}, the class of installer packages.
constexpr Guid MSI_PACKAGE = {0x000C1084, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

}  // namespace

std::vector<Fixture> LaidOut(const Made&) {
    return {
        {"rtf", Text("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}"
                     "{\\*\\generator Riched20 10.0.19041;}Hello\\par}")},
        {"rtf-cut", Text("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl")},
        {"ole-word", Ole(nullptr, {"WordDocument", "1Table"})},
        {"ole-msi", Ole(&MSI_PACKAGE, {"x"})},
        {"ole-other", Ole(nullptr, {"Contents"})},
        {"ole-truncated", Text("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")},
        {"pdf", Text("%PDF-1.7\n1 0 obj\n<<>>\nendobj\ntrailer\n%%EOF\n")},
        {"pdf-truncated", Text("%PDF-1.4\n1 0 obj\n")},
        {"ascii", Text("plain words\nand lines\n")},
        {"utf8", Text("gr\xC3\xBC\xC3\x9F"
                      "e\r\n")},
        {"utf8-bom", Text("\xEF\xBB\xBFhello")},
        {"utf16le-bom", Text(std::string("\xFF\xFEh\0i\0", 6))},
        {"utf16le", Text(std::string("h\0e\0l\0l\0o\0", 10))},
        {"latin1", Text("caf\xE9 au lait\n")},
        // Big-endian words whose first bytes fit an LZMA header (a
        // dictionary of 1 MiB, an original size of 0).
        {"big-endian-words",
         [] {
             Builder b;
             for (uint32_t word : {0x10u, 0u, 0u, 0u, 0x20u, 0x30u, 0x40u, 0x50u, 0x60u, 0x70u,
                                   0x80u, 0x90u, 0xA0u, 0xB0u, 0xC0u, 0xD0u})
                 b.U32BE(word);
             return b.Done();
         }()},
        {"latin1-last-letter", Text("un caf\xE9")},
        // A long rule of one character is no sign of data (message files have them).
        {"latin1-with-rule",
         Text(std::string(70, '=') + "\nd\xE9j\xE0 vu, \xE0 la fin du message\n")},
        {"backtick-and-lead-byte", Text("`\xEA")},
        {"script", Text("#!/usr/bin/env python3 -u\nprint(1)\n")},
        {"shell", Text("#!/bin/sh\necho hi\n")},
        // No tool here writes these: laid out from their published schemas,
        // Atom (RFC 4287), RSS 2.0 (the RSS Advisory Board's), XFDF (Adobe's
        // XFDF 3.0), and an extended M3U as players list their files.
        {"feed.atom", Text("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                           "<feed xmlns=\"http://www.w3.org/2005/Atom\">\n"
                           "  <title>Caf\xC3\xA9 \xC2\xB7 news</title>\n"
                           "  <id>urn:uuid:60a76c80-d399-11d9-b93C-0003939e0af6</id>\n"
                           "  <updated>2020-09-13T12:26:40Z</updated>\n"
                           "  <generator>qvr fixtures</generator>\n"
                           "  <entry><title>One</title><id>urn:uuid:1</id>"
                           "<updated>2020-09-13T12:26:40Z</updated></entry>\n"
                           "  <entry><title>Two</title><id>urn:uuid:2</id>"
                           "<updated>2020-09-13T12:26:40Z</updated></entry>\n"
                           "</feed>\n")},
        {"feed.rss",
         Text("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\">\n"
              "  <channel>\n    <title>Test channel</title>\n"
              "    <link>http://example.org/</link>\n    <description>A test</description>\n"
              "    <item><title>One</title></item>\n  </channel>\n</rss>\n")},
        {"form.xfdf", Text("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<xfdf xmlns=\"http://ns.adobe.com/xfdf/\" xml:space=\"preserve\">\n"
                           "  <f href=\"form.pdf\"/>\n"
                           "  <fields><field name=\"name\"><value>Ann</value></field>"
                           "<field name=\"town\"><value>Delft</value></field></fields>\n"
                           "</xfdf>\n")},
        {"list.m3u", Text("#EXTM3U\n#EXTINF:1,Artist - Title\nmusic/one.mp3\n#EXTINF:-1,Radio\n"
                          "http://example.org/stream\n")},
    };
}

}  // namespace fixtures::documents

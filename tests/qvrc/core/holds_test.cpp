// What a file holds inside: the objects of every family's real files found
// inside other bytes, each by its own structure, and not when one field of
// that structure is broken; the files real tools made of several parts and
// their near misses; what a file's own format keeps; the marks across the
// joins of the pass's spans; the line's room, the search's coverage, its
// time and its limit of marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/scan.h"
#include "damage.h"
#include "expect_lines.h"
#include "scan_text.h"

namespace {

using fixtures::Bytes;

constexpr size_t HOST = 0x1000;  // bytes of erased flash (0xFF) before and after an object
constexpr size_t MIB = 1 << 20;

// The file's JSON object, as --json writes it.
std::string Json(const Bytes& bytes, uint32_t budgetMs = qvrc::ENTROPY_BUDGET_MS) {
    qvrc::MemorySource source(bytes);
    qvrc::ScanOptions options;
    options.json = options.showEntropy = true;
    options.entropyBudgetMs = budgetMs;
    return qvrc::ScanSourceJson(source, {"file", ""}, options).text;
}

// The holds: finding's value, whole and unescaped; empty when there is none.
std::string HoldsValue(const std::string& json) {
    const std::string key = "{\"kind\":\"holds\",\"value\":\"";
    size_t at = json.find(key);
    if (at == std::string::npos) return "";
    std::string value;
    for (at += key.size(); at < json.size() && json[at] != '"'; ++at) {
        if (json[at] == '\\') ++at;
        value += json[at];
    }
    return value;
}

// `object` placed at `at` of `bytes`.
void Place(Bytes& bytes, size_t at, const Bytes& object) {
    std::copy(object.begin(), object.end(), bytes.begin() + at);
}

Bytes Hosted(const Bytes& object) {
    Bytes bytes(HOST + object.size() + HOST, 0xFF);
    Place(bytes, HOST, object);
    return bytes;
}

size_t Find(const Bytes& bytes, const std::string& text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) - bytes.begin();
}

// holds.expected: for each file, what its holds: line holds ("-": no line;
// "!TEXT": not TEXT), the offsets taken from the parts' sizes and pefile.
std::map<std::string, std::vector<std::string>> Expected() {
    Bytes manifest = RequiredFixture("core/holds.expected");
    std::map<std::string, std::vector<std::string>> expected;
    std::string text(manifest.begin(), manifest.end());
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        std::string line = text.substr(at, end - at);
        size_t tab = line.find('\t');
        expected[line.substr(0, tab)].push_back(line.substr(tab + 1));
    }
    return expected;
}

TEST(HoldsTest, FilesOfSeveralPartsNameEachPartAndNearMissesNone) {
    std::map<std::string, std::vector<std::string>> expected = Expected();
    ASSERT_GE(expected.size(), 14u);
    for (const auto& [name, texts] : expected) {
        SCOPED_TRACE(name);
        Bytes bytes = RequiredFixture("core/" + name);
        std::string holds = HoldsValue(Json(bytes));
        std::string printed = Scan(bytes, true, true), plain = Scan(bytes);
        for (const std::string& text : texts) {
            if (text == "-") {
                EXPECT_EQ(holds, "");
                EXPECT_EQ(printed.find("holds:"), std::string::npos) << printed;
            } else if (text[0] == '!') {
                EXPECT_EQ(holds.find(text.substr(1)), std::string::npos) << holds;
            } else {
                EXPECT_NE(holds.find(text), std::string::npos) << holds;
                EXPECT_NE(printed.find("\r\nholds: " + holds.substr(0, 30)), std::string::npos)
                    << printed;
                // A file up to 4 MiB is read whole without the pass: searched all the same.
                EXPECT_NE(plain.find("\r\nholds: " + holds.substr(0, 30)), std::string::npos)
                    << plain;
            }
        }
    }
}

struct Inside {
    const char* fixture;  // "family/name", laid out when it starts with '@'
    const char* format;
    bool wholeSize;  // its size is the fixture's, else the structure ends before
    std::function<void(Bytes&)> damage;  // one field of the structure broken
};

Bytes FixtureBytes(const std::string& name) {
    return name[0] == '@' ? LaidOut(name.substr(1)) : RequiredFixture(name);
}

// Every family's real files, each between bytes of no format, are named at
// their offset with their size; with one field that proves them broken,
// they are not.
TEST(HoldsTest, EachFormatInsideOtherBytesIsProvedByItsStructure) {
    const Inside cases[] = {
        {"archives/real.zip", "ZIP", true,
         [](Bytes& b) { b[Find(b, "PK\x01\x02") + 3] = 3; }},  // a central header's signature
        {"archives/real.7z", "7z", true, [](Bytes& b) { b[8] ^= 1; }},  // start header CRC
        {"@archives/rar5-stored.rar", "RAR 5", true, [](Bytes& b) { b[8] ^= 1; }},
        {"@archives/rar4-stored.rar", "RAR 4", true, [](Bytes& b) { b[7] ^= 1; }},
        {"archives/real.cab", "CAB", true, [](Bytes& b) { b[12] = 1; }},             // reserved2
        {"archives/real.gz", "gzip", true, [](Bytes& b) { b[b.size() - 8] ^= 1; }},  // data CRC
        {"archives/real-crc32.xz", "xz", true, [](Bytes& b) { b[8] ^= 1; }},     // stream flags CRC
        {"archives/numbers.zst", "zstd", true, [](Bytes& b) { b[4] |= 0x08; }},  // reserved bit
        {"archives/sample-newc.cpio", "cpio", false, [](Bytes& b) { b[6] = 'x'; }},  // not hex
        {"archives/ustar.tar", "tar", false, [](Bytes& b) { b[0] ^= 1; }},  // its checksum fails
        {"media/real-rgb.png", "PNG", true, [](Bytes& b) { b[19] ^= 1; }},  // width: IHDR CRC
        {"media/real.jpg", "JPEG", true, [](Bytes& b) { b[3] = 0; }},       // no segment's marker
        {"documents/real.msi", "OLE compound file", true, [](Bytes& b) { b[28] = 0; }},
        {"data/sample.sqlite", "SQLite database", true, [](Bytes& b) { b[21] = 65; }},
        {"disks/disc.iso", "ISO 9660 image", true, [](Bytes& b) { b[0x8000] = 2; }},
        {"disks/real.sqfs", "squashfs", false, [](Bytes& b) { b[28] = 3; }},  // version 3
        {"elf/gcc-plain", "ELF 64-bit ", true, [](Bytes& b) { b[20] = 2; }},  // e_version
        {"pe/mingw32.exe", "PE32 EXE", true,
         [](Bytes& b) { b[fixtures::Get(b, 0x3C, 4) + 1] = 'Q'; }},  // "PE\0\0"
        {"crypto/cert.der", "X.509 certificate", true, [](Bytes& b) { b[0] = 0x31; }},
        {"crypto/signed.p7s", "PKCS #7 signed data", true, [](Bytes& b) { b[0] = 0x31; }},
        {"firmware/kernel.uimage", "uImage", true, [](Bytes& b) { b[7] ^= 1; }},    // header CRC
        {"firmware/board.dtb", "device tree", true, [](Bytes& b) { b[23] = 15; }},  // version
        {"@firmware/volume.fv", "UEFI firmware volume", true, [](Bytes& b) { b[50] ^= 1; }},
        {"@firmware/bzimage", "Linux kernel (bzImage)", true, [](Bytes& b) { b[0x1FE] = 0; }},
    };
    for (const Inside& c : cases) {
        SCOPED_TRACE(c.fixture);
        Bytes object = FixtureBytes(c.fixture);
        ASSERT_FALSE(object.empty());
        std::string json = Json(Hosted(object));
        std::string named = "{\"offset\":4096,\"size\":";
        if (c.wholeSize) named += std::to_string(object.size()) + ",";
        EXPECT_NE(json.find(named), std::string::npos) << json;
        EXPECT_NE(json.find(std::string("\"format\":\"") + c.format), std::string::npos) << json;
        std::string damaged = Json(Hosted(fixtures::With(object, c.damage)));
        EXPECT_EQ(damaged.find("{\"offset\":4096,"), std::string::npos) << damaged;
    }
}

// A file's own archive or stream keeps what lies inside it, up to where
// its structure ends; a program lists what it holds; so does data of no
// format. A PDF the first line names already is not named again.
TEST(HoldsTest, WhatAFilesOwnFormatKeepsIsNotListed) {
    Bytes zip = RequiredFixture("archives/real.zip"), png = RequiredFixture("media/real-rgb.png");
    Bytes program = RequiredFixture("pe/mingw32.exe");
    EXPECT_EQ(HoldsValue(Json(zip)), "") << "nothing at offset 0";
    Bytes zipAndPng = zip;
    zipAndPng.insert(zipAndPng.end(), png.begin(), png.end());
    EXPECT_EQ(HoldsValue(Json(zipAndPng)).rfind("PNG at 0x", 0), 0u) << "after the ZIP's end";
    Bytes programAndZip = program;
    programAndZip.insert(programAndZip.end(), zip.begin(), zip.end());
    EXPECT_EQ(HoldsValue(Json(programAndZip)).rfind("ZIP at 0x", 0), 0u);
    std::string mail = Json(RequiredFixture("documents/mail-header.pdf"));
    EXPECT_NE(mail.find("\"value\":\"PDF document, "), std::string::npos) << mail;
    EXPECT_EQ(HoldsValue(mail), "");
}

// Each span of the pass is searched alone; a mark across the join of two
// is found all the same.
TEST(HoldsTest, MarksAcrossTheJoinsOfThePassesSpansAreFound) {
    Bytes bytes(3 * MIB, 0);
    Place(bytes, MIB - 2, RequiredFixture("archives/real.zip"));
    Place(bytes, 2 * MIB - 5, RequiredFixture("media/real-rgb.png"));
    std::string holds = HoldsValue(Json(bytes));
    EXPECT_EQ(holds.rfind("ZIP at 0xFFFFE (", 0), 0u) << holds;
    EXPECT_NE(holds.find(", PNG at 0x1FFFFB ("), std::string::npos) << holds;
}

// Without the pass, a file the cache may read whole is searched whole,
// though its parsers read only its start; a larger one is searched where
// the scan read it, and the line says how much.
TEST(HoldsTest, WithoutThePassTheBytesTheScanReadAreSearched) {
    Bytes small(2 * MIB, 0);
    Place(small, 3 * MIB / 2, RequiredFixture("media/real-rgb.png"));
    std::string whole = Scan(small);
    EXPECT_NE(whole.find("\r\nholds: PNG at 0x180000 ("), std::string::npos) << whole;
    EXPECT_EQ(whole.find("searched"), std::string::npos) << whole;

    Bytes png = RequiredFixture("media/real-rgb.png"), bytes(6 * MIB, 0);
    Place(bytes, 0x100, png);
    Place(bytes, 5 * MIB, png);
    std::string plain = Scan(bytes), passed = Scan(bytes, true, true);
    EXPECT_NE(plain.find("\r\nholds: PNG at 0x100 ("), std::string::npos) << plain;
    EXPECT_NE(plain.find(" (searched "), std::string::npos) << plain;
    EXPECT_NE(plain.find(" of 6 MiB)\r\n"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("0x500000"), std::string::npos) << plain;
    EXPECT_NE(passed.find(", PNG at 0x500000 ("), std::string::npos) << passed;
    EXPECT_EQ(passed.find("searched"), std::string::npos) << passed;
}

// More objects than the line has room for: as many as fit, then how many
// more; JSON lists them all.
TEST(HoldsTest, TheLineEndsWithHowManyMoreAndJsonListsAll) {
    Bytes png = RequiredFixture("media/real-rgb.png"), bytes;
    for (int i = 0; i < 30; ++i) {
        bytes.insert(bytes.end(), 100, 0xFF);
        bytes.insert(bytes.end(), png.begin(), png.end());
    }
    std::string printed = Scan(bytes, true, true);
    size_t line = printed.find("\r\nholds: PNG at 0x64 (");
    ASSERT_NE(line, std::string::npos) << printed;
    std::string holds = printed.substr(line + 2, printed.find("\r\n", line + 2) - line - 2);
    EXPECT_LE(holds.size(), qvrc::MAX_LINE_LENGTH);
    EXPECT_NE(holds.find(" more"), std::string::npos) << holds;
    EXPECT_EQ(holds.find("..."), std::string::npos) << holds;
    std::string json = Json(bytes);
    size_t listed = 0;
    for (size_t at = 0; (at = json.find("\"format\":\"PNG\"", at)) != std::string::npos; ++at)
        ++listed;
    EXPECT_EQ(listed, 30u);
}

// The proofs have their time; a file of nothing but marks, more than are
// proved, says so, and nothing is named of it.
TEST(HoldsTest, TimeAndMarksRunOutAndTheSearchSaysSo) {
    std::string late = Json(Hosted(RequiredFixture("media/real-rgb.png")), 0);
    EXPECT_NE(late.find("\"timed_out\":true"), std::string::npos) << late;
    EXPECT_NE(late.find("\"complete\":false"), std::string::npos) << late;
    const uint8_t gzipHeader[] = {0x1F, 0x8B, 0x08, 0, 0, 0, 0, 0, 0, 3};  // and no stream
    Bytes marks(1, 0);  // data of no format: its own format keeps nothing
    while (marks.size() < MIB)
        marks.insert(marks.end(), std::begin(gzipHeader), std::end(gzipHeader));
    std::string many = Json(marks);
    EXPECT_NE(many.find("\"too_many_marks\":true"), std::string::npos) << many;
    EXPECT_EQ(HoldsValue(many), "");
}

}  // namespace

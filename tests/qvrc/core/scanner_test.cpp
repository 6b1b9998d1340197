// The scanner's identification, entropy and output, on fixtures built in
// code (PE images: pe_scan_test.cpp, on real toolchains' output).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "built_fixtures.h"
#include "measure/entropy.h"
#include "fixtures.h"
#include "fields/entropy_text.h"
#include "output/text_output.h"
#include "core/scan.h"
#include "scan_text.h"

namespace {

using fixtures::Bytes;

std::map<std::string, Bytes> ByName() {
    std::map<std::string, Bytes> all;
    for (const fixtures::Fixture& f : fixtures::AllFixtures()) all[f.name] = f.bytes;
    return all;
}

TEST(ScannerTest, IdentifiesEveryFormatWithItsDetails) {
    const std::map<std::string, std::string> expected = {
        {"mz-dos", "MS-DOS MZ executable, not PE\r\n"},
        {"bcachefs", "bcachefs file system\r\n"},
        {"hfsplus", "HFS+ file system, 4 KiB, blocks of 4 KiB, 12 files, 3 folders\r\nlast mounted by \"10.0\"\r\n"},
        {"dmg", "Apple disk image (UDIF), 10 MiB disk\r\nblock map: property list of 300 bytes at 0x258\r\n"},
        {"rar1", "RAR archive, version 1.4 (old format)\r\n"},
        {"zstd-v07", "Zstandard compressed data (v0.7 format)\r\n"},
        {"mz-ne", "NE executable (16-bit Windows or OS/2)\r\n"},
        {"elf64-so", "ELF 64-bit LSB shared object, x86-64\r\n"},
        {"elf32-be-exec", "ELF 32-bit MSB executable, MIPS\r\n"},
        {"macho64-arm64", "Mach-O 64-bit executable, ARM64\r\n"},
        {"macho32-ppc", "Mach-O 32-bit dynamic library, PowerPC\r\n"},
        {"java-class", "Java class file, version 52.0 (Java 8)\r\n"},
        {"weak-coff-machine", "unknown binary data, 64 bytes\r\n"},
        {"weak-boot-signature", "unknown binary data, 512 bytes\r\n"},
        {"weak-ext-magic", "unknown binary data, 2048 bytes\r\n"},
        {"weak-icon-header", "unknown binary data, 22 bytes\r\n"},
        {"mp4", "MP4 media (ISO base media), brand \"isom\" version 512, compatible isom mp41\r\n"
                "duration 5.0 s\r\nboxes: ftyp moov mdat\r\n"},
        {"mov-bare", "QuickTime movie\r\nduration 5.0 s\r\nboxes: moov mdat\r\n"},
        {"avi", "AVI video, 320 x 240, 25.00 frames per second, 10 frames, 1 stream, codec \"MJPG\"\r\n"},
        {"dex", "Dalvik executable (DEX), version 035, 1 class, 2 methods, 5 strings\r\n"},
        {"rtf", "Rich Text Format document, version 1, code page 1252\r\n"
                "generator: \"Riched20 10.0.19041\"\r\n"},
        {"zip", "ZIP archive, 2 entries\r\n"},
        {"jar", "Java archive (JAR), ZIP archive, 2 entries\r\n"},
        {"apk", "Android package (APK), ZIP archive, 3 entries\r\n"},
        {"docx", "Word document (Office Open XML), ZIP archive, 2 entries\r\n"},
        {"xlsx", "Excel workbook (Office Open XML), ZIP archive, 2 entries\r\n"},
        {"pptx", "PowerPoint presentation (Office Open XML), ZIP archive, 2 entries\r\n"},
        {"gzip", "gzip compressed data, original name \"notes.txt\"\r\n"},
        {"bzip2", "bzip2 compressed data, 900k blocks\r\n"},
        {"xz", "xz compressed data, CRC64\r\n"},
        {"7z", "7-Zip archive, format version 0.4\r\n"},
        {"rar4", "RAR archive, version 4\r\n"},
        {"rar5", "RAR archive, version 5\r\n"},
        {"cab", "Microsoft Cabinet archive, 3 files\r\n"},
        // Counts and versions the file cannot hold are problems, not facts.
        {"cab-overfull", "Microsoft Cabinet archive\r\n"
                         "problem: cabinet file count 3 does not fit its stated 40 bytes\r\n"},
        {"zip-huge-count", "ZIP archive, entry count unknown\r\n"
                           "problem: ZIP entry count 60000 does not fit its central directory of "
                           "104 bytes\r\n"},
        {"macho-fat-cut", "Mach-O universal binary with 1 architecture readable: x86_64\r\n"
                          "problem: architecture x86_64 lies past the end of the file\r\n"
                          "problem: universal header truncated: 5 architectures claimed, 1 entry "
                          "in the file\r\n"},
        {"ar-hpux", "HP-UX library of SOM objects (ar archive), 1 member\r\nmembers: a.o\r\n"},
        {"ar-huge-index", "ar archive, 1 member\r\nmembers: a.o\r\n"
                          "problem: ar symbol count 34866720 does not fit the index's 16 bytes\r\n"},
        {"dex-huge-methods", "Dalvik executable (DEX), version 035, 1 class, 5 strings\r\n"
                             "problem: DEX method count 504627208 does not fit the file (8 bytes each from "
                             "offset 132)\r\n"},
        {"7z-6-bytes", "7-Zip archive\r\nproblem: 7-Zip start header truncated at 6 bytes\r\n"},
        {"ole-word", "OLE compound file: Word document (legacy Office)\r\n"},
        {"ole-msi", "OLE compound file: Windows Installer package (MSI)\r\n"},
        {"ole-other", "OLE compound file\r\n"},
        {"pdf", "PDF document, version 1.7\r\n"},
        {"png", "PNG image, 640 x 480, 8-bit RGBA\r\n"},
        {"jpeg", "JPEG image, 1024 x 768, baseline\r\n"},
        {"gif", "GIF image, version 89a, 320 x 200\r\n"},
        {"bmp", "BMP image, 16 x 8, 24 bits per pixel\r\n"},
        {"ascii", "ASCII text\r\n"},
        {"utf8", "UTF-8 text, CRLF line ends\r\n"},
        {"utf8-bom", "UTF-8 text, with byte-order mark\r\n"},
        {"utf16le-bom", "UTF-16LE text, with byte-order mark\r\n"},
        {"utf16le", "UTF-16LE text, without byte-order mark\r\n"},
        {"latin1", "8-bit text (not UTF-8)\r\n"},
        // Weak signs alone name no format: a letter above 0x7F last in the
        // file, a cut UTF-8 lead byte, a class magic before junk.
        {"latin1-last-letter", "8-bit text (not UTF-8)\r\n"},
        {"latin1-with-rule", "8-bit text (not UTF-8)\r\n"},
        {"big-endian-words", "unknown binary data, 64 bytes\r\n"},
        {"backtick-and-lead-byte", "unknown binary data, 2 bytes\r\n"},
        {"java-magic-junk", "unknown binary data, 27 bytes\r\n"
                            "problem: Java class magic without a class file header (major version 15718)\r\n"},
        {"java-class-bad-pool", "unknown binary data, 16 bytes\r\n"
                                "problem: Java class magic without a class file header (constant tag 2)\r\n"},
        {"script", "script for python3, ASCII text\r\n"},
        {"shell", "script for sh, ASCII text\r\n"},
        {"unknown", "unknown binary data, 6 bytes\r\n"},
        {"uniform", "unknown binary data, 4096 bytes\r\n"},
    };
    std::map<std::string, Bytes> all = ByName();
    for (const auto& [name, text] : expected) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(all.count(name));
        EXPECT_EQ(Scan(all[name]), text);
    }
}

// The real tools' output, made by the build: a wrong offset in a parser's
// layout shows here, where the bytes are not laid out by the same offsets.
TEST(ScannerTest, NamesWhatRealToolsWrite) {
    const std::map<std::string, std::string> expected = {
        {"real.zip", "ZIP archive, 2 entries\r\n"},
        {"real-comment.zip", "ZIP archive, 1 entry\r\n"},
        {"real-zip64.zip", "ZIP64 archive, 2 entries\r\n"},
        {"real.jar", "Java archive (JAR), ZIP archive, 2 entries\r\n"},
        {"real.docx", "Word document (Office Open XML), ZIP archive, 2 entries\r\n"},
        {"real.gz", "gzip compressed data, original name \"notes.txt\"\r\n"},
        {"real-no-name.gz", "gzip compressed data\r\n"},
        {"real-1.bz2", "bzip2 compressed data, 100k blocks\r\n"},
        {"real-9.bz2", "bzip2 compressed data, 900k blocks\r\n"},
        {"real-crc32.xz", "xz compressed data, CRC32\r\n"},
        {"real-sha256.xz", "xz compressed data, SHA-256\r\n"},
        {"real.7z", "7-Zip archive, format version 0.4\r\n"},
        {"real.cab", "Microsoft Cabinet archive, 2 files\r\n"},
        {"real-compressed.cab", "Microsoft Cabinet archive, 1 file\r\n"},
        {"real.doc", "OLE compound file: Word document (legacy Office)\r\n"},
        {"real.xls", "OLE compound file: Excel workbook (legacy Office)\r\n"},
        {"real.msi", "OLE compound file: Windows Installer package (MSI)\r\n"},
        {"real-palette.png", "PNG image, 64 x 48, 1-bit palette\r\n"},
        {"real-rgb.png", "PNG image, 64 x 48, 8-bit RGB\r\n"},
        {"real.jpg", "JPEG image, 64 x 48, baseline\r\n"},
        {"real-progressive.jpg", "JPEG image, 64 x 48, progressive\r\n"},
        {"real.gif", "GIF image, version 87a, 64 x 48\r\n"},
        {"real.bmp", "BMP image, 64 x 48, 24 bits per pixel\r\n"},
        {"real-os2.bmp", "BMP image, 64 x 48, 24 bits per pixel\r\n"},
    };
    for (const auto& [name, text] : expected) {
        SCOPED_TRACE(BuiltFixturePath(name));
        Bytes bytes = BuiltFixture(name);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(Scan(bytes), text);
    }
}

TEST(ScannerTest, RealArchivesCutShortSayWhatIsMissing) {
    struct Case {
        const char* name;
        size_t size;
        std::string text;
    };
    const Case cases[] = {
        {"real.zip", 200,
         "ZIP archive, entry count unknown\r\nproblem: ZIP central directory not found\r\n"},
        {"real.gz", 15, "gzip compressed data\r\nproblem: gzip file name not terminated\r\n"},
        {"real.cab", 100, "Microsoft Cabinet archive, 2 files\r\nproblem: cabinet truncated\r\n"},
        {"real.cab", 30, "Microsoft Cabinet archive, 2 files\r\nproblem: cabinet header truncated\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " cut to " << c.size);
        Bytes bytes = BuiltFixture(c.name);
        ASSERT_GT(bytes.size(), c.size);
        bytes.resize(c.size);
        EXPECT_EQ(Scan(bytes), c.text);
    }
}

TEST(ScannerTest, ReportsParseProblemsAfterTheIdentificationOnlyWhenAsked) {
    const std::map<std::string, std::string> expected = {
        {"mz-short", "MS-DOS MZ executable\r\nproblem: MZ header truncated\r\n"},
        {"elf-truncated", "ELF 64-bit LSB\r\nproblem: ELF header truncated\r\n"},
        {"macho-universal", "Mach-O universal binary with 2 architectures: x86_64, ARM64\r\n"
                            "problem: architecture x86_64 lies past the end of the file\r\n"},
        {"zip-no-directory", "Java archive (JAR), ZIP archive, entry count unknown\r\n"
                             "problem: ZIP central directory not found\r\n"},
        {"gzip-unterminated-name", "gzip compressed data\r\nproblem: gzip file name not terminated\r\n"},
        {"ole-truncated", "OLE compound file\r\nproblem: compound file header truncated\r\n"},
        {"pdf-truncated", "PDF document, version 1.4\r\nproblem: no %%EOF marker at the end (truncated?)\r\n"},
        {"jpeg-bad-segment", "JPEG image\r\nproblem: JPEG segment of length 0\r\n"},
        {"java-class-cut", "Java class file, version 65.0 (Java 21)\r\nproblem: class file truncated after its header\r\n"},
        {"mp4-cut", "problem: box \"moov\" extends past the end of the file\r\n"},
        {"avi-cut", "AVI video\r\nproblem: AVI main header missing or truncated\r\n"},
        {"dex-cut", "Dalvik executable (DEX), version 035\r\nproblem: DEX header truncated\r\n"},
        {"rtf-cut", "Rich Text Format document, version 1, code page 1251\r\n"
                    "problem: RTF document has no closing brace (truncated?)\r\n"},
    };
    std::map<std::string, Bytes> all = ByName();
    for (const auto& [name, excerpt] : expected) {
        SCOPED_TRACE(name);
        std::string shown = Scan(all[name], true), hidden = Scan(all[name], false);
        EXPECT_NE(shown.find(excerpt), std::string::npos) << shown;
        EXPECT_EQ(hidden.find("problem:"), std::string::npos) << hidden;
        EXPECT_EQ(shown.substr(0, hidden.size()), hidden) << "problems come last";
    }
}

TEST(EntropyTest, KnownInputsAndTheVerdictsAtTheirThresholds) {
    std::map<std::string, Bytes> all = ByName();
    EXPECT_NE(Scan(all["uniform"], true, true).find("entropy: 0.00 bits per byte, not packed\r\n"),
              std::string::npos);
    EXPECT_NE(Scan(all["every-byte"], true, true)
                  .find("entropy: 8.00 bits per byte, packed or encrypted\r\n"),
              std::string::npos);
    struct Case {
        double bits;
        const char* verdict;
    };
    for (const Case& c : {Case{8.0, "packed or encrypted"}, Case{7.2, "packed or encrypted"},
                          Case{7.196, "packed or encrypted"}, Case{7.194, "compressed"},
                          Case{6.8, "compressed"}, Case{6.794, "not packed"}, Case{0, "not packed"}}) {
        SCOPED_TRACE(c.bits);
        EXPECT_STREQ(qvrc::EntropyVerdict(c.bits), c.verdict);
    }
    // In a format that compresses by nature, high entropy is the format's.
    for (const Case& c : {Case{8.0, "compressed, as JPEG data is"}, Case{6.8, "compressed, as JPEG data is"},
                          Case{6.794, "not packed"}}) {
        SCOPED_TRACE(c.bits);
        EXPECT_EQ(qvrc::EntropyVerdict(c.bits, "JPEG data"), c.verdict);
    }
    EXPECT_EQ(qvrc::EntropyVerdict(7.5, ""), "packed or encrypted");
    qvrc::Histogram half;  // two values equally often: exactly one bit
    const uint8_t pair[4] = {0, 1, 0, 1};
    half.Add(pair, 4);
    EXPECT_DOUBLE_EQ(half.BitsPerByte(), 1.0);
}

// `head`, then zeros, and bytes of every value in the last READ_BLOCK: a
// file too large to hold, made up as it is read (from several threads).
class LargeSource : public qvrc::ByteSource {
public:
    LargeSource(Bytes head, uint64_t size) : head_(std::move(head)), size_(size) {}
    uint64_t Size() const override { return size_; }
    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override {
        auto* bytes = static_cast<uint8_t*>(buffer);
        size_t n = offset >= size_ ? 0 : static_cast<size_t>(std::min<uint64_t>(count, size_ - offset));
        for (size_t i = 0; i < n; ++i) {
            uint64_t at = offset + i;
            bytes[i] = at < head_.size() ? head_[at]
                       : at >= size_ - qvrc::READ_BLOCK ? static_cast<uint8_t>(at) : 0;
        }
        return n;
    }

private:
    Bytes head_;
    uint64_t size_;
};

std::string ScanEntropy(qvrc::ByteSource& source, uint32_t budgetMs = qvrc::ENTROPY_BUDGET_MS) {
    qvrc::ScanOptions options;
    options.showErrors = false;
    options.showEntropy = true;
    options.entropyBudgetMs = budgetMs;
    return qvrc::ScanSource(source, "file", options).text;
}

// A real program whose first section holds every byte value equally often
// and whose second holds zeros, its sections moved to `placed` (offset and
// size each) in a file of `fileSize` when given.
fixtures::PeFile PeWithSections(const std::vector<std::pair<uint32_t, uint32_t>>& placed = {},
                                size_t fileSize = 0) {
    fixtures::PeFile pe(BuiltFixture("mingw32.exe"));
    if (fileSize) pe.Resize(fileSize);
    for (size_t i = 0; i < placed.size(); ++i) pe.PlaceSection(i, placed[i].first, placed[i].second);
    Bytes bytes = pe.bytes();
    for (uint32_t k = 0; k < pe.SectionRawSize(0); ++k)
        bytes[pe.SectionRawOffset(0) + k] = static_cast<uint8_t>(k);
    for (uint32_t k = 0; k < pe.SectionRawSize(1); ++k) bytes[pe.SectionRawOffset(1) + k] = 0;
    return fixtures::PeFile(bytes);
}

TEST(EntropyTest, AboveTheThresholdEvenlySpacedSamplesWithExactSections) {
    const uint64_t size = qvrc::WHOLE_COUNT_MAX * 4;
    fixtures::PeFile pe = PeWithSections();
    ASSERT_EQ(pe.SectionRawSize(0) % 256, 0u);
    LargeSource source(pe.bytes(), size);
    std::string text = ScanEntropy(source);
    const std::string note = " bits per byte (sampled 256 of 4096 MiB), not packed\r\n";
    size_t at = text.find("\r\nentropy: ");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.substr(at + 11, 4 + note.size()).substr(4), note) << text;
    EXPECT_NE(text.substr(at + 11, 4), "0.00") << "the last block was not sampled";
    EXPECT_NE(text.find("\r\nsection entropy: " + pe.SectionName(0) + " 8.00, " + pe.SectionName(1) +
                        " 0.00, "),
              std::string::npos)
        << text;
    EXPECT_EQ(ScanEntropy(source), text) << "the same file gives the same output";
}

TEST(EntropyTest, SpentBudgetStopsCountingAndTheLinesSaySo) {
    const size_t mib = qvrc::READ_BLOCK;
    fixtures::PeFile pe = PeWithSections({{0x400, 0x400}, {mib - 0x200, 0x400}, {2 * mib, 0x200}},
                                         3 * mib);
    qvrc::MemorySource source(pe.bytes());
    std::string text = ScanEntropy(source, 0);
    EXPECT_NE(text.find(" bits per byte (read 1 of 3 MiB, time ran out), "), std::string::npos)
        << text;
    EXPECT_NE(text.find("\r\nsection entropy: " + pe.SectionName(0) + " 8.00, " + pe.SectionName(1) +
                        " 0.00 (partly read), " + pe.SectionName(2) + " unread"),
              std::string::npos)
        << text;
    EXPECT_EQ(ScanEntropy(source).find("time ran out"), std::string::npos) << "in time, all of it";
}

// Lines as `OutputText` prints them, without their CR LF ends.
std::vector<std::string> Printed(const qvrc::Report& report, bool entropy, bool showErrors) {
    qvrc::EntropyResult measured;
    std::string text = qvrc::OutputText(report, entropy ? &measured : nullptr, showErrors);
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

TEST(OutputTest, LinesComeOrderedByKindStableWithinAKind) {
    using qvrc::LineKind;
    qvrc::Report report;
    report.Add(LineKind::Detail, "detail 1");
    report.Add(LineKind::Sections, ".text");
    report.Add(LineKind::Format, "format");
    report.Add(LineKind::Linked, "statically");
    report.Add(LineKind::BuiltWith, "GCC");
    report.Add(LineKind::Detail, "detail 2");
    report.Add(LineKind::Packer, "UPX");
    report.Add(LineKind::Overlay, "12 bytes");  // shares the sections' place: after them
    report.Add(LineKind::Protector, "X");       // shares the packer's place: after it
    EXPECT_EQ(Printed(report, false, true),
              (std::vector<std::string>{"format", "built with: GCC", "packer: UPX", "protector: X",
                                        "linked: statically", "sections: .text",
                                        "overlay: 12 bytes", "detail 1", "detail 2"}));

    qvrc::Report few;  // a line of a middle kind between the format and a detail
    few.Add(LineKind::Format, "first");
    few.Add(LineKind::Hardening, "NX");
    few.Add(LineKind::Detail, "second");
    EXPECT_EQ(Printed(few, false, true),
              (std::vector<std::string>{"first", "hardening: NX", "second"}));
}

TEST(OutputTest, LaterKindsGiveWayToEntropyAndProblems) {
    using qvrc::LineKind;
    qvrc::Report report;
    for (const char* line : {"detail 9", "detail 8", "detail 7", "detail 6", "detail 5",
                             "detail 4", "detail 3", "detail 2", "detail 1"})
        report.Add(LineKind::Detail, line);
    for (const char* line : {"3", "2", "1"})
        report.Add(LineKind::Sections, line);
    report.Add(LineKind::Format, "format");
    for (const char* problem : {"p1", "p2", "p3", "p4", "p5"}) report.Problem(problem);

    struct Case {
        bool entropy, showErrors;
        size_t reportLines;
        std::vector<std::string> rest;
    };
    const Case cases[] = {
        {false, false, 10, {}},
        {true, false, 9, {"entropy: 0.00 bits per byte, not packed"}},
        {false, true, 7, {"problem: p1", "problem: p2", "problem: 3 more problems"}},
        {true, true, 7,
         {"entropy: 0.00 bits per byte, not packed", "problem: p1", "problem: 4 more problems"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entropy << c.showErrors);
        std::vector<std::string> lines = Printed(report, c.entropy, c.showErrors);
        ASSERT_EQ(lines.size(), c.reportLines + c.rest.size());
        EXPECT_EQ(lines[0], "format");
        EXPECT_EQ(lines[1], "sections: 3");  // stable: in the order added
        EXPECT_EQ(lines[c.reportLines - 1],
                  c.reportLines == 10 ? "detail 4" : c.reportLines == 9 ? "detail 5" : "detail 7");
        EXPECT_EQ(std::vector<std::string>(lines.begin() + c.reportLines, lines.end()), c.rest);
    }
}

// With room for one problem line only, more than one problem is counted
// there: "more" only when some were shown before it.
TEST(OutputTest, TheProblemCountSaysMoreOnlyAfterOneShown) {
    using qvrc::LineKind;
    qvrc::Report report;
    for (int i = 0; i < 9; ++i) report.Add(LineKind::Detail, "detail");
    report.regions = {{".text", 0, 1}};
    for (const char* problem : {"p1", "p2", "p3", "p4", "p5"}) report.Problem(problem);
    qvrc::EntropyResult measured;
    measured.regions.resize(1);
    std::string text = qvrc::OutputText(report, &measured, true);
    EXPECT_NE(text.find("\r\nsection entropy: "), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nproblem: 5 problems\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("more problem"), std::string::npos) << text;
}

TEST(OptionsTest, AnyOrderEachAtMostOnce) {
    struct Case {
        std::vector<std::string> arguments;
        bool ok, errors, entropy;
        const char* problem;
    };
    const Case cases[] = {
        {{"f"}, true, true, false, ""},
        {{"f", "-showerrors:no", "-showentropy:yes"}, true, false, true, ""},
        {{"-showentropy:yes", "-showerrors:no", "f"}, true, false, true, ""},
        {{"f", "-showerrors:yes", "-showerrors:no"}, false, false, false,
         "option -showerrors given twice"},
        {{"f", "-showentropy:maybe"}, false, false, false,
         "-showentropy takes yes or no, not \"maybe\""},
        {{"f", "-ShowErrors:No"}, true, false, false, ""},
        {{"f", "-showerrors"}, false, false, false, "-showerrors needs :yes or :no"},
        {{"f", "-verbose"}, false, false, false, "unknown option -verbose"},
        {{"f", "g"}, false, false, false, "more than one FILE (put a name with blanks in quotes)"},
        {{""}, false, false, false, "the FILE name is empty"},
        {{"f", "--help"}, false, false, false, "--help stands alone, without FILE or options"},
        {{"/?", "f"}, false, false, false, "/? stands alone, without FILE or options"},
        {{"-h", "-showerrors:no"}, false, false, false,
         "-h stands alone, without FILE or options"},
        {{"--version", "--help"}, false, false, false,
         "--version stands alone, without FILE or options"},
        {{"-showerrors:no"}, false, false, false, "no FILE given"},
        {{}, false, false, false, "no FILE given"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        qvrc::ScanOptions options;
        std::string problem;
        ASSERT_EQ(qvrc::ParseArguments(c.arguments, options, problem), c.ok);
        EXPECT_EQ(problem, c.problem);
        if (!c.ok) continue;
        EXPECT_EQ(options.files, std::vector<std::string>{"f"});
        EXPECT_EQ(options.showErrors, c.errors);
        EXPECT_EQ(options.showEntropy, c.entropy);
    }
}

TEST(OptionsTest, HelpAndVersionAloneAreRequests) {
    struct Case {
        const char* argument;
        qvrc::Request request;
    };
    const Case cases[] = {
        {"--help", qvrc::Request::Help}, {"-h", qvrc::Request::Help},
        {"/?", qvrc::Request::Help},     {"-?", qvrc::Request::Help},
        {"--version", qvrc::Request::Version},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        qvrc::ScanOptions options;
        std::string problem;
        ASSERT_TRUE(qvrc::ParseArguments({c.argument}, options, problem));
        EXPECT_EQ(options.request, c.request);
        EXPECT_EQ(problem, "");
    }
    // A name that only looks like a request is a file.
    for (const char* file : {"-help", "h", "?"}) {
        qvrc::ScanOptions options;
        std::string problem;
        EXPECT_EQ(qvrc::ParseArguments({file}, options, problem), file[0] != '-') << file;
    }
}

TEST(ScannerTest, EmptyInputIsAFileError) {
    qvrc::MemorySource source(nullptr, 0);
    qvrc::ScanResult output = qvrc::ScanSource(source, "x.bin", {});
    EXPECT_EQ(output.exitCode, qvrc::EXIT_FILE_ERROR);
    EXPECT_EQ(output.text, "error: cannot scan (empty file): x.bin\r\n");
}

}  // namespace

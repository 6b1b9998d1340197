// The scanner's identification, entropy and output, on fixtures built in code.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "entropy.h"
#include "fixtures.h"
#include "scan.h"

namespace {

using fixtures::Bytes;

// Runs one fixture through ScanSource under the fixed name "file" and hands back the printed text.
// The exit code is checked with EXPECT, so a wrong code fails the running test but the text still
// comes back for the caller's own comparison. With the defaults, problem lines are shown and
// entropy lines are not, which is what the exact texts in the identification test rely on.
std::string Scan(const Bytes& bytes, bool showErrors = true, bool showEntropy = false) {
    qvrc::MemorySource source(bytes);
    qvrc::ScanOptions options;
    options.showErrors = showErrors;
    options.showEntropy = showEntropy;
    qvrc::ScanOutput output = qvrc::ScanSource(source, "file", options);
    EXPECT_EQ(output.exitCode, qvrc::EXIT_SCANNED);
    return output.text;
}

// Builds the whole fixture set anew on every call and returns it by value, so a test may change
// its copy freely. If two fixtures shared a name, the later one would replace the earlier.
std::map<std::string, Bytes> ByName() {
    std::map<std::string, Bytes> all;
    for (const fixtures::Fixture& f : fixtures::AllFixtures()) all[f.name] = f.bytes;
    return all;
}

// Compares the complete output, not an excerpt. Since problem lines are switched on here, a
// fixture that starts to raise a problem fails as well as one that is identified differently. The
// weak-* entries pin the opposite case: their bytes must fall through to "unknown binary data"
// with the size.
TEST(ScannerTest, IdentifiesEveryFormatWithItsDetails) {
    // Keys must be unique: a map built from a list drops a repeated key silently, so a second
    // expectation under the same name would never be tested.
    const std::map<std::string, std::string> expected = {
        {"pe32-exe", "PE32 executable (EXE) for i386, GUI subsystem\r\n"
                     "linked: 2020-09-13 12:26:40 UTC\r\nsections: .text .data\r\n"},
        {"pe32plus-net-dll", "PE32+ executable (DLL) for AMD64, console subsystem, .NET assembly\r\n"
                             "linked: 2020-09-13 12:26:40 UTC\r\nsections: .text .data\r\n"},
        {"pe-upx-overlay", "PE32 executable (EXE) for i386, GUI subsystem\r\n"
                           "linked: 2020-09-13 12:26:40 UTC\r\nsections: UPX0 UPX1\r\n"
                           "overlay: 256 bytes after the last section\r\n"
                           "packer hint: UPX (section names UPX0, UPX1)\r\n"},
        {"mz-dos", "MS-DOS MZ executable, not PE\r\n"},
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
        {"script", "script for python3, ASCII text\r\n"},
        {"shell", "script for sh, ASCII text\r\n"},
        {"unknown", "unknown binary data, 6 bytes\r\n"},
        {"uniform", "unknown binary data, 4096 bytes\r\n"},
    };
    // Not const, because operator[] below exists only for a map that can be changed.
    std::map<std::string, Bytes> all = ByName();
    for (const auto& [name, text] : expected) {
        SCOPED_TRACE(name);
        // Has to come before all[name], which would insert an empty entry for an unknown name and
        // scan that instead. ASSERT ends the test at the first missing fixture, whereas a wrong
        // text below lets the loop go on.
        ASSERT_TRUE(all.count(name));
        EXPECT_EQ(Scan(all[name]), text);
    }
}

// Each entry is an excerpt that must appear in the output with problems on. Where identification
// lines stand in front of the problem in the excerpt, their order is checked too, because the
// search needs one unbroken run of text.
TEST(ScannerTest, ReportsParseProblemsAfterTheIdentificationOnlyWhenAsked) {
    const std::map<std::string, std::string> expected = {
        {"pe-truncated-table", "sections: (unnamed) (unnamed)\r\nproblem: section table truncated\r\n"},
        {"pe-section-past-end", "problem: section .text extends past the end of the file\r\n"},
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
        // The same bytes are scanned twice, differing only in showErrors, so any difference
        // between the two texts comes from that switch.
        std::string shown = Scan(all[name], true), hidden = Scan(all[name], false);
        EXPECT_NE(shown.find(excerpt), std::string::npos) << shown;
        EXPECT_EQ(hidden.find("problem:"), std::string::npos) << hidden;
        // The output without problems must be an exact prefix of the output with them. If hidden
        // is "A\r\n", shown may be "A\r\nproblem: B\r\n", but a problem line before or between the
        // others breaks the match. Should hidden be the longer text, substr stops at the end of
        // shown and the comparison fails.
        EXPECT_EQ(shown.substr(0, hidden.size()), hidden) << "problems come last";
    }
}

// Entropy is switched on too, so its output shares the line limit with the problems.
TEST(ScannerTest, HostileCountsStayWithinTenLines) {
    std::string text = Scan(ByName()["pe-huge-count"], true, true);
    size_t lines = 0;
    // Every output line ends in "\r\n", so counting '\n' counts lines; the comparison adds 0 or 1.
    for (char c : text) lines += c == '\n';
    // Equality, not an upper bound: the fixture must fill the output to the limit, which shows
    // that the cap was really reached. The problems left out are then summed up in the "more
    // problems" line checked below.
    EXPECT_EQ(lines, qvrc::MAX_OUTPUT_LINES) << text;
    EXPECT_NE(text.find("problem: section count 65534 exceeds 96\r\n"), std::string::npos);
    EXPECT_NE(text.find(" more problems\r\n"), std::string::npos);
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
    // Cases sit on both sides of each threshold, 7.2 and 6.8, and tie the verdict to the figure as
    // printed with two decimals. 7.196 rounds to 7.20 and counts as packed, 7.194 rounds to 7.19
    // and is only compressed; likewise 6.794 becomes 6.79 and falls below 6.8. Comparing the
    // unrounded value would fail the 7.196 case.
    for (const Case& c : {Case{8.0, "packed or encrypted"}, Case{7.2, "packed or encrypted"},
                          Case{7.196, "packed or encrypted"}, Case{7.194, "compressed"},
                          Case{6.8, "compressed"}, Case{6.794, "not packed"}, Case{0, "not packed"}}) {
        SCOPED_TRACE(c.bits);
        // STREQ compares the characters; EXPECT_EQ on two const char* would compare addresses.
        EXPECT_STREQ(qvrc::EntropyVerdict(c.bits), c.verdict);
    }
    qvrc::Histogram half;  // two values equally often: exactly one bit
    const uint8_t pair[4] = {0, 1, 0, 1};
    half.Add(pair, 4);
    // Each value has probability 2/4, so the sum is 2 * (0.5 * log2(2)) = 1.
    EXPECT_DOUBLE_EQ(half.BitsPerByte(), 1.0);
}

// The two sections get opposite contents, so a single figure for the whole file could not yield
// both expected numbers.
TEST(EntropyTest, PeSectionsAreMeasuredOnTheirOwn) {
    fixtures::PeOptions options;
    options.fileSize = 0x800;
    // Name, file offset, size: .text covers 0x200 to 0x5FF and .data 0x600 to 0x7FF, which ends
    // exactly at the file size of 0x800. The fill loop below repeats the .text offset and size, so
    // change them together.
    options.sections = {{".text", 0x200, 0x400}, {".data", 0x600, 0x200}};
    Bytes pe = fixtures::Pe(options);
    // The cast wraps i at 256, so the 1024 bytes hold each of the 256 values exactly four times.
    // Every value then has probability 1/256, which gives log2(256) = 8. .data is left as the
    // builder made it and must measure 0.00.
    for (size_t i = 0; i < 0x400; ++i) pe[0x200 + i] = static_cast<uint8_t>(i);  // 8 bits
    std::string text = Scan(pe, true, true);
    EXPECT_NE(text.find("section entropy: .text 8.00, .data 0.00\r\n"), std::string::npos) << text;
}

TEST(OptionsTest, AnyOrderEachAtMostOnce) {
    // For a case with ok false, errors and entropy are placeholders that are never compared; for
    // one with ok true, problem must be the empty string.
    struct Case {
        std::vector<std::string> arguments;
        bool ok, errors, entropy;
        const char* problem;
    };
    // The first case pins the defaults: errors shown, entropy not. The next two give the same
    // options before and after the file name and expect the same result.
    const Case cases[] = {
        {{"f"}, true, true, false, ""},
        {{"f", "-showerrors:no", "-showentropy:yes"}, true, false, true, ""},
        {{"-showentropy:yes", "-showerrors:no", "f"}, true, false, true, ""},
        {{"f", "-showerrors:yes", "-showerrors:no"}, false, false, false,
         "option -showerrors given twice"},
        {{"f", "-showentropy:maybe"}, false, false, false, "bad value in -showentropy:maybe"},
        {{"f", "-verbose"}, false, false, false, "unknown option -verbose"},
        {{"f", "g"}, false, false, false, "more than one FILE"},
        {{"-showerrors:no"}, false, false, false, "no FILE given"},
        {{}, false, false, false, "no FILE given"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        // Fresh for each case, so no setting or message carries over from the one before.
        qvrc::ScanOptions options;
        std::string problem;
        // ASSERT, because the checks below mean nothing if the parser accepted or refused the
        // wrong arguments; the first such case ends the test.
        ASSERT_EQ(qvrc::ParseArguments(c.arguments, options, problem), c.ok);
        EXPECT_EQ(problem, c.problem);
        // After a refusal only the message is specified, so the contents of options are not looked
        // at.
        if (!c.ok) continue;
        EXPECT_EQ(options.file, "f");
        EXPECT_EQ(options.showErrors, c.errors);
        EXPECT_EQ(options.showEntropy, c.entropy);
    }
}

// Calls ScanSource directly, since the Scan helper expects EXIT_SCANNED. The name "x.bin" must
// come back in the message, which shows that the error uses the name passed in.
TEST(ScannerTest, EmptyInputIsAFileError) {
    qvrc::MemorySource source(nullptr, 0);
    qvrc::ScanOutput output = qvrc::ScanSource(source, "x.bin", {});
    EXPECT_EQ(output.exitCode, qvrc::EXIT_FILE_ERROR);
    EXPECT_EQ(output.text, "error: x.bin is empty\r\n");
}

}  // namespace

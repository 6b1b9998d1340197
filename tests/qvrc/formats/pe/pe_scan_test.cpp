// The scanner on PE images that real toolchains made at build time (in the
// build's fixtures folder), and on variants of them laid out of them
// (laid_out.cpp) or patched in the test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "expect_lines.h"
#include "fields/text.h"
#include "pe_file.h"
#include "report/report.h"
#include "run_program.h"
#include "scan_text.h"
#include "windows/windows_layer.h"

namespace {

using fixtures::Bytes;
using fixtures::PeFile;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// A variant laid out of the toolchains' programs (laid_out.cpp).
Bytes Variant(const std::string& name) { return LaidOut("pe/" + name); }

size_t LineCount(const std::string& text) {
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

// "2.40": what the build's binutils say of themselves.
std::string BinutilsVersion() {
    std::string text = Scan(RequiredFixture("pe/mingw32.exe"));
    size_t at = text.find(", GNU ld ");
    return at == std::string::npos ? "?" : text.substr(at + 9, 4);
}

TEST(PeScanTest, RealToolchainsOutput) {
    struct Case {
        const char* fixture;
        std::vector<std::string> lines;  // each a whole line of the output
    };
    const Case cases[] = {
        {"mingw32.exe",
         {"PE32 executable (EXE) for i386, console subsystem",
          "hardening: ASLR, DEP, no CFG, no SafeSEH"}},

        {"mingw64.dll",
         {"PE32+ executable (DLL) for AMD64, console subsystem",
          "hardening: ASLR (high-entropy VA), DEP, no CFG"}},
        {"tool32.exe",
         {"PE32 executable (EXE) for i386, console subsystem",
          "product: Example Tool 2.1.0 (tool.exe, \"Example command-line tool\"), Example Corp",
          "hardening: ASLR, DEP, no CFG, no SafeSEH, manifest asks for administrator rights"}},
        // Padding trimmed; the build-lab suffix gives way to the description
        // and the company (the file version is then the product's).
        {"long32.exe",
         {"PE32 executable (EXE) for i386, console subsystem",
          "product: Padded Product 10.0.19041.1 (longtool.exe, \"Example long-described console "
          "t...\"), Example Systems Corporation"}},
        {"utf16m32.exe",
         {"PE32 executable (EXE) for i386, console subsystem",
          "hardening: ASLR, DEP, no CFG, no SafeSEH, manifest asks for administrator rights"}},
        {"net.exe",
         {"PE32 executable (EXE) for i386, console subsystem, .NET assembly",
          "built with: .NET runtime v4.0.30319 (IL only, 32-bit preferred), assembly net 3.4.5.6",
          "product: 3.4.5.6 (net.exe, \"Example managed tool\")",
          "hardening: ASLR, DEP, no CFG, no SEH"}},
        {"net32.dll",
         {"PE32 executable (DLL) for i386, console subsystem, .NET assembly",
          "built with: .NET runtime v4.0.30319 (IL only, 32-bit required), assembly net32 "
          "3.4.5.6"}},
        {"netany.dll",
         {"PE32 executable (DLL) for i386, console subsystem, .NET assembly",
          "built with: .NET runtime v4.0.30319 (IL only, any CPU), assembly netany 3.4.5.6"}},
        {"clang64.exe", {"PE32+ executable (EXE) for AMD64, console subsystem"}},
        {"lldlink32.exe",
         {"PE32 executable (EXE) for i386, console subsystem",
          "built with: LLVM lld-link (likely with Clang), linker 14.00"}},
        // The GNU ld version alone: nothing else in it names a toolchain;
        // no imports by design, which is no sign of packing.
        {"efi-hello.efi",
         {"PE32+ executable (EXE) for AMD64, EFI application subsystem",
          "built with: GNU ld " + BinutilsVersion()}},
        // Built with Visual Studio 2013 (checked in: msvc/README.md).
        {"notifu.exe",
         {"PE32 executable (EXE) for i386, GUI subsystem",
          "built with: MSVC 18.00 C++ (Visual Studio 2013 Update 5), MASM 12.00, resources 12.00, "
          "linker 12.00; also MSVC 17.00 C",
          "product: Notifu 1.7 (notifu.exe, \"Notification\"), Paralint.com",
          "hardening: no ASLR, DEP, no CFG, SafeSEH (75 handlers)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        std::string text = Scan(RequiredFixture(std::string("pe/") + c.fixture));
        EXPECT_THAT(text, StartsWith(c.lines[0] + "\r\n"));
        for (const std::string& line : c.lines) EXPECT_THAT(text, HasSubstr(line + "\r\n"));
        EXPECT_THAT(text, Not(HasSubstr("problem:")));
        EXPECT_THAT(text, Not(HasSubstr("packed:")));
        EXPECT_THAT(text, HasSubstr("\r\nlinked: "));
    }
}

// The built-with line of what carries no Rich header: the real MinGW-w64
// and Clang output, and real programs patched to carry what other
// toolchains and bundlers leave (their published markers).
TEST(PeScanTest, ToolchainsWithoutRichHeader) {
    std::string gcc = Scan(RequiredFixture("pe/mingw32.exe"));
    EXPECT_THAT(gcc, HasSubstr("\r\nbuilt with: MinGW-w64 GCC "));
    EXPECT_THAT(gcc, testing::ContainsRegex(", GNU ld 2\\.\\d\\d\r\n"));
    // Delphi's resources make its linker version no GNU ld's.
    EXPECT_THAT(Scan(RequiredFixture("pe/delphires32.exe")),
                testing::ContainsRegex("\r\nbuilt with: Delphi, MinGW-w64 GCC 12, "
                                       "linker 2\\.\\d\\d\r\n"));
    // From XE2 on, the units PACKAGEINFO lists have namespaces.
    EXPECT_THAT(Scan(RequiredFixture("pe/delphixe2-32.exe")),
                testing::ContainsRegex("\r\nbuilt with: Delphi XE2 or later, MinGW-w64 GCC 12, "
                                       "linker 2\\.\\d\\d\r\n"));
    std::string clang = Scan(RequiredFixture("pe/clang64.exe"));
    EXPECT_THAT(clang, HasSubstr("\r\nbuilt with: Clang (MinGW-w64 runtime by GCC "));
    EXPECT_THAT(clang, HasSubstr("), LLVM lld\r\n"));

    struct Case {
        const char* variant;
        std::string line;
    };
    const Case cases[] = {
        {"pe-vb6-import", "built with: Visual Basic 6.0, "},
        {"pe-delphi-sections", "built with: Delphi (Borland), "},
        {"pe-itext-section",
         "built with: Delphi or C++Builder (Embarcadero), MinGW-w64 GCC 12, "
         "linker 2."},
        {"pe-delphi-linker", "built with: Delphi (Borland), MinGW-w64 GCC 12, linker 2.25\r\n"},
        {"pe-borland-cpp", "built with: Borland C++, GCC 12, linker 5.00\r\n"},
        {"pe-mingw-org-sjlj", "built with: MinGW (mingw.org), SJLJ exceptions, GCC 12, GNU ld " +
                                  BinutilsVersion() + "\r\n"},
        {"pe-bare-marks", "built with: MinGW-w64 GCC 12, GNU ld " + BinutilsVersion() + "\r\n"},
        {"pe-fpc-string", "built with: Free Pascal 3.2.2, "},
        {"pe-pyinstaller", "built with: PyInstaller bundle, Python 3.11\r\n"},
        {"pe-autoit", "built with: AutoIt v3 compiled script\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        EXPECT_THAT(Scan(Variant(c.variant)), HasSubstr("\r\n" + c.line));
    }
}

// Programs of the toolchains that leave their marks, by the real tools
// (make_toolchains.sh): each named, with its version where the mark has
// one; the host of the single executable before injection, and NASM's
// program (no mark of it survives GNU ld), name nothing of theirs.
TEST(PeScanTest, OtherToolchainsAreNamedByTheirMarks) {
    const std::string ld = "GNU ld " + BinutilsVersion();
    struct Case {
        const char* fixture;
        std::string line;  // "" for no built-with line
    };
    const Case cases[] = {
        {"fpc-hello32.exe", "built with: Free Pascal 3.2.2+dfsg-20"},
        {"fpc-hello64.exe", "built with: Free Pascal 3.2.2+dfsg-20"},
        {"nim-hello32.exe", "built with: Nim, MinGW-w64 GCC 12, " + ld},
        {"gfortran-hello32.exe", "built with: Fortran (gfortran), MinGW-w64 GCC 12, " + ld},
        {"gfortran-hello64.exe", "built with: Fortran (gfortran), MinGW-w64 GCC 12, " + ld},
        {"gnat-hello32.exe", "built with: Ada (GNAT 12-posix), MinGW-w64 GCC 12, " + ld},
        {"fasm-hello.exe", "built with: FASM 1.73 (by its linker version)"},
        {"nasm-hello32.exe", ""},
        // GCC's idents, sorted by GNU ld to the end of 2.5 MiB of constants.
        {"mingw-bigrdata.exe", "built with: MinGW-w64 GCC 12, " + ld},
        {"sea-pe32.exe", "built with: Node.js single executable, MinGW-w64 GCC 12, " + ld},
        {"sea-host-pe32.exe", "built with: MinGW-w64 GCC 12, " + ld},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        std::string text = Scan(RequiredFixture(std::string("pe/") + c.fixture));
        if (c.line.empty())
            EXPECT_THAT(text, Not(HasSubstr("built with:")));
        else
            EXPECT_THAT(text, HasSubstr("\r\n" + c.line + "\r\n"));
        EXPECT_THAT(text, Not(HasSubstr("problem:")));
    }
}

// Without its build information, a Go program is still named, with its
// version, by its function table and the runtime's version string.
TEST(PeScanTest, GoWithoutBuildInformation) {
    for (const char* variant : {"go-pe-no-buildinfo-386", "go-pe-no-buildinfo-amd64"}) {
        SCOPED_TRACE(variant);
        std::string text = Scan(Variant(variant));
        EXPECT_THAT(text, HasSubstr("\r\nbuilt with: Go " QVR_GO_VERSION "\r\n"));
        EXPECT_THAT(text, Not(HasSubstr("module")));
    }
    EXPECT_THAT(Scan(Variant("go-pe-1.17")), HasSubstr("\r\nbuilt with: Go 1.17.9\r\n"));
    // Go 1.16's build information leads to the version through its addresses,
    // whatever bytes follow the version's other copies.
    EXPECT_THAT(Scan(Variant("go-pe-1.16")), HasSubstr("\r\nbuilt with: Go 1.16.2\r\n"));
}

TEST(PeScanTest, LongSectionNamesComeFromTheStringTable) {
    std::string text = Scan(RequiredFixture("pe/mingw64-debug.exe"));
    EXPECT_THAT(text, HasSubstr("sections: .text .data .rdata "));
    EXPECT_THAT(text, HasSubstr(" .debug_aranges "));
    EXPECT_THAT(text, Not(HasSubstr(" /4")));
}

// "{8-4-4-4-12}" in upper-case hexadecimal digits.
bool IsGuid(const std::string& text) {
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? text[i] != '-'
                 : !std::isxdigit(static_cast<unsigned char>(text[i])) ||
                       std::islower(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

TEST(PeScanTest, CodeViewRecordNamesTheDebugFile) {
    struct Case {
        const char* fixture;
        std::string pathEnd;
    };
    for (const Case& c : {Case{"clang64.exe", "clang64.pdb"}, Case{"tool32.exe", "(no name)"},
                          Case{"notifu.exe", "\\notifu_build\\notifu\\Release\\notifu.pdb"}}) {
        SCOPED_TRACE(c.fixture);
        std::string text = Scan(RequiredFixture(std::string("pe/") + c.fixture));
        size_t start = text.find("\r\ndebug file: "), end = text.find("\r\n", start + 2);
        ASSERT_NE(start, std::string::npos) << text;
        std::string line = text.substr(start + 2, end - start - 2);
        size_t guid = line.find(", GUID ");
        ASSERT_NE(guid, std::string::npos) << line;
        EXPECT_THAT(line.substr(0, guid), testing::EndsWith(c.pathEnd));
        EXPECT_TRUE(IsGuid(line.substr(guid + 7, 38))) << line;
        EXPECT_EQ(line.substr(guid + 7 + 38), ", age 1");
    }
}

TEST(PeScanTest, CertificateTableIsNotOverlay) {
    Bytes signedFile = RequiredFixture("pe/signed32.exe");
    EXPECT_THAT(Scan(signedFile), Not(HasSubstr("overlay:")));
    signedFile.insert(signedFile.end(), 100, 0x55);  // appended after signing: not covered
    EXPECT_THAT(Scan(signedFile), HasSubstr("\r\noverlay: 100 bytes after the last section\r\n"));
}

std::string FixtureText(const std::string& name) {
    Bytes bytes = RequiredFixture("pe/" + name);
    std::string text(bytes.begin(), bytes.end());
    return text.substr(0, text.find_first_of("\r\n"));
}

// Signed by osslsigncode under an openssl-made CA; what osslsigncode's own
// verification said of each digest was kept beside it. The digest is
// checked from the bytes the entropy is counted from when that is asked,
// else in a pass of its own; the large ones are read on several threads.
TEST(PeScanTest, AuthenticodeSignerIssuerAndDigest) {
    Bytes signedFile = RequiredFixture("pe/signed32.exe"),
          altered = RequiredFixture("pe/altered32.exe");
    ASSERT_EQ(signedFile.size(), altered.size());
    ASSERT_NE(signedFile, altered);
    ASSERT_GT(RequiredFixture("pe/signedlarge32.exe").size(), 8 * qvrc::READ_BLOCK);
    for (const char* name :
         {"signed32.exe", "altered32.exe", "signedlarge32.exe", "alteredlarge32.exe"}) {
        std::string verdict = FixtureText(std::string(name) + ".verify");
        for (bool showEntropy : {false, true}) {
            SCOPED_TRACE(std::string(name) + (showEntropy ? " with entropy" : ""));
            EXPECT_THAT(Scan(RequiredFixture(std::string("pe/") + name), true, showEntropy),
                        HasSubstr("\r\nsignature: Authenticode SHA-256 by \"Example Corp\" (issuer "
                                  "\"Example CA\"), " +
                                  verdict + ", chain not checked\r\n"));
        }
    }
    EXPECT_EQ(FixtureText("signed32.exe.verify"), "digest matches");
    EXPECT_EQ(FixtureText("altered32.exe.verify"), "digest does not match");
    EXPECT_EQ(FixtureText("signedlarge32.exe.verify"), "digest matches");
    EXPECT_EQ(FixtureText("alteredlarge32.exe.verify"), "digest does not match");
}

// osslsigncode's -nest puts a second signature among the first's unsigned
// attributes, as dual-signed programs carry one.
TEST(PeScanTest, NestedSecondSignatureIsNamed) {
    EXPECT_THAT(Scan(RequiredFixture("pe/nested32.exe")),
                HasSubstr(", chain not checked, nested signature\r\n"));
    EXPECT_THAT(Scan(RequiredFixture("pe/signed32.exe")), Not(HasSubstr("nested")));
}

// A digest the time budget cut short is no verdict, whether the entropy
// is asked or not; the names give way to the longer verdict.
TEST(PeScanTest, DigestNotCheckedWhenTimeRunsOut) {
    Bytes signedFile = RequiredFixture("pe/signed32.exe");
    for (bool showEntropy : {false, true}) {
        SCOPED_TRACE(showEntropy ? "with entropy" : "without entropy");
        qvrc::MemorySource source(signedFile);
        qvrc::ScanOptions options;
        options.showEntropy = showEntropy;
        options.entropyBudgetMs = 0;
        EXPECT_THAT(qvrc::ScanSource(source, "file", options).text,
                    HasSubstr("\r\nsignature: Authenticode SHA-256 by \"Examp...\" (issuer "
                              "\"Exampl...\"), digest not checked (time ran out), chain not "
                              "checked\r\n"));
    }
}

TEST(PeScanTest, DamagedCertificatesGiveProblemLines) {
    struct Case {
        const char *variant, *line, *problem;
    };
    const Case cases[] = {
        {"pe-certificate-cut", "signature: Authenticode, certificate table cut short",
         "problem: certificate table cut short"},
        {"pe-certificate-short", "signature: Authenticode, damaged",
         "problem: Authenticode signature damaged: its signed data cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        std::string text = Scan(Variant(c.variant));
        EXPECT_THAT(text, HasSubstr("\r\n" + std::string(c.line) + "\r\n"));
        EXPECT_THAT(text, HasSubstr("\r\n" + std::string(c.problem) + "\r\n"));
    }
}

// A directory entry that points at garbage claims nothing: it is a problem.
TEST(PeScanTest, DirectoryEntriesAtGarbageAreProblemsNotClaims) {
    struct Case {
        const char *variant, *problem, *claim;
    };
    const Case cases[] = {
        {"pe-clr-entry-garbage", "points at no .NET header", ".NET"},
        {"pe-security-entry-garbage", "points at no certificate table", "signature:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        std::string text = Scan(Variant(c.variant));
        EXPECT_THAT(text, StartsWith("PE32 executable (EXE) for i386, console subsystem\r\n"));
        EXPECT_THAT(text, HasSubstr("\r\nbuilt with: MinGW-w64 GCC "));
        size_t problems = text.find("\r\nproblem: ");
        EXPECT_THAT(text.substr(0, problems), Not(HasSubstr(c.claim)));
        EXPECT_THAT(text.substr(problems), HasSubstr(std::string(c.problem) + "\r\n"));
    }
}

TEST(PeScanTest, SectionsAreMeasuredOnTheirOwn) {
    PeFile pe(RequiredFixture("pe/mingw32.exe"));
    Bytes bytes = pe.bytes();
    for (uint32_t i = 0; i < pe.SectionRawSize(0); ++i)
        bytes[pe.SectionRawOffset(0) + i] = static_cast<uint8_t>(i);  // 8 bits per byte
    for (uint32_t i = 0; i < pe.SectionRawSize(1); ++i) bytes[pe.SectionRawOffset(1) + i] = 0;
    ASSERT_EQ(pe.SectionRawSize(0) % 256, 0u);
    EXPECT_THAT(Scan(bytes, true, true), HasSubstr("\r\nsection entropy: " + pe.SectionName(0) +
                                                   " 8.00, " + pe.SectionName(1) + " 0.00, "));
}

TEST(PeScanTest, PackerSectionNamesAndOverlay) {
    ASSERT_THAT(Scan(RequiredFixture("pe/mingw32.exe")), Not(HasSubstr("overlay:")));
    std::string text = Scan(Variant("pe-packer-names-overlay"));
    EXPECT_THAT(text, HasSubstr("\r\nsections: UPX0 UPX1 "));
    EXPECT_THAT(text, HasSubstr("\r\noverlay: 256 bytes after the last section\r\n"));
    EXPECT_THAT(text, HasSubstr("\r\npacker: UPX (signature match)\r\n"));
}

// A PE packer's section name is its mark in a PE program (in an ELF one it
// is not: the ELF tests).
TEST(PeScanTest, PackerSectionNameInAPeProgram) {
    PeFile pe(RequiredFixture("pe/mingw32.exe"));
    pe.RenameSection(pe.SectionCount() - 1, ".RLPack");
    EXPECT_THAT(Scan(pe.bytes()), HasSubstr("\r\npacker: RLPack (signature match)\r\n"));
}

// A COFF symbol table and its names right behind the sections, as GNU ld
// leaves them in a program not stripped, are the program's own: only what
// follows them is an overlay.
TEST(PeScanTest, CoffSymbolTableIsNamedNotOverlay) {
    Bytes unstripped = RequiredFixture("pe/mingw-unstripped.exe");
    std::string text = Scan(unstripped);
    EXPECT_THAT(text, HasSubstr("\r\nCOFF symbol table after the sections: "));
    EXPECT_THAT(text, HasSubstr(" bytes with their names\r\n"));
    EXPECT_THAT(text, Not(HasSubstr("overlay:")));
    PeFile appended(unstripped);
    appended.Append(std::string(300, 'x'));
    EXPECT_THAT(Scan(appended.bytes()),
                HasSubstr("\r\noverlay: 300 bytes after the last section\r\n"));
}

// The strings of the first string table that has any; manifests read as
// XML: comments are no elements, the element may carry a prefix, and the
// attribute either quotes with blanks around "=".
TEST(PeScanTest, VersionTablesAndManifestsAsTheirFormatsHaveThem) {
    EXPECT_THAT(Scan(RequiredFixture("pe/version-two-tables.exe")),
                HasSubstr("\r\nproduct: Second Table 1.2.3\r\n"));
    const std::string admin = "manifest asks for administrator rights";
    const std::pair<const char*, bool> manifests[] = {
        {"pe/manifest-admin-after-comment.exe", true},
        {"pe/manifest-admin-commented-out.exe", false},
        {"pe/manifest-admin-prefixed.exe", true},
    };
    for (const auto& [fixture, asks] : manifests) {
        SCOPED_TRACE(fixture);
        std::string text = Scan(RequiredFixture(fixture));
        EXPECT_THAT(text, HasSubstr("\r\nhardening: ASLR, DEP, "));
        EXPECT_EQ(text.find(admin) != std::string::npos, asks) << text;
    }
}

// Numbers without a name are said once, as what they are.
TEST(PeScanTest, UnknownSubsystemsAndMachinesByTheirNumbers) {
    EXPECT_THAT(Scan(RequiredFixture("pe/subsystem-65535.exe")),
                StartsWith("PE32 executable (EXE) for i386, unknown subsystem 65535\r\n"));
    EXPECT_THAT(Scan(Variant("pe-machine-unknown")),
                StartsWith("PE32 executable (EXE) for unknown machine 0x0, console subsystem\r\n"));
}

// As the loader reads them: a section table over the optional header's
// fields is a problem said as the fact it is (the tiny program runs so);
// a header cut within e_lfanew reads zeros; what the headers cover is no
// overlay; a DOS program whose relocation table starts inside the 64-byte
// header has no new header to miss.
TEST(PeScanTest, HeadersAsTheLoaderReadsThem) {
    const std::string overlapped = "problem: section table overlaps the optional header: ";
    EXPECT_THAT(
        Scan(Variant("pe-optional-header-size-0")),
        HasSubstr("\r\n" + overlapped + "SizeOfOptionalHeader 0, its fields take 96 bytes"));
    const std::pair<Bytes, const char*> tiny[] = {
        {RequiredFixture("pe/tiny-97.exe"), "PE32 executable (EXE) for i386, GUI subsystem"},
        {Variant("tiny-85.exe"), "PE32 executable (EXE) for i386, unknown subsystem 0"},
        {Variant("tiny-61.exe"), "PE32 executable (EXE) for i386, unknown subsystem 0"},
    };
    for (const auto& [bytes, first] : tiny) {
        SCOPED_TRACE(bytes.size());
        std::string text = Scan(bytes);
        EXPECT_THAT(text, StartsWith(std::string(first) + "\r\n"));
        EXPECT_THAT(text, HasSubstr("\r\n" + overlapped + "SizeOfOptionalHeader 4, "));
        EXPECT_THAT(text, Not(HasSubstr("overlay:")));
        EXPECT_THAT(text, Not(HasSubstr("truncated")));
    }
    EXPECT_EQ(Scan(RequiredFixture("pe/dos-no-new-header.exe")),
              "MS-DOS MZ executable, not PE\r\n");
    // The tiny program is one the loader runs: its code returns 42.
    EXPECT_EQ(RunProgram(Quote(BuiltFixturePath("pe/tiny-97.exe"))).exitCode, 42u);
}

// A Rich header laid out from its published format in a MinGW program
// (marked synthetic: no Microsoft toolchain is at hand here).
TEST(PeScanTest, SyntheticRichHeaderNamesTheMicrosoftToolchain) {
    PeFile pe(RequiredFixture("pe/mingw32.exe"));
    ASSERT_TRUE(pe.InsertRichHeader(fixtures::SYNTHETIC_RICH_ENTRIES, true)) << "no room";
    const std::string line =
        "built with: MSVC 19.29 C/C++ (Visual Studio 2019 16.10), MASM 14.29, "
        "resources 14.29, linker 14.29";
    std::string text = Scan(Variant("pe-rich-synthetic"));
    EXPECT_THAT(
        text, StartsWith("PE32 executable (EXE) for i386, console subsystem\r\n" + line + "\r\n"));
    EXPECT_THAT(text, Not(HasSubstr("problem:")));
    text = Scan(Variant("pe-rich-altered"));
    EXPECT_THAT(text, HasSubstr("\r\n" + line + "; Rich header altered\r\n"));
    EXPECT_THAT(text, HasSubstr("\r\nproblem: Rich header checksum "));
}

// The linker named is the one whose version the optional header carries.
TEST(PeScanTest, RichHeaderReleasesFromVisualCpp6ToVisualStudio2026) {
    struct Case {
        uint16_t productId, build;
        uint8_t linkerMajor, linkerMinor;
        const char* line;
    };
    const Case cases[] = {
        {0x000B, 8168, 6, 0, "built with: MSVC 12.00 C++ (Visual C++ 6.0), linker 6.00"},
        {0x005F, 3077, 7, 10, "built with: MSVC 13.10 C (Visual Studio .NET 2003), linker 7.10"},
        {0x0084, 30729, 9, 0, "built with: MSVC 15.00 C++ (Visual Studio 2008 SP1), linker 9.00"},
        {0x00AB, 40219, 10, 0, "built with: MSVC 16.00 C++ (Visual Studio 2010 SP1), linker 10.00"},
        {0x00E1, 40629, 12, 0,
         "built with: MSVC 18.00 C++ (Visual Studio 2013 Update 5), linker 12.00"},
        {0x0105, 24215, 14, 0,
         "built with: MSVC 19.00 C++ (Visual Studio 2015 Update 3), linker 14.00"},
        {0x0105, 27051, 14, 16,
         "built with: MSVC 19.16 C++ (Visual Studio 2017 15.9), linker 14.16"},
        {0x0105, 33140, 14, 38,
         "built with: MSVC 19.38 C++ (Visual Studio 2022 17.8), linker 14.38"},
        {0x0102, 30040, 14, 29, "built with: Microsoft linker 14.29 (Visual Studio 2019 16.10)"},
        {0x0105, 35721, 14, 50,
         "built with: MSVC 19.50 C++ (Visual Studio 2026 18.0), linker 14.50"},
        {0x0105, 36260, 14, 51, "built with: MSVC 19.51 C++ (Visual Studio 2026), linker 14.51"},
        // A program of MASM's objects alone.
        {0x0103, 36260, 14, 51, "built with: Microsoft MASM 14.51, linker 14.51"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        PeFile pe(RequiredFixture("pe/mingw32.exe"));
        ASSERT_TRUE(pe.InsertRichHeader({{c.productId, c.build, 3}}, true));
        pe.SetLinkerVersion(c.linkerMajor, c.linkerMinor);
        EXPECT_THAT(Scan(pe.bytes()), HasSubstr("\r\n" + std::string(c.line) + "\r\n"));
    }
}

// A newer compiler's few objects (from a library) do not make the program
// theirs, nor does an older linker's entry name the linker: the header's
// linker version picks its toolset, whose compiler built most objects.
TEST(PeScanTest, RichHeaderCompilerOfMostObjectsAndTheHeadersLinker) {
    const std::string line =
        "built with: MSVC 12.00 C (Visual C++ 6.0), MASM 6.13, resources 5.00, linker 6.00; "
        "also MSVC 13.10 C";
    EXPECT_THAT(Scan(RequiredFixture("pe/wininst-6.0.exe")), HasSubstr("\r\n" + line + "\r\n"));
    PeFile pe(RequiredFixture("pe/mingw32.exe"));
    ASSERT_TRUE(pe.InsertRichHeader({{0x000A, 8047, 11},  // Visual C++ 6.0 C
                                     {0x005F, 6030, 6},   // Visual Studio .NET 2003 SP1 C
                                     {0x000E, 7299, 2},   // MASM 6.13
                                     {0x0004, 8047, 2},   // linker 6.00
                                     {0x0013, 8034, 13},  // linker 5.12
                                     {0x0006, 1735, 1}},  // resources 5.00
                                    true));
    pe.SetLinkerVersion(6, 0);
    EXPECT_THAT(Scan(pe.bytes()), HasSubstr("\r\n" + line + "\r\n"));
}

// The linker's own toolset names the compiler where it built objects,
// however many more a prebuilt library brings; a toolset newer than the
// table's is said by its numbers, from the header's linker version.
TEST(PeScanTest, RichHeaderLinkersToolsetBeforeLibrariesAndNewerToolsets) {
    struct Case {
        std::vector<PeFile::RichEntry> entries;
        uint8_t linkerMinor;
        const char* line;
    };
    const Case cases[] = {
        {{{0x0105, 36260, 10}, {0x0102, 36260, 1}, {0x0105, 33130, 200}, {0x0103, 36260, 2}},
         51,
         "built with: MSVC 19.51 C++ (Visual Studio 2026), MASM 14.51, linker 14.51; also MSVC "
         "19.38 C++"},
        {{{0x0105, 36400, 10}, {0x0102, 36400, 1}, {0x0105, 33130, 200}},
         52,
         "built with: MSVC 19.52 C++ (build 36400, newer than the releases known), linker "
         "14.52; also MSVC 19.38 C++"},
        // The header's newer linker is not in the Rich header: no build to say.
        {{{0x0105, 33130, 200}, {0x0102, 33130, 1}},
         52,
         "built with: MSVC 19.38 C++ (Visual Studio 2022 17.8), linker 14.52"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        PeFile pe(RequiredFixture("pe/mingw32.exe"));
        ASSERT_TRUE(pe.InsertRichHeader(c.entries, true));
        pe.SetLinkerVersion(14, c.linkerMinor);
        EXPECT_THAT(Scan(pe.bytes()), HasSubstr("\r\n" + std::string(c.line) + "\r\n"));
    }
}

TEST(PeScanTest, DamagedHeadersGiveProblemLines) {
    PeFile base(RequiredFixture("pe/mingw32.exe"));
    uint32_t size = static_cast<uint32_t>(base.bytes().size());
    size_t last = base.SectionCount() - 1;

    struct Case {
        const char* what;
        Bytes bytes;
        std::string first, problem;
    };
    const Case cases[] = {
        {"new header past the end", Variant("pe-new-header-past-end"),
         "MS-DOS MZ executable, not PE",
         "problem: new header offset " + std::string(qvrc::Hex(size + 0x1000)) +
             " lies past the end of the file"},
        {"section table cut", Variant("pe-section-table-cut"),
         "PE32 executable (EXE) for i386, console subsystem", "problem: section table truncated"},
        {"last section cut", Variant("pe-last-section-cut"),
         "PE32 executable (EXE) for i386, console subsystem",
         "problem: section " + base.SectionName(last) + " extends past the end of the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string shown = Scan(c.bytes, true), hidden = Scan(c.bytes, false);
        EXPECT_THAT(shown, StartsWith(c.first + "\r\n"));
        EXPECT_THAT(shown, HasSubstr("\r\n" + c.problem + "\r\n"));
        EXPECT_THAT(hidden, Not(HasSubstr("problem:")));
    }
}

// A program of headers alone, as the smallest ones Windows runs are made,
// laid out here from the published PE format with this test's constants:
// its code in the headers, the file and section alignment 4.
fixtures::Bytes TinyPe(uint16_t sizeOfOptionalHeader, size_t fileSize, uint16_t subsystem = 3) {
    const size_t peHeader = 0x40, optional = peHeader + 4 + 20;
    fixtures::Builder b(fileSize);
    b.At(0).Text("MZ").At(0x3C).U32(peHeader);
    b.At(peHeader).Text(std::string("PE\0\0", 4)).U16(0x014C).U16(0);  // i386, no sections
    b.At(peHeader + 4 + 16).U16(sizeOfOptionalHeader).U16(0x0102);     // EXE, 32-bit
    b.At(optional).U16(0x010B).U8(2).U8(40);                           // PE32, linker 2.40
    b.At(optional + 16).U32(0x100);                                    // the entry point's RVA
    b.At(optional + 28).U32(0x400000).U32(4).U32(4);                   // base, alignments
    b.At(optional + 40).U16(4).U16(0).U16(0).U16(0).U16(4).U16(0);     // versions
    b.At(optional + 56).U32(0x1000).U32(0x200);                        // image and headers
    b.At(optional + 68).U16(subsystem).U16(0x0140);  // console by default; ASLR, DEP
    fixtures::Bytes bytes = b.Done();
    bytes.resize(fileSize);  // the end of the file cuts the header short
    return bytes;
}

// The loader reads the fields where the structure puts them, with zeros
// past the end of the file, and SizeOfOptionalHeader only places the
// section table: such programs run, and are not shown as damaged.
TEST(PeScanTest, ShortHeadersAreReadAsTheLoaderReadsThem) {
    struct Case {
        const char* what;
        fixtures::Bytes bytes;
    };
    const Case cases[] = {
        {"file ends inside the optional header", TinyPe(0xE0, 0x40 + 24 + 72)},
        {"SizeOfOptionalHeader shorter than the structure", TinyPe(0x48, 0x200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = Scan(c.bytes);
        EXPECT_THAT(text, StartsWith("PE32 executable (EXE) for i386, console subsystem\r\n"));
        EXPECT_THAT(text, HasSubstr("\r\nhardening: ASLR, DEP, no CFG, no SafeSEH\r\n"));
        EXPECT_THAT(text, Not(HasSubstr("problem:")));
    }
}

// The GNU ld version alone names the linker only where no other linker
// writing 2.xx makes such programs: Windows CE and EFI.
TEST(PeScanTest, GnuLdVersionAloneOnlyForWindowsCeAndEfi) {
    std::string ce = Scan(TinyPe(0xE0, 0x200, 9));
    EXPECT_THAT(ce, StartsWith("PE32 executable (EXE) for i386, Windows CE GUI subsystem\r\n"));
    EXPECT_THAT(ce, HasSubstr("\r\nbuilt with: GNU ld 2.40\r\n"));
    EXPECT_THAT(Scan(TinyPe(0xE0, 0x200, 3)), Not(HasSubstr("built with:")));
}

// What the loader maps or reads is no overlay and no damage; a plain entry
// section, written to, is no sign of packing.
TEST(PeScanTest, VariantsThatWindowsAccepts) {
    std::string moved = Scan(Variant("pe-headers-at-end"));
    EXPECT_THAT(moved, StartsWith("PE32 executable (EXE) for i386, console subsystem\r\n"));
    EXPECT_THAT(moved, Not(HasSubstr("overlay:")));
    std::string behind = Scan(Variant("pe-resources-behind-raw"));
    EXPECT_THAT(behind, HasSubstr("\r\nproduct: Example Tool 2.1.0 "));
    EXPECT_THAT(behind, Not(HasSubstr("problem:")));
    std::string entry = Scan(Variant("pe-entry-in-writable-last"));
    EXPECT_THAT(entry, HasSubstr("\r\nproduct: Example Tool 2.1.0 "));
    EXPECT_THAT(entry, Not(HasSubstr("packed:")));
    for (const char* variant : {"efi-dense-code", "driver-dense-code"}) {
        SCOPED_TRACE(variant);
        std::string dense = Scan(Variant(variant), true, true);
        EXPECT_THAT(dense, HasSubstr("\r\nsection entropy: .text 7.9"));
        EXPECT_THAT(dense, Not(HasSubstr("packed:")));
    }
}

// The loader reads a section's raw data from its offset rounded down to
// 0x200 (the file alignment being 0x200): so do the scanner's checks.
TEST(PeScanTest, RawOffsetsRoundDownAsTheLoaderRoundsThem) {
    PeFile pe(RequiredFixture("pe/mingw32.exe"));
    size_t last = pe.SectionCount() - 1;
    ASSERT_EQ(pe.SectionRawOffset(last) % 0x200, 0u);
    ASSERT_EQ(pe.SectionRawOffset(last) + pe.SectionRawSize(last), pe.bytes().size());
    pe.PlaceSection(last, pe.SectionRawOffset(last) + 0x1FF, pe.SectionRawSize(last));
    std::string text = Scan(pe.bytes());
    EXPECT_THAT(text, Not(HasSubstr("problem:")));
    EXPECT_THAT(text, Not(HasSubstr("overlay:")));
}

TEST(PeScanTest, ResourceDirectoryThatLoopsIsAProblemNotAHang) {
    EXPECT_THAT(Scan(Variant("pe-resource-loop")),
                HasSubstr("\r\nproblem: resource directory loops\r\n"));
}

TEST(PeScanTest, HostileCountsStayWithinTenLines) {
    std::string text = Scan(Variant("pe-section-count-huge"), true, true);
    EXPECT_EQ(LineCount(text), qvrc::MAX_OUTPUT_LINES) << text;
    EXPECT_THAT(text, HasSubstr("problem: section count 65534 exceeds 96\r\n"));
    EXPECT_THAT(text, HasSubstr(" more problems\r\n"));
}

TEST(PeScanTest, ImpossibleSafeSehCountIsAProblemNotAFact) {
    std::string text = Scan(Variant("pe-safeseh-count-huge"));
    EXPECT_THAT(text, HasSubstr("\r\nhardening: no ASLR, DEP, no CFG, SafeSEH\r\n"));
    EXPECT_THAT(text,
                HasSubstr("\r\nproblem: SafeSEH handler count 1073741824 does not fit the file"));
}

TEST(PeScanTest, ImpossibleMetadataRowCountsAreProblems) {
    struct Case {
        const char *variant, *problem;
    };
    const Case cases[] = {
        {"net-rows-huge", "problem: .NET metadata table 0x0 claims 2147483647 rows"},
        {"net-rows-overflow",
         "problem: .NET metadata tables claim more rows than their stream holds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        std::string text = Scan(Variant(c.variant));
        EXPECT_THAT(
            text,
            HasSubstr("\r\nbuilt with: .NET runtime v4.0.30319 (IL only, 32-bit preferred)\r\n"));
        EXPECT_THAT(text, HasSubstr("\r\n" + std::string(c.problem) + "\r\n"));
    }
}

// Whatever a PE file holds, the output keeps its shape: at most ten CR LF
// lines of at most 120 characters, no control characters.
TEST(PeScanTest, EveryFixtureAndVariantKeepsTheOutputShape) {
    std::vector<fixtures::Fixture> all = LaidOutStartingWith("pe", "");
    for (const char* name :
         {"mingw32.exe", "tool32.exe", "mingw64-debug.exe", "mingw64.dll", "clang64.exe", "net.exe",
          "net32.dll", "netany.dll", "signed32.exe", "altered32.exe", "signedlarge32.exe",
          "notifu.exe", "wininst-6.0.exe", "lldlink32.exe", "efi-hello.efi", "long32.exe"})
        all.push_back({name, RequiredFixture(std::string("pe/") + name)});
    for (const fixtures::Fixture& f : all) {
        SCOPED_TRACE(f.name);
        std::string text = Scan(f.bytes, true, true);
        EXPECT_LE(LineCount(text), qvrc::MAX_OUTPUT_LINES) << text;
        size_t start = 0;
        for (size_t end = text.find("\r\n"); end != std::string::npos;
             start = end + 2, end = text.find("\r\n", start)) {
            std::string line = text.substr(start, end - start);
            EXPECT_LE(line.size(), qvrc::MAX_LINE_LENGTH) << line;
            for (char c : line) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << line;
        }
        EXPECT_EQ(start, text.size()) << "ends with CR LF";
    }
}

TEST(PeScanTest, VersionTextInTheAnsiCodePageWithQuestionMarks) {
    std::u16string text = u"Caf\u00E9 \u0416 \u20AC";  // e acute, Cyrillic Zhe, euro sign
    std::string windows = qvrc::WindowsUtf16ToAnsi(text);
    if (GetACP() == 1252) {
        EXPECT_EQ(windows, "Caf\xE9 ? \x80");
    }
    EXPECT_EQ(windows.substr(0, 3), "Caf");
    qvrc::UseUtf16ToAnsi(nullptr);  // the plain builds' Latin-1
    EXPECT_EQ(qvrc::AnsiText(qvrc::TextPolicy::Cut, text, 32), "Caf\xE9 ? ?");
    EXPECT_EQ(qvrc::AnsiText(qvrc::TextPolicy::Cut, u"a\tb\x7F", 32), "a?b?");
    EXPECT_EQ(qvrc::AnsiText(qvrc::TextPolicy::Cut, u"abcdef", 4), "abcd...");
    qvrc::UseUtf16ToAnsi(qvrc::WindowsUtf16ToAnsi);
}

// Go's and Rust's programs for Windows: what built them.
TEST(PeScanTest, GoAndRustProgramsShowWhatBuiltThem) {
    const std::string GO = "Go " QVR_GO_VERSION " (module example.com/hello)";
    const std::string RUST = "Rust (rustc " QVR_RUSTC_VERSION ")";
    struct Case {
        const char* fixture;
        std::vector<std::string> lines;  // the first is the first line
    };
    const Case cases[] = {
        {"pe/go-windows-386.exe",
         {"PE32 executable (EXE) for i386, console subsystem", "built with: " + GO}},
        {"pe/go-windows-amd64.exe",
         {"PE32+ executable (EXE) for AMD64, console subsystem", "built with: " + GO}},
        {"pe/rust-windows-amd64.exe",
         {"PE32+ executable (EXE) for AMD64, console subsystem",
          "built with: " + RUST + ", MinGW-w64..."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        expect::ExpectLines(RequiredFixture(c.fixture), c.lines);
    }
}

TEST(PeScanTest, RealFilesAreNamedOnTheFirstLine) {
    expect::ExpectNamedOnTheFirstLine({
        {"pe/sfx-zip.exe", "DOS self-extracting ZIP archive",
         "archive at 0x80, behind an MS-DOS program of 128 bytes"},
        {"pe/sfx-arj.exe", "DOS self-extracting ARJ archive", "archive at 0x80"},
    });
}

TEST(PeScanTest, IdentifiesLaidOutFormatsWithTheirDetails) {
    expect::ExpectWholeOutputs(
        {
            {"pe/mz-dos", "MS-DOS MZ executable, not PE\r\n"},
            {"pe/mz-ne", "NE executable (16-bit Windows or OS/2)\r\n"},
        },
        true);
}

TEST(PeScanTest, ReportsParseProblemsAfterTheIdentificationOnlyWhenAsked) {
    expect::ExpectProblemsOnlyWhenAsked({
        {"pe/mz-short", "MS-DOS MZ executable\r\nproblem: MZ header truncated\r\n"},
    });
}

}  // namespace

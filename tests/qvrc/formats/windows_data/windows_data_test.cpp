// Windows data and debugging files: each named with its telling fields, and
// each cut short or given an impossible count named still, with a problem.
// The program database, the CHM help and the catalog are real tools' output
// (named in the first test); the rest no tool here writes, and are laid
// out in laid_out.cpp from the published formats.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "expect_lines.h"

namespace {

using fixtures::Bytes;

// The family's laid-out files, by name; the damaged copies of real ones
// are not among them.
std::map<std::string, Bytes> LaidOutFiles() {
    std::map<std::string, Bytes> all;
    for (const fixtures::Fixture& f : LaidOutStartingWith("windows_data", ""))
        if (f.name.rfind("damaged-", 0) != 0) all[f.name] = f.bytes;
    return all;
}

TEST(WindowsDataTest, RealFilesAreNamedOnTheFirstLine) {
    expect::ExpectNamedOnTheFirstLine({
        {"windows_data/msvc32.pdb", "MSVC program database (PDB, MSF 7.00), 19 pages of 4096 bytes",
         "GUID {"},
        {"windows_data/help.chm",
         "Windows compiled HTML help (CHM, ITSF version 3), language 0x0407 (de-DE)", ""},
        {"windows_data/security.cat",
         "Windows security catalog (.cat, signed certificate trust list), 2 members, made "
         "2020-09-13 12:26:40 UTC",
         "signature: PKCS#7 by \"qvr-catalog\" (issuer \"qvr-catalog\"), not checked"},
    });
}

// Checked against independent readers: file(1) gives the same stream count
// and time for the minidump, the same chunk count and next record for the
// EVTX log, and the same target size and times for the shortcut (it says
// "window=hide" where the header's show command is 1, SW_SHOWNORMAL in the
// published format); hivex opens the hive and finds its root key.
TEST(WindowsDataTest, LaidOutFilesAreNamedWithTheirFields) {
    const std::map<std::string, std::string> expected = {
        {"msf2.pdb", "MSVC program database (PDB, MSF 2.00), 4 pages of 1024 bytes\r\n"},
        {"crash.dmp",
         "Windows minidump, 4 streams, written 2020-09-13 12:26:40 UTC\r\n"
         "program: \"C:\\qvr\\crashy.exe\", 1 module\r\n"
         "exception 0xC0000005 at 0x401000 in thread 1234\r\n"
         "streams: thread list, module list, system info, exception\r\n"},
        {"ntuser.hive",
         "Windows registry hive (regf 1.5), file name \"qvr\\NTUSER.DAT\", "
         "last written 2020-09-13 12:26:40 UTC\r\n"
         "root key \"ROOT\", 0 subkeys, 0 values\r\n"},
        {"registry.pol", "Windows registry policy file (Registry.pol, version 1), 2 settings\r\n"},
        {"tool.lnk",
         "Windows shortcut (.lnk) to \"C:\\qvr\\tool.exe\"\r\n"
         "arguments: \"/quiet\"\r\n"
         "target: 12345 bytes, written 2020-09-13 12:26:40 UTC, window normal\r\n"
         "has: link info, relative path, arguments, Unicode\r\n"},
        {"listed.lnk",
         "Windows shortcut (.lnk) to \"C:\\QVR\\TOOL.EXE\"\r\n"
         "arguments: \"-x\"\r\n"
         "target: 0 bytes, window minimized\r\n"
         "has: ID list, arguments, Unicode\r\n"},
        {"system.evtx", "Windows XML event log (EVTX 3.1), 1 chunk, next record 5\r\n"},
        {"system.evt", "Windows event log (.evt, version 1.1)\r\n"},
        {"notepad.pf",
         "Windows prefetch file (version 30, Windows 10, 11), \"NOTEPAD.EXE\", "
         "path hash 0x12345678\r\n"},
        {"notepad-mam.pf",
         "Windows prefetch file, compressed (MAM, Xpress Huffman), "
         "8 KiB unpacked\r\n"},
    };
    std::map<std::string, Bytes> all = LaidOutFiles();
    ASSERT_EQ(all.size(), expected.size());
    for (const auto& [name, text] : expected) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(all.count(name));
        EXPECT_EQ(Scan(all[name]), text);
    }
}

// Each file damaged where its format can tell: cut, or a count, size or
// offset the file cannot hold. The first line still names the format, but
// states no count the file cannot hold; the problem line gives its value.
TEST(WindowsDataTest, DamagedFilesGiveAProblemLine) {
    struct Case {
        const char* file;
        size_t length;  // cut to this many bytes; 0 keeps them all
        size_t at;      // then this 32-bit value written here, if any
        uint32_t value;
        const char* firstLine;
        const char* problem;
    };
    constexpr size_t NONE = ~size_t(0);
    const Case cases[] = {
        {"msf2.pdb", 2048, NONE, 0, "MSVC program database (PDB, MSF 2.00)\r\n",
         "MSF header counts 4 pages of 1024 bytes, more than the file's 2048 bytes"},
        {"msvc32.pdb", 8192, NONE, 0, "MSVC program database (PDB, MSF 7.00)\r\n",
         "MSF stream directory cannot be followed"},
        {"msvc32.pdb", 0, 32, 1000, "MSVC program database (PDB, MSF 7.00)",
         "MSF page size 1000 is not a power of two"},
        {"crash.dmp", 0, 8, 100000, "Windows minidump, written 2020-09-13",
         "minidump stream directory (100000 entries at 0x20) lies outside the file"},
        {"crash.dmp", 300, NONE, 0, "Windows minidump, 4 streams",
         "minidump exception stream (168 bytes at 0x124) lies outside the file"},
        {"crash.dmp", 0, 84, 1000, "Windows minidump, 4 streams",
         "minidump module list counts 1000 modules, more than its 112 bytes hold"},
        {"ntuser.hive", 4096 + 64, NONE, 0, "Windows registry hive (regf 1.5)",
         "registry hive bins of 4096 bytes run past the file"},
        {"ntuser.hive", 0, 4, 6, "Windows registry hive (regf 1.5)",
         "registry base block checksum"},
        {"registry.pol", 60, NONE, 0,
         "Windows registry policy file (Registry.pol, version 1), 0 settings",
         "registry policy setting 1 at 0x8 is cut short or broken"},
        {"tool.lnk", 100, NONE, 0, "Windows shortcut (.lnk)",
         "shortcut's parts run past the end of the file"},
        {"system.evtx", 8192, NONE, 0, "Windows XML event log (EVTX 3.1), next record 5",
         "EVTX header counts 1 chunk of 64 KiB, more than the file's 8192 bytes hold"},
        {"system.evtx", 0, 24, 6, "Windows XML event log (EVTX 3.1), 1 chunk, next record 6",
         "EVTX header checksum"},
        {"notepad.pf", 200, NONE, 0, "Windows prefetch file (version 30",
         "prefetch header gives its size as 256 bytes, more than the file's 200"},
        {"help.chm", 0x80, NONE, 0, "Windows compiled HTML help (CHM, ITSF version 3)",
         "CHM header sections lie outside the file"},
        {"security.cat", 600, NONE, 0,
         "Windows security catalog (.cat, signed certificate trust list)", "catalog is cut short"},
    };
    std::map<std::string, Bytes> all = LaidOutFiles();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.problem);
        Bytes bytes = all.count(c.file) ? all[c.file]
                                        : RequiredFixture(std::string("windows_data/") + c.file);
        ASSERT_FALSE(bytes.empty());
        if (c.length) bytes.resize(c.length);
        for (size_t i = 0; c.at != NONE && i < 4; ++i)
            bytes[c.at + i] = uint8_t(c.value >> (8 * i));
        std::string text = Scan(bytes);
        EXPECT_EQ(text.rfind(c.firstLine, 0), 0u) << text;
        EXPECT_NE(text.find(std::string("\r\nproblem: ") + c.problem), std::string::npos) << text;
    }
}

// The same marks with nothing valid around them name nothing of this family.
TEST(WindowsDataTest, MarksWithoutTheirStructureAreNotClaimed) {
    const Bytes cases[] = {
        fixtures::Builder(64).At(0).Text("MDMP").U16(0x1234).Done(),             // another version
        fixtures::Builder(600).At(0).Text("regf").U32(0).U32(0).Done(),          // version 0.0
        fixtures::Builder(84).At(0).U32(99).Text("SCCA").Done(),                 // unknown version
        fixtures::Builder(64).At(0).Text("MAM").U8(4).U32(10).Done(),            // packs to more
        fixtures::Builder(64).At(0).U8(0x30).U8(0x10).U8(0x06).U8(0x03).Done(),  // no PKCS#7
    };
    for (const Bytes& bytes : cases) {
        std::string text = Scan(bytes);
        EXPECT_EQ(text.find("Windows"), std::string::npos) << text;
    }
}

}  // namespace

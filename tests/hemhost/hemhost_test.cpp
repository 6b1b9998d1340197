// The reference host, run as a program on real modules.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "code_page.h"
#include "host/interface_limits.h"
#include "module_folder.h"
#include "run_program.h"

namespace {

using testing::HasSubstr;

// Starts hemhost.exe as a separate process and judges it by its exit code and its two output
// streams alone. HostCommand builds the command line, RunProgram runs it to the end, and the
// fixture supplies a module folder made anew for each test. The tests go from normal output and
// traces through refused requests and bad arguments to long, locked and non-ASCII paths. Where a
// name may not survive the code page, the command goes through Wide first.
std::string HostCommand(const std::string& arguments) {
    return Quote(BinaryFolder() + "hemhost.exe") + " " + arguments;
}

class HemhostTest : public testing::Test {
protected:
    HemhostTest() : temp("qvr-hemhost") { LayOutModule(temp.path(), true); }
    std::string Module() const { return Quote(temp.path() + "QVR_Hem.hem"); }
    // The host's own program file serves as the file to scan, because it must exist for the test
    // to run at all.
    std::string SomeFile() const { return Quote(BinaryFolder() + "hemhost.exe"); }
    // A text file named as a module.
    std::string NotALibrary() const {
        // Returned without quotes, unlike Module and SomeFile, because the expected message holds
        // the bare path. The file is written on the first call and reused after that.
        std::string path = temp.path() + "text.hem";
        if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
            WriteTestFile(path, "not a library\r\n");
        return path;
    }
    TempFolder temp;
};

TEST_F(HemhostTest, ShowsTheRegistrationAndTheResultLines) {
    ProgramRun run = RunProgram(HostCommand(Module() + " " + SomeFile()));
    EXPECT_EQ(run.exitCode, 0u) << run.err;
    EXPECT_THAT(run.out, HasSubstr("short name:   QVR\r\n"));
    EXPECT_THAT(run.out, HasSubstr("display name: Quivarro\r\n"));
    EXPECT_THAT(run.out, HasSubstr("credits:      Hem Author: Brannix\r\n"
                                   "              Quivarro Authors: Tolvane, Oskerd\r\n"));
    EXPECT_THAT(run.out, HasSubstr("version fields 0x4 0x13000 0x3fd7 0x0"));
    EXPECT_THAT(run.out, HasSubstr("Result\r\n  cmdline:"));
    // These lines are the scanner's own arguments echoed back, so they show what the module passed
    // on, not just what the host was given.
    EXPECT_THAT(run.out, HasSubstr("  arg1:" + BinaryFolder() +
                                   "hemhost.exe\r\n"
                                   "  arg2:-showerrors:no\r\n  arg3:-showentropy:yes\r\n"));
    // One substring spans both lines, so nothing else may be printed between the notice's opening
    // and its closing.
    EXPECT_THAT(run.err, HasSubstr("notice: Reading from QVR, please wait...\r\nnotice closed"));
}

TEST_F(HemhostTest, TraceDecodesEveryRequest) {
    ProgramRun run = RunProgram(HostCommand("--trace " + Module() + " " + SomeFile()));
    EXPECT_EQ(run.exitCode, 0u) << run.err;
    EXPECT_THAT(run.err,
                HasSubstr("trace: kind 1 get-data size=312 cookie=0x48454d31 payload=\"\""));
    EXPECT_THAT(run.err, HasSubstr("trace: kind 12 wait-show size=16 cookie=0x48454d31 "
                                   "text=\"Reading from QVR, please wait...\""));
    // Twelve bytes are the bare header, size, kind and cookie at four bytes each, so the line must
    // end right after the cookie.
    EXPECT_THAT(run.err, HasSubstr("trace: kind 13 wait-close size=12 cookie=0x48454d31\r\n"));
    EXPECT_THAT(run.err,
                HasSubstr("trace: kind 9 list size=52 cookie=0x48454d31 title=\"Result\""));
    EXPECT_THAT(run.err, HasSubstr(" count=0x5 value=0x0 reserved=0x0 "
                                   "block=[0x0,0x0,0x0,0x0] answer=0x0\r\n"));
}

TEST_F(HemhostTest, RefusesUnknownKindsAndWrongSizes) {
    ProgramRun run =
        RunProgram(HostCommand(Quote(BinaryFolder() + "probe_requests.hem") + " " + SomeFile()));
    // The probe compares the answers itself, and its entry returns 0 only if all three were as
    // expected.
    EXPECT_EQ(run.exitCode, 0u) << "the probe got -1, -1 and -2:\n" << run.err;
    EXPECT_THAT(run.err, HasSubstr("request of kind 31, size 12: unknown kind"));
    // A list record is 52 bytes, as the trace test shows, so the probe's 40 does not fit its kind.
    EXPECT_THAT(run.err, HasSubstr("request of kind 9, size 40: wrong size for its kind"));
}

TEST_F(HemhostTest, BadUseExitsNonZeroWithOneLine) {
    struct Case {
        std::string arguments, message;
    };
    // Apart from the two usage cases, each case has a single fault and is otherwise valid, so the
    // expected message does not depend on the order in which the host checks its arguments.
    const Case cases[] = {
        {"", "hemhost: usage: hemhost [--trace] [--window] MODULE FILE\r\n"},
        {Module(), "hemhost: usage: hemhost [--trace] [--window] MODULE FILE\r\n"},
        {Module() + " " + Quote(temp.path() + "missing.bin"),
         "hemhost: no such file: " + temp.path() + "missing.bin\r\n"},
        {Quote(temp.path() + "missing.hem") + " " + SomeFile(),
         "hemhost: cannot load module " + temp.path() + "missing.hem: no such file\r\n"},
        {Quote(NotALibrary()) + " " + SomeFile(),
         "hemhost: cannot load module " + NotALibrary() + ": not a 32-bit Windows library\r\n"},
        {"C:\\windows\\system32\\kernel32.dll " + SomeFile(),
         "hemhost: C:\\windows\\system32\\kernel32.dll has no export Hem_Load\r\n"},
        {Quote(BinaryFolder() + "probe_no_info.hem") + " " + SomeFile(),
         "hemhost: Hem_Load returned 0 and gave no HemInfo\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        ProgramRun run = RunProgram(HostCommand(c.arguments));
        EXPECT_NE(run.exitCode, 0u);
        // The exact text also proves that the host ran: RunProgram leaves a non-zero exit code
        // when a program cannot start or is stopped at the time limit, so the check above would
        // pass then too.
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(run.out, "");
    }
}

// A file at a full path of exactly `length` characters under `folder`, made
// through the wide calls so that it may lie past MAX_PATH.
std::string FileOfLength(const std::string& folder, size_t length) {
    // Each folder adds 151 characters until at most 200 remain for the file name, which keeps
    // every name below the usual limit of 255. With a folder of 40 characters and a length of 259,
    // 219 remain, so one folder is added and the name gets 68. `folder` must be shorter than
    // `length`, or the unsigned subtraction wraps.
    std::string path = folder;
    while (length - path.size() > 200) path = MakeFolder(path + std::string(150, 'd') + "\\");
    path += std::string(length - path.size(), 'f');
    HANDLE file = CreateFileW(Long(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // Opened with no sharing, so it must be closed before the host can read it.
    CloseHandle(file);
    return path;
}

TEST_F(HemhostTest, HandsOverPathsUpToWhatTheDataRecordHolds) {
    // MAX_PATH counts the terminating null: 259 characters are the most that fit such a buffer,
    // 260 the first that do not.
    for (size_t length : {size_t{MAX_PATH} - 1, size_t{MAX_PATH}, size_t{GATE_FILE_PATH_MAX}}) {
        SCOPED_TRACE(length);
        std::string file = FileOfLength(temp.path(), length);
        ASSERT_EQ(file.size(), length);
        ProgramRun run = RunProgram(HostCommand(Module() + " " + Quote(file)));
        EXPECT_EQ(run.exitCode, 0u) << run.err;
        EXPECT_THAT(run.out, HasSubstr("  arg1:" + file + "\r\n"));
    }
    // One character past the limit must be refused with a message, not cut short and scanned under
    // another name.
    std::string tooLong = FileOfLength(temp.path(), GATE_FILE_PATH_MAX + 1);
    ProgramRun run = RunProgram(HostCommand(Module() + " " + Quote(tooLong)));
    EXPECT_NE(run.exitCode, 0u);
    EXPECT_EQ(run.err, "hemhost: the file's path is longer than " +
                           std::to_string(GATE_FILE_PATH_MAX) + " characters: " + tooLong + "\r\n");
}

// The file is there, so the reason is never "no such file". A file held
// open without sharing is the one such file a test can count on making:
// when the tests run as root, no read is refused for want of permission.
TEST_F(HemhostTest, FileThatExistsButCannotBeOpenedIsAccessDenied) {
    std::string file = temp.path() + "held.bin";
    HANDLE held = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE) << GetLastError();
    // `held` stays open across the whole run. It is not inheritable, so the host does not receive
    // it although RunProgram lets handles pass.
    ProgramRun run = RunProgram(HostCommand(Module() + " " + Quote(file)));
    CloseHandle(held);
    EXPECT_NE(run.exitCode, 0u);
    EXPECT_EQ(run.err, "hemhost: access denied (in use by another program): " + file + "\r\n");
    EXPECT_EQ(run.out, "");
}

// The arguments are taken wide: a module in a folder named outside the code
// page loads and runs, and a file named so gets its own message, not a
// platform error number.
TEST_F(HemhostTest, UnderCodePage1252NamesOutsideItAreTakenWhole) {
    REQUIRE_CODE_PAGE(1252);
    std::string folder = temp.path() + CYRILLIC_NAME + "\\";
    LayOutModule(folder, true);
    std::string module = Quote(folder + "QVR_Hem.hem");
    // Wide selects the RunProgram overload that takes the command line as it is; the narrow one
    // would convert it through the system's code page, which has no Cyrillic letters here.
    ProgramRun run = RunProgram(Wide(HostCommand(module + " " + SomeFile())));
    EXPECT_EQ(run.exitCode, 0u) << run.err;
    EXPECT_THAT(run.out, HasSubstr("module:       " + Ansi(folder) + "QVR_Hem.hem\r\n"));
    EXPECT_THAT(run.out, HasSubstr("  arg1:" + BinaryFolder() + "hemhost.exe\r\n"));

    std::string file = folder + CYRILLIC_NAME + ".bin";
    // Run before the file is written: the same path must first be reported as missing and then,
    // once the file exists, as one that cannot be handed over.
    ProgramRun missing = RunProgram(Wide(HostCommand(Module() + " " + Quote(file))));
    EXPECT_EQ(missing.err, "hemhost: no such file: " + Ansi(file) + "\r\n");
    ASSERT_TRUE(WriteTestFile(file, "data"));
    ProgramRun there = RunProgram(Wide(HostCommand(Module() + " " + Quote(file))));
    EXPECT_NE(there.exitCode, 0u);
    EXPECT_EQ(there.err, "hemhost: the file's path has characters outside the ANSI code page: " +
                             Ansi(file) + "\r\n");
}

// The whole road with the real scanner: a file whose name ends in a trail
// byte 0x5C reaches the scanner whole and is scanned.
TEST_F(HemhostTest, UnderCodePage932AFileNamedWithATrailByte5CIsScanned) {
    REQUIRE_CODE_PAGE(932);
    std::string folder = temp.path() + "real\\";
    // A subfolder of its own keeps the real scanner apart from the module folder that the fixture
    // has already laid out.
    LayOutModule(folder, true, "qvrc.exe");
    // In code page 932 the second byte of a character can equal the backslash, as in 0x95 0x5C.
    // Code that goes byte by byte would take it for a folder separator, or for an escape of the
    // closing quote that follows.
    std::string file = temp.path() + TRAIL_5C_NAME;
    ASSERT_TRUE(WriteTestFile(file, "plain text\r\n"));
    std::string module = Quote(folder + "QVR_Hem.hem");
    ProgramRun run = RunProgram(Wide(HostCommand(module + " " + Quote(file))));
    EXPECT_EQ(run.exitCode, 0u) << run.err;
    // The line describes the file's content, so the scanner must have opened and read it, not
    // merely received its name.
    EXPECT_THAT(run.out, HasSubstr("Result\r\n  ASCII text, CRLF line ends\r\n"));
}

}  // namespace

// qvrc.exe as a program: bad input and use, options, and the module showing
// its lines through the reference host.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "fixtures.h"
#include "module_folder.h"
#include "run_program.h"

namespace {

using testing::HasSubstr;

// Only the program's path is quoted here. The arguments go through as written, so a caller quotes
// its own paths.
ProgramRun Qvrc(const std::string& arguments) {
    return RunProgram(Quote(BinaryFolder() + "qvrc.exe") + " " + arguments);
}

// Binary mode keeps a byte 0x0A from being written as CR LF on Windows. The stream closes on
// return, so the program started next can open the file; no bytes give an empty file.
void WriteBytes(const std::string& path, const fixtures::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Each test gets its own object of this class, and so a temporary folder object of its own.
class QvrcProgramTest : public testing::Test {
protected:
    QvrcProgramTest() : temp("qvrc-program") {}
    TempFolder temp;
};

TEST_F(QvrcProgramTest, BadFilesGiveOneLineAndExitOne) {
    // The missing file is only named, never created; the empty one is written below.
    std::string missing = temp.path() + "missing.bin", empty = temp.path() + "empty.bin";
    std::string folder = temp.path() + "folder";
    WriteBytes(empty, {});
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string locked = temp.path() + "locked.bin";
    WriteBytes(locked, {1, 2, 3});
    // A share mode of 0 makes any other open of the file fail with a sharing violation, which is
    // error 32 in the expected line. The handle has to stay open while the program runs.
    HANDLE exclusive = CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    // Without the exclusive handle the program could read the three bytes, and the locked case
    // would test nothing.
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);

    struct Case {
        std::string file, line;
    };
    const Case cases[] = {
        {missing, "error: cannot open " + missing + ": no such file\r\n"},
        {folder, "error: " + folder + " is a directory\r\n"},
        {empty, "error: " + empty + " is empty\r\n"},
        {locked, "error: cannot read " + locked + " (error 32)\r\n"},
    };
    for (const Case& c : cases) {
        // Turning -showerrors off must not hide these messages: it is about problems within a
        // scanned file, and here no scan takes place.
        for (const char* errors : {"-showerrors:yes", "-showerrors:no"}) {
            SCOPED_TRACE(c.file + " " + errors);
            ProgramRun run = Qvrc(Quote(c.file) + " " + errors);
            EXPECT_EQ(run.exitCode, 1u);
            // The whole output is compared, so a second line would fail the case too.
            EXPECT_EQ(run.out, c.line);
        }
    }
    // Closed only after the last run. The checks in the loop are EXPECTs, which do not leave the
    // test early, so this line is reached.
    CloseHandle(exclusive);
}

TEST_F(QvrcProgramTest, BadUseGivesTheUsageLineAndExitTwo) {
    const std::string usage = "usage: qvrc FILE [-showerrors:yes|no] [-showentropy:yes|no]\r\n";
    struct Case {
        std::string arguments, reason;
    };
    // No file x is made here. Exit code 2 with a usage reason, not 1 with an open error, shows
    // that the arguments are judged before the file is opened.
    const Case cases[] = {
        {"", "no FILE given"},
        {"x -fast", "unknown option -fast"},
        {"x -showentropy:yes -showentropy:no", "option -showentropy given twice"},
        {"x y", "more than one FILE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        ProgramRun run = Qvrc(c.arguments);
        EXPECT_EQ(run.exitCode, 2u);
        EXPECT_EQ(run.out, "qvrc: " + c.reason + "; " + usage);
    }
}

// The program scans its own image, with FILE first and then between the two options, and both runs
// must print the same text.
TEST_F(QvrcProgramTest, ScansARealFileWithOptionsInEitherOrder) {
    std::string self = Quote(BinaryFolder() + "qvrc.exe");
    ProgramRun one = Qvrc(self + " -showerrors:no -showentropy:yes");
    ProgramRun other = Qvrc("-showentropy:yes " + self + " -showerrors:no");
    EXPECT_EQ(one.exitCode, 0u);
    EXPECT_EQ(one.out, other.out);
    // Holds for a 32-bit console build of qvrc.exe. The CR LF at the end makes this the whole
    // first line.
    EXPECT_THAT(one.out, testing::StartsWith("PE32 executable (EXE) for i386, console subsystem\r\n"));
    EXPECT_THAT(one.out, HasSubstr("\r\nentropy: "));
    // Only the labels are checked, as the entropy figures change with each build.
    EXPECT_THAT(one.out, HasSubstr("\r\nsection entropy: .text "));
}

TEST_F(QvrcProgramTest, ModuleShowsTheScannersLinesThroughTheReferenceHost) {
    // The module must be in place before the host is started below with its path.
    LayOutModule(temp.path(), true, "qvrc.exe");
    std::string image = temp.path() + "picture.png";
    // Only the fixture named png is written. Were there none, the image would not exist and the
    // checks on the run would fail.
    for (const fixtures::Fixture& f : fixtures::AllFixtures())
        if (f.name == "png") WriteBytes(image, f.bytes);

    ProgramRun run = RunProgram(Quote(BinaryFolder() + "hemhost.exe") + " " +
                                Quote(temp.path() + "QVR_Hem.hem") + " " + Quote(image));
    EXPECT_EQ(run.exitCode, 0u) << run.err;
    EXPECT_THAT(run.out, HasSubstr("Result\r\n  PNG image, 640 x 480, 8-bit RGBA\r\n"
                                   "  entropy: 3.79 bits per byte, not packed\r\n"));
}

}  // namespace

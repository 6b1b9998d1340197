// qvrc.exe as a program: bad input and use, options, and the module showing
// its lines through the reference host.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>
#include <winioctl.h>

#include <string>
#include <vector>

#include "built_fixtures.h"
#include "code_page.h"
#include "module_folder.h"
#include "run_program.h"
#include "windows/file_source.h"

namespace {

using testing::HasSubstr;

// Starts the scanner from the build's folder. The arguments are appended exactly as given, so a
// caller quotes each file name itself; an empty string starts the scanner without arguments.
ProgramRun Qvrc(const std::string& arguments) {
    return RunProgram(Quote(BinaryFolder() + "qvrc.exe") + " " + arguments);
}

// Unlike the narrow overload this takes one file name, not an argument string, and adds the quotes
// itself. The name must hold no quote and not end in a backslash, which would turn the closing
// quote into a literal one.
ProgramRun Qvrc(const std::wstring& file) {
    return RunProgram(L"\"" + Wide(BinaryFolder()) + L"qvrc.exe\" \"" + file + L"\"");
}

// The laid-out PNG fixture's bytes, as WriteTestFile takes them.
std::string Png() {
    // Copied by iterators, since a PNG holds zero bytes and a string built from a plain char
    // pointer would stop at the first.
    fixtures::Bytes bytes = LaidOut("media/png");
    return std::string(bytes.begin(), bytes.end());
}

// Googletest builds a new fixture for each test, so a test works in its own TempFolder. Its path
// ends in a separator: the tests append file names to it directly.
class QvrcProgramTest : public testing::Test {
protected:
    QvrcProgramTest() : temp("qvrc-program") {}
    TempFolder temp;
};

// Covers each way a name can fail to open: absent, a folder, held by another program, a device.
// `missing` is deliberately left uncreated.
TEST_F(QvrcProgramTest, BadFilesGiveOneLineAndExitOne) {
    std::string missing = temp.path() + "missing.bin", empty = temp.path() + "empty.bin";
    std::string folder = temp.path() + "folder";
    WriteTestFile(empty, "");
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string locked = temp.path() + "locked.bin";
    WriteTestFile(locked, "\x01\x02\x03");
    // Share mode 0 makes other opens of the file fail with a sharing violation as long as this
    // handle lives, so it is closed only after the loop.
    HANDLE exclusive = CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);

    struct Case {
        std::string file, line;
    };
    // The lines are compared whole, so any further output fails too. Under Wine, Z: is by default
    // the root of the host's file system, which makes Z:\dev\zero a device without end that must
    // be refused, not read.
    const Case cases[] = {
        {missing, "error: cannot open (no such file): " + missing + "\r\n"},
        {folder, "error: cannot open (a directory): " + folder + "\r\n"},
        {locked, "error: cannot open (in use by another program): " + locked + "\r\n"},
        {"NUL", "error: cannot open (a device, not a file): NUL\r\n"},
        {"Z:\\dev\\zero", "error: cannot open (a device, not a file): Z:\\dev\\zero\r\n"},
    };
    for (const Case& c : cases) {
        // The line of a file that cannot be opened is the result itself, so -showerrors:no must
        // not hide it.
        for (const char* errors : {"-showerrors:yes", "-showerrors:no"}) {
            SCOPED_TRACE(c.file + " " + errors);
            ProgramRun run = Qvrc(Quote(c.file) + " " + errors);
            EXPECT_EQ(run.exitCode, 1u);
            EXPECT_EQ(run.out, c.line);
        }
    }
    CloseHandle(exclusive);
    // An empty file is no error: a folder of real files has some.
    ProgramRun run = Qvrc(Quote(empty) + " -showentropy:yes");
    EXPECT_EQ(run.exitCode, 0u);
    // Entropy was asked for, but with no bytes to measure the one line is all that comes out.
    EXPECT_EQ(run.out, "empty file\r\n");
}

// Several FILEs as file(1) and ls take them: each under a line naming it, a
// blank line between; exit 1 when one could not be scanned, its error line
// on standard output with the others.
TEST_F(QvrcProgramTest, SeveralFilesEachUnderALineNamingIt) {
    std::string image = temp.path() + "picture.png", missing = temp.path() + "missing.bin";
    ASSERT_TRUE(WriteTestFile(image, Png()));
    // The same file named twice is scanned and shown twice; repeated names are not merged.
    ProgramRun run = Qvrc(Quote(image) + " " + Quote(image) + " -showentropy:yes");
    EXPECT_EQ(run.exitCode, 0u);
    std::string lines =
        "PNG image, 640 x 480, 8-bit RGBA\r\n"
        "entropy: 3.79 bits per byte, not packed\r\n";
    EXPECT_EQ(run.out, image + ":\r\n" + lines + "\r\n" + image + ":\r\n" + lines);
    EXPECT_EQ(run.err, "");
    // The missing file comes first to show that a failure does not end the run: the image after it
    // is still scanned, and the exit code is 1 all the same.
    run = Qvrc(Quote(missing) + " " + Quote(image));
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(run.out, missing + ":\r\nerror: cannot open (no such file): " + missing + "\r\n\r\n" +
                           image + ":\r\nPNG image, 640 x 480, 8-bit RGBA\r\n");
}

// The first name mixes Cyrillic and katakana, neither of which code page 1252 has, so it survives
// only if it stays wide from the command line to the opening of the file.
TEST_F(QvrcProgramTest, NamesInAnyScriptAndPathsPastMaxPathOpen) {
    const std::wstring unicode = L"\u0444\u0430\u0439\u043b-\u30d5\u30a1\u30a4\u30eb.png";
    std::string deep = MakeFolder(temp.path() + std::string(200, 'd') + "\\");
    // Pads the path to exactly 280 characters, past MAX_PATH (260), with the folder and the file
    // each within the limit for a single name. The folder's path must be shorter than 280, or the
    // unsigned subtraction wraps.
    std::string longName = deep + std::string(280 - deep.size(), 'f');
    ASSERT_EQ(longName.size(), 280u);
    for (const std::wstring& path : {Wide(temp.path()) + unicode, Wide(longName)}) {
        SCOPED_TRACE(path.size());
        // The file is created through the path in UTF-8, while the scanner gets the same path in
        // wide characters.
        ASSERT_TRUE(WriteTestFile(Utf8(path), Png()));
        ProgramRun run = Qvrc(path);
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_THAT(run.out, testing::StartsWith("PNG image, 640 x 480"));
    }
}

TEST_F(QvrcProgramTest, ErrorLinesGiveTheReasonBeforeThePathInTheSystemCodePage) {
    std::string deep = MakeFolder(temp.path() + std::string(200, 'd') + "\\");
    ProgramRun run = Qvrc(Wide(deep + std::string(100, 'm')));
    EXPECT_EQ(run.exitCode, 1u);
    // The text before the path has 35 characters and the folder over 200, so the line is cut: 117
    // characters and three dots make 120. With the reason ahead of the path, the cut takes only
    // the path's end.
    EXPECT_EQ(run.out, ("error: cannot open (no such file): " + deep).substr(0, 117) + "...\r\n");

    // The prefix's code page (1252) has neither script: each character shows as '?'.
    ASSERT_EQ(GetACP(), 1252u);
    run = Qvrc(Wide(temp.path()) + L"\u0444\u0430\u0439\u043b-\u30d5\u30a1.bin");
    EXPECT_EQ(run.out, "error: cannot open (no such file): " + temp.path() + std::string(4, '?') +
                           "-" + std::string(2, '?') + ".bin\r\n");
}

// Uses FileSource directly, not the program, because the file has to shrink between the opening
// and the read, a moment that a test cannot hit from outside a running scanner.
TEST_F(QvrcProgramTest, AFileThatShrinksWhileReadSaysSo) {
    std::string path = temp.path() + "shrinking.bin";
    WriteTestFile(path, std::string(64 * 1024, '\xAB'));
    qvrc::FileSource source;
    std::string problem;
    ASSERT_TRUE(source.Open(Wide(path), problem)) << problem;
    // Must share reading, as the source already has the file open for it. The open also succeeds
    // only if the source in turn lets others write.
    HANDLE writer = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE) << GetLastError();
    LARGE_INTEGER half;
    half.QuadPart = 32 * 1024;
    // SetEndOfFile cuts at the file pointer, so the pointer is moved to 32 KiB first.
    ASSERT_TRUE(SetFilePointerEx(writer, half, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(writer)) << GetLastError();
    CloseHandle(writer);

    std::vector<uint8_t> buffer(16);
    // 48 KiB lies inside the 64 KiB the file had when opened and beyond the 32 KiB it has now, so
    // nothing can be read there.
    EXPECT_EQ(source.ReadAt(48 * 1024, buffer.data(), buffer.size()), 0u);
    EXPECT_TRUE(source.Failed());
    EXPECT_EQ(source.ReadProblem(), "cannot read (the file grew shorter while it was read)");
}

// These words are what stands in the brackets of the "cannot open (...)" and "cannot read (...)"
// lines that the other tests expect; a change here changes those too.
TEST(SystemErrorTextTest, ErrorsAreWordedNotNumbered) {
    struct Case {
        DWORD error;
        const char* words;
    };
    const Case cases[] = {
        {ERROR_FILE_NOT_FOUND, "no such file"},
        {ERROR_SHARING_VIOLATION, "in use by another program"},
        {ERROR_LOCK_VIOLATION, "part of it is locked by another program"},
        {ERROR_HANDLE_EOF, "the file grew shorter while it was read"},
        {ERROR_BAD_DEV_TYPE, "a device, not a file"},
        {ERROR_INVALID_HANDLE, "a console or a device, not a file"},
        {ERROR_NOT_READY, "drive not ready (no disc or medium in it?)"},
        {ERROR_CRC, "data error on the disk (damaged sector?)"},
        {225, "blocked by the antivirus program (it reports a virus)"},
    };
    for (const Case& c : cases) EXPECT_EQ(qvrc::SystemErrorText(c.error), c.words) << c.error;
    // Any other in the system's words, its number kept for a report.
    std::string busy = qvrc::SystemErrorText(ERROR_PIPE_BUSY);
    EXPECT_THAT(busy, testing::EndsWith(", error 231"));
    // Something must stand before the number, but its wording is not compared, since the system
    // supplies it.
    EXPECT_GT(busy.size(), std::string(", error 231").size());
}

TEST(OpenablePathTest, OnlyPathsPastMaxPathTakeTheExtendedForm) {
    wchar_t current[MAX_PATH];
    std::wstring here(current, GetCurrentDirectoryW(MAX_PATH, current));
    // Only the root of a drive comes back with its backslash; other folders need one before a name
    // is appended.
    if (here.back() != L'\\') here += L'\\';
    // 300 characters pass MAX_PATH on their own, so each path built with this name needs the
    // extended form.
    const std::wstring name(300, L'n');
    struct Case {
        std::wstring given, openable;
    };
    // Windows does not normalise a path behind \\?\, so ".." has to be resolved and a relative
    // path completed before the prefix goes on. A share's two leading backslashes give way to
    // \\?\UNC\, and a path already in the extended form stays as it is.
    const Case cases[] = {
        {L"C:\\short\\file.bin", L"C:\\short\\file.bin"},
        {L"relative.bin", L"relative.bin"},
        {L"C:\\" + name, L"\\\\?\\C:\\" + name},
        {L"C:\\up\\..\\" + name, L"\\\\?\\C:\\" + name},
        {L"sub\\" + name, L"\\\\?\\" + here + L"sub\\" + name},
        {L"\\\\server\\share\\" + name, L"\\\\?\\UNC\\server\\share\\" + name},
        {L"\\\\?\\C:\\" + name, L"\\\\?\\C:\\" + name},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.given.begin(), c.given.begin() + 20));
        EXPECT_TRUE(OpenablePath(c.given) == c.openable);
    }
}

TEST_F(QvrcProgramTest, FileFarAboveTheSamplingThresholdIsSampledTheSameEachTime) {
    std::string path = temp.path() + "sparse.bin";
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD ignored;  // sparse where the file system has the notion; Wine's files are anyway
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    LARGE_INTEGER size;
    // Widened before the shift, which would overflow a 32-bit int. 64 GiB are the 65536 MiB of the
    // expected line.
    size.QuadPart = int64_t(64) << 30;
    // The size is set without writing data, so the file reads as zeros: entropy 0.00.
    ASSERT_TRUE(SetFilePointerEx(file, size, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(file)) << GetLastError();
    // Opened without sharing, so it has to be closed before the scanner can open it.
    CloseHandle(file);

    ProgramRun first = Qvrc(Quote(path) + " -showentropy:yes");
    EXPECT_EQ(first.exitCode, 0u);
    EXPECT_THAT(
        first.out,
        HasSubstr("\r\nentropy: 0.00 bits per byte (sampled 256 of 65536 MiB), not packed\r\n"));
    // Equal output needs the sampled places to be the same in each run, not chosen at random.
    EXPECT_EQ(Qvrc(Quote(path) + " -showentropy:yes").out, first.out);
}

// Bad use is said where tools say it, on standard error, in both modes:
// nothing on standard output that a reader of the lines or of the JSON
// could take for a result.
TEST_F(QvrcProgramTest, BadUseGivesTheUsageOnStandardErrorAndExitTwo) {
    const std::string usage =
        "usage: qvrc FILE... [-showerrors:yes|no] [-showentropy:yes|no]\r\n"
        "       qvrc --json [--jobs=N] FILE|FOLDER|-...\r\n"
        "       qvrc --help | -h | /? | --version\r\n";
    struct Case {
        std::string arguments, reason;
    };
    // The file x is not created by the test: the options are refused with exit code 2 before a
    // missing file could give its own line and exit code 1. A quoted empty argument still counts
    // as an argument, hence a reason other than "no FILE given".
    const Case cases[] = {
        {"", "no FILE given"},
        {"x -fast", "unknown option -fast"},
        {"x -showentropy:yes -showentropy:no", "option -showentropy given twice"},
        {"x -showerrors:maybe", "-showerrors takes yes or no, not \"maybe\""},
        {"\"\"", "the FILE name is empty"},
        {"--json --bogus", "unknown option --bogus"},
        {"--json", "no FILE given"},
        {"--json x --jobs=0", "--jobs takes a number from 1 to 1024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        ProgramRun run = Qvrc(c.arguments);
        EXPECT_EQ(run.exitCode, 2u);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "qvrc: " + c.reason + "\r\n" + usage);
    }
}

TEST_F(QvrcProgramTest, ScansARealFileWithOptionsInEitherOrder) {
    // The scanner scans itself: a real executable that is there in each build.
    std::string self = Quote(BinaryFolder() + "qvrc.exe");
    ProgramRun one = Qvrc(self + " -showerrors:no -showentropy:yes");
    ProgramRun other = Qvrc("-showentropy:yes " + self + " -showerrors:no");
    EXPECT_EQ(one.exitCode, 0u);
    EXPECT_EQ(one.out, other.out);
    EXPECT_THAT(one.out,
                testing::StartsWith("PE32 executable (EXE) for i386, console subsystem\r\n"));
    // The line break in front ties the match to the start of a line, so "section entropy: " cannot
    // stand in for it.
    EXPECT_THAT(one.out, HasSubstr("\r\nentropy: "));
    EXPECT_THAT(one.out, HasSubstr("\r\nsection entropy: .text "));
}

TEST_F(QvrcProgramTest, ModuleShowsTheScannersLinesThroughTheReferenceHost) {
    LayOutModule(temp.path(), true, "qvrc.exe");
    std::string image = temp.path() + "picture.png";
    WriteTestFile(image, Png());

    ProgramRun run = RunProgram(Quote(BinaryFolder() + "hemhost.exe") + " " +
                                Quote(temp.path() + "QVR_Hem.hem") + " " + Quote(image));
    EXPECT_EQ(run.exitCode, 0u) << run.err;
    // The module runs the scanner with -showentropy:yes, hence the second line. The host indents
    // each line by two blanks.
    EXPECT_THAT(run.out, HasSubstr("Result\r\n  PNG image, 640 x 480, 8-bit RGBA\r\n"
                                   "  entropy: 3.79 bits per byte, not packed\r\n"));
}

// A title from a file is shown in the system's code page: each character
// it has as its own bytes, a '?' for each it lacks (no look-alikes).
constexpr char UTF8_TITLE[] = "Start \xC2\xB7 Page \xE2\x80\x94 \xE6\x97\xA5";  // ·, em dash, 日

// Returns the standard output only; a failed scan shows up as a text that differs from the
// expected one.
std::string TitleOfAPage(const TempFolder& temp) {
    std::string page = temp.path() + "page.html";
    WriteTestFile(page,
                  std::string("<html><head><title>") + UTF8_TITLE + "</title></head></html>\n");
    return Qvrc(Quote(page)).out;
}

TEST_F(QvrcProgramTest, UnderCodePage1252TitlesAreShownInIt) {
    REQUIRE_CODE_PAGE(1252);
    // The middle dot becomes 0xB7 and the em dash 0x97. The last character, three bytes in UTF-8,
    // gives one '?', not three.
    EXPECT_EQ(TitleOfAPage(temp),
              "HTML document, UTF-8 text\r\ntitle: \"Start \xB7 Page \x97 ?\"\r\n");
}

TEST_F(QvrcProgramTest, UnderCodePage932TitlesAreShownInIt) {
    REQUIRE_CODE_PAGE(932);
    // 日 is 0x93 0xFA there; the middle dot and the em dash are not in it.
    EXPECT_EQ(TitleOfAPage(temp),
              "HTML document, UTF-8 text\r\ntitle: \"Start ? Page ? \x93\xFA\"\r\n");
}

}  // namespace

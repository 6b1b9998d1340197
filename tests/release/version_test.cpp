// The project's version as the shipped files show it: the version resources
// of the module and the scanner, read back as the Properties dialog reads
// them, and the scanner's --version and --help.
#include <windows.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "qvr_version.h"
#include "run_program.h"
#include "test_paths.h"

namespace {

using testing::HasSubstr;
using testing::StartsWith;

// Holds a copy of a file's version resource and looks values up in it. Check Found() before the
// other calls. Fixed() points into that copy, so its result must not outlive the object.
class VersionResource {
public:
    explicit VersionResource(const std::string& path) {
        DWORD ignored = 0;
        // The size is 0 when the file or its resource cannot be read. The vector then stays empty
        // and the second call is skipped, so Found() is false for either failure.
        data_.resize(GetFileVersionInfoSizeA(path.c_str(), &ignored));
        if (data_.empty() || !GetFileVersionInfoA(path.c_str(), 0, data_.size(), data_.data()))
            data_.clear();
    }
    bool Found() const { return !data_.empty(); }

    const VS_FIXEDFILEINFO* Fixed() const {
        UINT length = 0;
        void* value = Query("\\", length);
        // Null when the block is absent or too short to hold the whole structure.
        return length >= sizeof(VS_FIXEDFILEINFO) ? static_cast<VS_FIXEDFILEINFO*>(value) : nullptr;
    }

    // A text of the string table that the first translation names.
    std::string Text(const std::string& name) const {
        UINT length = 0;
        auto* translation = static_cast<const WORD*>(Query("\\VarFileInfo\\Translation", length));
        // The length is in bytes here. One translation is two WORDs, the language and the code
        // page, so anything under 4 bytes names no table.
        if (length < 2 * sizeof(WORD)) return "(no translation)";
        // Eight hex digits and the NUL: language 0x0409 with code page 0x04E4 gives "040904E4",
        // the name of the string table.
        char table[9];
        std::snprintf(table, sizeof table, "%04X%04X", translation[0], translation[1]);
        auto* text = static_cast<const char*>(
            Query("\\StringFileInfo\\" + std::string(table) + "\\" + name, length));
        return text ? std::string(text) : "(no " + name + ")";
    }

private:
    // Keeps pointer and length in step: a failed lookup and an empty value both give null and 0,
    // so callers may test either one. The pointer leads into data_.
    void* Query(const std::string& path, UINT& length) const {
        void* value = nullptr;
        if (!VerQueryValueA(data_.data(), path.c_str(), &value, &length)) length = 0;
        return length ? value : nullptr;
    }
    std::vector<char> data_;
};

TEST(VersionTest, ShippedFilesCarryTheProjectVersionNameAndLicence) {
    struct Case {
        const char* file;
        DWORD fileType;
    };
    const Case cases[] = {{"QVR_Hem.hem", VFT_DLL}, {"qvrc.exe", VFT_APP}};
    // MAKELONG takes the low word first. Version 1.2.3 gives 0x00010002 here and 0x00030000 below,
    // its fourth number being 0.
    const DWORD high = MAKELONG(QVR_VERSION_MINOR, QVR_VERSION_MAJOR);
    const DWORD low = MAKELONG(0, QVR_VERSION_PATCH);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        VersionResource resource(BinaryFolder() + c.file);
        ASSERT_TRUE(resource.Found()) << "error " << GetLastError();
        const VS_FIXEDFILEINFO* fixed = resource.Fixed();
        // Has to end the test on null, because the next lines read through the pointer.
        ASSERT_NE(fixed, nullptr);
        EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
        EXPECT_EQ(fixed->dwFileVersionMS, high);
        EXPECT_EQ(fixed->dwFileVersionLS, low);
        EXPECT_EQ(fixed->dwProductVersionMS, high);
        EXPECT_EQ(fixed->dwProductVersionLS, low);
        EXPECT_EQ(fixed->dwFileType, c.fileType);
        // Only the debug flag is looked at; other flags may be set.
        EXPECT_EQ(fixed->dwFileFlags & VS_FF_DEBUG, 0u);

        EXPECT_EQ(resource.Text("FileVersion"), QVR_VERSION);
        EXPECT_EQ(resource.Text("ProductVersion"), QVR_VERSION);
        EXPECT_EQ(resource.Text("ProductName"), QVR_PRODUCT_NAME);
        EXPECT_EQ(resource.Text("OriginalFilename"), c.file);
        EXPECT_EQ(resource.Text("LegalCopyright"), QVR_COPYRIGHT);
        EXPECT_THAT(resource.Text("LegalCopyright"), HasSubstr("MIT License"));
        // The blank after the name keeps a longer word that merely begins with it from passing.
        EXPECT_THAT(resource.Text("FileDescription"), StartsWith(QVR_PRODUCT_NAME " "));
    }
}

// Lines that each end in CR LF, none longer than the scanner's limit.
void ExpectScannerLines(const std::string& text) {
    // Fails on empty text too. It also ensures that the loop below, which stops at the last LF,
    // leaves no unfinished line unchecked. A failed ASSERT leaves only this function; the calling
    // test goes on.
    ASSERT_THAT(text, testing::EndsWith("\r\n"));
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = text.substr(start, end - start);
        ASSERT_THAT(line, testing::EndsWith("\r")) << "line at " << start;
        // The CR is still part of `line`, so one is taken off before comparing with the limit of
        // 120.
        EXPECT_LE(line.size() - 1, 120u) << line;
        // The first CR must also be the last character, which rules out a stray one inside the
        // line.
        EXPECT_EQ(line.find('\r'), line.size() - 1) << line;
    }
}

ProgramRun Qvrc(const std::string& arguments) {
    return RunProgram(Quote(BinaryFolder() + "qvrc.exe") + " " + arguments);
}

TEST(VersionTest, ScannerVersionNamesTheProjectVersionAndLicence) {
    ProgramRun run = Qvrc("--version");
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_THAT(run.out, StartsWith("qvrc " QVR_VERSION ", "));
    EXPECT_THAT(run.out, HasSubstr("\r\n" QVR_COPYRIGHT "\r\n"));
    ExpectScannerLines(run.out);
    EXPECT_EQ(run.err, "");
}

TEST(VersionTest, ScannerHelpGivesTheUsageAndWhatTheLinesMean) {
    ProgramRun run = Qvrc("--help");
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_THAT(run.out, StartsWith("qvrc " QVR_VERSION ", "));
    EXPECT_THAT(run.out,
                HasSubstr("\r\nusage: qvrc FILE... [-showerrors:yes|no] [-showentropy:yes|no]\r\n"
                          "       qvrc --json [--jobs=N] FILE|FOLDER|-...\r\n"
                          "       qvrc --help | -h | /? | --version\r\n"));
    for (const char* line : {"  first line", "  built with:", "  packer:", "  packed:",
                             "  signature:", "  linked:", "  sections:", "  overlay:", "  entropy:",
                             "  section entropy:", "  problem:", "  error:"})
        EXPECT_THAT(run.out, HasSubstr("\r\n" + std::string(line))) << line;
    // "packer:" is the label the help explains; this other wording must not appear anywhere in it.
    EXPECT_THAT(run.out, testing::Not(HasSubstr("packer hint")));
    ExpectScannerLines(run.out);
    EXPECT_EQ(run.err, "");
    // The spellings that Windows and Unix users know give the same answer.
    for (const char* spelling : {"-h", "/?", "-?"}) {
        SCOPED_TRACE(spelling);
        ProgramRun other = Qvrc(spelling);
        EXPECT_EQ(other.exitCode, 0u);
        // Compared with the whole --help output. "-?" is accepted as well, although the usage does
        // not list it.
        EXPECT_EQ(other.out, run.out);
    }
}

// A request mixed with anything else is bad use: exit code 2 and nothing on standard output,
// instead of an answer that ignores the rest.
TEST(VersionTest, HelpAndVersionStandAlone) {
    const std::string usage =
        "\r\nusage: qvrc FILE... [-showerrors:yes|no] [-showentropy:yes|no]\r\n"
        "       qvrc --json [--jobs=N] FILE|FOLDER|-...\r\n"
        "       qvrc --help | -h | /? | --version\r\n";
    struct Case {
        const char* arguments;
        const char* request;
    };
    // The request is found wherever it stands, after a FILE too. When two are given, the message
    // names the first: "--version --help" complains about --version.
    const Case cases[] = {
        {"--help x", "--help"}, {"x --version", "--version"}, {"--version --help", "--version"},
        {"/? x", "/?"},         {"-h -showerrors:no", "-h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        ProgramRun run = Qvrc(c.arguments);
        EXPECT_EQ(run.exitCode, 2u);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "qvrc: " + std::string(c.request) +
                               " stands alone, without FILE or options" + usage);
    }
}

}  // namespace

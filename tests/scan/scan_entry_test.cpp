// The scan command end to end: the built module, copied into fresh folders,
// loaded and invoked as a host would, with a stand-in scanner that reports
// the command line and arguments it received.
#include <windows.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "code_page.h"
#include "fake_host.h"
#include "host/hem_records.h"
#include "hung_child.h"
#include "module_folder.h"
#include "scan/command_line.h"

namespace {

constexpr uint32_t kCookie = 0x5CA11ED;

class ScanEntryTest : public testing::Test {
protected:
    ScanEntryTest() : temp("qvr-e2e") {
        FakeHost::Instance() = FakeHost();
        FakeHost::Instance().scanHost = true;
    }
    ~ScanEntryTest() override {
        if (module) FreeLibrary(module);
    }

    // Loads the module laid out in `folder` and registers with `function`.
    void Load(const std::string& folder, HemRequestFunction function = &FakeHost::Serve) {
        module = LoadModuleIn(folder);
        ASSERT_NE(module, nullptr) << folder << ": error " << GetLastError();
        auto load = reinterpret_cast<HemLoadFunction>(
            reinterpret_cast<void*>(GetProcAddress(module, "Hem_Load")));
        ASSERT_NE(load, nullptr);
        HemLoadRecord record{};
        record.requestFunction = GateAddress(reinterpret_cast<const void*>(function));
        record.hostCookie = kCookie;
        load(&record);
        auto* info = reinterpret_cast<const HemInfo*>(static_cast<uintptr_t>(record.hemInfo));
        entry = info->entry;
    }

    int32_t Invoke(uint32_t recordSize = ENTRY_RECORD_MIN) {
        uint8_t record[256] = {};
        std::memcpy(record, &recordSize, 4);
        return entry(reinterpret_cast<const EntryRecord*>(record));
    }

    std::vector<uint32_t> Kinds() const {
        std::vector<uint32_t> kinds;
        for (const Request& r : FakeHost::Instance().requests) kinds.push_back(r.kind);
        return kinds;
    }
    const Request& Last() const { return FakeHost::Instance().requests.back(); }

    // The data request, the notice and its closing, exactly as sent.
    void ExpectDataRequestAndNotice() const {
        const std::vector<Request>& requests = FakeHost::Instance().requests;
        EXPECT_EQ(requests[0].bytes, Image(312, 1, kCookie).bytes);
        EXPECT_EQ(requests[1].bytes, Image(16, 12, kCookie).U32(12, Field(requests[1], 12)).bytes);
        EXPECT_EQ(requests[1].text, "Reading from QVR, please wait...");
        EXPECT_EQ(requests[2].bytes, Image(12, 13, kCookie).bytes);
    }

    // What the stand-in scanner reports for a run from `folder` on `path`.
    static std::vector<std::string> ScannerLines(const std::string& folder,
                                                 const std::string& quotedPath,
                                                 const std::string& path) {
        return {"cmdline:\"" + folder + "qvr\\qvrc.exe\" " + quotedPath +
                    " -showerrors:no -showentropy:yes",
                "argc:4", "arg1:" + path, "arg2:-showerrors:no", "arg3:-showentropy:yes"};
    }

    TempFolder temp;
    HMODULE module = nullptr;
    HemEntryFunction entry = nullptr;
    FakeHost& host = FakeHost::Instance();
};

TEST_F(ScanEntryTest, ShowsTheScannerLinesUnderResult) {
    std::string folder = temp.path() + "module folder with blanks\\";
    LayOutModule(folder, true);
    Load(folder);
    host.filePath = "C:\\data folder\\file with blanks.bin";

    EXPECT_EQ(Invoke(), 0);
    ASSERT_EQ(Kinds(), (std::vector<uint32_t>{1, 12, 13, 9}));
    ExpectDataRequestAndNotice();

    const Request& list = host.requests[3];
    EXPECT_EQ(list.title, "Result");
    EXPECT_EQ(list.lines, ScannerLines(folder, "\"" + host.filePath + "\"", host.filePath));
    Image expected(52, 9, kCookie);
    expected.U32(12, Field(list, 12)).U32(16, Field(list, 16)).U32(20, list.lines.size());
    EXPECT_EQ(list.bytes, expected.bytes) << "count 5, value 0, no block, no slot";
}

TEST_F(ScanEntryTest, WithoutScannerShowsTheErrorMessage) {
    LayOutModule(temp.path(), false);
    Load(temp.path());
    host.filePath = "C:\\file.bin";

    EXPECT_EQ(Invoke(), 0);
    ASSERT_EQ(Kinds(), (std::vector<uint32_t>{1, 12, 13, 8}));
    ExpectDataRequestAndNotice();
    EXPECT_EQ(Last().title, "Error");
    EXPECT_EQ(Last().text, "Unable read from QVR");
    EXPECT_EQ(Last().bytes,
              Image(20, 8, kCookie).U32(12, Field(Last(), 12)).U32(16, Field(Last(), 16)).bytes);
}

// Waits the whole SCAN_GIVE_UP_MS: the one test of the real limit.
TEST_F(ScanEntryTest, ScannerThatNeverWritesNorEndsIsGivenUpWithTheErrorMessage) {
    LayOutModule(temp.path(), true, "scan_child.exe");
    Load(temp.path());
    host.filePath = TempFile("qvr-e2e-hang.id");  // where the scanner leaves its id

    EXPECT_EQ(Invoke(), 0);
    ASSERT_EQ(Kinds(), (std::vector<uint32_t>{1, 12, 13, 8}));
    EXPECT_EQ(Last().title, "Error");
    EXPECT_EQ(Last().text, "Unable read from QVR");
    ASSERT_TRUE(LeftItsId(host.filePath)) << "the scanner did not start";
    EXPECT_FALSE(StillRunning(host.filePath)) << "the scanner was left running";
    DeleteFileA(host.filePath.c_str());
}

// Stand-in scanners that misbehave: the scanned file tells the runner's
// child, copied as qvrc.exe, what to play (one argument a line; "@id" is
// where it leaves its id when it hangs).
TEST_F(ScanEntryTest, MisbehavingScannersGiveASoundResultAndAreNotLeftRunning) {
    struct Case {
        std::vector<std::string> play;
        std::vector<std::string> lines;  // none: the error message
        bool hangs = false;              // it, or its grandchild, leaves its id
    };
    const Case cases[] = {
        {{"crash"}, {}},
        {{"crash-report"}, {}},
        {{"crash-deep"}, {}},
        {{"overflow"}, {}},
        {{"crash-after", "one"}, {}},
        // Output closed without a word, or only a NUL before the words.
        {{"none"}, {}},
        {{"raw", "\\0one\\r\\n"}, {}},
        {{"raw", "\\r\\n"}, {""}},
        {{"hang-after", "@id", "one", "two"}, {"one", "two"}, true},
        {{"late", "@id", "one"}, {"one"}, true},
        {{"grandchild", "@id", "one"}, {"one"}, true},
        {{"raw", "alpha\\rbeta\\rgamma\\r"}, {"alpha", "beta", "gamma"}},
        {{"raw", "a\\nb\\n"}, {"a", "b"}},
        {{"raw", "one\\r\\ntwo"}, {"one", "two"}},
        {{"raw", "one\\r\\ntwo\\0three\\r\\n"}, {"one", "two"}},
        {{"raw", "a\\x01b\\x1b[0mc\\x7f\\xe9\\x80"}, {"a?b?[0mc?\xe9\x80"}},
        {{"flood-once", "1048576", "@id"}, {std::string(4095, 'x')}},
    };
    LayOutModule(temp.path(), true, "scan_child.exe");
    Load(temp.path());
    host.filePath = temp.path() + "play.txt";
    const std::string idFile = host.filePath + ".id";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.play[0] + " " + (c.play.size() > 1 ? c.play.back() : ""));
        DeleteFileA(idFile.c_str());
        std::ofstream play(host.filePath, std::ios::binary);
        for (const std::string& argument : c.play) play << argument << "\n";
        play.close();
        host.requests.clear();

        EXPECT_EQ(Invoke(), 0);
        ASSERT_EQ(host.requests.size(), 4u);
        if (c.lines.empty()) {
            EXPECT_EQ(Last().kind, GATE_MESSAGE);
            EXPECT_EQ(Last().title, "Error");
            EXPECT_EQ(Last().text, "Unable read from QVR");
        } else {
            EXPECT_EQ(Last().kind, GATE_LIST);
            EXPECT_EQ(Last().lines, c.lines);
        }
        if (c.hangs) {
            ASSERT_TRUE(LeftItsId(idFile)) << "it did not get to hang";
            EXPECT_FALSE(StillRunning(idFile)) << "left running";
        }
    }
    DeleteFileA(idFile.c_str());
}

// 表 is 0x95 0x5C in code page 932: its trail byte is a backslash's. Taken
// for one before the closing quote, it would escape that quote.
TEST_F(ScanEntryTest, UnderCodePage932ATrailByte5CBeforeTheClosingQuoteIsNoBackslash) {
    REQUIRE_CODE_PAGE(932);
    LayOutModule(temp.path(), true);
    Load(temp.path());
    const std::string trail5C = TRAIL_5C_NAME;
    const std::string data = "\xe3\x83\x87\xe3\x83\xbc\xe3\x82\xbf";  // データ
    for (const std::string& name : {trail5C, data + trail5C, trail5C + "\\" + trail5C}) {
        std::string path = Ansi(temp.path() + name);
        SCOPED_TRACE(testing::PrintToString(path));
        ASSERT_EQ(path.substr(path.size() - 2), "\x95\x5c");
        host.requests.clear();
        host.filePath = path;
        EXPECT_EQ(Invoke(), 0);
        ASSERT_EQ(Last().kind, GATE_LIST);
        EXPECT_EQ(Last().lines, ScannerLines(temp.path(), "\"" + path + "\"", path));
    }
}

// The module's folder is named in a script the ANSI code page lacks: the
// module still finds its scanner and starts it.
TEST_F(ScanEntryTest, UnderCodePage1252RunsFromAFolderNamedOutsideIt) {
    REQUIRE_CODE_PAGE(1252);
    std::string folder = temp.path() + CYRILLIC_NAME + "\\";
    ASSERT_NE(Ansi(folder), folder) << "the name has no form in the code page";
    LayOutModule(folder, true);
    Load(folder);
    host.filePath = "C:\\data\\file.bin";

    EXPECT_EQ(Invoke(), 0);
    ASSERT_EQ(Last().kind, GATE_LIST);
    // The stand-in reports its command line through the 8-bit call.
    EXPECT_EQ(Last().lines, ScannerLines(Ansi(folder), "\"" + host.filePath + "\"", host.filePath));
}

TEST_F(ScanEntryTest, RecordSizeIsComparedUnsigned) {
    LayOutModule(temp.path(), true);
    Load(temp.path());
    struct Case {
        uint32_t size;
        int32_t result;
        size_t requests;
    };
    for (const Case& c : {Case{0, -1, 0}, Case{ENTRY_RECORD_MIN - 1, -1, 0},
                          Case{ENTRY_RECORD_MIN, 0, 4}, Case{0xFFFFFFFF, 0, 4}}) {
        SCOPED_TRACE(c.size);
        host.requests.clear();
        EXPECT_EQ(Invoke(c.size), c.result);
        EXPECT_EQ(host.requests.size(), c.requests);
    }
}

TEST_F(ScanEntryTest, WithoutRequestFunctionReturnsNoHost) {
    LayOutModule(temp.path(), true);
    Load(temp.path(), nullptr);
    EXPECT_EQ(Invoke(), GATE_NO_HOST);
}

TEST_F(ScanEntryTest, DataResultNegativeIsReturnedPositiveGoesOn) {
    LayOutModule(temp.path(), true);
    Load(temp.path());
    host.resultOf[GATE_GET_DATA] = -5;
    EXPECT_EQ(Invoke(), -5);
    EXPECT_EQ(Kinds(), std::vector<uint32_t>{1}) << "no notice, no scanner";

    host.requests.clear();
    host.resultOf[GATE_GET_DATA] = 3;
    EXPECT_EQ(Invoke(), 0);
    EXPECT_EQ(Kinds(), (std::vector<uint32_t>{1, 12, 13, 9}));
}

TEST_F(ScanEntryTest, RefusedListOrMessageStillGivesZero) {
    std::string withScanner = temp.path() + "with\\", without = temp.path() + "without\\";
    LayOutModule(withScanner, true);
    LayOutModule(without, false);
    Load(withScanner);
    host.resultOf[GATE_LIST] = -1;
    EXPECT_EQ(Invoke(), 0);
    FreeLibrary(module);

    Load(without);
    host.resultOf[GATE_MESSAGE] = -1;
    EXPECT_EQ(Invoke(), 0);
    EXPECT_EQ(Last().kind, GATE_MESSAGE);
}

TEST_F(ScanEntryTest, ScannerReceivesExactlyTheHostsPath) {
    LayOutModule(temp.path(), true);
    Load(temp.path());
    struct Case {
        std::string path, quoted;
    };
    const Case cases[] = {
        {"C:\\a \"quoted\" name.bin", "\"C:\\a \\\"quoted\\\" name.bin\""},
        {"C:\\folder\\", "\"C:\\folder\\\\\""},
        {std::string(GATE_FILE_PATH_MAX, 'p'), "\"" + std::string(GATE_FILE_PATH_MAX, 'p') + "\""},
        {std::string(GATE_DATA_PAYLOAD, 'q'),
         "\"" + std::string(GATE_DATA_PAYLOAD, 'q') + "\""},  // no NUL
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        host.requests.clear();
        host.filePath = c.path;
        EXPECT_EQ(Invoke(), 0);
        ASSERT_EQ(Last().kind, GATE_LIST);
        EXPECT_EQ(Last().lines, ScannerLines(temp.path(), c.quoted, c.path));
    }
}

TEST_F(ScanEntryTest, ModulePathNearTheLimitStillRuns) {
    // The scanner's own path must stay below MAX_PATH for the platform to
    // start it: the module folder may then have 259 - 12 characters.
    size_t room = MAX_PATH - 1 - (std::size(SCAN_SCANNER_PATH) - 1) - temp.path().size() - 1;
    std::string folder = temp.path() + std::string(room, 'n') + "\\";
    ASSERT_EQ(folder.size() + 12, MAX_PATH - 1u);
    LayOutModule(folder, true);
    Load(folder);
    host.filePath = std::string(GATE_FILE_PATH_MAX, 'f');

    EXPECT_EQ(Invoke(), 0);
    ASSERT_EQ(Last().kind, GATE_LIST);
    EXPECT_EQ(Last().lines, ScannerLines(folder, "\"" + host.filePath + "\"", host.filePath));
}

TEST_F(ScanEntryTest, TruncatedModulePathTakesTheFailurePath) {
    // Cut at MAX_PATH inside the long folder name, the module's path would
    // lead to the decoy scanner of the folder above.
    LayOutModule(temp.path(), true);
    std::string folder = temp.path() + std::string(240, 'l') + "\\";
    ASSERT_GT(folder.size() + 11, MAX_PATH);
    LayOutModule(folder, false);
    Load(folder);
    host.filePath = "C:\\file.bin";

    EXPECT_EQ(Invoke(), 0);
    EXPECT_EQ(Kinds(), (std::vector<uint32_t>{1, 12, 13, 8}));
}

}  // namespace

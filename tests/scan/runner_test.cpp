// The runner against a real child process under Wine.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "handle_count.h"
#include "hung_child.h"
#include "scan/runner.h"
#include "test_paths.h"

namespace {

std::string ChildCommand(const std::string& arguments) {
    std::string command(1, '"');
    command += BinaryFolder() + "scan_child.exe\" " + arguments;
    return command;
}

struct ChildRun {
    bool started;
    std::string text;  // up to the first NUL
    std::string raw;   // every byte of the buffer
    DWORD milliseconds;
};

ChildRun RunChild(const std::string& commandLine, uint32_t giveUpMs = SCAN_GIVE_UP_MS) {
    std::wstring writable(commandLine.begin(), commandLine.end());  // ASCII only here
    ScanOutput output;
    std::memset(output, 0xCC, sizeof output);
    DWORD start = GetTickCount();
    bool started = RunScanner(writable.data(), output, giveUpMs);
    DWORD elapsed = GetTickCount() - start;
    return {started, std::string(output, strnlen(output, sizeof output)),
            std::string(output, sizeof output), elapsed};
}

// Bytes of the buffer from `from` on are all zero.
bool ZeroFrom(const std::string& raw, size_t from) {
    return raw.find_first_not_of('\0', from) == std::string::npos;
}

TEST(RunScannerTest, ProgramThatDoesNotExistGivesFalseAndLeavesBufferAlone) {
    ChildRun run = RunChild("\"C:\\no such folder\\no-such-program.exe\" one");
    EXPECT_FALSE(run.started);
    EXPECT_EQ(run.raw, std::string(SCAN_OUTPUT_MAX, '\xCC'));
}

TEST(RunScannerTest, StandardOutputAndErrorArriveInOneBuffer) {
    struct Case {
        const char* arguments;
        const char* expected;
    };
    const Case cases[] = {
        {"out one two", "one\r\ntwo\r\n"},
        {"err one two", "one\r\ntwo\r\n"},
        {"both", "out1\r\nerr1\r\nout2\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        ChildRun run = RunChild(ChildCommand(c.arguments));
        ASSERT_TRUE(run.started);
        EXPECT_EQ(run.text, c.expected);
        EXPECT_TRUE(ZeroFrom(run.raw, run.text.size())) << "zeros behind the text";
        EXPECT_LT(run.milliseconds, SCAN_WAIT_MS / 2) << "did not wait for a child that ended";
    }
}

TEST(RunScannerTest, ChildThatWritesNothingGivesEmptyTextAtOnce) {
    ChildRun run = RunChild(ChildCommand("none"));
    ASSERT_TRUE(run.started);
    EXPECT_TRUE(ZeroFrom(run.raw, 0));
    EXPECT_LT(run.milliseconds, SCAN_WAIT_MS / 2) << "the read saw the end of the pipe";
}

TEST(RunScannerTest, NulInTheOutputEndsTheText) {
    ChildRun run = RunChild(ChildCommand("nul"));
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.text, "ab");
    EXPECT_EQ(run.raw.substr(0, 7), std::string("ab\0cd\r\n", 7));
}

TEST(RunScannerTest, ChildThatSleepsPastTheWaitIsReadWhenItWrites) {
    ChildRun run = RunChild(ChildCommand("sleep 4000 late"), SCAN_WAIT_MS + 3000);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.text, "late\r\n");
    EXPECT_GE(run.milliseconds, SCAN_WAIT_MS);
}

TEST(RunScannerTest, SilentChildThatNeverEndsIsGivenUpAtTheLimitAndEnded) {
    const uint32_t limit = SCAN_WAIT_MS + 1500;
    const std::string idFile = TempFile("scan_child_hang.id");
    RunChild(ChildCommand("out one"));  // what the platform keeps for good
    int before = CountOpenHandles();

    ChildRun run = RunChild(ChildCommand("hang \"" + idFile + "\""), limit);
    EXPECT_FALSE(run.started);
    EXPECT_EQ(run.raw, std::string(SCAN_OUTPUT_MAX, '\xCC')) << "buffer untouched";
    // The limit bounds the whole call, ending the child included.
    EXPECT_GE(run.milliseconds, limit - SCAN_GRACE_MS - SCAN_END_WAIT_MS) << "given up early";
    EXPECT_LE(run.milliseconds, limit) << "not given up at the limit";
    ASSERT_TRUE(LeftItsId(idFile)) << "the child did not start";
    EXPECT_FALSE(StillRunning(idFile)) << "the child was left running";
    EXPECT_EQ(CountOpenHandles(), before);
    DeleteFileA(idFile.c_str());
}

TEST(RunScannerTest, FloodIsCutTerminatedAndTheChildIsNotLeftBlocked) {
    std::string marker = TempFile("scan_child_flood.done");

    ChildRun run = RunChild(ChildCommand("flood 4000000 \"" + marker + "\""));
    ASSERT_TRUE(run.started);
    EXPECT_GT(run.text.size(), 0u);
    EXPECT_LE(run.text.size(), SCAN_OUTPUT_MAX - 1);
    EXPECT_EQ(run.raw.back(), '\0') << "terminated inside the buffer";
    EXPECT_EQ(run.text.find_first_not_of('x'), std::string::npos);

    // Its next write fails once the runner let go of the pipe, so it ends.
    DWORD start = GetTickCount();
    while (GetFileAttributesA(marker.c_str()) == INVALID_FILE_ATTRIBUTES &&
           GetTickCount() - start < 10000)
        Sleep(20);
    EXPECT_NE(GetFileAttributesA(marker.c_str()), INVALID_FILE_ATTRIBUTES)
        << "the child is still blocked in its write";
    DeleteFileA(marker.c_str());
}

// A crash report, or what a crashing child wrote before, is no result. Seen
// at once: with a display, the platform's crash dialog holds the crashed
// child (CTest runs this on a virtual display too).
TEST(RunScannerTest, ChildThatCrashesGivesFalse) {
    const char* modes[] = {
        "crash",         // as our scanner would: its error mode set
        "crash-report",  // the platform's crash report goes into the pipe
        "crash-deep",    // a report that overfills it: the read comes early
        "overflow",
        "crash-after one",  // a line, then the crash
    };
    {
        SCOPED_TRACE("first");  // GoogleTest keeps a handle for its first trace
        RunChild(ChildCommand("out one"));
    }
    int before = CountOpenHandles();
    for (const char* mode : modes) {
        SCOPED_TRACE(mode);
        ChildRun run = RunChild(ChildCommand(mode));
        EXPECT_FALSE(run.started);
        EXPECT_LT(run.milliseconds, SCAN_WAIT_MS) << "the crash was not seen";
    }
    EXPECT_EQ(CountOpenHandles(), before);
}

// Once its output is taken a child has no reader any more: whatever of it
// still runs gets a short grace and is then ended, and the call returns at
// most that grace after the read.
TEST(RunScannerTest, NothingTheChildLeftRunningOutlivesTheCall) {
    struct Case {
        const char* mode;
        DWORD readAfterMs;  // at the latest
    };
    const Case cases[] = {
        {"hang-after", SCAN_WAIT_MS},      // it neither ends nor writes again
        {"late", SCAN_WAIT_MS},            // it writes again after the read
        {"grandchild", SCAN_WAIT_MS / 2},  // it ended; its grandchild holds the pipe
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::string idFile = TempFile(std::string("scan_child_") + c.mode + ".id");
        ChildRun run = RunChild(ChildCommand(std::string(c.mode) + " \"" + idFile + "\" one"));
        ASSERT_TRUE(run.started);
        EXPECT_EQ(run.text, "one\r\n");
        EXPECT_LE(run.milliseconds, c.readAfterMs + SCAN_GRACE_MS + SCAN_END_WAIT_MS + 500);
        ASSERT_TRUE(LeftItsId(idFile)) << "it did not get to hang";
        EXPECT_FALSE(StillRunning(idFile)) << "left running";
        DeleteFileA(idFile.c_str());
    }
}

// The pipe holds all that the read takes: the wait ends at once.
TEST(RunScannerTest, OneLargeWriteIsReadAtOnce) {
    std::string marker = TempFile("scan_child_flood_once.done");
    ChildRun run = RunChild(ChildCommand("flood-once 1048576 \"" + marker + "\""));
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.text, std::string(SCAN_OUTPUT_MAX - 1, 'x'));
    EXPECT_LT(run.milliseconds, SCAN_WAIT_MS / 2) << "waited although the pipe was full";
    DeleteFileA(marker.c_str());
}

TEST(RunScannerTest, LeavesNoHandleOpenOnEitherPath) {
    const std::string good = ChildCommand("out one");
    const std::string bad = "\"C:\\no such folder\\no-such-program.exe\"";
    RunChild(good);  // first calls may load what the platform keeps for good
    RunChild(bad);
    int before = CountOpenHandles();
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(RunChild(good).started);
        EXPECT_FALSE(RunChild(bad).started);
    }
    EXPECT_EQ(CountOpenHandles(), before);
}

TEST(HandleCountTest, CatchesALeakedHandle) {
    int before = CountOpenHandles();
    HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, GetCurrentThreadId());
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(CountOpenHandles(), before + 1);
    CloseHandle(thread);
    EXPECT_EQ(CountOpenHandles(), before);
}

}  // namespace

#include "scan/runner.h"

#include <windows.h>

#include "scan/child_process.h"

namespace {

constexpr DWORD POLL_SLICE_MS = 20;              // how late a full pipe may be noticed
constexpr DWORD READ_MAX = SCAN_OUTPUT_MAX - 1;  // room for the terminator

// Both ends are created inheritable; the read end is then withheld from the
// child. A child holding the read end keeps the pipe alive after we let go
// of it and blocks for ever in a write that no longer fits; without it, that
// write fails and the child can end. Asked to hold at least what one read
// takes, so that a full pipe is a full read.
bool CreateOutputPipe(HANDLE& readEnd, HANDLE& writeEnd) {
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), nullptr, TRUE};
    if (!CreatePipe(&readEnd, &writeEnd, &attributes, SCAN_OUTPUT_MAX)) return false;
    if (SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0)) return true;
    CloseHandle(readEnd);
    CloseHandle(writeEnd);
    return false;
}

// Bytes the pipe holds; `closed` when every write end is closed, so that no
// more can come. A failure that tells nothing is neither.
DWORD HeldBytes(HANDLE readEnd, bool& closed) {
    DWORD available = 0;
    closed = false;
    if (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr)) return available;
    closed = GetLastError() == ERROR_BROKEN_PIPE;
    return 0;
}

DWORD Less(DWORD value, DWORD reserve) { return value > reserve ? value - reserve : 0; }

struct Clock {
    DWORD start;
    DWORD Elapsed() const { return GetTickCount() - start; }
    // What is left of `limitMs` from the start, 0 once it has passed.
    DWORD Left(DWORD limitMs) const {
        DWORD elapsed = Elapsed();
        return elapsed < limitMs ? limitMs - elapsed : 0;
    }
};

enum class Outcome { READY, TIMED_OUT, CRASHED };

// Waits until the pipe holds `enough` bytes, no more can come, or the child
// has ended; or until `limitMs` from the start. A blocking read could wait
// for ever on a child that neither writes nor ends, and a thread to abandon
// it would outlive the call; so the pipe is polled between short waits on
// the child, whose end is seen at once. A crashed child held by a debugger
// would neither write nor end: it is seen as crashed at once.
Outcome AwaitOutput(HANDLE readEnd, const ChildProcess& child, DWORD enough, const Clock& clock,
                    DWORD limitMs, bool& childEnded) {
    for (;;) {
        bool closed;
        if (HeldBytes(readEnd, closed) >= enough || closed || childEnded) return Outcome::READY;
        if (HeldByDebugger(child)) return Outcome::CRASHED;
        DWORD left = clock.Left(limitMs);
        if (left == 0) return Outcome::TIMED_OUT;
        childEnded = AwaitEnd(child, left < POLL_SLICE_MS ? left : POLL_SLICE_MS);
    }
}

// The one read, of what the pipe holds now: once the child has ended, a
// process it started may still hold the pipe, and a read of an empty pipe
// would wait for that one.
void TakeOutput(HANDLE readEnd, ScanOutput& output) {
    for (char& byte : output) byte = '\0';
    bool closed;
    if (HeldBytes(readEnd, closed) == 0) return;
    DWORD bytesRead = 0;
    ReadFile(readEnd, output, READ_MAX, &bytesRead, nullptr);
}

// The output has been taken and its reader is gone: a child still running
// gets a short grace to end by itself (inside the call's bound), then it
// and whatever it started are ended. True when it ended by an exception.
bool Settle(const ChildProcess& child, const Clock& clock, DWORD giveUpMs) {
    DWORD grace = clock.Left(Less(giveUpMs, SCAN_END_WAIT_MS));
    AwaitEnd(child, grace < SCAN_GRACE_MS ? grace : SCAN_GRACE_MS);
    bool crashed = EndedByException(child) || HeldByDebugger(child);
    EndChild(child, SCAN_END_WAIT_MS);
    return crashed;
}

}  // namespace

bool RunScanner(wchar_t* commandLine, ScanOutput& output, uint32_t giveUpMs) {
    HANDLE readEnd, writeEnd;
    if (!CreateOutputPipe(readEnd, writeEnd)) return false;

    ChildProcess child;
    bool started = StartChild(commandLine, writeEnd, child);
    Clock clock{GetTickCount()};
    // The child holds its own copy of the write end; ours must go now, so
    // that the pipe ends once the child has ended.
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return false;
    }

    // Room is kept at the end of the bound for a grace and for ending.
    const DWORD outputLimit = Less(giveUpMs, SCAN_GRACE_MS + SCAN_END_WAIT_MS);
    bool childEnded = false;
    Outcome outcome = AwaitOutput(readEnd, child, READ_MAX, clock, SCAN_WAIT_MS, childEnded);
    if (outcome == Outcome::TIMED_OUT)
        outcome = AwaitOutput(readEnd, child, 1, clock, outputLimit, childEnded);
    bool taken = outcome == Outcome::READY;
    if (taken) TakeOutput(readEnd, output);
    CloseHandle(readEnd);
    bool crashed = false;
    if (taken)
        crashed = Settle(child, clock, giveUpMs);
    else
        EndChild(child, SCAN_END_WAIT_MS);
    CloseChild(child);
    return taken && !crashed;
}

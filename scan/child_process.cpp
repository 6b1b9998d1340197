#include "scan/child_process.h"

namespace {

constexpr DWORD STARTUP_FLAGS = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
constexpr UINT ENDED_EXIT_CODE = 0xDEAD;  // of a child we ended; not an exception
constexpr DWORD SEVERITY_SHIFT = 30;
constexpr DWORD EXCEPTION_SEVERITY = 3;
constexpr DWORD POLL_SLICE_MS = 10;

// Killed with its last handle too, should the caller never get to end it.
HANDLE CreateKillingJob() {
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (!job) return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits)))
        return job;
    CloseHandle(job);
    return nullptr;
}

bool CreateSuspended(wchar_t* commandLine, HANDLE output, ChildProcess& child) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTUP_FLAGS;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = nullptr;
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION process = {};
    // Handle inheritance is on because the child could not use `output` otherwise, so that handle
    // must be inheritable. CreateProcessW may write to the command line, which therefore has to be
    // a modifiable buffer.
    if (!CreateProcessW(nullptr, commandLine, nullptr, nullptr, TRUE,
                        CREATE_NEW_CONSOLE | CREATE_SUSPENDED, nullptr, nullptr, &startup,
                        &process))
        return false;
    child.process = process.hProcess;
    child.thread = process.hThread;
    return true;
}

// Some process of the job still runs; false too when that cannot be told.
bool JobStillRuns(HANDLE job) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
    if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting,
                                   sizeof(accounting), nullptr))
        return false;
    return accounting.ActiveProcesses > 0;
}

}  // namespace

static_assert(sizeof(STARTUPINFOW) == 68);

// Suspended until it is in the job, so that nothing it starts escapes it.
bool StartChild(wchar_t* commandLine, HANDLE output, ChildProcess& child) {
    child = ChildProcess{};
    if (!CreateSuspended(commandLine, output, child)) return false;
    child.job = CreateKillingJob();
    // A job the child could not join is dropped, so that a non-null `job` means the child is in
    // it; EndChild relies on this.
    if (child.job && !AssignProcessToJobObject(child.job, child.process)) {
        CloseHandle(child.job);
        child.job = nullptr;
    }
    // ResumeThread returns the previous suspend count, or -1 on failure. A child that cannot be
    // resumed would stay suspended, so it is ended and its handles closed.
    if (ResumeThread(child.thread) != static_cast<DWORD>(-1)) return true;
    TerminateProcess(child.process, ENDED_EXIT_CODE);
    WaitForSingleObject(child.process, POLL_SLICE_MS);
    CloseChild(child);
    return false;
}

bool AwaitEnd(const ChildProcess& child, DWORD waitMs) {
    return WaitForSingleObject(child.process, waitMs) != WAIT_TIMEOUT;
}

bool EndedByException(const ChildProcess& child) {
    DWORD status = STILL_ACTIVE;
    if (!GetExitCodeProcess(child.process, &status) || status == STILL_ACTIVE) return false;
    // The top two bits decide: 0xC0000005, an access violation, gives 3, while ENDED_EXIT_CODE
    // gives 0.
    return (status >> SEVERITY_SHIFT) == EXCEPTION_SEVERITY;
}

bool HeldByDebugger(const ChildProcess& child) {
    BOOL present = FALSE;
    return CheckRemoteDebuggerPresent(child.process, &present) && present;
}

// Ending is asynchronous; the waits are bounded so that it cannot hold the
// caller either.
void EndChild(const ChildProcess& child, DWORD waitMs) {
    DWORD start = GetTickCount();
    if (!child.job) {
        if (TerminateProcess(child.process, ENDED_EXIT_CODE))
            WaitForSingleObject(child.process, waitMs);
        return;
    }
    if (!TerminateJobObject(child.job, ENDED_EXIT_CODE)) return;
    // This wait covers the child alone; what it started is visible just through the job's count,
    // polled in the time left. The unsigned difference survives a tick wrap: from 0xFFFFFFF0 to
    // 0x10 is 32 ms.
    WaitForSingleObject(child.process, waitMs);
    while (JobStillRuns(child.job) && GetTickCount() - start < waitMs) Sleep(POLL_SLICE_MS);
}

// Resetting the struct makes a second call do nothing.
void CloseChild(ChildProcess& child) {
    if (child.thread) CloseHandle(child.thread);
    if (child.process) CloseHandle(child.process);
    if (child.job) CloseHandle(child.job);
    child = ChildProcess{};
}

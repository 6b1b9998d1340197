// The scanner's process, started in a job of its own so that it and every
// process it starts can be ended together: nothing the command started may
// outlive it.
#pragma once

#include <windows.h>

struct ChildProcess {
    HANDLE process = nullptr;
    HANDLE thread = nullptr;
    HANDLE job = nullptr;  // null where the platform refused one (see StartChild)
};

// Starts `commandLine` hidden, in a console of its own, with `output` as its
// standard output and standard error and no standard input. Where the host
// itself lies in a job that allows no job inside it, the child runs without
// one and only it can be ended. False when it was not started.
bool StartChild(wchar_t* commandLine, HANDLE output, ChildProcess& child);

// Waits up to `waitMs` for the child to end; true when it has (or the wait
// failed, which leaves nothing to wait for).
bool AwaitEnd(const ChildProcess& child, DWORD waitMs);

// The child has ended by an unhandled exception (a status of the error
// severity: access violation, stack overflow, ...), not by exiting.
bool EndedByException(const ChildProcess& child);

// A debugger holds the child: the platform's crash handler attaches one to
// a process that crashed (Wine's shows its crash dialog so, and the process
// stays until the dialog is closed). Nobody debugs the scanner under a host.
bool HeldByDebugger(const ChildProcess& child);

// Ends the child and whatever it started that still runs, then waits up to
// `waitMs` for them to be gone. A child that has ended is left as it is.
void EndChild(const ChildProcess& child, DWORD waitMs);

// Closes the child's handles (and its job, which ends what is left in it).
void CloseChild(ChildProcess& child);

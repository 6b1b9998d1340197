// The library-load notification. The module has nothing to set up or tear
// down, so every reason succeeds.
#include <windows.h>

extern "C" BOOL WINAPI ModuleEntry(HINSTANCE, DWORD, LPVOID) { return TRUE; }

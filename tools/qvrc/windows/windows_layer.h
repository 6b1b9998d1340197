// What the Windows layer supplies to the plain-C++ core: the ANSI code
// page for UTF-16 text and the platform's hash functions. main.cpp
// includes this once; each puts itself in use before main runs.
#pragma once

#include "windows/ansi_windows.h"
#include "windows/digest_windows.h"

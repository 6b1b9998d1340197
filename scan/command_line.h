// The scanner's command line, in UTF-16 for the wide start of the scanner.
#pragma once

#include <cstdint>

#include "host/interface_limits.h"
#include "scan/module_path.h"

constexpr wchar_t SCAN_SCANNER_PATH[] = L"qvr\\qvrc.exe";  // beside the module
constexpr wchar_t SCAN_OPTION_ERRORS[] = L" -showerrors:no";
constexpr wchar_t SCAN_OPTION_ENTROPY[] = L" -showentropy:yes";

// The host's path as the command takes it out of the data record: at most
// the whole payload (one without a NUL is cut at its end) and a NUL, in the
// host's ANSI code page.
typedef char FilePath[GATE_DATA_PAYLOAD + 1];

// The same path in UTF-16. No code page gives more UTF-16 units than bytes
// (a byte is at most one character, a surrogate pair takes four bytes).
typedef wchar_t WideFilePath[GATE_DATA_PAYLOAD + 1];

// Characters of a text constant, its NUL left out.
template <uint32_t N>
constexpr uint32_t TextLength(const wchar_t (&)[N]) {
    return N - 1;
}

// Quoting may double every character of the file path (a backslash before
// a double quote or at the end, a double quote escaped).
constexpr uint32_t SCAN_COMMAND_LONGEST =
    1 + (MODULE_PATH_MAX - 1) + TextLength(SCAN_SCANNER_PATH) + 1 + 2 + 2 * GATE_DATA_PAYLOAD +
    1 +  // a path of the whole payload, all doubled
    TextLength(SCAN_OPTION_ERRORS) + TextLength(SCAN_OPTION_ENTROPY) + 1;
constexpr uint32_t COMMAND_LINE_MAX = 1024;  // characters
static_assert(SCAN_COMMAND_LONGEST <= COMMAND_LINE_MAX, "every append below needs no length test");

typedef wchar_t CommandLine[COMMAND_LINE_MAX];

// Appends `argument` in double quotes so that the platform's command-line
// rules give it back unchanged: backslashes before a double quote and at
// the end are doubled, a double quote is escaped as \".
void AppendQuotedArgument(wchar_t* destination, const wchar_t* argument);

// The host's path in UTF-16, converted once from the ANSI code page, so that
// its characters are quoted as characters: a trail byte of a double-byte
// character (0x5C in code page 932) is no backslash. False when it does not
// convert.
bool WidenFilePath(const FilePath& filePath, WideFilePath& widePath);

// "<folder>qvr\qvrc.exe" "<file path>" -showerrors:no -showentropy:yes
// `filePath` is terminated inside its buffer (TakeFilePath sees to that).
// False when the path does not convert.
bool BuildScannerCommand(CommandLine& commandLine, const ModuleFolder& folder,
                         const FilePath& filePath);

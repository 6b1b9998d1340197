// The scanner's arguments from its wide command line, split here rather
// than by the shell's library, whose import alone costs more than a scan.
// The rules are the platform's documented ones for C programs:
// - the program's name ends at the first blank outside quotes; its quotes
//   are dropped and its backslashes are plain characters;
// - the other arguments are separated by blanks (space or tab) outside
//   quotes; a quote opens or closes a quoted part;
// - 2n backslashes before a quote give n backslashes, and the quote opens
//   or closes; 2n + 1 give n backslashes and a literal quote; backslashes
//   before anything else stay as they are;
// - inside a quoted part, two quotes give one literal quote.
#pragma once

#include <string>
#include <vector>

namespace qvrc {

namespace command_line {

inline bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// The program's name from `at`; leaves `at` after it.
inline std::wstring ProgramName(const std::wstring& line, size_t& at) {
    std::wstring name;
    bool quoted = false;
    for (; at < line.size() && (quoted || !IsBlank(line[at])); ++at) {
        if (line[at] == L'"')
            quoted = !quoted;
        else
            name += line[at];
    }
    return name;
}

// The backslashes from `at` and what they do to a quote behind them, if
// any; leaves `at` at the first character after them.
inline void Backslashes(const std::wstring& line, size_t& at, std::wstring& argument,
                        bool& literalQuote) {
    size_t count = 0;
    for (; at < line.size() && line[at] == L'\\'; ++at) ++count;
    bool beforeQuote = at < line.size() && line[at] == L'"';
    argument.append(beforeQuote ? count / 2 : count, L'\\');
    literalQuote = beforeQuote && count % 2 == 1;
}

// One argument from `at` (not a blank); leaves `at` after it.
inline std::wstring Argument(const std::wstring& line, size_t& at) {
    std::wstring argument;
    bool quoted = false;
    while (at < line.size() && (quoted || !IsBlank(line[at]))) {
        wchar_t c = line[at];
        bool literalQuote = false;
        if (c == L'\\') {
            Backslashes(line, at, argument, literalQuote);
            if (literalQuote) argument += line[at++];
        } else if (c == L'"' && quoted && at + 1 < line.size() && line[at + 1] == L'"') {
            argument += L'"';
            at += 2;
        } else if (c == L'"') {
            quoted = !quoted;
            ++at;
        } else {
            argument += c;
            ++at;
        }
    }
    return argument;
}

}  // namespace command_line

// The program's name first, then each argument.
inline std::vector<std::wstring> SplitCommandLine(const std::wstring& line) {
    std::vector<std::wstring> arguments;
    size_t at = 0;
    arguments.push_back(command_line::ProgramName(line, at));
    for (;;) {
        while (at < line.size() && command_line::IsBlank(line[at])) ++at;
        if (at >= line.size()) return arguments;
        arguments.push_back(command_line::Argument(line, at));
    }
}

}  // namespace qvrc

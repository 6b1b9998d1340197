/*
 * Text helpers for report lines: they format counts and hexadecimal values, and bound and clean
 * text so that one long or binary name cannot spoil a line.
 */
#include "report.h"

#include <cctype>
#include <cstdio>

namespace qvrc {

std::string Hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

std::string Plural(uint64_t count, const char* noun) {
    std::string word = noun;
    if (count != 1) {
        // "entry" becomes "entrie" here and "entries" below.
        if (word.size() > 1 && word.back() == 'y') word = word.substr(0, word.size() - 1) + "ie";
        word += 's';
    }
    return std::to_string(count) + " " + word;
}

std::string JoinLimited(const std::vector<std::string>& names, size_t limit,
                        const char* separator) {
    std::string joined;
    for (const std::string& name : names) {
        std::string next = joined.empty() ? name : joined + separator + name;
        // The limit covers the names, not the dots: "ab", "cd", "ef" with limit 5 give "ab cd
        // ...", and a first name over the limit gives "..." alone.
        if (next.size() > limit) return joined + (joined.empty() ? "..." : std::string(separator) + "...");
        joined = next;
    }
    return joined;
}

std::string Printable(const std::string& text, size_t limit) {
    std::string printable;
    for (unsigned char c : text) {
        if (printable.size() >= limit) return printable + "...";
        printable += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    return printable;
}

std::string Lower(std::string text) {
    // tolower is undefined for negative values, which a plain char above 0x7F can be.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace qvrc

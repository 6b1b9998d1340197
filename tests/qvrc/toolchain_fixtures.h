// The fixtures that real toolchains built into the build folder, and the
// scanner's lines for them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "built_fixtures.h"
#include "scan_text.h"

namespace toolchain {

using Bytes = std::vector<uint8_t>;

// Splits the scanner's text at "\r\n" and drops the terminators. Anything after the last "\r\n" is
// not returned.
inline std::vector<std::string> ScanLines(const Bytes& bytes) {
    std::string text = Scan(bytes);
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

// "..." in an expected line stands for any text.
inline bool Matches(const std::string& line, const std::string& expected) {
    size_t cut = expected.find("...");
    if (cut == std::string::npos) return line == expected;
    std::string head = expected.substr(0, cut), rest = expected.substr(cut + 3);
    if (line.compare(0, head.size(), head) != 0) return false;
    // Tries every length for the gap, including none and the whole remainder, hence <=. For "abc"
    // against "a...c", "bc" fails and "c" matches. The recursion handles further gaps in rest.
    for (size_t at = head.size(); at <= line.size(); ++at)
        if (Matches(line.substr(at), rest)) return true;
    return false;
}

// The first expected line must match the first output line; the others may match anywhere, and
// extra output is allowed. expected must not be empty, as expected[0] is read unchecked.
inline void ExpectLines(const Bytes& bytes, const std::vector<std::string>& expected) {
    std::vector<std::string> lines = ScanLines(bytes);
    std::string shown;
    for (const std::string& line : lines) shown += line + "\n";
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(Matches(lines[0], expected[0])) << shown;
    for (const std::string& e : expected) {
        bool found = false;
        for (const std::string& line : lines) found |= Matches(line, e);
        EXPECT_TRUE(found) << "missing: " << e << "\n" << shown;
    }
}

}  // namespace toolchain

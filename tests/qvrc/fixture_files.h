// The fixtures that real toolchains built into the build folder, and the
// scanner's lines for them.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scan.h"
#include "test_paths.h"

namespace fixtures {

using Bytes = std::vector<uint8_t>;

inline Bytes Fixture(const std::string& name) {
    // BinaryFolder() must end in a separator, as the relative part is appended directly. Binary
    // mode keeps Windows from translating line ends inside the programs.
    std::ifstream in(BinaryFolder() + "..\\fixtures\\" + name, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Records the failure and still returns the empty bytes, so callers that index into them must
    // check the size first.
    EXPECT_FALSE(bytes.empty()) << name << " was not built";
    return bytes;
}

inline std::vector<std::string> ScanLines(const Bytes& bytes) {
    qvrc::MemorySource source(bytes);
    qvrc::ScanOutput output = qvrc::ScanSource(source, "file", {});
    std::vector<std::string> lines;
    // Text after the last CR LF is not returned: "a\r\nb" gives just "a".
    for (size_t at = 0, end; (end = output.text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(output.text.substr(at, end - at));
    return lines;
}

// An expected line ending in "..." matches any line that starts with it.
inline bool Matches(const std::string& line, const std::string& expected) {
    // The size test comes first because size() - 3 would wrap on shorter text.
    if (expected.size() >= 3 && expected.compare(expected.size() - 3, 3, "...") == 0)
        return line.rfind(expected.substr(0, expected.size() - 3), 0) == 0;
    return line == expected;
}

// Needs at least one expected line, as expected[0] is read unconditionally. Beyond the first,
// order does not matter.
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

}  // namespace fixtures

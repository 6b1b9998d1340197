// The lines expected of the family's real files: the first line, then lines
// that must follow it, with no problem among them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expect_lines.h"

namespace media {

struct Lines {
    const char* file;                // "media/NAME"
    std::vector<std::string> lines;  // "..." stands for any text
};

inline void ExpectNamedWithTheirLines(const std::vector<Lines>& cases) {
    for (const Lines& c : cases) {
        SCOPED_TRACE(c.file);
        expect::Bytes bytes = BuiltFixture(c.file);
        ASSERT_FALSE(bytes.empty()) << "fixture missing";
        expect::ExpectLines(bytes, c.lines);
        std::string text = Scan(bytes);
        EXPECT_EQ(text.find("problem:"), std::string::npos) << text;
    }
}

}  // namespace media

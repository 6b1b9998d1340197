// Real tools' files damaged where their formats can tell (each family's
// damaged-* fixtures): every one gives a problem line, and the output keeps
// within the limits of a scan's lines, never a crash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "built_fixtures.h"
#include "scan_text.h"

namespace {

TEST(DamagedFilesTest, DamagedRealFilesGiveAProblemLineWithinTheLimits) {
    std::vector<fixtures::Fixture> variants = LaidOutStartingWith("", "damaged-");
    ASSERT_GE(variants.size(), 20u);
    for (const fixtures::Fixture& variant : variants) {
        SCOPED_TRACE(variant.name);
        std::string text = Scan(variant.bytes);
        EXPECT_NE(text.find("\r\nproblem: "), std::string::npos) << text;
        size_t lines = 0, start = 0;
        for (size_t end; (end = text.find("\r\n", start)) != std::string::npos;
             start = end + 2, ++lines)
            EXPECT_LE(end - start, qvrc::MAX_LINE_LENGTH);
        EXPECT_LE(lines, qvrc::MAX_OUTPUT_LINES);
        EXPECT_EQ(start, text.size());
    }
}

}  // namespace

// The recogniser list's order: strong marks first, guesses after them,
// text last.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/recognisers.h"

namespace {

// One walk over the table checks names and order together. The flag flips at the first Guess and
// never flips back, so a strong entry anywhere after that fails.
TEST(RecognisersTest, MarksComeBeforeGuessesAndTextIsLast) {
    // ASSERT rather than EXPECT, because with a count of zero the index of the last entry below
    // would wrap around.
    ASSERT_GT(qvrc::RECOGNISER_COUNT, 1u);
    std::set<std::string> names;
    bool guessing = false;
    for (size_t i = 0; i < qvrc::RECOGNISER_COUNT; ++i) {
        const qvrc::Recogniser& r = qvrc::RECOGNISERS[i];
        SCOPED_TRACE(r.name);
        EXPECT_TRUE(names.insert(r.name).second) << "named twice";
        if (r.strength == qvrc::Strength::Guess)
            guessing = true;
        else
            EXPECT_FALSE(guessing) << "a strong mark after a guess is never tried before it";
    }
    EXPECT_EQ(std::string(qvrc::RECOGNISERS[qvrc::RECOGNISER_COUNT - 1].name), "text");
}

}  // namespace

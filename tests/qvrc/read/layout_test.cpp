// The record fields and the Reader's whole and zero-filled reads of a
// record, on bytes laid out by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "read/byte_source.h"
#include "read/layout.h"
#include "read/reader.h"

namespace {

using qvrc::Reader;

struct Record {
    qvrc::Le16 little;
    qvrc::Be16 big;
    qvrc::Either32 either;
};
static_assert(sizeof(Record) == 8);

const std::vector<uint8_t> BYTES = {0x01, 0x02, 0x01, 0x02, 0x0A, 0x0B, 0x0C, 0x0D};

TEST(Layout, FieldsReadTheStoredBytesInTheirOrder) {
    qvrc::MemorySource source(BYTES);
    Reader file(source);
    Record record;
    ASSERT_TRUE(file.Read(0, record));
    EXPECT_EQ(record.little.Value(), 0x0201);
    EXPECT_EQ(record.big.Value(), 0x0102);
    EXPECT_EQ(record.either.Value(false), 0x0D0C0B0Au);
    EXPECT_EQ(record.either.Value(true), 0x0A0B0C0Du);
}

TEST(Layout, ARecordCutShortReadsWholeOrZeroFilled) {
    struct Case {
        uint64_t offset;
        bool whole;
        size_t held;
        uint16_t little;  // what the zero-filled read holds
    };
    const Case cases[] = {
        {0, true, 8, 0x0201},  {1, false, 7, 0x0102},  // the either field lacks its last byte
        {7, false, 1, 0x000D}, {8, false, 0, 0},      {100, false, 0, 0},
    };
    qvrc::MemorySource source(BYTES);
    Reader file(source);
    for (const Case& c : cases) {
        Record record;
        EXPECT_EQ(file.Read(c.offset, record), c.whole) << c.offset;
        if (!c.whole) {
            EXPECT_EQ(record.little.Value(), 0) << c.offset;  // zeroed, all of it
        }
        EXPECT_EQ(file.ReadZeroFilled(c.offset, record), c.held) << c.offset;
        EXPECT_EQ(record.little.Value(), c.little) << c.offset;
    }
    Record tail;
    file.ReadZeroFilled(1, tail);
    EXPECT_EQ(tail.either.Value(true), 0x0B0C0D00u);
}

}  // namespace

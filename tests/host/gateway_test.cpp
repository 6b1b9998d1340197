#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fake_host.h"

namespace {

constexpr uint32_t kCookie = 0xC0DEC0DE;
constexpr int32_t kAnswer = 0x2A;  // what the fake host returns by default

constexpr uint32_t A = 0x11111111, B = 0x22222222, C = 0x33333333, D = 0x44444444, E = 0x55555555,
                   H = 0x88888888, I = 0x99999999;
constexpr uint64_t W = 0x8877665544332211ull, W2 = 0x0F0E0D0C0B0A0908ull;
constexpr uint64_t ALL_ONES = ~0ull;

const char kTitle[] = "title";
const char kText[] = "text";
const char* const kLines[] = {"one", "two", "three"};
const uint32_t kBlock[4] = {0xB0B0B0B0, 0xB1B1B1B1, 0xB2B2B2B2, 0xB3B3B3B3};

uint32_t Address(const void* p) { return GateAddress(p); }

// What a wrapper hands back: its return value and, for wrappers with an
// out-parameter, what ended up there.
struct Outcome {
    int64_t value;
    int64_t out = 0;
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
    *os << "{value " << std::hex << o.value << ", out " << o.out << "}";
}

struct WrapperCase {
    std::string name;
    std::function<Outcome()> call;
    Image sent;                         // the record as the host receives it
    Outcome quiet;                      // host answers kAnswer, writes nothing
    std::vector<HostWrite> hostWrites;  // the host fields it writes, if any
    Outcome written;                    // ... and after it wrote them
    Outcome noHost;                     // no request function at all
    int32_t answer = kAnswer;
};

Outcome Returned(int64_t value) { return {value}; }
Outcome HostResult(int32_t answer = kAnswer) { return {answer}; }

Image Record(uint32_t size, uint32_t kind) { return Image(size, kind, kCookie); }

HostWrite Write(uint32_t offset, uint64_t value, int width) {
    return {offset, LittleEndian(value, width)};
}

// Kind 20 rows differ only in sub-code, fields, flags and what they return.
WrapperCase Control(std::string name, std::function<int64_t()> call, uint32_t subCode,
                    uint64_t value64, uint32_t flags, uint32_t value, uint32_t extra) {
    Image sent = Record(52, 20)
                     .U32(12, subCode)
                     .U64(16, value64)
                     .U32(24, flags)
                     .U32(28, value)
                     .U32(32, extra);
    auto wrapped = [call] { return Outcome{call()}; };
    return {name, wrapped, sent, HostResult(), {}, HostResult(), HostResult(GATE_NO_HOST)};
}

// 36 and 37 succeed only on an exact 0, then hand back their second parameter.
WrapperCase Checked(std::string name, std::function<int64_t()> call, uint32_t subCode,
                    uint32_t flags) {
    WrapperCase row = Control(name, call, subCode, W, flags, B, C);
    row.answer = 0;
    row.quiet = row.written = Returned(B);
    row.noHost = Returned(0);
    return row;
}

std::vector<WrapperCase> AllWrappers() {
    static GateDataRecord data;
    static GateKind2Record text;
    static uint32_t slot, inOut;
    static int32_t flag;
    const HostWrite answer48 = Write(48, 0x9A9A9A9A, 4);

    std::vector<WrapperCase> rows = {
        {"GateKind0",
         [] { return HostResult(GateKind0()); },
         Record(12, 0),
         HostResult(),
         {},
         HostResult(),
         HostResult(GATE_NO_HOST)},
        {"GateGetData",
         [] {
             data = {};
             return HostResult(GateGetData(&data));
         },
         Record(312, 1),
         HostResult(),
         {},
         HostResult(),
         HostResult(GATE_NO_HOST)},
        {"GateKind2SetText",
         [] {
             text = {};
             return HostResult(GateKind2SetText(&text, "hello"));
         },
         Record(32, 2).Text(12, "hello"),
         HostResult(),
         {},
         HostResult(),
         HostResult(GATE_NO_HOST)},
        {"GateKind3Query",
         [] { return Returned(GateKind3Query(A)); },
         Record(20, 3).U32(12, A),
         Returned(0),
         {Write(16, 0xA3A3A3A3, 4)},
         Returned(0xA3A3A3A3),
         Returned(0)},
        {"GateKind4",
         [] { return HostResult(GateKind4(A)); },
         Record(16, 4).U32(12, A),
         HostResult(),
         {},
         HostResult(),
         HostResult(GATE_NO_HOST)},
        {"GateKind5",
         [] { return HostResult(GateKind5()); },
         Record(12, 5),
         HostResult(),
         {},
         HostResult(),
         HostResult(GATE_NO_HOST)},
        {"GateKind6",
         [] { return HostResult(GateKind6(W, B, C)); },
         Record(28, 6).U64(12, W).U32(20, C).U32(24, B),
         HostResult(),
         {},
         HostResult(),
         HostResult(GATE_NO_HOST)},
        {"GateKind7",
         [] { return HostResult(GateKind7(W, B, C)); },
         Record(28, 7).U64(12, W).U32(20, C).U32(24, B),
         HostResult(),
         {},
         HostResult(),
         HostResult(GATE_NO_HOST)},
        {"GateMessage",
         [] { return HostResult(GateMessage(kTitle, kText)); },
         Record(20, 8).U32(12, Address(kTitle)).U32(16, Address(kText)),
         HostResult(),
         {},
         HostResult(),
         HostResult(GATE_NO_HOST)},
        {"GateList",
         [] {
             slot = 0xDEADBEEF;
             return Outcome{GateList(kTitle, kLines, 3, D, kBlock, &slot), slot};
         },
         Record(52, 9)
             .U32(12, Address(kTitle))
             .U32(16, Address(kLines))
             .U32(20, 3)
             .U32(24, D)
             .U32(32, kBlock[0])
             .U32(36, kBlock[1])
             .U32(40, kBlock[2])
             .U32(44, kBlock[3]),
         {kAnswer, 0},
         {answer48},
         {kAnswer, 0x9A9A9A9A},
         {GATE_NO_HOST, 0}},
        {"GateList without block or slot",
         [] { return HostResult(GateList(kTitle, kLines, 3, D, nullptr, nullptr)); },
         Record(52, 9).U32(12, Address(kTitle)).U32(16, Address(kLines)).U32(20, 3).U32(24, D),
         HostResult(),
         {answer48},
         HostResult(),
         HostResult(GATE_NO_HOST)},
        {"GateKind10",
         [] {
             slot = 0xDEADBEEF;
             return Outcome{GateKind10(A, B, C, D, E, kBlock, &slot, H, I), slot};
         },
         Record(60, 10)
             .U32(12, A)
             .U32(16, B)
             .U32(20, C)
             .U32(24, D)
             .U32(28, E)
             .U32(32, kBlock[0])
             .U32(36, kBlock[1])
             .U32(40, kBlock[2])
             .U32(44, kBlock[3])
             .U32(52, H)
             .U32(56, I),
         {kAnswer, 0},
         {answer48},
         {kAnswer, 0x9A9A9A9A},
         {GATE_NO_HOST, 0}},
        {"GateKind10 without block",
         [] {
             slot = 0xDEADBEEF;
             return Outcome{GateKind10(A, B, C, D, E, nullptr, &slot, H, I), slot};
         },
         Record(60, 10).U32(12, A).U32(16, B).U32(20, C).U32(24, D).U32(28, E).U32(52, H).U32(56,
                                                                                              I),
         {kAnswer, 0},
         {answer48},
         {kAnswer, 0x9A9A9A9A},
         {GATE_NO_HOST, 0}},
        {"GateKind11",
         [] { return HostResult(GateKind11(A, B, C)); },
         Record(24, 11).U32(12, A).U32(16, B).U32(20, C),
         HostResult(),
         {},
         HostResult(),
         HostResult(GATE_NO_HOST)},
        {"GateWaitShow",
         [] { return HostResult(GateWaitShow(kText)); },
         Record(16, 12).U32(12, Address(kText)),
         HostResult(),
         {},
         HostResult(),
         HostResult(GATE_NO_HOST)},
        {"GateWaitClose",
         [] { return HostResult(GateWaitClose()); },
         Record(12, 13),
         HostResult(),
         {},
         HostResult(),
         HostResult(GATE_NO_HOST)},
        {"GateKind14",
         [] { return HostResult(GateKind14()); },
         Record(12, 14),
         HostResult(),
         {},
         HostResult(),
         HostResult(GATE_NO_HOST)},
        {"GateKind15",
         [] { return HostResult(GateKind15(A)); },
         Record(16, 15).U32(12, A),
         HostResult(),
         {},
         HostResult(),
         HostResult(GATE_NO_HOST)},
        {"GateKind16Exchange",
         [] {
             inOut = 0x16161616;
             return Outcome{GateKind16Exchange(A, B, C, D, &inOut), inOut};
         },
         Record(32, 16).U32(12, A).U32(16, B).U32(20, C).U32(24, D).U32(28, 0x16161616),
         {kAnswer, 0x16161616},
         {Write(28, 0x61616161, 4)},
         {kAnswer, 0x61616161},
         {GATE_NO_HOST, 0x16161616}},
        {"GateKind17",
         [] { return HostResult(GateKind17(A, B)); },
         Record(20, 17).U32(12, A).U32(16, B),
         HostResult(),
         {},
         HostResult(),
         HostResult(GATE_NO_HOST)},
        {"GateKind18Query",
         [] { return Returned(GateKind18Query(A, B)); },
         Record(24, 18).U32(12, A).U32(16, B),
         Returned(0),
         {Write(20, 0xA8A8A8A8, 4)},
         Returned(0xA8A8A8A8),
         Returned(0)},
        {"GateKind19Range",
         [] { return HostResult(GateKind19Range(W, W2)); },
         Record(28, 19).U64(12, W).U64(20, W2),
         HostResult(),
         {},
         HostResult(),
         HostResult(GATE_NO_HOST)},
        {"GateKind19AllOnes",
         [] { return HostResult(GateKind19AllOnes()); },
         Record(28, 19).U64(12, ALL_ONES).U64(20, ALL_ONES),
         HostResult(),
         {},
         HostResult(),
         HostResult(GATE_NO_HOST)},
        {"GateKind21Query",
         [] { return Returned(GateKind21Query(W)); },
         Record(28, 21).U64(12, W).U64(20, ALL_ONES),
         Returned(-1),
         {Write(20, W2, 8)},
         Returned(W2),
         Returned(-1)},
        {"GateKind22Query",
         [] { return Returned(GateKind22Query(W)); },
         Record(28, 22).U64(12, W).U64(20, ALL_ONES),
         Returned(-1),
         {Write(20, W2, 8)},
         Returned(W2),
         Returned(-1)},
        {"GateKind23Query",
         [] { return Returned(GateKind23Query(A, W, C, D, E)); },
         Record(44, 23).U32(12, A).U64(16, W).U32(24, C).U32(28, D).U32(32, E).U64(36, ALL_ONES),
         Returned(-1),
         {Write(36, W2, 8)},
         Returned(W2),
         Returned(-1)},
        {"GateKind23Default",
         [] { return Returned(GateKind23Default()); },
         Record(44, 23).U32(12, 1).U64(36, ALL_ONES),
         Returned(-1),
         {Write(36, W2, 8)},
         Returned(W2),
         Returned(-1)},
        {"GateKind24",
         [] { return HostResult(GateKind24(W, B, 0xEE)); },
         Record(25, 24).U64(12, W).U32(20, B).U8(24, 0xEE),
         HostResult(),
         {},
         HostResult(),
         HostResult(GATE_NO_HOST)},

        Control(
            "GateKind20Sub1", [] { return GateKind20Sub1(W, B); }, 1, W, 0, B, 0),
        Control(
            "GateKind20Sub1Bit1", [] { return GateKind20Sub1Bit1(W, B); }, 1, W, 2, B, 0),
        Control(
            "GateKind20Sub2", [] { return GateKind20Sub2(W, B); }, 2, W, 1, B, 0),
        Control(
            "GateKind20Sub2Bit1", [] { return GateKind20Sub2Bit1(W, B); }, 2, W, 3, B, 0),
        Control(
            "GateKind20Sub3", [] { return GateKind20Sub3(W); }, 3, W, 1, 0, 0),
        Control(
            "GateKind20Sub3Bit1", [] { return GateKind20Sub3Bit1(W); }, 3, W, 3, 0, 0),
        Control(
            "GateKind20Sub4", [] { return GateKind20Sub4(W); }, 4, W, 0, 0, 0),
        Control(
            "GateKind20Sub4Bit1", [] { return GateKind20Sub4Bit1(W); }, 4, W, 2, 0, 0),
        Control(
            "GateKind20Sub5", [] { return GateKind20Sub5(B); }, 5, 0, 0, B, 0),
        Control(
            "GateKind20Sub32", [] { return GateKind20Sub32(); }, 32, 0, 0, 0, 0),
        Control(
            "GateKind20Sub33", [] { return GateKind20Sub33(); }, 33, 0, 0, 0, 0),
        Control(
            "GateKind20Sub34", [] { return GateKind20Sub34(); }, 34, 0, 0, 0, 0),
        Control(
            "GateKind20Sub35", [] { return GateKind20Sub35(); }, 35, 0, 0, 0, 0),
        Checked(
            "GateKind20Sub36", [] { return GateKind20Sub36(W, B, C); }, 36, 1),
        Checked(
            "GateKind20Sub36Bit1", [] { return GateKind20Sub36Bit1(W, B, C); }, 36, 3),
        Checked(
            "GateKind20Sub37", [] { return GateKind20Sub37(W, B, C); }, 37, 0),
        Checked(
            "GateKind20Sub37Bit1", [] { return GateKind20Sub37Bit1(W, B, C); }, 37, 2),
        {"GateKind20Sub38",
         [] {
             flag = 0x38;
             uint64_t value = GateKind20Sub38(B, &flag);
             return Outcome{static_cast<int64_t>(value), flag};
         },
         Record(52, 20).U32(12, 38).U64(16, ALL_ONES).U32(28, B),
         {-1, 0},
         {Write(16, W2, 8), Write(24, 1, 4)},
         {static_cast<int64_t>(W2), -1},
         {-1, 0x38},
         0},
    };
    return rows;
}

class GatewayTest : public testing::Test {
protected:
    void SetUp() override { GateAttach(&FakeHost::Serve, kCookie); }
    FakeHost& host = FakeHost::Instance();
};

TEST_F(GatewayTest, EveryWrapperSendsItsExactRecordAndReturnsWhatItShould) {
    std::vector<WrapperCase> rows = AllWrappers();
    ASSERT_EQ(rows.size(), 46u);  // 44 wrappers, two of them twice
    for (const WrapperCase& row : rows) {
        SCOPED_TRACE(row.name);
        host.Reset(row.answer);
        EXPECT_EQ(row.call(), row.quiet);
        EXPECT_EQ(GateLastResult(), row.answer);
        ASSERT_EQ(host.seen.size(), 1u) << "exactly one request";
        EXPECT_EQ(host.seen[0], row.sent.bytes);

        host.Reset(row.answer, row.hostWrites);
        EXPECT_EQ(row.call(), row.written) << "after the host wrote its fields";
        EXPECT_EQ(host.seen.size(), 1u);
    }
}

TEST_F(GatewayTest, WithoutRequestFunctionEveryWrapperYieldsNoHostAndPresets) {
    GateAttach(nullptr, kCookie);
    for (const WrapperCase& row : AllWrappers()) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.call(), row.noHost);
        EXPECT_EQ(GateLastResult(), GATE_NO_HOST);
    }
    GateDataRecord data{};
    EXPECT_EQ(GateGetData(&data), GATE_NO_HOST);
    EXPECT_EQ(data.header.cookie, kCookie) << "the cookie is written all the same";
}

TEST_F(GatewayTest, CheckedSubCodesTreatEveryNonZeroResultAsFailure) {
    for (int32_t answer : {1, 0x7FFFFFFF, -1}) {
        SCOPED_TRACE(answer);
        host.Reset(answer);
        EXPECT_EQ(GateKind20Sub36(W, B, C), 0u);
        EXPECT_EQ(GateKind20Sub36Bit1(W, B, C), 0u);
        EXPECT_EQ(GateKind20Sub37(W, B, C), 0u);
        EXPECT_EQ(GateKind20Sub37Bit1(W, B, C), 0u);
    }
}

TEST_F(GatewayTest, SubCode38StoresTheFlagOnlyOnExactSuccess) {
    host.Reset(1, {Write(24, 1, 4)});
    int32_t flag = 0x38;
    GateKind20Sub38(A, &flag);
    EXPECT_EQ(flag, 0x38) << "left alone on a non-zero result";

    host.Reset(0, {Write(16, W, 8)});
    EXPECT_EQ(GateKind20Sub38(A, nullptr), W) << "a null target is allowed";
}

TEST_F(GatewayTest, DataRequestLeavesThePayloadToTheHost) {
    GateDataRecord data;
    std::memset(&data, 0xCC, sizeof data);
    host.Reset(0);
    GateGetData(&data);
    for (size_t i = 0; i < sizeof data.payload; ++i)
        ASSERT_EQ(static_cast<uint8_t>(data.payload[i]), 0xCC) << "offset " << 12 + i;
}

TEST_F(GatewayTest, TextRecordHoldsAtMostFifteenCharactersAndTouchesNothingBehind) {
    struct Case {
        const char* text;
        const char* field;  // the 16 bytes expected; '.' marks an untouched byte
    };
    const Case cases[] = {
        {"", "\0\0.............."},
        {"fourteen chars", "fourteen chars\0\0"},
        {"fifteen chars!!", "fifteen chars!!\0"},
        {"far more than fifteen chars", "far more than f\0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        uint8_t buffer[40];
        std::memset(buffer, '.', sizeof buffer);
        auto* record = reinterpret_cast<GateKind2Record*>(buffer);
        host.Reset(0);
        GateKind2SetText(record, c.text);
        EXPECT_EQ(Bytes(buffer + 12, buffer + 28), Bytes(c.field, c.field + 16));
        EXPECT_EQ(Bytes(buffer + 28, buffer + 40), Bytes(12, '.')) << "behind offset 27";
        EXPECT_EQ(host.seen.at(0).size(), 32u);
    }
}

TEST(GateCopyTextTest, NeverWritesPastNAndAlwaysTerminates) {
    const char* shortText = "abc";
    const char* longText = "0123456789abcdefghij";
    for (const char* source : {shortText, longText}) {
        for (int32_t n : {0, 1, 2, 15, 16}) {
            SCOPED_TRACE(testing::Message() << source << " n=" << n);
            char destination[32];
            std::memset(destination, '#', sizeof destination);
            EXPECT_EQ(GateCopyText(destination, source, n), source);
            std::string expected = std::string(source).substr(0, n > 0 ? n - 1 : 0);
            if (n >= 1) {
                EXPECT_STREQ(destination, expected.c_str());
            }
            size_t written = n == 0 ? 0 : std::min<size_t>(std::strlen(source) + 2, n);
            for (size_t i = written; i < sizeof destination; ++i)
                ASSERT_EQ(destination[i], '#') << "byte " << i << " written";
        }
    }
}

}  // namespace

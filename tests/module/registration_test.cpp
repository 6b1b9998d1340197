#include <gtest/gtest.h>

#include "fake_host.h"
#include "module/registration.h"

namespace {

// A load record full of sentinels, with the three fields the module uses.
struct LoadRecordImage {
    uint8_t bytes[300];
    LoadRecordImage(HemRequestFunction function, uint32_t cookie) {
        std::memset(bytes, 0xAB, sizeof bytes);
        auto* record = reinterpret_cast<HemLoadRecord*>(bytes);
        record->requestFunction = GateAddress(reinterpret_cast<const void*>(function));
        record->hostCookie = cookie;
    }
    HemLoadRecord* record() { return reinterpret_cast<HemLoadRecord*>(bytes); }
};

int32_t __cdecl OtherHost(void*) { return 0x0777; }

TEST(HemLoadTest, ChangesOnlyTheInfoAddressAndAttachesTheHost) {
    LoadRecordImage image(&FakeHost::Serve, 0x1234);
    Bytes before(image.bytes, image.bytes + sizeof image.bytes);
    EXPECT_EQ(Hem_Load(image.record()), 0);

    Bytes after(image.bytes, image.bytes + sizeof image.bytes);
    for (size_t i = 0; i < before.size(); ++i) {
        if (i < 276 || i > 279) {
            ASSERT_EQ(after[i], before[i]) << "offset " << i;
        }
    }
    EXPECT_EQ(image.record()->hemInfo, GateAddress(&g_hemInfo));

    FakeHost::Instance().Reset(0x55);
    EXPECT_EQ(GateKind0(), 0x55);
    EXPECT_EQ(FakeHost::Instance().seen.at(0), Image(12, 0, 0x1234).bytes);
}

TEST(HemLoadTest, SecondLoadReplacesFunctionAndCookie) {
    LoadRecordImage first(&FakeHost::Serve, 1), second(&OtherHost, 2);
    Hem_Load(first.record());
    Hem_Load(second.record());
    EXPECT_EQ(first.record()->hemInfo, second.record()->hemInfo);
    GateDataRecord data{};
    EXPECT_EQ(GateGetData(&data), 0x0777);
    EXPECT_EQ(data.header.cookie, 2u);
}

TEST(HemLoadTest, NullRequestFunctionStillRegisters) {
    LoadRecordImage image(nullptr, 9);
    EXPECT_EQ(Hem_Load(image.record()), 0);
    EXPECT_EQ(image.record()->hemInfo, GateAddress(&g_hemInfo));
    EXPECT_EQ(GateWaitClose(), GATE_NO_HOST);
}

}  // namespace

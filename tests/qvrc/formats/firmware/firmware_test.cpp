// The firmware family: U-Boot images and device trees their tools made,
// the UEFI volume and kernel laid out, and the near misses of each (a
// checksum that fails, the mark without its structure).
#include <gtest/gtest.h>

#include <string>

#include "damage.h"
#include "expect_lines.h"

namespace {

using expect::Bytes;

TEST(FirmwareTest, RealFilesAreNamedOnTheFirstLine) {
    for (const auto& [file, first] : std::vector<std::pair<Bytes, std::string>>{
             {RequiredFixture("firmware/kernel.uimage"),
              "U-Boot image (uImage), \"qvr test kernel\", Linux kernel for ARM, gzip, ... bytes"},
             {RequiredFixture("firmware/board.dtb"),
              "device tree blob, version 17, model \"qvr test board\", ... bytes"},
             {LaidOut("firmware/volume.fv"),
              "UEFI firmware volume, firmware file system 2, 8192 bytes"},
             {LaidOut("firmware/bzimage"),
              "Linux kernel x86 boot executable (bzImage), boot protocol 2.15, version 6.1.0-qvr"},
         }) {
        SCOPED_TRACE(first);
        ASSERT_FALSE(file.empty());
        std::string text = Scan(file);
        EXPECT_TRUE(expect::Matches(expect::FirstLine(text), first)) << text;
        EXPECT_EQ(text.find("problem:"), std::string::npos) << text;
    }
}

// Each with the one field that proves it broken is no longer named; cut
// short, it says it is.
TEST(FirmwareTest, NearMissesAreNotNamedAndCutOnesSaySo) {
    Bytes uimage = RequiredFixture("firmware/kernel.uimage"),
          dtb = RequiredFixture("firmware/board.dtb");
    Bytes volume = LaidOut("firmware/volume.fv"), kernel = LaidOut("firmware/bzimage");
    struct Case {
        const char* what;
        Bytes bytes;
        const char* notFirst;  // the start of the first line it must not have
    };
    const Case cases[] = {
        {"uImage, its header CRC off by one", fixtures::With(uimage, [](Bytes& b) { b[7] ^= 1; }),
         "U-Boot image"},
        {"device tree of version 15", fixtures::With(dtb, [](Bytes& b) { b[23] = 15; }),
         "device tree"},
        {"volume, its checksum off by one", fixtures::With(volume, [](Bytes& b) { b[50] ^= 1; }),
         "UEFI"},
        {"volume whose header length is zero (its words still add up)",
         fixtures::With(volume, [](Bytes& b) { std::fill(b.begin() + 48, b.begin() + 52, 0); }),
         "UEFI"},
        {"kernel without its boot flag", fixtures::With(kernel, [](Bytes& b) { b[0x1FE] = 0; }),
         "Linux kernel"},
        {"\"HdrS\" moved", fixtures::With(kernel, [](Bytes& b) { b[0x202] = 'h'; }),
         "Linux kernel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string first = expect::FirstLine(Scan(c.bytes));
        EXPECT_NE(first.rfind(c.notFirst, 0), 0u) << first;
    }
    std::string cut = Scan(fixtures::Cut(uimage, uimage.size() - 10));
    EXPECT_NE(cut.find("problem: uImage data runs past the end of the file"), std::string::npos)
        << cut;
    cut = Scan(fixtures::Cut(volume, 4096));
    EXPECT_NE(cut.find("problem: firmware volume is shorter than its 8192 bytes (truncated?)"),
              std::string::npos)
        << cut;
}

}  // namespace

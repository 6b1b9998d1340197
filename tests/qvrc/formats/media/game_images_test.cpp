// Game cartridge images laid out from their makers' published headers with
// the tests' own constants (no tool here writes them): each named with its
// title, product or entry and size, a wrong checksum told, a near miss not
// named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expect_lines.h"

namespace {

using expect::Bytes;
using fixtures::Builder;
using fixtures::Padded;

TEST(GameImagesTest, LaidOutCartridgesAreNamed) {
    expect::ExpectWholeOutputs(
        {
            {"media/megadrive.md",
             "Sega Mega Drive ROM, \"QVR TEST CARTRIDGE\", serial GM 00000000-00, regions JUE, "
             "1 KiB\r\ncopyright \"(C)QVR  2020.SEP\"\r\n"},
            // The words after 0x200 are 4E71 and 60FC alone: they add up to AF6D.
            {"media/megadrive-bad-sum.md",
             "Sega Mega Drive ROM, \"QVR TEST CARTRIDGE\", serial GM 00000000-00, regions JUE, "
             "1 KiB\r\ncopyright \"(C)QVR  2020.SEP\"\r\nproblem: Mega Drive header checksum "
             "0x1234 does not match the ROM's words (0xAF6D)\r\n"},
            {"media/mastersystem.sms",
             "Sega Master System ROM (export), product 7026, version 1, 32 KiB\r\n"},
            {"media/gamegear.gg",
             "Sega Game Gear ROM (export), product 7026, version 1, 8 KiB\r\n"},
            {"media/msx.rom", "MSX ROM cartridge, 16 KiB, init 0x4010\r\n"},
            {"media/pcjr.jrc",
             "PCjr cartridge image, ROM of 8 KiB\r\ncomment \"QVR test cartridge\"\r\n"},
            {"media/pcjr-cut.jrc",
             "PCjr cartridge image, ROM of 8 KiB\r\ncomment \"QVR test cartridge\"\r\n"
             "problem: PCjr cartridge ROM of 8 KiB runs past the end of the file\r\n"},
        },
        true);
}

TEST(GameImagesTest, AMasterSystemSumThatDoesNotAddUpIsTold) {
    Bytes rom = LaidOut("media/mastersystem.sms");
    ASSERT_EQ(rom.size(), 0x8000u);
    rom[0x100] ^= 0xFF;  // a byte the sum covers
    std::string text = Scan(rom);
    EXPECT_NE(text.find("\r\nproblem: Master System header checksum "), std::string::npos) << text;
}

TEST(GameImagesTest, NearMissesAreNotNamed) {
    Bytes megaPastTheEnd = LaidOut("media/megadrive.md");
    ASSERT_EQ(megaPastTheEnd.size(), 0x400u);
    megaPastTheEnd.resize(0x300);  // its header's ROM end now lies past the file
    Bytes tmrRegion = LaidOut("media/mastersystem.sms");
    ASSERT_EQ(tmrRegion.size(), 0x8000u);
    tmrRegion[0x7FFF] = 0x9C;  // a region that is none
    const expect::Output cases[] = {
        {"megadrive-past-the-end", megaPastTheEnd, ""},
        {"tmr-no-region", tmrRegion, ""},
        // MSX's two letters with a reserved byte set; with no address at all.
        {"msx-reserved", Builder(0x4000).At(0).Text("AB").U16(0x4010).At(12).U8(1).Done(), ""},
        {"msx-no-address", Builder(0x4000).At(0).Text("AB").Done(), ""},
        {"msx-text", Padded("AB testing is fun"), ""},
        // The PCjr signature without the ROM's mark where the header ends.
        {"pcjr-no-rom", Builder(1024).At(0).Text("PCjr Cartridge image file\n").Done(), ""},
    };
    for (const expect::Output& c : cases) {
        SCOPED_TRACE(c.name);
        std::string first = expect::FirstLine(Scan(c.bytes));
        for (const char* name : {"Sega", "MSX", "PCjr", "ROM"})
            EXPECT_EQ(first.find(name), std::string::npos) << first;
    }
}

}  // namespace

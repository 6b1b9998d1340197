// The objects family on COFF objects that the assemblers and compilers made
// at build time, and on damaged copies of them.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "expect_lines.h"

namespace {

using expect::Bytes;

TEST(ObjectsTest, RealFilesAreNamedOnTheFirstLine) {
    expect::ExpectNamedOnTheFirstLine({
        {"objects/coff-i386.obj", "COFF object file for i386, 5 sections, 13 symbols",
         "sections: .text .data .bss .debug_info .debug_line"},
        {"objects/coff-amd64.obj", "COFF object file for AMD64, 3 sections, 9 symbols",
         "sections: .text .data .bss"},
        {"objects/coff-arm64.obj", "COFF object file for ARM64, 4 sections, 12 symbols",
         "sections: .text .data .bss .llvm_addrsig"},
        {"objects/import-object.obj",
         "Windows import object for AMD64: \"gamma\" from \"qvrshort.dll\"", ""},
        {"objects/coff-bigobj.obj", "COFF big object file for i386, 5 sections, 13 symbols", ""},
    });
}

TEST(ObjectsTest, CountsThatDoNotFitAreProblemsNotFacts) {
    expect::ExpectCountProblem(LaidOut("objects/damaged-bigobj-huge-sections"),
                               "COFF big object file for i386, 13 symbols",
                               "problem: COFF section count 2147483647 does not fit the file");
    expect::ExpectCountProblem(LaidOut("objects/damaged-coff-huge-symbols"),
                               "COFF object file for i386, 5 sections",
                               "problem: COFF symbol count 268435455 does not fit the file");
}

// A symbol count the file cannot hold leaves the string table's place
// unknown: long section names stay as the header writes them.
TEST(ObjectsTest, LongSectionNamesAreNotGuessedBehindAnImpossibleSymbolCount) {
    std::string text = Scan(LaidOut("objects/damaged-coff-huge-symbols"));
    EXPECT_NE(text.find("\r\nsections: .text .data .bss /4 /16\r\n"), std::string::npos) << text;
}

TEST(ObjectsTest, IdentifiesLaidOutFormatsWithTheirDetails) {
    expect::ExpectWholeOutputs(
        {
            {"objects/weak-coff-machine", "unknown binary data, 64 bytes\r\n"},
        },
        true);
}

}  // namespace

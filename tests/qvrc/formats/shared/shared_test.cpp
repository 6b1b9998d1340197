// What families share: the marks of Go's function table and Rust's source
// paths, which the ELF, Mach-O and PE parsers all look for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/shared/go_marks.h"
#include "formats/shared/language_markers.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The function table's header picks the releases; the newest version
// string among them is the runtime's (release tags name older ones).
TEST(GoMarksTest, VersionMustAgreeWithTheTableGeneration) {
    const Bytes go118{0xF0, 0xFF, 0xFF, 0xFF, 0, 0, 1, 8};
    const Bytes go116BigEndian{0xFF, 0xFF, 0xFF, 0xFA, 0, 0, 4, 8};
    const Bytes notATable{0xF0, 0xFF, 0xFF, 0xFF, 0, 1, 1, 8};
    struct Case {
        Bytes header;
        std::string strings, name;
    };
    const Case cases[] = {
        {go118, std::string("go1.17\0go1.18\0go1.19.8\0go1.20.1\0", 32), "Go 1.19.8"},
        {go118, "xgo1.19.8 and go1.18.2x", "Go (1.18 or 1.19)"},
        {go118, "", "Go (1.18 or 1.19)"},
        {go116BigEndian, std::string("go1.16.15\0go1.17rc1\0", 21), "Go 1.17rc1"},
        {notATable, "go1.19.8", ""},
        {Bytes{0xF1, 0xFF, 0xFF, 0xFF, 0, 0, 1, 8}, "go1.26.5 go1.2 go1.99999", "Go 1.26.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strings);
        EXPECT_EQ(qvrc::GoFromTable(c.header, Bytes(c.strings.begin(), c.strings.end())), c.name);
    }
}

TEST(RustMarkerTest, VersionFromTheSourcePathOrItsCommit) {
    struct Case {
        std::string data, marker;
    };
    const Case cases[] = {
        {"elf/x/usr/src/rustc-1.63.0/library/core/src/fmt/mod.rs", "Rust (rustc 1.63.0)"},
        {"/rustc/4b91a6ea7258a947e59c6522cd5898e7c0a6a88f/library/std/src/io.rs",
         "Rust (rustc 1.63.0)"},
        {"/rustc/0123456789abcdef0123456789abcdef01234567\\library\\core",
         "Rust (rustc commit 012345678)"},
        {"/rustc/0123456789abcdef/library/ /usr/src/rustc-x/", ""},
        {"elf/no marker at all", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(qvrc::RustMarker(Bytes(c.data.begin(), c.data.end())), c.marker);
    }
}

}  // namespace

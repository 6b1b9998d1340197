// What families share: the marks of Go's function table and Rust's source
// paths, which the ELF, Mach-O and PE parsers all look for.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/shared/go_marks.h"
#include "formats/shared/language_markers.h"
#include "formats/shared/runtime_marks.h"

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
        // Before 1.13 the version's bytes run into the next string's.
        {Bytes{0xFB, 0xFF, 0xFF, 0xFF, 0, 0, 1, 8}, "runtime: go1.12.9gcstoptheworld", "Go 1.12.9"},
        {Bytes{0xFB, 0xFF, 0xFF, 0xFF, 0, 0, 1, 8}, "go1.12beta1\0", "Go 1.12beta1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strings);
        EXPECT_EQ(qvrc::GoFromTable(c.header, Bytes(c.strings.begin(), c.strings.end())), c.name);
    }
}

// Go 1.13 to 1.17's build information: the magic, the pointer size, the
// byte order, then the addresses of two string headers {data, length}
// (laid out here from the layout Go's sources publish), which lead to
// the version's and the module information's bytes.
struct OldGoImage {
    uint64_t base;
    Bytes memory;
    qvrc::AddressReader Reader() const {
        return [this](uint64_t address, size_t size) {
            if (address < base || address - base >= memory.size()) return Bytes();
            size_t at = static_cast<size_t>(address - base);
            return Bytes(memory.begin() + at, memory.begin() + std::min(memory.size(), at + size));
        };
    }
};

void PutWord(Bytes& bytes, size_t at, uint64_t value, size_t size, bool big) {
    for (size_t i = 0; i < size; ++i)
        bytes[at + (big ? size - 1 - i : i)] = static_cast<uint8_t>(value >> (8 * i));
}

// The blob at the image's start, the version's header at 32 and its bytes
// at 64, the module's header at 48 and its text (in its sentinels) at 96.
OldGoImage OldGoLayout(size_t pointer, bool big, uint64_t versionLength = 8) {
    const uint64_t base = 0x510000;
    const std::string magic("\xFF Go buildinf:", 14), version = "go1.16.2";
    const std::string module = std::string(16, '\x30') +
                               "path\texample.com/old\nmod\texample.com/old\t(devel)\n" +
                               std::string(16, '\xF9');
    OldGoImage image{base, Bytes(96 + module.size(), 0)};
    Bytes& m = image.memory;
    std::copy(magic.begin(), magic.end(), m.begin());
    m[14] = static_cast<uint8_t>(pointer);
    m[15] = big ? 1 : 0;
    PutWord(m, 16, base + 32, pointer, big);
    PutWord(m, 16 + pointer, base + 48, pointer, big);
    PutWord(m, 32, base + 64, pointer, big);
    PutWord(m, 32 + pointer, versionLength, pointer, big);
    PutWord(m, 48, base + 96, pointer, big);
    PutWord(m, 48 + pointer, module.size(), pointer, big);
    std::copy(version.begin(), version.end(), m.begin() + 64);
    std::copy(module.begin(), module.end(), m.begin() + 96);
    return image;
}

TEST(GoBuildInfoTest, OldLayoutIsFollowedThroughItsAddresses) {
    using qvrc::TextPolicy;
    for (size_t pointer : {size_t(4), size_t(8)})
        for (bool big : {false, true}) {
            SCOPED_TRACE(std::to_string(pointer) + (big ? " big" : " little"));
            OldGoImage image = OldGoLayout(pointer, big);
            EXPECT_EQ(qvrc::GoBuildInfo(TextPolicy::Cut, image.memory, image.Reader()),
                      "Go 1.16.2 (module example.com/old)");
            // Without a way to follow them, or where they lead outside the
            // image, or to a version longer than any: no version.
            EXPECT_EQ(qvrc::GoBuildInfo(TextPolicy::Cut, image.memory), "Go");
            OldGoImage elsewhere = image;
            elsewhere.base += 0x100000;
            EXPECT_EQ(qvrc::GoBuildInfo(TextPolicy::Cut, image.memory, elsewhere.Reader()), "Go");
            OldGoImage huge = OldGoLayout(pointer, big, 1u << 20);
            EXPECT_EQ(qvrc::GoBuildInfo(TextPolicy::Cut, huge.memory, huge.Reader()), "Go");
        }
}

// The marks of runtimes and bundlers that no tool here makes, laid out
// from their runtimes' texts and the published trailers and section names,
// each beside a near miss: the text alone where it must be whole or with
// others, a bare copy (as a program that looks for it keeps it), the
// trailer moved, the name only among the data.
TEST(RuntimeMarksTest, EachMarkAndItsNearMiss) {
    using S = std::string;
    auto data = [](const S& text) { return qvrc::ProgramMarks{{}, {}, text, "", ""}; };
    auto names = [](std::vector<S> n) { return qvrc::ProgramMarks{n, {}, "", "", ""}; };
    auto libraries = [](std::vector<S> l) { return qvrc::ProgramMarks{{}, l, "", "", ""}; };
    auto tail = [](const S& t) { return qvrc::ProgramMarks{{}, {}, "", t, ""}; };
    const S nul(1, '\0');
    struct Case {
        const char* what;
        qvrc::ProgramMarks marks;
        std::vector<S> found;
    };
    const Case cases[] = {
        {"Watcom",
         data("x" + nul + "WATCOM C/C++32 Run-Time system. (c) Copyright by WATCOM"),
         {"Watcom C/C++"}},
        {"Open Watcom",
         data("Open Watcom C/C++32 Run-Time system. Portions Copyright"),
         {"Open Watcom C/C++"}},
        {"Watcom, a bare copy", data("WATCOM C/C++32 Run-Time system" + nul), {}},
        {"Electron",
         data("dL7pKGdnNz796PbbjQWNKmHXBZaB9tsX\x01\x05"
              "01010"),
         {"Electron"}},
        {"Zig",
         data(nul + "reached unreachable code" + nul + "attempt to use null value" + nul +
              "integer overflow" + nul),
         {"Zig"}},
        {"one of Zig's texts alone", data(nul + "reached unreachable code" + nul), {}},
        {"Zig's texts within others",
         data(nul + "reached unreachable code!" + nul + "attempt to use null value" + nul +
              "integer overflow" + nul),
         {}},
        {"Nuitka", data(nul + "NUITKA_ONEFILE_PARENT" + nul), {"Nuitka"}},
        {"GNAT", data("GNAT Version: 13.2.0" + nul + "_ada_main"), {"Ada (GNAT 13.2.0)"}},
        {"Free Pascal",
         data("FPC 3.2.2 [2021/05/16] for x86_64 - Win64" + nul),
         {"Free Pascal 3.2.2"}},
        {"Free Pascal's text cut", data("FPC 3.2.2 [2021/05/1" + nul), {}},
        {"FPC in other words", data("FPC 3 is the name of a test" + nul), {}},
        {"GHC with its version",
         data(nul + " [(\"GHC RTS\", \"YES\")" + nul + "x86_64_unknown_linux" + nul + "9.4.8" +
              nul + "    (GHC version %s for %s)\n" + nul),
         {"Haskell (GHC 9.4.8)"}},
        {"GHC's text within another", data("a [(\"GHC RTS\", \"YES\")" + nul), {}},
        {"Swift", names({"__TEXT", "__swift5_typeref"}), {"Swift"}},
        {"Bun's section", names({".text", ".bun"}), {"Bun single executable"}},
        {"a section named like a Node blob's text", data("NODE_SEA_BLOB" + nul), {}},
        {"Intel's runtime", libraries({"KERNEL32.dll", "libmmd.dll"}), {"Intel C/C++ runtime"}},
        {"Swift's runtime by path", libraries({"/usr/lib/swift/libswiftCore.dylib"}), {"Swift"}},
        {"Bun's trailer", tail("program bytes\n---- Bun! ----\n"), {"Bun single executable"}},
        {"Bun's trailer moved", tail("\n---- Bun! ----\nprogram bytes"), {}},
        {"nexe's sentinel", tail("<nexe~~sentinel>" + S(16, '\x40')), {"nexe (Node.js)"}},
        {"nexe's sentinel moved", tail("<nexe~~sentinel>" + S(17, '\x40')), {}},
        {"Deno's trailer", tail("d3n0l4nd" + S(16, '\0')), {"Deno (deno compile)"}},
        {"OCaml bytecode", tail("code" + S("Caml1999X031")), {"OCaml bytecode"}},
        {"OCaml's magic not at the end", tail("Caml1999X031" + nul), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(qvrc::RuntimeMarks(qvrc::TextPolicy::Cut, c.marks), c.found);
    }
}

TEST(RuntimeMarksTest, NasmOnlyAsTheProducerOfTheDebugInformation) {
    qvrc::ProgramMarks producer{{}, {}, "", "", std::string("\x01\0NASM 2.16.01\0", 16)};
    EXPECT_EQ(qvrc::RuntimeMarks(qvrc::TextPolicy::Cut, producer),
              std::vector<std::string>{"NASM 2.16.01"});
    // NASM's own program holds its version among its data.
    qvrc::ProgramMarks own{{}, {}, std::string("NASM 2.16.01\0", 13), "", ""};
    EXPECT_TRUE(qvrc::RuntimeMarks(qvrc::TextPolicy::Cut, own).empty());
}

// .comment texts as the compilers write them (laid out: no such compiler
// here but GCC, Clang, GHC and LDC), the language first, GCC's last.
TEST(CommentCompilersTest, LanguagesAndCompilersByTheirOwnTexts) {
    struct Case {
        std::string comment;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {std::string("GCC: (Debian 12.2.0-14) 12.2.0\0GHC 9.0.2\0", 41),
         {"Haskell (GHC 9.0.2)", "GCC 12.2.0 (Debian 12.2.0-14)"}},
        {std::string("ldc version 1.30.0\0", 19), {"D (LDC 1.30.0)"}},
        {"Intel(R) oneAPI DPC++/C++ Compiler 2023.2.0 (2023.2.0.20230721)",
         {"Intel oneAPI C/C++ 2023.2.0"}},
        {"Intel(R) C Intel(R) 64 Compiler Classic for applications running on Intel(R) 64, "
         "Version 2021.10.0 Build 20230609",
         {"Intel C/C++ 2021.10.0"}},
        {"GHC is not a version", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        EXPECT_EQ(qvrc::CommentCompilers(qvrc::TextPolicy::Cut,
                                         Bytes(c.comment.begin(), c.comment.end())),
                  c.names);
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

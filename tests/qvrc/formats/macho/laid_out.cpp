// Mach-O headers laid out from the published format, and damaged copies of
// a real program of LLD's, each with one fault, made with the format's
// published field offsets (not the parser's).
#include "damage.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace fixtures::macho {
namespace {

namespace macho64 {  // little-endian 64-bit Mach-O
constexpr size_t NCMDS = 16, SIZEOFCMDS = 20, FIRST_COMMAND = 32;
constexpr size_t CMDSIZE = 4, DATAOFF = 8;
constexpr uint32_t LC_CODE_SIGNATURE = 0x1D, LC_BUILD_VERSION = 0x32;
constexpr uint32_t LC_REQ_DYLD = 0x80000000, LC_VERSION_MIN_MACOSX = 0x24;

// The offset of the first load command `cmd`, or 0.
size_t CommandOf(const Bytes& b, uint32_t cmd) {
    size_t at = FIRST_COMMAND;
    for (uint32_t i = 0; i < Get(b, NCMDS, 4) && at < b.size(); ++i, at += Get(b, at + CMDSIZE, 4))
        if (Get(b, at, 4) == cmd) return at;
    return 0;
}

constexpr uint32_t LC_SEGMENT_64 = 0x19;
constexpr size_t VMADDR = 24, FILEOFF = 40, FILESIZE = 48;

// The address a file offset is loaded at, through the 64-bit segments.
uint64_t AddressOf(const Bytes& b, size_t offset) {
    size_t at = FIRST_COMMAND;
    for (uint32_t i = 0; i < Get(b, NCMDS, 4) && at < b.size();
         ++i, at += Get(b, at + CMDSIZE, 4)) {
        size_t start = Get(b, at + FILEOFF, 8);
        if (Get(b, at, 4) == LC_SEGMENT_64 && offset >= start &&
            offset < start + Get(b, at + FILESIZE, 8))
            return Get(b, at + VMADDR, 8) + (offset - start);
    }
    return 0;
}
}  // namespace macho64

// Of a signed 64-bit Mach-O program.
std::vector<Fixture> MachOCopies(const Bytes& good) {
    using namespace macho64;
    return {
        {"cut-20", Cut(good, 20)},
        {"huge-command-count", With(good, [](Bytes& b) { Put(b, NCMDS, 4, 0xFFFFFFFF); })},
        {"commands-past-end", With(good, [](Bytes& b) { Put(b, SIZEOFCMDS, 4, 0xFFFFFF00); })},
        {"command-of-size-zero",
         With(good, [](Bytes& b) { Put(b, FIRST_COMMAND + CMDSIZE, 4, 0); })},
        {"version-command-with-dyld-bit", With(good,
                                               [](Bytes& b) {
                                                   if (size_t at = CommandOf(b, LC_BUILD_VERSION))
                                                       Put(b, at, 4,
                                                           LC_REQ_DYLD | LC_VERSION_MIN_MACOSX);
                                               })},
        {"signature-past-end", With(good,
                                    [](Bytes& b) {
                                        if (size_t at = CommandOf(b, LC_CODE_SIGNATURE))
                                            Put(b, at + DATAOFF, 4, 0xFFFFFF00);
                                    })},
    };
}

}  // namespace

std::vector<Fixture> LaidOut(const Made& made) {
    std::vector<Fixture> all = {
        {"macho64-arm64", Builder(32).At(0).U32BE(0xCFFAEDFE).U32(0x0100000C).U32(0).U32(2).Done()},
        {"macho32-ppc", Builder(28).At(0).U32BE(0xFEEDFACE).U32BE(18).U32BE(0).U32BE(6).Done()},
        {"macho-universal-short", Builder(64)
                                      .At(0)
                                      .U32BE(0xCAFEBABE)
                                      .U32BE(2)
                                      .U32BE(0x01000007)
                                      .U32BE(3)
                                      .U32BE(0x1000)
                                      .U32BE(0x100)
                                      .U32BE(12)
                                      .U32BE(0x0100000C)
                                      .U32BE(0)
                                      .U32BE(0x2000)
                                      .U32BE(0x100)
                                      .U32BE(14)
                                      .Done()},
        // A universal header claiming five architectures, with one entry.
        {"macho-fat-cut", Builder()
                              .U32BE(0xCAFEBABE)
                              .U32BE(5)
                              .U32BE(0x01000007)
                              .U32BE(3)
                              .U32BE(0x1000)
                              .U32BE(0x100)
                              .U32BE(12)
                              .Done()},
    };
    // Go 1.16's build information, which points at the version's string.
    Bytes go = made("macho/go-darwin-arm64");
    if (OldGoBuildInfo(go, macho64::AddressOf, "go1.16.2")) all.push_back({"go-macho-1.16", go});
    // Each damage done to a real program, named as the fuzzer's seeds were.
    Bytes good = made("macho/macho-arm64");
    if (!good.empty())
        for (Fixture& f : MachOCopies(good))
            all.push_back({"macho-damaged-" + f.name, std::move(f.bytes)});
    return all;
}

}  // namespace fixtures::macho

// Java classes and DEX files laid out from their published formats; and
// real tools' databases, catalogs, bytecode and fonts damaged.
#include "damage.h"

#include <cstdint>
#include <string>
#include <utility>

namespace fixtures::data {
namespace {

Bytes Dex() {
    Builder b(0x70);
    b.At(0).Text(std::string("dex\n035\0", 8)).At(32).U32(0x70 + 5 * 4 + 2 * 8 + 32).U32(0x70);
    b.U32(0x12345678);
    // Five string ids, two method ids and one class definition behind the header.
    b.At(56).U32(5).U32(0x70).At(88).U32(2).U32(0x70 + 5 * 4).U32(1).U32(0x70 + 5 * 4 + 2 * 8);
    b.At(0x70 + 5 * 4 + 2 * 8).Fill(0, 32);
    return b.Done();
}

const std::vector<Damage> DAMAGES = {
    {"data/sample.sqlite", "sqlite-cut-in-header", 50, 0, ""},
    {"data/sample.sqlite", "sqlite-cut-after-page", 4096, 0, ""},
    {"data/sample.sqlite", "sqlite-bad-page-size", KEEP, 16, std::string("\x03\x00", 2)},
    {"data/catalog.mo", "mo-cut-in-header", 20, 0, ""},
    {"data/catalog.mo", "mo-huge-count", KEEP, 8, std::string("\xFF\xFF\xFF\x0F", 4)},
    {"data/hello.pyc", "pyc-cut-in-header", 10, 0, ""},
    {"data/font.ttf", "ttf-cut-in-directory", 12 + 16 * 5, 0, ""},
    {"data/font.ttf", "ttf-cut-before-names", 1000, 0, ""},
    {"data/font.woff", "woff-cut-in-header", 30, 0, ""},
    {"data/font.woff", "woff-cut-in-tables", 1000, 0, ""},
    {"data/font.woff2", "woff2-cut-in-tables", 1000, 0, ""},
    {"data/font.pfb", "pfb-cut-in-text", 100, 0, ""},
    {"data/font.pfa", "pfa-cut-before-eexec", 100, 0, ""},
    {"data/module.wasm", "wasm-cut-in-section", 30, 0, ""},
    {"data/module.wasm", "wasm-bad-section-id", KEEP, 8, "\x7F"},
};

}  // namespace

std::vector<Fixture> LaidOut(const Made& made) {
    std::vector<Fixture> all = {
        // A constant pool of two entries, the first a UTF-8 name.
        {"java-class",
         Builder(16).At(0).U32BE(0xCAFEBABE).U16BE(0).U16BE(52).U16BE(3).U8(1).Done()},
        {"java-magic-junk",
         Builder(24).At(0).U32BE(0xCAFEBABE).Text("Zq=f!wB@nm,.Ax#1t0~kQr9").Done()},
        {"java-class-bad-pool",
         Builder(16).At(0).U32BE(0xCAFEBABE).U16BE(0).U16BE(52).U16BE(3).U8(2).Done()},
        {"java-class-cut", Builder(8).At(0).U32BE(0xCAFEBABE).U16BE(0).U16BE(65).Done()},
        {"dex", Dex()},
        {"dex-cut",
         [] {
             Bytes b = Dex();
             b.resize(40);
             return b;
         }()},
        // A method count whose ids would need 4 GB.
        {"dex-huge-methods",
         [] {
             Bytes b = Dex();
             b[88] = 0x08;
             b[89] = 0x00;
             b[90] = 0x14;
             b[91] = 0x1E;
             return b;
         }()},
    };
    for (Fixture& f : Damaged(made, DAMAGES)) all.push_back(std::move(f));
    return all;
}

}  // namespace fixtures::data

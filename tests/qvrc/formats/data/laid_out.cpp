// Java classes and DEX files laid out from their published formats; and
// real tools' databases, catalogs, bytecode and fonts damaged.
#include "damage.h"

#include <algorithm>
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

// A Keyman keyboard: "KXTS", the file version, then counts and offsets
// (16 le32 in all); from version 17.0 the KMX+ section's offset and size.
// Stores are (system id, name offset, text offset), their texts UTF-16LE;
// store 7 holds the keyboard's name, 20 the compiler's version.
std::string Utf16(const std::string& text) {
    std::string wide;
    for (char c : text) wide += std::string{c, '\0'};
    return wide + std::string(2, '\0');
}

Bytes Kmx(uint32_t version, bool withPlus) {
    const size_t header = withPlus ? 72 : 64, stores = header, group = stores + 2 * 12;
    const size_t name = group + 24, compiler = name + Utf16("QVR Test").size();
    const size_t plus = compiler + Utf16("17.0.1").size();
    Builder b;
    b.Text("KXTS").U32(version).U32(0).U32(0).U32(1).U32(0);
    b.U32(2).U32(1).U32(stores).U32(group).U32(0xFFFFFFFF).U32(0).U32(0).U32(0).U32(0).U32(0);
    if (withPlus) b.U32(plus).U32(12);
    b.U32(7).U32(0).U32(name).U32(20).U32(0).U32(compiler);
    b.Fill(0, 24).Text(Utf16("QVR Test")).Text(Utf16("17.0.1"));
    if (withPlus) b.Text("sect").U32(12).U32(0);
    return b.Done();
}

// Where `text` first lies in `bytes`, or bytes.size().
size_t Find(const Bytes& bytes, const std::string& text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) - bytes.begin();
}

// A torrent's piece length made 1 KiB while its one 20-byte piece hash
// stays: the pieces no longer cover the file.
Bytes SmallerPieces(const Bytes& torrent) {
    return With(torrent, [](Bytes& b) {
        size_t at = Find(b, "piece lengthi32768e");
        if (at < b.size()) std::copy_n("01024", 5, b.begin() + at + 13);
    });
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
    {"data/files.dbf", "dbf-cut-in-records", 200, 0, ""},
    {"data/marlett.eot", "eot-cut-in-font", 2000, 0, ""},
};

// A table whose header length no longer fits its fields, bencode cut
// short: no table and no torrent at all.
const std::vector<Damage> NEAR_MISSES = {
    {"data/files.dbf", "dbf-bad-header-length", KEEP, 8, "\x62"},
    {"data/single.torrent", "torrent-cut", 150, 0, ""},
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
        // Four bytes of magic before a version that is no version.
        {"dex-bad-version",
         [] {
             Bytes b = Dex();
             std::copy_n("0x5", 3, b.begin() + 4);
             return b;
         }()},
        {"kmx-6", Kmx(0x0600, false)},
        {"kmx-17", Kmx(0x1100, true)},
        {"kmx-bad-version", Kmx(0x0001, false)},
    };
    for (Fixture& f : Damaged(made, DAMAGES)) all.push_back(std::move(f));
    for (Fixture& f : NearMisses(made, NEAR_MISSES)) all.push_back(std::move(f));
    if (Bytes torrent = made("data/single.torrent"); !torrent.empty())
        all.push_back({"damaged-torrent-smaller-pieces", SmallerPieces(torrent)});
    return all;
}

}  // namespace fixtures::data

// The data family on bytecode, databases, catalogs, Unix data files and
// fonts that real tools made at build time, and on laid-out Java classes
// and DEX files.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "expect_lines.h"

namespace {

using expect::Bytes;

// The expected values pin the built files themselves, so building a fixture from other input or
// with another tool version means changing its row. The two SQLite rows share their first string,
// and the journal mode in the second is what tells them apart. The WOFF and WOFF2 rows expect 19
// tables where the TrueType row expects 20, so one font's count cannot be copied to another.
TEST(DataTest, RealFilesAreNamedOnTheFirstLine) {
    expect::ExpectNamedOnTheFirstLine({
        {"data/sample.sqlite", "SQLite 3 database, page size 4096, 2 pages, UTF-8",
         "format: schema 4, rollback journal"},
        {"data/wal.sqlite", "SQLite 3 database, page size 4096, 2 pages, UTF-8",
         "format: schema 4, write-ahead log"},
        {"data/catalog.mo", "GNU gettext message catalog, little-endian, revision 0, 3 messages",
         "project \"qvrdemo 1.0\", language de"},
        {"data/hello.pyc", "compiled Python bytecode (.pyc), Python 3.11", ""},
        // Its first four bytes pass for a .pyc header of Python 3.5.
        {"data/font.ttf", "TrueType font, family \"DejaVu Sans\", style \"Book\", 20 tables",
         "font version: \"Version 2.37\""},
        {"data/font.woff", "WOFF web font (TrueType), 19 tables, 348.3 KiB unpacked", ""},
        {"data/font.woff2", "WOFF2 web font (TrueType), 19 tables, 348.3 KiB unpacked", ""},
        {"data/font.pfb", "Type 1 font (PFB, binary), family \"Qvr Tiny\", weight \"Bold\"", ""},
        {"data/font.pfa", "Type 1 font (PFA, text), family \"Qvr Tiny\", weight \"Bold\"", ""},
        {"data/module.wasm", "WebAssembly binary module, version 1, 6 sections",
         "1 function, 1 import, 0 exports"},
        {"data/hello51.luac", "Lua 5.1 bytecode", ""},
        {"data/hello53.luac", "Lua 5.3 bytecode", ""},
        {"data/hello54.luac", "Lua 5.4 bytecode", ""},
        {"data/hello.ljbc", "LuaJIT bytecode, version 2", ""},
        {"data/sample.bplist", "Apple binary property list, 6 objects", ""},
        {"data/zone.tzif", "time zone data (TZif version 2), 84 transitions, 4 local time types",
         "rule after the last transition: \"CET-1CEST,M3.5.0,M10.5.0/3\""},
        {"data/qvrterm.terminfo",
         "compiled terminfo entry \"qvrterm\", 1 flag, 2 numbers, 2 strings",
         "names: qvrterm|qvr test terminal"},
        {"data/mime.cache", "shared MIME-info database cache, version 1.2, 1 alias", ""},
        {"data/gconv-modules.cache", "glibc gconv module cache", ""},
        {"data/LC_CTYPE", "glibc locale data (LC_CTYPE)", ""},
        {"data/LC_TIME", "glibc locale data (LC_TIME)", ""},
        {"data/sample.gdbm", "GNU dbm database (little-endian)", ""},
        // Tables, web fonts and torrents.
        {"data/files.dbf",
         "dBase III table (DBF), 2 fields, 2 records of 161 bytes, updated 2020-09-13",
         "fields name size, language driver 0x57"},
        {"data/marlett.eot",
         "Embedded OpenType font (EOT), version 2.2, family \"Marlett\", style \"Regular\"",
         "for pages under http://example.org/"},
        {"data/single.torrent", "BitTorrent metainfo, \"numbers.txt\", 1 file, 8.7 KiB",
         "tracker http://tracker.example.org/announce, comment \"qvr test\""},
        {"data/folder.torrent", "BitTorrent metainfo, \"folder\", 2 files, 8.7 KiB, private",
         "creator: mktorrent 1.1"},
        {"data/transmission.torrent", "BitTorrent metainfo, \"numbers.txt\", 1 file, 8.7 KiB",
         "creator: Transmission/"},
    });
}

// A count that cannot fit is left out of the identification and moves to a problem line, while the
// rest of the identification stays.
TEST(DataTest, CountsThatDoNotFitAreProblemsNotFacts) {
    // At 8 bytes for an entry of a string table, 268435455 messages would need 2,147,483,640
    // bytes. The expected identification therefore ends at "revision 0", where the intact
    // catalog's goes on to a number of messages.
    expect::ExpectCountProblem(
        LaidOut("data/damaged-mo-huge-count"),
        "GNU gettext message catalog, little-endian, revision 0",
        "problem: message count 268435455: its tables extend past the end of the file");
    // The WOFF header's table count, a big-endian word 12 bytes in, at its largest.
    Bytes woff = BuiltFixture("data/font.woff");
    // Bytes 12 and 13 are written next, and indexing past the end of an empty or short vector is
    // undefined, so the test has to stop here and not merely record a failure.
    ASSERT_GT(woff.size(), 14u);
    // With both bytes at 0xFF the count reads 65535 in either byte order. At 20 bytes for a table
    // directory entry that asks for 1,310,700 bytes, far more than even the 348.3 KiB unpacked
    // font.
    woff[12] = woff[13] = 0xFF;
    // The unpacked size has a header field of its own, which the change leaves alone, so it is
    // still expected while the table count is gone.
    expect::ExpectCountProblem(woff, "WOFF web font (TrueType), 348.3 KiB unpacked",
                               "problem: WOFF table count 65535 does not fit the file");
}

// A compressed font's entropy is its format's doing; unknown data of the
// same entropy is still "packed or encrypted".
TEST(DataTest, EntropyOfFormatsCompressedByNatureSaysSo) {
    Bytes font = BuiltFixture("data/font.woff2");
    // An empty font would make the write to its first byte below undefined.
    ASSERT_FALSE(font.empty());
    // Both scans take the same flags, so a difference between the two reports comes from the one
    // changed byte.
    std::string text = Scan(font, true, true);
    // The fragment starts after the number, so the exact entropy is not pinned, and it runs to the
    // line's end so that nothing may follow the reason.
    EXPECT_NE(text.find(" bits per byte, compressed, as WOFF2 data is\r\n"), std::string::npos)
        << text;
    // The signature is "wOF2", so one byte is enough to break it, and the entropy of the whole
    // file hardly moves.
    font[0] = 'x';  // no longer a WOFF2 font
    text = Scan(font, true, true);
    EXPECT_NE(text.find(" bits per byte, packed or encrypted\r\n"), std::string::npos) << text;
}

// The expected text keeps the format and version of a file cut short, with the problem on a line
// after them. For the class file, major version 65 less 44 gives Java 21.
TEST(DataTest, ReportsParseProblemsAfterTheIdentificationOnlyWhenAsked) {
    expect::ExpectProblemsOnlyWhenAsked({
        {"data/java-class-cut",
         "Java class file, version 65.0 (Java 21)\r\nproblem: class file truncated after its "
         "header\r\n"},
        {"data/dex-cut",
         "Dalvik executable (DEX), version 035\r\nproblem: DEX header truncated\r\n"},
    });
}

// A matching magic is not enough for a name: where the fields after it break the format's rules,
// the file is expected as unknown data, for Java and DEX with the reason as a problem. One bad
// count costs less: 504627208 methods of 8 bytes need 4,037,017,664 bytes, so the method count is
// dropped while the class and string counts stay.
TEST(DataTest, IdentifiesLaidOutFormatsWithTheirDetails) {
    expect::ExpectWholeOutputs(
        {
            {"data/java-class", "Java class file, version 52.0 (Java 8)\r\n"},
            {"data/dex", "Dalvik executable (DEX), version 035, 1 class, 2 methods, 5 strings\r\n"},
            {"data/dex-huge-methods",
             "Dalvik executable (DEX), version 035, 1 class, 5 strings\r\n"
             "problem: DEX method count 504627208 does not fit the file (8 bytes each from "
             "offset 132)\r\n"},
            {"data/java-magic-junk",
             "unknown binary data, 27 bytes\r\n"
             "problem: Java class magic without a class file header (major version 15718)\r\n"},
            {"data/java-class-bad-pool",
             "unknown binary data, 16 bytes\r\n"
             "problem: Java class magic without a class file header (constant tag 2)\r\n"},
            {"data/dex-bad-version",
             "unknown binary data, 180 bytes\r\n"
             "problem: DEX magic with a version that is not three digits and a NUL (\"0x5\")\r\n"},
            {"data/kmx-6",
             "Keyman keyboard (KMX), file version 6.0, \"QVR Test\", 2 stores, 1 group\r\n"
             "creator: Keyman compiler 17.0.1\r\n"},
            {"data/kmx-17",
             "Keyman keyboard (KMX), file version 17.0, \"QVR Test\", 2 stores, 1 group, with "
             "KMX+ data\r\ncreator: Keyman compiler 17.0.1\r\n"},
            // The magic with a file version no compiler wrote: a near miss.
            {"data/kmx-bad-version", "unknown binary data, 144 bytes\r\n"},
        },
        true);
}

// Real tables, fonts and torrents damaged: what does not fit is said; a
// header whose lengths no longer agree, or bencode cut short, is not named.
TEST(DataTest, DamagedTablesFontsAndTorrentsSayWhatIsWrong) {
    // The table's 419 bytes are a 32-byte header, two 32-byte field descriptors and an end mark,
    // 97 in all, plus 2 records of 161. The torrent's 8893 bytes fill eight pieces of 1024 and
    // leave 701 for a ninth, hence 9 hashes wanted.
    expect::ExpectWholeOutputs(
        {
            {"data/damaged-dbf-cut-in-records",
             "dBase III table (DBF), 2 fields, updated 2020-09-13\r\n"
             "fields name size, language driver 0x57\r\n"
             "problem: DBF table is shorter than its 2 records of 161 bytes (419 bytes "
             "wanted)\r\n"},
            {"data/dbf-bad-header-length", "unknown binary data, 420 bytes\r\n"},
            {"data/torrent-cut", "ASCII text\r\n"},
            {"data/damaged-torrent-smaller-pieces",
             "BitTorrent metainfo, \"numbers.txt\", 1 file, 8.7 KiB\r\n"
             "creator: mktorrent 1.1\r\n"
             "tracker http://tracker.example.org/announce, comment \"qvr test\"\r\n"
             "problem: BitTorrent metainfo holds 1 piece hash for 8893 bytes in pieces of 1 KiB "
             "(9 wanted)\r\n"},
        },
        true);
    // The family and style names stand in the header ahead of the font data, so they are still
    // expected from the 2000 bytes that remain.
    expect::ExpectLines(LaidOut("data/damaged-eot-cut-in-font"),
                        {"Embedded OpenType font (EOT), version 2.2, family \"Marlett\", style "
                         "\"Regular\"",
                         "problem: EOT header states 6460 bytes, the file holds 2000 bytes"});
}

}  // namespace

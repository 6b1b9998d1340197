// The archives family on real archives, packages and compressed files that
// real tools made at build time, and on laid-out and cut ones.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "expect_lines.h"

namespace {

using expect::Bytes;

// Each row pairs a built file with its expected first line and, where one is given, a further text
// for the detail that follows, such as the member names. The further text may be just the start of
// a detail: "creator: Wget/" stops before the version, so the two WARC rows don't depend on which
// Wget the build machine has.
TEST(ArchivesTest, RealFilesAreNamedOnTheFirstLine) {
    // Member counts leave out the symbol index, although ar stores it as a member of its own:
    // static.a has 2 symbols but counts just two.o and three.o. Sizes appear where the format
    // records them, so numbers.zst and numbers.lz both expect 8893 bytes, while the .lzma row
    // expects "not stored". A change to the input files of the build has to be carried into these
    // counts and sizes.
    expect::ExpectNamedOnTheFirstLine({
        {"archives/static.a", "static library of COFF objects (ar archive), 2 members, 2 symbols",
         "members: two.o three.o"},
        {"archives/thin.a", "thin ar archive (members stored elsewhere)", ""},  // a format row
        {"archives/import.lib",
         "Windows import library for i386 (ar archive), 4 members, 6 symbols",
         "imports from qvrdemo.dll"},
        {"archives/package.deb", "Debian binary package (ar archive), 3 members",
         "members: debian-binary control.tar.xz data.tar.xz"},
        {"archives/import-short.lib",
         "Windows import library for AMD64 (ar archive), 5 members, 7 symbols",
         "imports from qvrshort.dll"},
        {"archives/ustar.tar", "POSIX tar archive (ustar), 2 members", "members: one.c two.s"},
        {"archives/gnu.tar", "GNU tar archive, 3 members", "members: one.c two.s three.s"},
        {"archives/numbers.zst",
         "Zstandard compressed data, original size 8893 bytes, with checksum", ""},
        {"archives/numbers.lz4", "LZ4 compressed data, 64 KiB blocks, with checksum", ""},
        {"archives/legacy.lz4", "LZ4 compressed data (legacy format)", ""},  // a format row
        {"archives/numbers.lzma",
         "LZMA compressed data (.lzma), dictionary 8 MiB, original size not stored", ""},
        {"archives/letter.odt", "OpenDocument text, ZIP archive, 3 entries", ""},
        {"archives/sheet.ods", "OpenDocument spreadsheet, ZIP archive, 3 entries", ""},
        {"archives/book.epub", "EPUB e-book, ZIP archive, 3 entries", ""},
        {"archives/report.docx", "Word document (Office Open XML), ZIP archive, 3 entries", ""},
        {"archives/sample.arj", "ARJ archive \"sample.arj\", 2 files", ""},
        {"archives/sample-newc.cpio", "cpio archive (SVR4 new ASCII), 2 members",
         "members: one.c two.s"},
        {"archives/sample-crc.cpio", "cpio archive (SVR4 new ASCII with checksums), 2 members", ""},
        {"archives/sample-odc.cpio", "cpio archive (portable ASCII), 2 members", ""},
        {"archives/sample-bin.cpio", "cpio archive (old binary, little-endian), 2 members", ""},
        {"archives/qvrdemo.rpm", "RPM binary package, lead version 3.0, \"qvrdemo-1.2-3\"", ""},
        {"archives/qvrdemo-1.2.gpkg.tar",
         "Gentoo binary package (GPKG, POSIX tar archive (ustar)), 1 member", ""},
        // Without a magic of their own, or beside the common ones.
        {"archives/v7.tar", "tar archive (V7 format, no ustar magic), 2 members",
         "members: one.c two.s"},
        {"archives/numbers.lz",
         "lzip compressed data, version 1, dictionary 9 KiB, original size 8893 bytes", ""},
        {"archives/qvrdelta.drpm",
         "delta RPM (RPM binary package, lead version 3.0, \"qvrdelta-1.1-1\")", ""},
        {"archives/qvrdelta-rpm-only.drpm", "delta RPM (rpm-only form), target \"qvrdelta-1.1-1\"",
         ""},
        {"archives/page.warc", "WARC archive, version 1.0, 5 records", "creator: Wget/"},
        {"archives/page.warc.gz", "WARC archive, version 1.0, gzip-compressed", "creator: Wget/"},
    });
}

// The real tools' output, made by the build: a wrong offset in a parser's
// layout shows here, where the bytes are not laid out by the same offsets.
TEST(ArchivesTest, NamesWhatRealToolsWrite) {
    // The expected texts are complete outputs, line ends included, so an extra detail or problem
    // line fails a row as surely as a wrong name. Several rows differ in one header field: the two
    // bzip2 files must give 100k and 900k, the two xz files CRC32 and SHA-256. A parser that read
    // the wrong byte could not satisfy both rows of such a pair. The last argument is false here,
    // and true in the tables of laid-out files further down.
    expect::ExpectWholeOutputs(
        {
            {"archives/real.zip", "ZIP archive, 2 entries\r\n"},
            {"archives/real-comment.zip", "ZIP archive, 1 entry\r\n"},
            {"archives/real-zip64.zip", "ZIP64 archive, 2 entries\r\n"},
            {"archives/real.jar", "Java archive (JAR), ZIP archive, 2 entries\r\n"},
            {"archives/real.docx", "Word document (Office Open XML), ZIP archive, 2 entries\r\n"},
            {"archives/real.gz", "gzip compressed data, original name \"notes.txt\"\r\n"},
            {"archives/real-no-name.gz", "gzip compressed data\r\n"},
            {"archives/real-1.bz2", "bzip2 compressed data, 100k blocks\r\n"},
            {"archives/real-9.bz2", "bzip2 compressed data, 900k blocks\r\n"},
            {"archives/real-crc32.xz", "xz compressed data, CRC32\r\n"},
            {"archives/real-sha256.xz", "xz compressed data, SHA-256\r\n"},
            {"archives/real.7z", "7-Zip archive, format version 0.4\r\n"},
            {"archives/real.cab", "Microsoft Cabinet archive, 2 files\r\n"},
            {"archives/real-compressed.cab", "Microsoft Cabinet archive, 1 file\r\n"},
        },
        false);
}

// Cuts whole files from the build at sizes chosen to fall inside a particular structure. What was
// read before the cut must still be reported, followed by one problem line for what is gone.
TEST(ArchivesTest, RealArchivesCutShortSayWhatIsMissing) {
    struct Case {
        // Path of the uncut file; real.cab is used twice with different cuts.
        const char* name;
        // Bytes kept from the start of the file. It must be smaller than the whole file, or
        // nothing is cut.
        size_t size;
        // The entire expected output, each line ended by \r\n, not just a part to look for.
        std::string text;
    };
    // The sizes follow from the layouts. A gzip header has 10 fixed bytes, so 15 leaves just
    // "notes" of "notes.txt" and no ending zero, and the name is not shown at all. A cabinet's
    // fixed header takes 36 bytes with the file count at 28 and 29, so a cut at 30 still gives "2
    // files" but reports the header as truncated, while a cut at 100 keeps the header and loses
    // later data. The ZIP loses its end record, which lies at the end of the file, and with it the
    // entry count.
    const Case cases[] = {
        {"archives/real.zip", 200,
         "ZIP archive, entry count unknown\r\nproblem: ZIP central directory not found\r\n"},
        {"archives/real.gz", 15,
         "gzip compressed data\r\nproblem: gzip file name not terminated\r\n"},
        {"archives/real.cab", 100,
         "Microsoft Cabinet archive, 2 files\r\nproblem: cabinet truncated\r\n"},
        {"archives/real.cab", 30,
         "Microsoft Cabinet archive, 2 files\r\nproblem: cabinet header truncated\r\n"},
    };
    for (const Case& c : cases) {
        // All rows run through the same lines below, so a failure needs the name and size to tell
        // which row it came from.
        SCOPED_TRACE(testing::Message() << c.name << " cut to " << c.size);
        // A separate copy for each row, so the cut to 100 bytes does not affect the later cut of
        // the same cabinet to 30.
        Bytes bytes = BuiltFixture(c.name);
        // Without this check a file shorter than the cut would be lengthened with zeros by resize,
        // and one of equal size would be scanned whole. ASSERT leaves the test at once, so the
        // rows after it do not run.
        ASSERT_GT(bytes.size(), c.size);
        bytes.resize(c.size);
        // EXPECT, unlike the ASSERT above, lets the remaining rows run after a mismatch.
        EXPECT_EQ(Scan(bytes), c.text);
    }
}

// Uses two files whose type is certain while a later part is broken, so that the identification
// and the problem can be told apart.
TEST(ArchivesTest, ReportsParseProblemsAfterTheIdentificationOnlyWhenAsked) {
    // The first row is still called a JAR although its central directory is not found, so the kind
    // must come from what lies before the directory; just the entry count depends on it.
    expect::ExpectProblemsOnlyWhenAsked({
        {"archives/zip-no-directory",
         "Java archive (JAR), ZIP archive, entry count unknown\r\n"
         "problem: ZIP central directory not found\r\n"},
        {"archives/gzip-unterminated-name",
         "gzip compressed data\r\nproblem: gzip file name not terminated\r\n"},
    });
}

TEST(ArchivesTest, IdentifiesLaidOutFormatsWithTheirDetails) {
    // A count is weighed against the room it would need. A ZIP directory entry takes at least 46
    // bytes, so 104 bytes hold two at most and 60000 is refused; the count is then given as
    // unknown instead of being repeated. In a cabinet stated as 40 bytes, the 36-byte header
    // leaves 4, too few for even one file entry, and the first line drops the count.
    expect::ExpectWholeOutputs(
        {
            {"archives/rar1", "RAR archive, version 1.4 (old format)\r\n"},
            {"archives/zstd-v07", "Zstandard compressed data (v0.7 format)\r\n"},
            {"archives/zip", "ZIP archive, 2 entries\r\n"},
            {"archives/jar", "Java archive (JAR), ZIP archive, 2 entries\r\n"},
            {"archives/apk", "Android package (APK), ZIP archive, 3 entries\r\n"},
            {"archives/docx", "Word document (Office Open XML), ZIP archive, 2 entries\r\n"},
            {"archives/xlsx", "Excel workbook (Office Open XML), ZIP archive, 2 entries\r\n"},
            {"archives/pptx",
             "PowerPoint presentation (Office Open XML), ZIP archive, 2 entries\r\n"},
            {"archives/gzip", "gzip compressed data, original name \"notes.txt\"\r\n"},
            {"archives/bzip2", "bzip2 compressed data, 900k blocks\r\n"},
            {"archives/xz", "xz compressed data, CRC64\r\n"},
            {"archives/7z", "7-Zip archive, format version 0.4\r\n"},
            {"archives/rar4", "RAR archive, version 4\r\n"},
            {"archives/rar5", "RAR archive, version 5\r\n"},
            {"archives/cab", "Microsoft Cabinet archive, 3 files\r\n"},
            // Counts and versions the file cannot hold are problems, not facts.
            {"archives/cab-overfull",
             "Microsoft Cabinet archive\r\n"
             "problem: cabinet file count 3 does not fit its stated 40 bytes\r\n"},
            {"archives/zip-huge-count",
             "ZIP archive, entry count unknown\r\n"
             "problem: ZIP entry count 60000 does not fit its central directory of "
             "104 bytes\r\n"},
            {"archives/ar-hpux",
             "HP-UX library of SOM objects (ar archive), 1 member\r\nmembers: a.o\r\n"},
            {"archives/ar-huge-index",
             "ar archive, 1 member\r\nmembers: a.o\r\n"
             "problem: ar symbol count 34866720 does not fit the index's 16 bytes\r\n"},
            {"archives/7z-6-bytes",
             "7-Zip archive\r\nproblem: 7-Zip start header truncated at 6 bytes\r\n"},
        },
        true);
}

// Formats no tool here writes, laid out from their published layouts, and
// a near miss of each: the mark without the second sign is not named.
TEST(ArchivesTest, NamesLaidOutPackagesAndNotTheirNearMisses) {
    // A near miss falls back to what still holds: appinfo-only.zip remains a plain ZIP archive,
    // while the CRX3 header with no ZIP behind it becomes unknown data. The damaged xar keeps its
    // name but loses the file count and member names, which come from the table of contents. The
    // CRX2 offset can be checked by hand: 16 header bytes, 16 of key and 32 of signature make 64,
    // or 0x40. The extension id writes each half byte as a letter from a to p, so "aaabac" stands
    // for 00 01 02.
    expect::ExpectWholeOutputs(
        {
            {"archives/crx3",
             "Chrome extension (CRX3), ZIP archive, 2 entries\r\n"
             "extension id aaabacadaeafagahaiajakalamanaoap, 1 RSA proof, archive at 0x48\r\n"},
            {"archives/crx2",
             "Chrome extension (CRX2), ZIP archive, 1 entry\r\n"
             "key of 16 bytes, signature of 32 bytes, archive at 0x40\r\n"},
            {"archives/crx3-without-zip", "unknown binary data, 136 bytes\r\n"},
            {"archives/xar",
             "xar archive, version 1, 3 files, SHA-1 checksum\r\n"
             "members: notes.txt data table.csv\r\n"},
            {"archives/xar-damaged-toc",
             "xar archive, version 1, SHA-1 checksum\r\nproblem: xar table of contents is not the "
             "zlib-compressed XML of 327 bytes its header states\r\n"},
            {"archives/installshield-6",
             "InstallShield cabinet, version 6\r\n"
             "header version 0x100600C, cabinet descriptor of 256 bytes at 0x200\r\n"},
            {"archives/installshield-unknown-coding", "unknown binary data, 1024 bytes\r\n"},
            {"archives/keyboard.kmp", "Keyman keyboard package (KMP), ZIP archive, 3 entries\r\n"},
            {"archives/watchface.pbw", "Pebble app bundle (PBW), ZIP archive, 3 entries\r\n"},
            {"archives/appinfo-only.zip", "ZIP archive, 2 entries\r\n"},
        },
        true);
}

// Real archives damaged where their readers look: each named as far as it
// holds, and what is wrong said; a header cut inside its fixed fields, or a
// checksum that no longer holds, is no archive at all.
TEST(ArchivesTest, DamagedArchivesSayWhatIsWrong) {
    // The six ZIP rows share one layout: a 115-byte directory at 150 and the end record at 265.
    // With a wrong size, offset plus size misses the end record (150 + 125 = 275), and the entries
    // themselves are measured to give 115. With a wrong offset, the directory is found by counting
    // back, 265 - 115 = 150, and the stated offset is compared with that: 151 is 1 byte too far,
    // 205 is 55 too far, 0 is 150 short. Both entries are still counted in each case.
    expect::ExpectWholeOutputs(
        {
            {"archives/damaged-zip-directory-size-over",
             "ZIP archive, 2 entries\r\n"
             "problem: ZIP end record puts a 125-byte central directory at offset 150, but the end "
             "record lies at 265\r\n"
             "problem: ZIP central directory's 2 entries take 115 bytes, not the 125 its end "
             "record states\r\n"},
            {"archives/damaged-zip-directory-size-under",
             "ZIP archive, 2 entries\r\n"
             "problem: ZIP end record puts a 105-byte central directory at offset 150, but the end "
             "record lies at 265\r\n"
             "problem: ZIP central directory's 2 entries take 115 bytes, not the 105 its end "
             "record states\r\n"},
            {"archives/damaged-zip-directory-past-end",
             "ZIP archive, 2 entries\r\n"
             "problem: ZIP end record puts a 1115-byte central directory at offset 150, but the "
             "end record lies at 265\r\n"
             "problem: ZIP central directory's 2 entries take 115 bytes, not the 1115 its end "
             "record states\r\n"},
            // Read where the directory must lie, as unzip does.
            {"archives/damaged-zip-offset-one-on",
             "ZIP archive, 2 entries\r\nproblem: ZIP central directory lies at 150, 1 byte before "
             "the end record's offset 151 (a wrong offset?)\r\n"},
            {"archives/damaged-zip-offset-second-header",
             "ZIP archive, 2 entries\r\nproblem: ZIP central directory lies at 150, 55 bytes "
             "before the end record's offset 205 (a wrong offset?)\r\n"},
            {"archives/damaged-zip-offset-zero",
             "ZIP archive, 2 entries\r\nproblem: ZIP central directory lies at 150, 150 bytes "
             "past the end record's offset 0 (data before the archive?)\r\n"},
            {"archives/damaged-arj-cut-before-main-crc",
             "ARJ archive \"sample.arj\"\r\nproblem: ARJ main header's CRC-32 and what follows "
             "are cut off (the file ends at 50 bytes)\r\n"},
            {"archives/arj-cut-in-fixed-fields", "unknown binary data, 30 bytes\r\n"},
            {"archives/v7-tar-bad-checksum", "unknown binary data, 10240 bytes\r\n"},
            {"archives/damaged-lzip-cut-in-data",
             "lzip compressed data, version 1, dictionary 9 KiB\r\nproblem: lzip members' sizes "
             "do not lead back to the start of the file (cut short, or data after the last "
             "member)\r\n"},
        },
        true);
    // Kept out of the table above because the expected problem line has "..." in place of the
    // block's size, where the table gives complete texts. The record that is cut short still
    // counts, hence 2 records.
    expect::ExpectLines(
        LaidOut("archives/damaged-warc-cut-in-second-record"),
        {"WARC archive, version 1.0, 2 records",
         "problem: WARC record 2's block of ... bytes runs past the end of the file"});
}

// A mark alone, or text that merely starts as the format does, is not named.
TEST(ArchivesTest, MarksWithoutTheirSecondSignAreNotNamed) {
    // The version is the second sign in both rows. The lzip mark is followed by version 2, where
    // the accepted files above have version 1, and "WARC/" is followed by a space instead of a
    // number. The first then ends as unknown data and the second as the plain text it is.
    expect::ExpectOutputs({
        {"lzip version 2", fixtures::Padded(std::string("LZIP\x02\x0C", 6)),
         "unknown binary data, 64 bytes\r\n"},
        {"WARC without a version", fixtures::Text("WARC/ is a web archive format.\n"),
         "ASCII text\r\n"},
    });
}

}  // namespace

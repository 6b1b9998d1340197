// The scanner on real files that real tools made at build time (see
// make_format_fixtures.sh): the first line names the format, and damaged
// copies of them give a problem line, never a crash.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "built_fixtures.h"
#include "damage.h"
#include "scan_text.h"

namespace {

// One row of the tables below. The first line is compared whole, but each test reads the detail in
// its own way: as the beginning of some later line for the real files, as a block of complete
// lines for the partitions, and as one complete line for the impossible counts. The file is a name
// in the fixtures folder or, for the counts, the name of a damaged variant. A row added to one
// table therefore cannot be moved to another without checking how its detail is matched.
struct Named {
    const char* file;
    const char* firstLine;
    const char* detail;  // a later line that must appear, or ""
};

// The order of the rows has no meaning; each file is scanned by itself. A detail may stop early
// where the rest changes from build to build, as "GUID {", "valid from " and "first packet at "
// do, or where only the start matters, as with "archive at 0x80" (128, the size of the MS-DOS
// program before it). The first line has no such freedom: a tool that writes one more symbol or
// another version changes it, and the row has to follow.
const Named NAMED[] = {
    {"static.a", "static library of COFF objects (ar archive), 2 members, 2 symbols", "members: two.o three.o"},
    {"thin.a", "thin ar archive (members stored elsewhere)", ""},  // a format row
    {"import.lib", "Windows import library for i386 (ar archive), 4 members, 6 symbols", "imports from qvrdemo.dll"},
    {"package.deb", "Debian binary package (ar archive), 3 members",
     "members: debian-binary control.tar.xz data.tar.xz"},
    {"coff-i386.obj", "COFF object file for i386, 5 sections, 13 symbols",
     "sections: .text .data .bss .debug_info .debug_line"},
    {"coff-amd64.obj", "COFF object file for AMD64, 3 sections, 9 symbols", "sections: .text .data .bss"},
    {"coff-arm64.obj", "COFF object file for ARM64, 4 sections, 12 symbols", "sections: .text .data .bss .llvm_addrsig"},
    {"import-short.lib", "Windows import library for AMD64 (ar archive), 5 members, 7 symbols",
     "imports from qvrshort.dll"},
    {"import-object.obj", "Windows import object for AMD64: \"gamma\" from \"qvrshort.dll\"", ""},
    {"coff-bigobj.obj", "COFF big object file for i386, 5 sections, 13 symbols", ""},
    {"ustar.tar", "POSIX tar archive (ustar), 2 members", "members: one.c two.s"},
    {"gnu.tar", "GNU tar archive, 3 members", "members: one.c two.s three.s"},
    {"numbers.zst", "Zstandard compressed data, original size 8893 bytes, with checksum", ""},
    {"numbers.lz4", "LZ4 compressed data, 64 KiB blocks, with checksum", ""},
    {"legacy.lz4", "LZ4 compressed data (legacy format)", ""},  // a format row
    {"numbers.lzma", "LZMA compressed data (.lzma), dictionary 8 MiB, original size not stored", ""},
    {"sample.sqlite", "SQLite 3 database, page size 4096, 2 pages, UTF-8", "format: schema 4, rollback journal"},
    {"wal.sqlite", "SQLite 3 database, page size 4096, 2 pages, UTF-8", "format: schema 4, write-ahead log"},
    {"catalog.mo", "GNU gettext message catalog, little-endian, revision 0, 3 messages",
     "project \"qvrdemo 1.0\", language de"},
    {"hello.pyc", "compiled Python bytecode (.pyc), Python 3.11", ""},
    // Its first four bytes pass for a .pyc header of Python 3.5.
    {"font.ttf", "TrueType font, family \"DejaVu Sans\", style \"Book\", 20 tables",
     "font version: \"Version 2.37\""},
    {"font.woff", "WOFF web font (TrueType), 19 tables, 348.3 KiB unpacked", ""},
    {"font.woff2", "WOFF2 web font (TrueType), 19 tables, 348.3 KiB unpacked", ""},
    {"icon.ico", "Windows icon, 1 image: 16x16 8-bit", ""},
    {"pointer.cur", "Windows cursor, 1 image: 16x16 8-bit (hotspot 3,5)", ""},
    {"picture.tif", "TIFF image, little-endian, 16 x 16, RGB, PackBits", ""},
    {"russian-cp1251.txt", "Cyrillic 8-bit text, likely windows-1251", ""},
    {"russian-koi8-r.txt", "Cyrillic 8-bit text, likely KOI8-R", ""},
    {"russian-cp866.txt", "Cyrillic 8-bit text, likely IBM866", ""},
    {"greek-iso-8859-7.txt", "Greek 8-bit text, likely ISO-8859-7 or windows-1253", ""},
    {"thai-tis-620.txt", "Thai 8-bit text, likely TIS-620 or windows-874", ""},
    {"japanese-shift_jis.txt", "Japanese text, likely Shift_JIS", ""},
    {"japanese-euc-jp.txt", "Japanese text, likely EUC-JP", ""},
    {"greek-utf32-bom.txt", "UTF-32LE text, with byte-order mark", ""},
    {"greek-utf32le.txt", "UTF-32LE text, without byte-order mark", ""},
    {"greek-utf32be.txt", "UTF-32BE text, without byte-order mark", ""},
    {"tool.py", "Python script (no #! line), ASCII text", ""},
    {"fat12.img", "FAT12 file system, label \"QVRFAT\", 2 MiB, clusters of 2 KiB", "volume serial 1234-5678"},
    {"fat16.img", "FAT16 file system, label \"QVRFAT16\", 8 MiB, clusters of 1 KiB", ""},
    {"fat32.img", "FAT32 file system, label \"QVRFAT32\", 33 MiB, clusters of 512 bytes", ""},
    {"ext4.img", "ext4 file system, label \"qvrext\", 4 MiB, blocks of 1 KiB",
     "UUID 0b2d8c40-5f1e-4a44-9d2c-2f8b1d1a0e01"},
    {"ext2.img", "ext2 file system, label \"old\", 2 MiB, blocks of 1 KiB", ""},
    {"ntfs.img", "NTFS file system, label \"QVRNTFS\", 4.0 MiB, clusters of 4 KiB, version 3.1", ""},
    {"exfat.img", "exFAT file system, label \"QVREXFAT\", 4 MiB, clusters of 4 KiB, revision 1.0", ""},
    {"mbr.img", "DOS/MBR partition table, 2 partitions", "partition 1: FAT32 (LBA), 2 MiB at sector 2048, active"},
    {"gpt.img", "GPT partition table, 2 partitions, 512-byte sectors, disk 8 MiB",
     "partition 1: EFI system, 1 MiB at sector 2048, \"boot\""},
    {"disc.iso", "ISO 9660 CD-ROM file system, label \"QVRDISC\", 362 KiB, Joliet", ""},
    {"bridge.iso", "ISO 9660 CD-ROM file system, label \"QVRBRIDGE\", 838 KiB, UDF", ""},
    {"udf.img", "UDF 2.01 file system, label \"QVRUDF\", 1.7 MiB partition, blocks of 512 bytes", ""},
    {"disk.vpc", "VHD virtual disk (dynamic), virtual size 64.0 MiB, created by \"qemu\"", ""},
    {"disk.vhdx", "VHDX virtual disk (dynamic), virtual size 64 MiB, blocks of 8 MiB", "creator: \"QEMU v7.2."},
    {"disk.vmdk", "VMDK virtual disk (monolithicSparse), virtual size 64 MiB, grains of 64 KiB", ""},
    {"disk.qcow2", "QCOW2 virtual disk, version 3, virtual size 64 MiB, clusters of 64 KiB", ""},
    {"overlay.qcow2", "QCOW2 virtual disk, version 3, virtual size 64 MiB, clusters of 64 KiB",
     "backing file: \"disk.qcow2\""},
    {"disk.vdi", "VDI virtual disk (dynamic), version 1.1, virtual size 64 MiB, blocks of 1 MiB", ""},
    {"font.pfb", "Type 1 font (PFB, binary), family \"Qvr Tiny\", weight \"Bold\"", ""},
    {"font.pfa", "Type 1 font (PFA, text), family \"Qvr Tiny\", weight \"Bold\"", ""},
    {"tone.wav", "WAV audio, PCM, 16-bit, stereo, 44100 Hz, 1.0 s", ""},
    {"tone.flac", "FLAC audio, 44100 Hz, 16-bit, stereo, 1.0 s", "title \"Tone\" by \"Quivarro\""},
    {"tone.ogg", "Ogg Vorbis audio, 44100 Hz, stereo", "title \"Tone\" by \"Quivarro\""},
    {"tone.mp3", "MP3 audio with an ID3v2.3 tag, MPEG-1 layer III, 128 kbit/s, 44100 Hz, stereo",
     "title \"Tone\" by \"Quivarro\""},
    {"tone-id3v1.mp3", "MP3 audio with an ID3v1 tag, MPEG-1 layer III, 128 kbit/s, 44100 Hz, stereo",
     "title \"Tone\" by \"Quivarro\""},
    {"lossless.webp", "WebP image, 16 x 16, lossless", ""},
    {"lossy.webp", "WebP image, 16 x 16, lossy", ""},
    {"letter.odt", "OpenDocument text, ZIP archive, 3 entries", ""},
    {"sheet.ods", "OpenDocument spreadsheet, ZIP archive, 3 entries", ""},
    {"book.epub", "EPUB e-book, ZIP archive, 3 entries", ""},
    {"report.docx", "Word document (Office Open XML), ZIP archive, 3 entries", ""},
    {"module.wasm", "WebAssembly binary module, version 1, 6 sections", "1 function, 1 import, 0 exports"},
    // Media.
    {"tone-mpeg2.mp3", "MP3 audio, MPEG-2 layer III, 64 kbit/s, 22050 Hz, stereo", ""},
    {"tone-mpeg25.mp3", "MP3 audio, MPEG-2.5 layer III, 24 kbit/s, 8000 Hz, stereo", ""},
    {"tone.mp2", "MPEG audio (MP2), MPEG-1 layer II, 192 kbit/s, 44100 Hz, stereo", ""},
    {"plain.pbm", "Netpbm image (PBM, ASCII), 8 x 4", ""},
    {"raw.ppm", "Netpbm image (PPM, raw), 8 x 4, maxval 255", ""},
    {"animated.png", "PNG image, 8 x 4, 8-bit palette, animated, 2 frames", ""},
    {"image.psd", "Photoshop image (PSD), 8 x 4, 8-bit indexed, 1 channel", ""},
    {"image.jp2", "JPEG 2000 image (JP2)", ""},
    {"subtitle.mkv", "Matroska media, version 4", ""},
    // Packages and archives of other systems and older tools.
    {"sample.arj", "ARJ archive \"sample.arj\", 2 files", ""},
    {"sample-newc.cpio", "cpio archive (SVR4 new ASCII), 2 members", "members: one.c two.s"},
    {"sample-crc.cpio", "cpio archive (SVR4 new ASCII with checksums), 2 members", ""},
    {"sample-odc.cpio", "cpio archive (portable ASCII), 2 members", ""},
    {"sample-bin.cpio", "cpio archive (old binary, little-endian), 2 members", ""},
    {"qvrdemo.rpm", "RPM binary package, lead version 3.0, \"qvrdemo-1.2-3\"", ""},
    {"hello51.luac", "Lua 5.1 bytecode", ""},
    {"hello53.luac", "Lua 5.3 bytecode", ""},
    {"hello54.luac", "Lua 5.4 bytecode", ""},
    {"hello.ljbc", "LuaJIT bytecode, version 2", ""},
    {"qvrdemo-1.2.gpkg.tar", "Gentoo binary package (GPKG, POSIX tar archive (ustar)), 1 member", ""},
    {"sample.bplist", "Apple binary property list, 6 objects", ""},
    {"classic.hfs", "HFS file system, label \"QvrDisk\", 800 KiB, blocks of 512 bytes, 0 files in the root folder", ""},
    // Unix data files.
    {"zone.tzif", "time zone data (TZif version 2), 84 transitions, 4 local time types",
     "rule after the last transition: \"CET-1CEST,M3.5.0,M10.5.0/3\""},
    {"qvrterm.terminfo", "compiled terminfo entry \"qvrterm\", 1 flag, 2 numbers, 2 strings",
     "names: qvrterm|qvr test terminal"},
    {"mime.cache", "shared MIME-info database cache, version 1.2, 1 alias", ""},
    {"gconv-modules.cache", "glibc gconv module cache", ""},
    {"LC_CTYPE", "glibc locale data (LC_CTYPE)", ""},
    {"LC_TIME", "glibc locale data (LC_TIME)", ""},
    {"sample.gdbm", "GNU dbm database (little-endian)", ""},
    // Objects and executables of other systems.
    {"module.obj", "OMF object module \"omf.asm\", 8 records, 32-bit", "translator: The Netwide Assembler"},
    {"xcoff32.o", "XCOFF (AIX, 32-bit) object file, 1 section, 3 symbols", "sections: .data"},
    {"xcoff64.o", "XCOFF (AIX, 64-bit) object file, 1 section, 3 symbols", "sections: .data"},
    {"alpha-ecoff.o", "Alpha ECOFF object file, 1 section", "sections: .data"},
    {"mips-ecoff.o", "MIPS ECOFF (big-endian) object file, 1 section", "sections: .data"},
    {"qvrunit.ppu", "Free Pascal unit (.ppu), format 207, compiler 3.2.2, for x86-64", ""},
    {"one.bc", "LLVM bitcode", ""},
    {"one-wrapped.bc", "LLVM bitcode (wrapper)", ""},
    {"module.wat", "WebAssembly text module, ASCII text", ""},
    {"boot.oat", "ELF 64-bit LSB shared object, x86-64, not stripped",
     "Android OAT file (compiled DEX code), version 183"},
    {"sfx-zip.exe", "DOS self-extracting ZIP archive", "archive at 0x80, behind an MS-DOS program of 128 bytes"},
    {"sfx-arj.exe", "DOS self-extracting ARJ archive", "archive at 0x80"},
    // Windows data and debugging files (more in windows_data_test.cpp).
    {"msvc32.pdb", "MSVC program database (PDB, MSF 7.00), 19 pages of 4096 bytes",
     "GUID {"},
    {"help.chm", "Windows compiled HTML help (CHM, ITSF version 3), language 0x0407 (de-DE)", ""},
    {"security.cat",
     "Windows security catalog (.cat, signed certificate trust list), 2 members, made 2020-09-13 12:26:40 UTC",
     "signature: PKCS#7 by \"qvr-catalog\" (issuer \"qvr-catalog\"), not checked"},
    // Documents and text formats.
    {"mail-header.pdf", "PDF document, version 1.1, header at offset 33 (after other data)", ""},
    {"picture.ps", "Encapsulated PostScript document, structured comments 3.0, EPSF 3.0, 1 page, "
                   "bounding box 298 388 314 404", "creator: \"pnmtops\""},
    {"notes.ps", "PostScript document, structured comments 3.0, 1 page", "creator: \"groff version"},
    {"dot.svg", "SVG image, 8.000000pt x 8.000000pt, ASCII text", ""},
    {"settings.json", "JSON data, an object of 3 members, ASCII text", ""},
    {"events.jsonl", "JSON Lines data, 3 records, ASCII text", ""},
    {"latin1.xml", "XML 1.0 document, root element \"catalog\", declared ISO-8859-1, 8-bit text (not UTF-8)", ""},
    {"utf16.xml", "XML 1.0 document, root element \"catalog\", declared UTF-16, UTF-16LE text, with byte-order mark",
     ""},
    {"ebcdic.xml", "XML 1.0 document, root element \"note\", declared IBM037, EBCDIC text", ""},
    {"map.osm", "OpenStreetMap XML data, version 0.6, 2 nodes, 1 way, 0 relations, ASCII text",
     "generator: \"qvr-fixtures\""},
    {"settings.plist", "property list (XML), ASCII text", ""},
    {"page.html", "HTML document, ASCII text", "title: \"Python: module qvrpage\""},
    {"firmware.srec", "Motorola S-record data, 16 data records, 256 bytes, 16-bit addresses, start address 0x1000, "
                      "ASCII text, CRLF line ends", "header: \"firmware.srec\""},
    {"firmware.hex", "Intel HEX data, 16 data records, 256 bytes, 32-bit addresses, start address 0x8000000, "
                     "ASCII text, CRLF line ends", ""},
    {"secret.vault", "Ansible Vault encrypted data, format 1.1, AES256, ASCII text", ""},
    {"family.ged", "GEDCOM genealogy data, version 5.5.1, character set UTF-8, 2 individuals, 1 family, ASCII text",
     "source: \"QVR_FIXTURES\""},
    // Keys and certificates.
    {"cert.pem", "PEM block \"CERTIFICATE\": X.509 certificate, version 3, subject \"qvr.example\" (self-signed), "
                 "ASCII text", "key: RSA 2048-bit, signed with SHA-256 with RSA"},
    {"store-contents.pem", "PEM, 2 blocks: \"CERTIFICATE\", \"PRIVATE KEY\", ASCII text",
     "block 1: X.509 certificate, version 3, subject \"qvr.example\" (self-signed)"},
    {"cert.der", "X.509 certificate, version 3, subject \"qvr.example\" (self-signed) (DER)", "valid from "},
    {"key.p8", "PKCS#8 private key, RSA 2048-bit (DER)", ""},
    {"key-encrypted.p8", "PKCS#8 encrypted private key, PBES2 (PBKDF2, AES-256-CBC) (DER)", ""},
    {"rsa-pkcs1.der", "RSA private key (PKCS#1), 2048-bit (DER)", ""},
    {"store.p12", "PKCS#12 key store, version 3, 2 safes (1 encrypted), MAC with SHA-256, 2048 iterations (DER)",
     "encrypted safe: PBES2 (PBKDF2, AES-256-CBC)"},
    {"bundle.p7b", "PKCS#7 certificate bundle, 1 certificate (DER)",
     "first certificate: subject \"qvr.example\" (self-signed)"},
    {"signed.p7s", "PKCS#7 signed data, 1 signer, 1 certificate (DER)", "content: data"},
    {"enveloped.p7m", "PKCS#7 enveloped data, 1 recipient, AES-256-CBC (DER)", ""},
    {"ec-public.der", "public key (X.509 SubjectPublicKeyInfo), EC P-256 (DER)", ""},
    {"request.csr", "certificate request (PKCS#10), subject \"request.example\" (DER)",
     "key: EC P-256, signed with ECDSA with SHA-256"},
    {"public.gpg", "OpenPGP public key, version 4, EdDSA Ed25519, 1 user ID, 1 subkey",
     "user ID: \"Qvr Test <qvr@example.org>\""},
    {"public.asc", "PEM block \"PGP PUBLIC KEY BLOCK\": OpenPGP public key, version 4, EdDSA Ed25519, 1 user ID, "
                   "1 subkey, ASCII text", "created 2020-09-13 12:26:40 UTC"},
    {"secret.gpg", "OpenPGP secret key, version 4, EdDSA Ed25519, 1 user ID, 1 subkey", ""},
    {"note.sig", "OpenPGP signature, version 4, of a binary document, EdDSA with SHA-256", ""},
    {"note-signed.gpg", "OpenPGP compressed data, ZIP", ""},
    {"note.gpg", "OpenPGP encrypted message, 1 recipient (ECDH)", ""},
    // Captures.
    {"capture.pcap", "pcap network capture, version 2.4, Ethernet, snapshot length 262144, 2 packets", "first packet at "},
    {"capture-ns.pcap", "pcap network capture, version 2.4, Ethernet, snapshot length 262144, 2 packets, nanosecond times",
     ""},
    {"capture.pcapng", "pcapng network capture, version 1.0, Ethernet, snapshot length 262144, 1 interface, 2 packets",
     "written by: \"Text2pcap"},
};

// Three things are asked of each undamaged file: the exact first line, the detail at the start of
// a later line, and no problem anywhere. The last guards against a check that is too strict and
// complains about what real tools write.
TEST(FormatsTest, RealFilesAreNamedOnTheFirstLine) {
    for (const Named& n : NAMED) {
        SCOPED_TRACE(n.file);
        fixtures::Bytes bytes = BuiltFixture(n.file);
        // A missing file comes back empty. The assertion leaves the whole test, not just this row,
        // so the rows after it are not scanned until the fixture is there; the expectations below
        // let the loop go on and report every wrong row in one run.
        ASSERT_FALSE(bytes.empty()) << "fixture missing";
        std::string text = Scan(bytes);
        // Everything before the first line break. If the output had no line break at all, find
        // would give npos and substr the whole text, so the comparison still works and shows what
        // came out.
        EXPECT_EQ(text.substr(0, text.find("\r\n")), n.firstLine) << text;
        // The line break in front ties the detail to the start of a line and rules out the first
        // line, which has none before it. Nothing is required behind it, so "sections: .data"
        // would also accept a line that goes on. A row without a detail only asks that the first
        // line is ended.
        EXPECT_NE(text.find(std::string("\r\n") + n.detail), std::string::npos) << text;
        // Searched without a line break in front, so the word is refused in the first line as
        // well. A fixture whose own title or label held this text would fail here too.
        EXPECT_EQ(text.find("problem:"), std::string::npos) << text;
    }
}

// Partitions that hold file systems the mkfs tools made: the lines after
// the first name them, in order.
const Named PARTITIONS_WITH_FILE_SYSTEMS[] = {
    {"mbr-fs.img", "DOS/MBR partition table, 2 partitions",
     "partition 1: FAT16 (LBA), 4 MiB at sector 2048, active, FAT16 \"EFI\"\r\n"
     "partition 2: Linux, 11 MiB at sector 10240, ext4 \"qvrhome\"\r\n"},
    {"gpt-fs.img", "GPT partition table, 4 partitions, 512-byte sectors, disk 20 MiB",
     "partition 1: EFI system, 4 MiB at sector 2048, \"boot\", FAT16 \"EFI\"\r\n"
     "partition 2: Microsoft basic data, 4 MiB at sector 10240, \"data\", NTFS\r\n"
     "partition 3: Microsoft basic data, 4 MiB at sector 18432, \"exchange\", exFAT\r\n"
     "partition 4: Linux file system, 4 MiB at sector 26624, \"home\", ext4 \"qvrhome\"\r\n"},
};

// Stricter than the test of the single files: the partition lines have to follow the first line
// directly, in table order, with nothing between them. The start sectors can be checked by hand: 4
// MiB are 8192 sectors of 512 bytes, so a partition at sector 2048 ends where the next begins, at
// 10240, and the GPT image goes on with 18432 and 26624.
TEST(FormatsTest, PartitionLinesNameTheFileSystemInside) {
    for (const Named& n : PARTITIONS_WITH_FILE_SYSTEMS) {
        SCOPED_TRACE(n.file);
        fixtures::Bytes bytes = BuiltFixture(n.file);
        ASSERT_FALSE(bytes.empty()) << "fixture missing";
        std::string text = Scan(bytes);
        // The detail already contains its line breaks, one after each partition. The last one
        // matters: it makes the file system's name the end of its line, so an unexpected addition
        // behind it is noticed.
        std::string expected = std::string(n.firstLine) + "\r\n" + n.detail;
        // Compares only as much of the output as is expected, which leaves further lines after the
        // partitions free. A shorter output is returned whole by substr and simply compares
        // unequal.
        EXPECT_EQ(text.substr(0, expected.size()), expected) << text;
        EXPECT_EQ(text.find("problem:"), std::string::npos) << text;
    }
}

// A count the file cannot hold is a problem with its raw value, and the
// first line leaves it out.
TEST(FormatsTest, CountsThatDoNotFitAreProblemsNotFacts) {
    // Keyed by name so that a row can pick its variant whatever order they are made in.
    std::map<std::string, fixtures::Bytes> variants;
    for (const fixtures::Fixture& v : fixtures::DamagedVariants(BuiltFixturePath(""))) variants[v.name] = v.bytes;
    // Each first line is that of the healthy file with one count gone: coff-bigobj.obj loses "5
    // sections" but keeps "13 symbols", coff-i386.obj the reverse. The symbol count shows why the
    // check needs more than 32 bits: 268435455 records of 18 bytes are 4831838190 bytes, which
    // would wrap around at 4294967296 to a much smaller number. The problem line gives the count
    // as the file states it, not a clamped one.
    const Named cases[] = {
        {"bigobj-huge-sections", "COFF big object file for i386, 13 symbols",
         "problem: COFF section count 2147483647 does not fit the file"},
        {"coff-huge-symbols", "COFF object file for i386, 5 sections",
         "problem: COFF symbol count 268435455 does not fit the file"},
        {"mo-huge-count", "GNU gettext message catalog, little-endian, revision 0",
         "problem: message count 268435455: its tables extend past the end of the file"},
        {"woff-huge-table-count", "WOFF web font (TrueType), 348.3 KiB unpacked",
         "problem: WOFF table count 65535 does not fit the file"},
    };
    // The WOFF header's table count, a big-endian word 12 bytes in, at its largest.
    fixtures::Bytes woff = BuiltFixture("font.woff");
    // Covers the two bytes written next, and also stops the test when the font is missing and
    // comes back empty.
    ASSERT_GT(woff.size(), 14u);
    // Both bytes become 0xFF, which makes 65535, the number in the expected problem line.
    woff[12] = woff[13] = 0xFF;
    // Stored under the name its row uses, next to the variants made elsewhere, so the loop treats
    // it like the others. This has to happen before the loop starts.
    variants["woff-huge-table-count"] = woff;
    for (const Named& c : cases) {
        SCOPED_TRACE(c.file);
        // Without this check the lookup below would insert an empty file for a misspelt or missing
        // name, and the failure would look like a fault of the scanner.
        ASSERT_TRUE(variants.count(c.file));
        std::string text = Scan(variants[c.file]);
        EXPECT_EQ(text.substr(0, text.find("\r\n")), c.firstLine) << text;
        // Here the line break behind the detail is required as well: the problem must be a whole
        // line, so a count with extra digits or a longer message does not pass.
        EXPECT_NE(text.find(std::string("\r\n") + c.detail + "\r\n"), std::string::npos) << text;
    }
}

// A compressed font's entropy is its format's doing; unknown data of the
// same entropy is still "packed or encrypted".
TEST(FormatsTest, EntropyOfFormatsCompressedByNatureSaysSo) {
    // The same bytes are scanned twice with one byte changed between. A single byte hardly moves
    // the entropy of a whole font, so a different verdict can only come from the format being
    // recognised or not.
    fixtures::Bytes font = BuiltFixture("font.woff2");
    // The first byte is overwritten further down, which needs a file that is not empty.
    ASSERT_FALSE(font.empty());
    std::string text = Scan(font, true, true);
    // The text starts behind the number, so the measured value is left open, and it runs to the
    // line break, so nothing may follow the explanation.
    EXPECT_NE(text.find(" bits per byte, compressed, as WOFF2 data is\r\n"), std::string::npos) << text;
    // The signature of a WOFF2 file is "wOF2"; with its first letter changed the data counts as
    // unknown, while everything behind it stays as compressed as before.
    font[0] = 'x';  // no longer a WOFF2 font
    text = Scan(font, true, true);
    EXPECT_NE(text.find(" bits per byte, packed or encrypted\r\n"), std::string::npos) << text;
}

// Holds for every variant, whatever its damage: some problem is reported, and the output keeps its
// limits on line length and line count. What the problem says is left to the tests that name
// single variants.
TEST(FormatsTest, DamagedRealFilesGiveAProblemLineWithinTheLimits) {
    std::vector<fixtures::Fixture> variants = fixtures::DamagedVariants(BuiltFixturePath(""));
    // An empty or much shortened list would let the loop below pass without testing anything, as
    // could happen when the folder lacks its files.
    ASSERT_GE(variants.size(), 20u);
    for (const fixtures::Fixture& variant : variants) {
        SCOPED_TRACE(variant.name);
        std::string text = Scan(variant.bytes);
        // The line break in front means that a problem is a line of its own and never the first
        // one, which stays reserved for the format.
        EXPECT_NE(text.find("\r\nproblem: "), std::string::npos) << text;
        // Walks the output line by line: start is where the current line begins, end is its line
        // break, and the next line begins two bytes after that. For "ab\r\nc\r\n", 7 bytes long,
        // end is 2 and then 5, start becomes 4 and then 7, and two lines are counted. The length
        // compared with the limit is in bytes and leaves out the line break.
        size_t lines = 0, start = 0;
        for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2, ++lines)
            EXPECT_LE(end - start, qvrc::MAX_LINE_LENGTH);
        // Counts the first line and the problem lines along with the rest; exactly the maximum is
        // still allowed.
        EXPECT_LE(lines, qvrc::MAX_OUTPUT_LINES);
        // After the loop, start lies behind the last line break, so it equals the size only if the
        // output ends with one. For "ab\r\nc" it would be 4 against a size of 5: a last line that
        // was cut short is caught here, although the loop never measured it.
        EXPECT_EQ(start, text.size());
    }
}

}  // namespace

namespace {

// A symbol count the file cannot hold leaves the string table's place
// unknown: long section names stay as the header writes them.
TEST(FormatsTest, LongSectionNamesAreNotGuessedBehindAnImpossibleSymbolCount) {
    // A COFF string table begins right after the symbol table, so its place is the symbol table's
    // offset plus 18 bytes for each symbol. With an impossible count that place cannot be
    // computed, and names read from anywhere else would be inventions.
    for (const fixtures::Fixture& variant : fixtures::DamagedVariants(BuiltFixturePath(""))) {
        // Matches part of the name, and the first variant that fits decides the test; the others
        // are skipped without being scanned.
        if (variant.name.find("coff-huge-symbols") == std::string::npos) continue;
        std::string text = Scan(variant.bytes);
        // A section name longer than 8 characters is stored as a slash and a decimal offset into
        // the string table. The table opens with its own 4-byte size, so the first name is at 4;
        // ".debug_info" with its zero byte takes 12 bytes, which puts ".debug_line" at 16. The
        // undamaged coff-i386.obj shows those two names in the same places, so this line also
        // proves that the short names and the order of the sections survive the damage.
        EXPECT_NE(text.find("\r\nsections: .text .data .bss /4 /16\r\n"), std::string::npos) << text;
        // Leaves the test once the variant has been checked, so that the failure after the loop is
        // reached only when none was found.
        return;
    }
    // Without this a renamed or dropped variant would turn the test into a loop that checks
    // nothing and passes.
    FAIL() << "no damaged copy with a huge symbol count";
}

}  // namespace

/*
 * Turns real fixture files into broken ones in memory, driven by a table whose rows name a base
 * file, a length to cut it to and bytes to write over it. DamagedVariants walks the table in
 * order, loads the base file for each row, cuts it, then patches what is left, and returns the
 * result under the row's own name. The files on disk are read and not changed, so a new kind of
 * damage needs just a new row.
 */
#include "damage.h"

#include "file_bytes.h"

namespace fixtures {
namespace {

// The largest size_t, which no file held in memory can reach, so it cannot be confused with a real
// cut length.
constexpr size_t KEEP = ~size_t(0);

// A file cut to `length` bytes, then `patch` written at `at` (if any).
struct Damage {
    const char* file;
    const char* name;
    // A length at or beyond the file's size leaves the file whole; it is not padded.
    size_t length;
    size_t at;
    // A std::string, because a patch may hold zero bytes: "\x03\x00" is built with an explicit
    // length of 2, where a plain literal would end before the zero.
    std::string patch;
};

// Positions are written as sums of structure sizes. In "ar-huge-member", 8 skips the archive's
// magic and 48 the name, date, owner, group and mode fields of the first member header, which
// reaches the ten-character decimal size; ten nines fill it exactly. Binary patches follow the
// byte order of their format: the qcow2 row puts its most significant byte first, the cursor row
// its least significant.
const Damage DAMAGES[] = {
    {"static.a", "ar-cut-in-symbols", 8 + 60 + 10, 0, ""},
    {"static.a", "ar-huge-member", KEEP, 8 + 48, "9999999999"},
    {"package.deb", "deb-cut-in-header", 8 + 30, 0, ""},
    {"import.lib", "lib-cut-in-member", 200, 0, ""},
    {"coff-i386.obj", "coff-cut-in-sections", 20 + 40 + 20, 0, ""},
    {"coff-i386.obj", "coff-huge-symbols", KEEP, 12, std::string("\xFF\xFF\xFF\x0F", 4)},
    {"coff-i386.obj", "coff-huge-sections", KEEP, 2, std::string("\xFF\x7F", 2)},
    {"import-object.obj", "import-object-cut", 24, 0, ""},
    {"import-short.lib", "short-lib-cut-in-member", 400, 0, ""},
    {"coff-bigobj.obj", "bigobj-huge-sections", KEEP, 44, std::string("\xFF\xFF\xFF\x7F", 4)},
    {"ustar.tar", "tar-cut-in-header", 1024 + 100, 0, ""},
    {"ustar.tar", "tar-cut-after-member", 2048, 0, ""},
    {"gnu.tar", "tar-damaged-second-header", KEEP, 1024 + 124, "77777777777"},
    {"numbers.zst", "zstd-cut-in-header", 6, 0, ""},
    {"numbers.lz4", "lz4-cut-in-header", 5, 0, ""},
    {"sample.sqlite", "sqlite-cut-in-header", 50, 0, ""},
    {"sample.sqlite", "sqlite-cut-after-page", 4096, 0, ""},
    {"sample.sqlite", "sqlite-bad-page-size", KEEP, 16, std::string("\x03\x00", 2)},
    {"catalog.mo", "mo-cut-in-header", 20, 0, ""},
    {"catalog.mo", "mo-huge-count", KEEP, 8, std::string("\xFF\xFF\xFF\x0F", 4)},
    {"hello.pyc", "pyc-cut-in-header", 10, 0, ""},
    {"font.ttf", "ttf-cut-in-directory", 12 + 16 * 5, 0, ""},
    {"font.ttf", "ttf-cut-before-names", 1000, 0, ""},
    {"font.woff", "woff-cut-in-header", 30, 0, ""},
    {"font.woff", "woff-cut-in-tables", 1000, 0, ""},
    {"font.woff2", "woff2-cut-in-tables", 1000, 0, ""},
    {"icon.ico", "ico-cut-in-image", 100, 0, ""},
    {"pointer.cur", "cur-huge-image-size", KEEP, 6 + 8, std::string("\xFF\xFF\xFF\x7F", 4)},
    {"picture.tif", "tiff-huge-directory-offset", KEEP, 4, std::string("\xFF\xFF\xFF\x7F", 4)},
    {"picture.tif", "tiff-cut-in-directory", 800, 0, ""},
    {"fat12.img", "fat12-cut", 4096, 0, ""},
    {"fat32.img", "fat32-cut", 65536, 0, ""},
    {"ext4.img", "ext4-cut-after-superblock", 2048, 0, ""},
    {"ntfs.img", "ntfs-cut-before-volume-file", 4096, 0, ""},
    {"exfat.img", "exfat-cut", 4096, 0, ""},
    {"mbr.img", "mbr-first-sector-only", 512, 0, ""},
    {"gpt.img", "gpt-cut-before-entries", 1024, 0, ""},
    {"gpt.img", "gpt-huge-entry-count", KEEP, 512 + 80, std::string("\xFF\xFF\xFF\xFF", 4)},
    {"gpt-fs.img", "gpt-cut-in-second-boot-sector", 10240 * 512 + 100, 0, ""},
    {"mbr-fs.img", "mbr-cut-in-superblock", 10240 * 512 + 1024 + 60, 0, ""},
    {"mbr-fs.img", "mbr-partition-smaller-than-its-file-system", KEEP, 446 + 12, std::string("\x00\x10", 2)},
    {"udf.img", "udf-cut-in-anchor", 256 * 512 + 10, 0, ""},
    {"udf.img", "udf-huge-sequence-location", KEEP, 256 * 512 + 20, std::string("\xFF\xFF\xFF\x7F", 4)},
    {"udf.img", "udf-cut-in-partition", 1024 * 1024, 0, ""},
    {"disc.iso", "iso-cut-after-descriptor", 0x8000 + 2048 + 10, 0, ""},
    {"disc.iso", "iso-cut-in-descriptor", 0x8000 + 100, 0, ""},
    {"disk.vpc", "vhd-cut-before-footer", 2048, 0, ""},
    {"disk.vhdx", "vhdx-cut-before-regions", 0x30000, 0, ""},
    {"disk.vmdk", "vmdk-huge-descriptor-offset", KEEP, 28, std::string("\xFF\xFF\xFF\x0F", 4)},
    {"disk.qcow2", "qcow2-cut-in-header", 40, 0, ""},
    {"overlay.qcow2", "qcow2-huge-backing-offset", KEEP, 8, std::string("\x0F\xFF\xFF\xFF", 4)},
    {"disk.vdi", "vdi-cut-in-header", 100, 0, ""},
    {"font.pfb", "pfb-cut-in-text", 100, 0, ""},
    {"font.pfa", "pfa-cut-before-eexec", 100, 0, ""},
    {"tone.wav", "wav-cut-in-format", 30, 0, ""},
    {"tone.flac", "flac-cut-in-streaminfo", 20, 0, ""},
    {"tone.flac", "flac-cut-in-metadata", 100, 0, ""},
    {"tone.ogg", "ogg-cut-in-page", 40, 0, ""},
    {"tone.mp3", "mp3-cut-in-tag", 60, 0, ""},
    {"lossless.webp", "webp-cut-in-chunk", 20, 0, ""},
    {"module.wasm", "wasm-cut-in-section", 30, 0, ""},
    {"module.wasm", "wasm-bad-section-id", KEEP, 8, "\x7F"},
    // Objects of other systems, cut before their end record or symbol table.
    {"module.obj", "omf-cut-before-module-end", 60, 0, ""},
    {"xcoff32.o", "xcoff-cut-before-symbols", 100, 0, ""},
    {"alpha-ecoff.o", "ecoff-cut-before-symbols", 170, 0, ""},
    // Windows data and debugging files.
    {"msvc32.pdb", "pdb-cut-in-directory", 8192, 0, ""},
    {"help.chm", "chm-cut-in-header", 0x80, 0, ""},
    {"security.cat", "catalog-cut-in-certificate", 600, 0, ""},
};

}  // namespace

std::vector<Fixture> DamagedVariants(const std::string& folder) {
    std::vector<Fixture> variants;
    for (const Damage& damage : DAMAGES) {
        // Loaded again for each row, as many rows share a base file and the damage of one must not
        // reach the next.
        Bytes bytes = ReadFileBytes(folder + damage.file);
        // The row is dropped without a report, so the result can be shorter than the table; find a
        // variant by its name, not by its index.
        if (bytes.empty()) continue;
        // The size test keeps resize from lengthening a short file with zeros.
        if (damage.length != KEEP && damage.length < bytes.size()) bytes.resize(damage.length);
        // The bound is tested for each byte after the cut, so a patch that runs over the end is
        // clipped and one that starts beyond it writes nothing; the size stays as it was.
        for (size_t i = 0; i < damage.patch.size() && damage.at + i < bytes.size(); ++i)
            bytes[damage.at + i] = static_cast<uint8_t>(damage.patch[i]);
        variants.push_back({damage.name, bytes});
    }
    return variants;
}

}  // namespace fixtures

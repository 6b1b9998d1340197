// ZIP (and what its entries reveal: JAR, APK, Office Open XML), and the
// compressed and archive formats known by their signature alone.
#include <string>

#include "formats.h"

namespace qvrc {
namespace {

constexpr uint64_t EOCD_SEARCH = 22 + 65535;  // record plus the longest comment
// Bounds the walk, since a ZIP64 entry count is a 64-bit number taken from the file.
constexpr uint32_t ZIP_ENTRY_LIMIT = 1000000;
constexpr size_t ZIP_NAME_LIMIT = 1024;

struct ZipDirectory {
    uint64_t entries = 0, offset = 0, size = 0;
    bool found = false, zip64 = false;
};

// The end-of-central-directory record, searched backwards from the end.
ZipDirectory FindDirectory(Reader& file) {
    ZipDirectory directory;
    // A file of 100,000 bytes is read from offset 34,443, while one of up to 65,557 bytes is read
    // whole.
    uint64_t from = file.Size() > EOCD_SEARCH ? file.Size() - EOCD_SEARCH : 0;
    std::vector<uint8_t> tail = file.Block(from, static_cast<size_t>(file.Size() - from));
    // Starts one past the last place where a 22-byte record fits and steps down in the test, so
    // the unsigned index never wraps inside the body. A tail of 30 bytes is tried from 8 down to
    // 0; one shorter than 22 bytes is not tried at all.
    for (size_t i = tail.size() >= 22 ? tail.size() - 22 + 1 : 0; i-- > 0;) {
        if (tail[i] != 'P' || tail[i + 1] != 'K' || tail[i + 2] != 5 || tail[i + 3] != 6) continue;
        uint64_t at = from + i;
        directory = {file.U16(at + 10), file.U32(at + 16), file.U32(at + 12), true, false};
        // The ZIP64 locator takes the 20 bytes right before the record and holds the position of
        // the 64-bit record at its offset 8. If no such record is found there, the 16-bit and
        // 32-bit values above stay in force.
        if (at >= 20 && file.Matches(at - 20, "PK\x06\x07", 4)) {
            uint64_t record = file.U64(at - 20 + 8);
            if (file.Matches(record, "PK\x06\x06", 4))
                directory = {file.U64(record + 32), file.U64(record + 48), file.U64(record + 40),
                             true, true};
        }
        break;
    }
    return directory;
}

struct ZipKinds {
    bool manifest = false, android = false, dex = false, contentTypes = false;
    bool word = false, excel = false, powerpoint = false, openDocument = false;
    std::string mimetype;  // the content of a first, stored "mimetype" entry

    // Flags are only ever set, so the order of entries does not matter, except that "mimetype"
    // counts only as the first one. The folder tests match at position 0 alone:
    // "word/document.xml" counts, "backup/word/a.xml" does not.
    void See(const std::string& name, bool first) {
        manifest |= name == "META-INF/MANIFEST.MF";
        android |= name == "AndroidManifest.xml";
        dex |= name == "classes.dex";
        contentTypes |= name == "[Content_Types].xml";
        word |= name.rfind("word/", 0) == 0;
        excel |= name.rfind("xl/", 0) == 0;
        powerpoint |= name.rfind("ppt/", 0) == 0;
        openDocument |= first && name == "mimetype";
    }
    // Goes from the narrower kind to the wider one. An Android package may hold a Java manifest
    // too, so it has to be tested before the JAR. An empty answer means a plain ZIP.
    std::string Kind() const {
        if (android && dex) return "Android package (APK)";
        if (manifest) return "Java archive (JAR)";
        if (contentTypes && word) return "Word document (Office Open XML)";
        if (contentTypes && excel) return "Excel workbook (Office Open XML)";
        if (contentTypes && powerpoint) return "PowerPoint presentation (Office Open XML)";
        if (contentTypes) return "Office Open XML document";
        // The prefix is 35 characters long, so "application/vnd.oasis.opendocument.text" gives
        // "OpenDocument text".
        if (mimetype.rfind("application/vnd.oasis.opendocument.", 0) == 0)
            return "OpenDocument " + mimetype.substr(35);
        if (mimetype == "application/epub+zip") return "EPUB e-book";
        if (!mimetype.empty()) return "document of type " + mimetype;
        // Reached when the first entry is named "mimetype" but its content was not taken, for
        // instance because it is compressed or longer than 80 bytes.
        if (openDocument) return "OpenDocument file";
        return "";
    }
};

// Cuts a long name to 1024 bytes, which leaves the comparisons in See unaffected. The walk still
// steps over the full length.
std::string NameAt(Reader& file, uint64_t at, uint16_t length) {
    std::vector<uint8_t> name = file.Block(at, length < ZIP_NAME_LIMIT ? length : ZIP_NAME_LIMIT);
    return std::string(name.begin(), name.end());
}

// An OpenDocument or EPUB file stores its type as the first entry, uncompressed.
std::string Mimetype(Reader& file, uint64_t central) {
    constexpr uint64_t METHOD = 10, COMPRESSED_SIZE = 20, LOCAL_HEADER = 42;
    constexpr uint64_t LOCAL_NAME_LENGTH = 26, LOCAL_EXTRA_LENGTH = 28, LOCAL_FIXED_SIZE = 30;
    constexpr uint16_t STORED = 0;
    constexpr uint32_t MIMETYPE_LIMIT = 80;
    // The size is taken from the central entry because a local header may leave it zero and put it
    // in a data descriptor behind the data.
    uint32_t size = file.U32(central + COMPRESSED_SIZE);
    if (file.U16(central + METHOD) != STORED || size == 0 || size > MIMETYPE_LIMIT) return "";
    uint64_t local = file.U32(central + LOCAL_HEADER);
    if (!file.Matches(local, "PK\x03\x04", 4)) return "";
    // The local header has its own name and extra lengths, and the extra field may differ from the
    // central one. With an 8-byte name and no extra field, the data begins 38 bytes after the
    // local header.
    uint64_t data = local + LOCAL_FIXED_SIZE + file.U16(local + LOCAL_NAME_LENGTH) + file.U16(local + LOCAL_EXTRA_LENGTH);
    std::vector<uint8_t> bytes = file.Block(data, size);
    return Printable(std::string(bytes.begin(), bytes.end()), MIMETYPE_LIMIT);
}

// Walks the central directory; every step moves forward by at least one
// header, and the walk stops at the first entry out of place.
uint64_t WalkDirectory(Reader& file, const ZipDirectory& directory, ZipKinds& kinds,
                       Report& report) {
    uint64_t at = directory.offset, seen = 0;
    for (; seen < directory.entries && seen < ZIP_ENTRY_LIMIT; ++seen) {
        if (!file.Has(at, 46) || !file.Matches(at, "PK\x01\x02", 4)) {
            report.Problem("ZIP central directory truncated or corrupt at entry " +
                           std::to_string(seen));
            break;
        }
        uint16_t nameLength = file.U16(at + 28);
        kinds.See(NameAt(file, at + 46, nameLength), seen == 0);
        if (seen == 0 && kinds.openDocument) kinds.mimetype = Mimetype(file, at);
        // Skips the fixed part, the name, the extra field and the comment. An 8-byte name with
        // neither of the others moves on by 54 bytes.
        at += 46ull + nameLength + file.U16(at + 30) + file.U16(at + 32);
    }
    return seen;
}

bool IdentifyZip(Reader& file, Report& report) {
    // An archive without entries has no local header and begins with its end record, so that mark
    // is accepted as well.
    if (!file.Matches(0, "PK\x03\x04", 4) && !file.Matches(0, "PK\x05\x06", 4)) return false;
    ZipKinds kinds;
    ZipDirectory directory = FindDirectory(file);
    std::string count;
    if (directory.found) {
        WalkDirectory(file, directory, kinds, report);
        // This is the count the directory declares, not the number of entries walked, so it stays
        // the same when the walk stops early.
        count = Plural(directory.entries, "entry");
    } else {
        report.Problem("ZIP central directory not found");
        // Without a directory, the first local header still offers one name to judge by. The
        // mimetype content is not read on this path.
        if (file.Has(0, 30)) kinds.See(NameAt(file, 30, file.U16(26)), true);
        count = "entry count unknown";
    }
    std::string kind = kinds.Kind();
    std::string zip = std::string(directory.zip64 ? "ZIP64" : "ZIP") + " archive, " + count;
    report.Add(kind.empty() ? zip : kind + ", " + zip);
    return true;
}

bool IdentifyGzip(Reader& file, Report& report) {
    if (!file.Matches(0, "\x1F\x8B", 2)) return false;
    std::string line = "gzip compressed data";
    uint8_t method = file.U8(2), flags = file.U8(3);
    if (method != 8) line += ", method " + std::to_string(method);
    if (!file.Has(0, 10)) report.Problem("gzip header truncated");
    uint64_t at = 10;
    // The extra field is a two-byte length and that many bytes. With a length of 6, the file name
    // starts at 10 + 2 + 6 = 18.
    if (flags & 0x04) at += 2 + file.U16(10);  // extra field
    if (flags & 0x08) {                         // original file name
        std::vector<uint8_t> tail = file.Block(at, ZIP_NAME_LIMIT);
        std::string name(tail.begin(), tail.end());
        size_t end = name.find('\0');
        if (end == std::string::npos)
            report.Problem("gzip file name not terminated");
        else
            line += ", original name \"" + Printable(name.substr(0, end), 60) + "\"";
    }
    report.Add(line);
    return true;
}

// Each branch reads only a few header fields behind its mark. The xz mark is split into two
// literals because the 7 would otherwise be read as part of the hex escape before it.
bool IdentifySignature(Reader& file, Report& report) {
    if (file.Matches(0, "BZh", 3) && file.U8(3) >= '1' && file.U8(3) <= '9') {
        report.Add("bzip2 compressed data, " + std::to_string(file.U8(3) - '0') + "00k blocks");
    } else if (file.Matches(0, "\xFD" "7zXZ\0", 6)) {
        // Indexed by the low four bits of the second flag byte. Ids with an empty text add nothing
        // to the line.
        static const char* checks[16] = {"no check", "CRC32", "", "", "CRC64", "", "", "",
                                          "", "", "SHA-256", "", "", "", "", ""};
        const char* check = checks[file.U8(7) & 0x0F];
        report.Add(std::string("xz compressed data") + (*check ? std::string(", ") + check : ""));
    } else if (file.Matches(0, "7z\xBC\xAF\x27\x1C", 6)) {
        report.Add("7-Zip archive, format version " + std::to_string(file.U8(6)) + "." +
                   std::to_string(file.U8(7)));
    } else if (file.Matches(0, "Rar!\x1A\x07\x01\x00", 8)) {
        report.Add("RAR archive, version 5");
    } else if (file.Matches(0, "Rar!\x1A\x07\x00", 7)) {
        report.Add("RAR archive, version 4");
    } else if (file.Matches(0, "MSCF\0\0\0\0", 8)) {
        report.Add("Microsoft Cabinet archive, " + Plural(file.U16(28), "file"));
        // The declared cabinet size at offset 8 is compared only once all 36 header bytes are
        // known to be there.
        if (!file.Has(0, 36)) report.Problem("cabinet header truncated");
        else if (file.U32(8) > file.Size()) report.Problem("cabinet truncated");
    } else {
        return false;
    }
    return true;
}

}  // namespace

// The first one to accept the file ends the chain, so the later ones add no line of their own.
bool IdentifyArchive(Reader& file, Report& report) {
    return IdentifyZip(file, report) || IdentifyGzip(file, report) ||
           IdentifySignature(file, report);
}

}  // namespace qvrc

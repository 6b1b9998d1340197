// ZIP (and what its entries reveal: JAR, APK, Office Open XML), gzip (and
// a web archive in it), and the compressed and archive formats known by
// their signature alone.
#include <cstddef>
#include <cstring>
#include <string>

#include "fields/fields.h"
#include "fields/text.h"
#include "fields/text_encoding.h"
#include "formats/archives/archive_layouts.h"
#include "formats/archives/archives.h"
#include "formats/archives/warc.h"
#include "formats/archives/zip.h"
#include "formats/shared/gzip_member.h"
#include "formats/shared/inflate.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// 22 + 65535 = 65557 bytes: an end record that starts earlier than this could not reach the end of
// the file even with the longest comment.
constexpr uint64_t EOCD_SEARCH = sizeof(ZipEndRecord) + 65535;  // the longest comment
// Bounds the time spent in WalkDirectory when a header states a huge count; entries past the limit
// are not looked at for the archive's kind.
constexpr uint32_t ZIP_ENTRY_LIMIT = 1000000;
constexpr size_t ZIP_NAME_LIMIT = 1024;

struct ZipDirectory {
    uint64_t entries = 0, offset = 0, size = 0;
    uint64_t end = 0;  // where the end record lies (ZIP64's, when there is one)
    uint64_t at = 0;   // where the directory lies: as stated, or as found
    bool found = false, zip64 = false;
};

// ZIP64's end record, when the locator before the end record points to one;
// its offset is counted from the archive's start, and when nothing is there
// (bytes before the archive) the record is looked for right before the locator.
void FindZip64(Reader& file, uint64_t start, uint64_t end, ZipDirectory& directory) {
    Zip64Locator locator;
    Zip64EndRecord record;
    if (end < sizeof locator || !file.Read(end - sizeof locator, locator) ||
        !file.Matches(end - sizeof locator, ZIP64_LOCATOR_SIGNATURE))
        return;
    uint64_t at = start + locator.endRecordOffset.Value();
    if (!file.Matches(at, ZIP64_END_SIGNATURE) && end >= sizeof locator + sizeof record)
        at = end - sizeof locator - sizeof record;
    if (file.Read(at, record) && file.Matches(at, ZIP64_END_SIGNATURE))
        directory = {record.entries.Value(),
                     record.directoryOffset.Value(),
                     record.directorySize.Value(),
                     at,
                     0,
                     true,
                     true};
}

// The end-of-central-directory record, searched backwards from the end.
ZipDirectory FindDirectory(Reader& file, uint64_t start) {
    ZipDirectory directory;
    uint64_t from = file.Size() > EOCD_SEARCH ? file.Size() - EOCD_SEARCH : 0;
    std::vector<uint8_t> tail = file.Block(from, static_cast<size_t>(file.Size() - from));
    constexpr size_t SIGNATURE = sizeof ZIP_END_SIGNATURE - 1, RECORD = sizeof(ZipEndRecord);
    for (size_t i = tail.size() >= RECORD ? tail.size() - RECORD + 1 : 0; i-- > 0;) {
        if (std::memcmp(tail.data() + i, ZIP_END_SIGNATURE, SIGNATURE) != 0) continue;
        ZipEndRecord end;
        file.Read(from + i, end);
        directory = {end.entries.Value(),
                     end.directoryOffset.Value(),
                     end.directorySize.Value(),
                     from + i,
                     0,
                     true,
                     false};
        FindZip64(file, start, from + i, directory);
        break;
    }
    return directory;
}

// The directory ends where the end record starts. When the stated offset
// does not lead there, it is read where it must lie if its size is right,
// as unzip does (bytes before the archive, or a wrong offset), when a
// central header starts there.
void PlaceDirectory(Reader& file, uint64_t start, ZipDirectory& d, Report& report) {
    d.at = start + d.offset;
    bool wraps = d.at < start || d.at + d.size < d.at;
    if (!wraps && d.at + d.size == d.end) return;
    uint64_t found = d.size <= d.end ? d.end - d.size : 0;
    if (d.size <= d.end && found >= start && file.Matches(found, ZIP_CENTRAL_SIGNATURE)) {
        std::string how = found > d.at
                              ? Plural(found - d.at, "byte") + " past the end record's offset " +
                                    std::to_string(d.offset) + " (data before the archive?)"
                              : Plural(d.at - found, "byte") + " before the end record's offset " +
                                    std::to_string(d.offset) + " (a wrong offset?)";
        report.Problem("ZIP central directory lies at " + std::to_string(found) + ", " + how);
        d.at = found;
        return;
    }
    report.Problem("ZIP end record puts a " + std::to_string(d.size) +
                   "-byte central directory at offset " + std::to_string(d.offset) +
                   ", but the end record lies at " + std::to_string(d.end));
}

struct ZipKinds {
    bool manifest = false, android = false, dex = false, contentTypes = false;
    bool word = false, excel = false, powerpoint = false, openDocument = false;
    bool threeMfModel = false;  // a 3MF package's model part
    // Packages of keyboards and of watch apps, by the entries their tools write.
    bool keymanPackage = false, pebbleInfo = false, pebbleBinary = false;
    std::string mimetype;  // the content of a first, stored "mimetype" entry

    void See(const std::string& name, bool first) {
        manifest |= name == "META-INF/MANIFEST.MF";
        android |= name == "AndroidManifest.xml";
        dex |= name == "classes.dex";
        contentTypes |= name == "[Content_Types].xml";
        word |= name.rfind("word/", 0) == 0;
        excel |= name.rfind("xl/", 0) == 0;
        powerpoint |= name.rfind("ppt/", 0) == 0;
        openDocument |= first && name == "mimetype";
        // 3MF's model part: 3D/3dmodel.model, in the letter case its writer chose.
        threeMfModel |= Lower(name.substr(0, 3)) == "3d/" && name.size() > 9 &&
                        Lower(name.substr(name.size() - 6)) == ".model";
        keymanPackage |= name == "kmp.json" || name == "kmp.inf";
        pebbleInfo |= name == "appinfo.json";
        pebbleBinary |= name == "pebble-app.bin" || EndsWith(name, "/pebble-app.bin");
    }
    static bool EndsWith(const std::string& name, const std::string& tail) {
        return name.size() >= tail.size() &&
               name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    }
    std::string Kind() const {
        if (android && dex) return "Android package (APK)";
        if (manifest) return "Java archive (JAR)";
        if (contentTypes && word) return "Word document (Office Open XML)";
        if (contentTypes && excel) return "Excel workbook (Office Open XML)";
        if (contentTypes && powerpoint) return "PowerPoint presentation (Office Open XML)";
        // Packages of the Open Packaging Conventions other than Office's are
        // named by their parts, or as packages.
        if (contentTypes && threeMfModel) return "3MF 3D model package";
        if (contentTypes) return "Open Packaging Conventions package";
        if (mimetype.rfind("application/vnd.oasis.opendocument.", 0) == 0)
            return "OpenDocument " + mimetype.substr(35);
        if (mimetype == "application/epub+zip") return "EPUB e-book";
        if (mimetype == "application/hwp+zip") return "Hangul word processor document (HWPX)";
        if (!mimetype.empty()) return "document of type " + mimetype;
        if (openDocument) return "OpenDocument file";
        if (keymanPackage) return "Keyman keyboard package (KMP)";
        if (pebbleInfo && pebbleBinary) return "Pebble app bundle (PBW)";
        return "";
    }
};

std::string NameAt(Reader& file, uint64_t at, uint16_t length) {
    // Only what is read is cut to the limit; WalkDirectory still steps by the full length. A cut
    // name keeps its start, so the prefix tests still work on it.
    std::vector<uint8_t> name = file.Block(at, length < ZIP_NAME_LIMIT ? length : ZIP_NAME_LIMIT);
    return std::string(name.begin(), name.end());
}

// An OpenDocument or EPUB file stores its type as the first entry,
// uncompressed. Its local header lies where its offset says, counted from
// the archive's start, or moved as the directory was.
std::string Mimetype(TextPolicy texts, Reader& file, const ZipCentralHeader& central,
                     uint64_t start, int64_t moved) {
    constexpr uint16_t STORED = 0;
    constexpr uint32_t MIMETYPE_LIMIT = 80;
    uint32_t size = central.compressedSize.Value();
    if (central.method.Value() != STORED || size == 0 || size > MIMETYPE_LIMIT) return "";
    uint64_t at = start + central.localHeaderOffset.Value();
    if (!file.Matches(at, ZIP_LOCAL_SIGNATURE)) at += static_cast<uint64_t>(moved);
    ZipLocalHeader local;
    if (!file.Read(at, local) || !file.Matches(at, ZIP_LOCAL_SIGNATURE)) return "";
    uint64_t data = at + sizeof local + local.nameLength.Value() + local.extraLength.Value();
    std::vector<uint8_t> bytes = file.Block(data, size);
    return Printable(texts, std::string(bytes.begin(), bytes.end()), MIMETYPE_LIMIT);
}

// A digital signature record may end the central directory.
constexpr char ZIP_DIGITAL_SIGNATURE[] = "PK\x05\x05";
struct ZipDigitalSignature {
    char signature[4];
    Le16 size;  // the signature's bytes follow
};
static_assert(sizeof(ZipDigitalSignature) == 6);

// Walks the central directory; every step moves forward by at least one
// header, and the walk stops at the first entry out of place. The entries
// walked, and where the directory's last header ended.
uint64_t WalkDirectory(Reader& file, uint64_t start, const ZipDirectory& directory, ZipKinds& kinds,
                       Report& report, uint64_t& end) {
    uint64_t at = directory.at, seen = 0;
    int64_t moved = static_cast<int64_t>(directory.at - (start + directory.offset));
    for (; seen < directory.entries && seen < ZIP_ENTRY_LIMIT; ++seen) {
        ZipCentralHeader header;
        if (!file.Read(at, header) || !file.Matches(at, ZIP_CENTRAL_SIGNATURE)) {
            report.Problem("ZIP central directory truncated or corrupt at entry " +
                           std::to_string(seen));
            break;
        }
        uint16_t nameLength = header.nameLength.Value();
        kinds.See(NameAt(file, at + sizeof header, nameLength), seen == 0);
        if (seen == 0 && kinds.openDocument)
            kinds.mimetype = Mimetype(report.texts, file, header, start, moved);
        at += sizeof header + uint64_t(nameLength) + header.extraLength.Value() +
              header.commentLength.Value();
    }
    ZipDigitalSignature signature;
    if (file.Read(at, signature) && file.Matches(at, ZIP_DIGITAL_SIGNATURE))
        at += sizeof signature + signature.size.Value();
    end = at;
    return seen;
}

// The headers walked take the directory's stated size, no more and no less.
void CheckDirectorySize(const ZipDirectory& directory, uint64_t walked, uint64_t end,
                        Report& report) {
    if (walked != directory.entries || end - directory.at == directory.size) return;
    report.Problem("ZIP central directory's " + Plural(walked, "entry") + " take " +
                   Plural(end - directory.at, "byte") + ", not the " +
                   std::to_string(directory.size) + " its end record states");
}

}  // namespace

ZipContents ReadZip(Reader& file, uint64_t start, Report& report) {
    ZipKinds kinds;
    ZipDirectory directory = FindDirectory(file, start);
    std::string count = "entry count unknown";
    if (!directory.found) {
        report.Problem("ZIP central directory not found");
        ZipLocalHeader first;
        if (file.Read(start, first))
            kinds.See(NameAt(file, start + sizeof first, first.nameLength.Value()), true);
    } else {
        PlaceDirectory(file, start, directory, report);
        // Each entry has a central header of its own within the directory.
        uint64_t most = directory.size / sizeof(ZipCentralHeader);
        bool fits = directory.entries <= most;
        if (!fits) {
            report.Problem("ZIP entry count " + std::to_string(directory.entries) +
                           " does not fit its central directory of " +
                           Plural(directory.size, "byte"));
            directory.entries = most;
        }
        uint64_t end = 0;
        uint64_t walked = WalkDirectory(file, start, directory, kinds, report, end);
        if (fits) {
            count = Plural(directory.entries, "entry");
            CheckDirectorySize(directory, walked, end, report);
        }
    }
    return {kinds.Kind(), std::string(directory.zip64 ? "ZIP64" : "ZIP") + " archive, " + count};
}

namespace {

bool IdentifyZip(Reader& file, Report& report) {
    if (!file.Matches(0, ZIP_LOCAL_SIGNATURE) && !file.Matches(0, ZIP_END_SIGNATURE)) return false;
    ZipContents zip = ReadZip(file, 0, report);
    report.Add(LineKind::Format, zip.kind.empty() ? zip.line : zip.kind + ", " + zip.line);
    report.compressedAs = "ZIP data";
    return true;
}

// A web archive compressed a record a member, told by the first member's
// first bytes, and its first record read from them.
bool IsCompressedWarc(Reader& file, uint64_t data, Report& report) {
    constexpr size_t PROBE = 16, INPUT_LIMIT = 64 * 1024, RECORD_LIMIT = 24 * 1024;
    if (data == 0) return false;
    std::vector<uint8_t> packed = file.Block(data, INPUT_LIMIT);
    Inflated start = Inflate(packed.data(), packed.size(), PROBE);
    MemorySource probe(start.bytes);
    if (Reader probed(probe); !StartsWarc(probed)) return false;
    Inflated record = Inflate(packed.data(), packed.size(), RECORD_LIMIT);
    MemorySource source(record.bytes);
    Reader inflated(source);
    ReportWarc(inflated, ", gzip-compressed", false, report);
    report.compressedAs = "gzip data";
    return true;
}

bool IdentifyGzip(Reader& file, Report& report) {
    if (!file.Matches(0, GZIP_SIGNATURE)) return false;
    std::string line = "gzip compressed data";
    GzipMember member = ReadGzipMember(file, 0);
    uint64_t data = member.whole && member.method == GZIP_DEFLATE ? member.data : 0;
    if (IsCompressedWarc(file, data, report)) return true;
    if (member.method != GZIP_DEFLATE) line += ", method " + std::to_string(member.method);
    if (!member.whole) report.Problem("gzip header truncated");
    if (member.named && !member.nameTerminated)
        report.Problem("gzip file name not terminated");
    else if (member.named)
        line += ", original name " +  // Latin-1, as gzip's format says
                Quoted(FileText(report.texts, member.name, TextCoding::Latin1, 60));
    report.compressedAs = "gzip data";
    report.Add(LineKind::Format, line);
    return true;
}

// The formats below are named by their signatures and a field or two of
// their first header.
constexpr char BZIP2_SIGNATURE[] = "BZh";  // then the block size, '1' to '9'
struct Bzip2Header {
    char signature[3];
    char blockSize;  // in units of 100 kB
};
static_assert(sizeof(Bzip2Header) == 4);

std::string XzLine(Reader& file) {
    // The mask keeps the index within 0 to 15, the table's 16 slots. Check types without a name
    // here are empty strings, and the line then leaves the check out.
    static const char* checks[XZ_CHECK_MASK + 1] = {
        "no check", "CRC32", "", "", "CRC64", "", "", "", "", "", "SHA-256", "", "", "", "", ""};
    XzStreamHeader header;
    file.ReadZeroFilled(0, header);
    const char* check = checks[header.checkFlags & XZ_CHECK_MASK];
    return std::string("xz compressed data") + (*check ? std::string(", ") + check : "");
}

// The version lies in the bytes after the signature; the rest of the
// start header (where the archive's header lies) must be there too.
std::string SevenZipLine(Reader& file, Report& report) {
    SevenZipHeader header;
    size_t held = file.ReadZeroFilled(0, header);
    bool whole = held == sizeof header;
    if (!whole) {
        report.Problem("7-Zip start header truncated at " + Plural(file.Size(), "byte"));
        // The minor version is at offset 7: with 7 bytes held it is missing and no version is
        // given, with 8 both numbers are there.
        if (held <= offsetof(SevenZipHeader, minorVersion)) return "7-Zip archive";
    }
    std::string line = "7-Zip archive, format version " + std::to_string(header.majorVersion) +
                       "." + std::to_string(header.minorVersion);
    uint64_t next = header.nextHeaderOffset.Value(), nextSize = header.nextHeaderSize.Value();
    // The offset counts from the end of the 32-byte start header: offset 100 and size 50 mean
    // bytes 132 to 181. The offset is tested before the size, so the sum in the second test is
    // known to lie within the file and cannot wrap. A truncated header skips both tests, as its
    // fields may be zero filler.
    if (whole && !file.Has(sizeof header, next))
        report.Problem("7-Zip header offset " + std::to_string(next) +
                       " lies past the end of the file");
    else if (whole && !file.Has(sizeof header + next, nextSize))
        report.Problem("7-Zip header of " + Plural(nextSize, "byte") +
                       " runs past the end of the file");
    return line;
}

// Each file of a cabinet has an entry of at least CAB_FILE_ENTRY bytes
// within the size the cabinet states for itself.
void IdentifyCab(Reader& file, Report& report) {
    CabHeader header;
    size_t held = file.ReadZeroFilled(0, header);
    bool whole = held == sizeof header;
    uint16_t files = header.fileCount.Value();
    uint32_t stated = header.cabinetSize.Value();
    bool counted = held >= offsetof(CabHeader, fileCount) + sizeof header.fileCount;
    bool fits = stated >= sizeof header && files <= (stated - sizeof header) / CAB_FILE_ENTRY;
    std::string line = "Microsoft Cabinet archive";
    if (counted && fits) line += ", " + Plural(files, "file");
    report.Add(LineKind::Format, line);
    report.compressedAs = "cabinet data";
    if (counted && !fits)
        report.Problem("cabinet file count " + std::to_string(files) + " does not fit its stated " +
                       Plural(stated, "byte"));
    if (!whole)
        report.Problem("cabinet header truncated");
    else if (stated > file.Size())
        report.Problem("cabinet truncated");
}

// The signature formats hold compressed data throughout.
bool IdentifySignature(Reader& file, Report& report) {
    Bzip2Header bzip2;
    file.ReadZeroFilled(0, bzip2);
    char blockSize = bzip2.blockSize;
    // "BZh" is plain text that other files may start with, so the digit must be valid too. In a
    // three-byte file it is zero-filled and fails the test.
    if (file.Matches(0, BZIP2_SIGNATURE) && blockSize >= '1' && blockSize <= '9') {
        report.Add(LineKind::Format,
                   "bzip2 compressed data, " + std::to_string(blockSize - '0') + "00k blocks");
        report.compressedAs = "bzip2 data";
    } else if (file.Matches(0, XZ_SIGNATURE)) {
        report.Add(LineKind::Format, XzLine(file));
        report.compressedAs = "xz data";
    } else if (file.Matches(0, SEVEN_ZIP_SIGNATURE)) {
        report.Add(LineKind::Format, SevenZipLine(file, report));
        report.compressedAs = "7-Zip data";
    } else if (file.Matches(0, RAR5_SIGNATURE)) {
        report.Add(LineKind::Format, "RAR archive, version 5");
        report.compressedAs = "RAR data";
    } else if (file.Matches(0, RAR4_SIGNATURE)) {
        report.Add(LineKind::Format, "RAR archive, version 4");
        report.compressedAs = "RAR data";
    } else if (file.Matches(0, CAB_SIGNATURE)) {
        IdentifyCab(file, report);
    } else {
        return false;
    }
    return true;
}

}  // namespace

// The first format that matches ends the chain. Each function checks its signature before it
// touches the report, so a false result leaves the report unchanged for the next one.
bool IdentifyArchive(Reader& file, Report& report) {
    return IdentifyZip(file, report) || IdentifyGzip(file, report) ||
           IdentifySignature(file, report);
}

}  // namespace qvrc

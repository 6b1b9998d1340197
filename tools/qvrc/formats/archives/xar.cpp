// xar archives: a header, a zlib-compressed XML table of contents that
// lists every file, and the heap of their data. The table is decoded (to a
// limit) to count and name the files.
#include <cstddef>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "fields/text_encoding.h"
#include "formats/archives/archives.h"
#include "formats/shared/inflate.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// IdentifyXar reads the fixed header, inflates the table that starts where the header's stated
// size ends, and lets ReadToc scan the decoded text for counts and names once it has passed its
// checks. ChecksumName goes back to the header's tail when the checksum kind calls for it. Until
// the signature and the header size hold, the file is refused and the report left untouched; after
// that, damage becomes a problem and the answer stays true.
constexpr char XAR_MAGIC[] = "xar!";
struct XarHeader {
    char magic[4];
    Be16 headerSize, version;
    Be64 tocPacked, tocSize;
    Be32 checksum;  // of the table; kind 3 names its own after the header
};
// Padding would shift the fields against the file: 4 + 2 + 2 bytes put tocPacked at 8, and 8 + 8 +
// 4 more end the header at 28.
static_assert(sizeof(XarHeader) == 28 && offsetof(XarHeader, tocPacked) == 8);
constexpr uint16_t XAR_VERSION = 1, XAR_HEADER_LIMIT = 4096;
constexpr uint32_t XAR_CHECKSUM_NAMED = 3;
constexpr size_t TOC_LIMIT = 1024 * 1024;  // decoded; larger tables are not counted
constexpr size_t NAMES_SHOWN = 20;

std::string ChecksumName(TextPolicy texts, Reader& file, const XarHeader& header) {
    static const char* const names[] = {"no checksum", "SHA-1 checksum", "MD5 checksum"};
    uint32_t kind = header.checksum.Value();
    // Kinds 0 to 2 index the array directly, so its length must stay equal to XAR_CHECKSUM_NAMED.
    if (kind < XAR_CHECKSUM_NAMED) return names[kind];
    // The subtraction cannot wrap, because IdentifyXar has already refused header sizes below 28.
    // A header of 64 bytes leaves 36 for the name.
    std::string name =
        kind == XAR_CHECKSUM_NAMED
            ? FieldText(texts, file, sizeof header, header.headerSize.Value() - sizeof header, 20)
            : "";
    // The name is empty for kinds above 3 and for a kind 3 whose text came out empty; both then
    // show the number.
    return name.empty() ? "checksum of kind " + std::to_string(kind) : name + " checksum";
}

// The files of the table: one <file> element each, its <name> in it.
struct TocFiles {
    uint64_t count = 0;
    std::vector<std::string> names;
};

TocFiles ReadToc(TextPolicy texts, const std::string& toc) {
    TocFiles files;
    for (size_t at = 0; (at = toc.find("<file", at)) != std::string::npos; at += 5)
        files.count += at + 5 < toc.size() && (toc[at + 5] == '>' || toc[at + 5] == ' ');
    // Names stop at NAMES_SHOWN, while the count above covers the whole table.
    for (size_t at = 0;
         files.names.size() < NAMES_SHOWN && (at = toc.find("<name>", at)) != std::string::npos;) {
        size_t start = at + 6, end = toc.find("</name>", start);
        if (end == std::string::npos) break;
        files.names.push_back(
            FileText(texts, toc.substr(start, end - start), TextCoding::Utf8, 60));
        at = end;
    }
    return files;
}

}  // namespace

bool IdentifyXar(Reader& file, Report& report) {
    XarHeader header;
    if (!file.Read(0, header) || !HasSignature(header.magic, XAR_MAGIC)) return false;
    uint16_t size = header.headerSize.Value();
    uint64_t packed = header.tocPacked.Value(), unpacked = header.tocSize.Value();
    if (size < sizeof header || size > XAR_HEADER_LIMIT) return false;
    std::string line = "xar archive, version " + std::to_string(header.version.Value());
    if (header.version.Value() != XAR_VERSION)
        report.Problem("xar header version " + std::to_string(header.version.Value()) +
                       " is not 1");
    // The table begins at the stated header size, not at 28. This check comes before Block, so a
    // wild length is never asked for.
    if (!file.Has(size, packed)) {
        report.Add(LineKind::Format, line);
        report.Problem("xar table of contents of " + Plural(packed, "byte") +
                       " runs past the end of the file");
        return true;
    }
    std::vector<uint8_t> bytes = file.Block(size, static_cast<size_t>(packed));
    Inflated toc = InflateZlib(bytes, TOC_LIMIT);
    std::string text(toc.bytes.begin(), toc.bytes.end());
    // The stream must have ended, match the stated size and begin as XML; rfind with position 0
    // tests the prefix alone. A table that reaches TOC_LIMIT takes neither branch, so the line
    // simply carries no file count.
    if (toc.end == InflateEnd::Finished && toc.bytes.size() == unpacked &&
        text.rfind("<?xml", 0) == 0) {
        TocFiles files = ReadToc(report.texts, text);
        line += ", " + Plural(files.count, "file");
        if (!files.names.empty())
            report.Add(LineKind::Members, JoinLimited(report.texts, files.names, 100));
    } else if (toc.end != InflateEnd::Limit) {
        report.Problem("xar table of contents is not the zlib-compressed XML of " +
                       Plural(unpacked, "byte") + " its header states");
    }
    report.Add(LineKind::Format, line + ", " + ChecksumName(report.texts, file, header));
    report.compressedAs = "xar data";
    return true;
}

}  // namespace qvrc

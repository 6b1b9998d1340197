// PostScript documents: the conformance level of the document structuring
// comments, EPS, and what the header comments say (pages, bounding box,
// the program that made it); also EPS files behind the binary header that
// carries a preview picture beside the PostScript.
#include <cstddef>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/documents/documents.h"
#include "read/layout.h"

namespace qvrc {
namespace {

constexpr char POSTSCRIPT_SIGNATURE[] = "%!PS";
constexpr char STRUCTURED_PREFIX[] = "%!PS-Adobe-";  // then the level, "3.0"
constexpr char BINARY_EPS_SIGNATURE[] = "\xC5\xD0\xD3\xC6";
constexpr size_t HEADER_COMMENTS = 4096;  // the comments come before %%EndComments
constexpr size_t VALUE_LIMIT = 60;

// The header of an EPS file with a preview (Windows metafile or TIFF).
struct BinaryEpsHeader {
    Le32 signature;
    Le32 postScriptOffset, postScriptLength;
    Le32 metafileOffset, metafileLength;
    Le32 tiffOffset, tiffLength;
    Le16 checksum;  // 0xFFFF when not given
};
static_assert(sizeof(BinaryEpsHeader) == 30);
static_assert(offsetof(BinaryEpsHeader, tiffLength) == 24);

// The text after a header comment such as "%%Pages:", up to the line end.
std::string Comment(const std::string& text, const std::string& name) {
    size_t at = text.find("\n" + name);
    if (at == std::string::npos) at = text.find("\r" + name);
    if (at == std::string::npos) return "";
    size_t start = at + 1 + name.size(), end = text.find_first_of("\r\n", start);
    return Trimmed(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
}

// "Encapsulated PostScript document, level 3.0 (EPSF 3.0), 1 page, ...".
std::string FirstLine(TextPolicy texts, const std::string& text) {
    size_t end = text.find_first_of("\r\n");
    std::string first = text.substr(0, end);
    std::string line, level, eps;
    if (first.compare(0, sizeof STRUCTURED_PREFIX - 1, STRUCTURED_PREFIX) == 0) {
        size_t blank = first.find(' ');
        level = first.substr(sizeof STRUCTURED_PREFIX - 1, blank - (sizeof STRUCTURED_PREFIX - 1));
        size_t epsf = first.find("EPSF-");
        if (epsf != std::string::npos) eps = first.substr(epsf + 5, 3);
    }
    line = eps.empty() ? "PostScript document" : "Encapsulated PostScript document";
    if (!level.empty()) line += ", structured comments " + Printable(texts, level, 8);
    if (!eps.empty()) line += ", EPSF " + Printable(texts, eps, 8);
    std::string pages = Comment(text, "%%Pages:");
    if (!pages.empty() && pages.find_first_not_of("0123456789") == std::string::npos)
        line += ", " + Plural(std::stoull(pages.substr(0, 9)), "page");
    std::string box = Comment(text, "%%BoundingBox:");
    if (!box.empty() && box.find("atend") == std::string::npos)
        line += ", bounding box " + Printable(texts, box, 32);
    return line;
}

void Describe(Reader& file, uint64_t start, const std::string& suffix, Report& report) {
    std::vector<uint8_t> head = file.Block(start, HEADER_COMMENTS);
    std::string text(head.begin(), head.end());
    size_t end = text.find("%%EndComments");
    if (end != std::string::npos) text.resize(end);
    report.Add(LineKind::Format, FirstLine(report.texts, text) + suffix);
    for (const char* name : {"%%Title:", "%%Creator:"}) {
        std::string value = Comment(text, name);
        if (value.empty()) continue;
        LineKind kind = name == std::string("%%Title:") ? LineKind::Title : LineKind::Creator;
        // The comments name no encoding: UTF-8 when their bytes are that.
        report.Add(kind, Quoted(FileText(report.texts, value, Utf8OrAscii(value), VALUE_LIMIT)));
    }
}

bool DescribeBinaryEps(Reader& file, Report& report) {
    BinaryEpsHeader header;
    if (!file.Read(0, header)) return false;
    uint64_t offset = header.postScriptOffset.Value(), length = header.postScriptLength.Value();
    if (!file.Matches(offset, POSTSCRIPT_SIGNATURE)) return false;
    std::string preview = header.tiffLength.Value()       ? ", with a TIFF preview"
                          : header.metafileLength.Value() ? ", with a metafile preview"
                                                          : ", behind a binary header";
    Describe(file, offset, preview, report);
    if (!file.Has(offset, length))
        report.Problem("EPS header claims " + std::to_string(length) +
                       " bytes of PostScript at offset " + std::to_string(offset) +
                       ", past the end of the file");
    return true;
}

}  // namespace

bool IdentifyPostScript(Reader& file, Report& report) {
    if (file.Matches(0, BINARY_EPS_SIGNATURE)) return DescribeBinaryEps(file, report);
    if (!file.Matches(0, POSTSCRIPT_SIGNATURE)) return false;
    Describe(file, 0, "", report);
    return true;
}

}  // namespace qvrc

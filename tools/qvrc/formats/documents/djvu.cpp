// DjVu documents (as the DjVu v3 format document has them): "AT&T", then an IFF form of
// a page (DJVU), a multi-page document (DJVM), shared data (DJVI) or
// thumbnails (THUM). A page's INFO chunk gives its size and resolution; a
// document's directory, DIRM, its components, each a form of its own.
#include <string>

#include "fields/text.h"
#include "formats/documents/documents.h"
#include "read/layout.h"

namespace qvrc {
namespace {

constexpr char DJVU_SIGNATURE[] = "AT&TFORM";
constexpr uint64_t FORM_START = 4;  // after "AT&T": offsets count from the file's start
constexpr uint8_t DIRM_BUNDLED = 0x80;
constexpr uint16_t MIN_DPI = 25, MAX_DPI = 6000;  // the range decoders accept
constexpr size_t COMPONENT_LIMIT = 4096;          // components looked at

struct ChunkHeader {
    char id[4];
    Be32 size;  // the data's, without this header; data is padded to an even length
};
static_assert(sizeof(ChunkHeader) == 8);

struct FormHeader {
    ChunkHeader chunk;  // "FORM"
    char type[4];       // DJVU, DJVM, DJVI, THUM
};
static_assert(sizeof(FormHeader) == 12);

struct PageInfo {
    Be16 width, height;
    uint8_t minorVersion, majorVersion;
    Le16 dpi;  // little-endian, unlike the rest
    uint8_t gamma, flags;
};
static_assert(sizeof(PageInfo) == 10);
static_assert(offsetof(PageInfo, dpi) == 6);

struct DirectoryHead {
    uint8_t flags;  // bundled, and the version in the low bits
    Be16 files;     // then, when bundled, an offset (be32) per file
};
static_assert(sizeof(DirectoryHead) == 3);

struct Chunk {
    uint64_t data = 0, size = 0;
};

// The chunk `id` among the form's first chunks at `form` (its "FORM").
Chunk FindChunk(Reader& file, uint64_t form, const char (&id)[5]) {
    FormHeader header;
    if (!file.Read(form, header)) return {};
    uint64_t end = form + sizeof(ChunkHeader) + header.chunk.size.Value();
    for (uint64_t at = form + sizeof header; at + sizeof(ChunkHeader) <= end;) {
        ChunkHeader chunk;
        if (!file.Read(at, chunk)) break;
        uint64_t size = chunk.size.Value();
        if (HasSignature(chunk.id, id)) return {at + sizeof chunk, size};
        at += sizeof chunk + size + (size & 1);
    }
    return {};
}

// ", 32 x 24, 100 dpi" from a page's INFO chunk.
std::string PageSize(Reader& file, uint64_t form, Report& report) {
    Chunk chunk = FindChunk(file, form, "INFO");
    PageInfo info;
    if (chunk.size < sizeof info || !file.Read(chunk.data, info)) {
        report.Problem("DjVu page without its INFO chunk");
        return "";
    }
    uint16_t width = info.width.Value(), height = info.height.Value(), dpi = info.dpi.Value();
    std::string size = ", " + std::to_string(width) + " x " + std::to_string(height);
    if (width == 0 || height == 0) report.Problem("DjVu page of size " + size.substr(2));
    if (dpi < MIN_DPI || dpi > MAX_DPI)
        report.Problem("DjVu page resolution of " + std::to_string(dpi) + " dpi");
    return size + ", " + std::to_string(dpi) + " dpi";
}

// A document's pages, by the forms its directory's offsets point at.
std::string Document(Reader& file, Report& report) {
    Chunk dirm = FindChunk(file, FORM_START, "DIRM");
    DirectoryHead head;
    if (dirm.size < sizeof head || !file.Read(dirm.data, head)) {
        report.Problem("DjVu document without its directory (DIRM)");
        return "DjVu document";
    }
    uint16_t files = head.files.Value();
    if (!(head.flags & DIRM_BUNDLED))
        return "DjVu document, indirect (its " + Plural(files, "file") + " stored apart)";
    size_t pages = 0, bad = 0;
    std::string first;
    for (uint16_t i = 0; i < files && i < COMPONENT_LIMIT; ++i) {
        uint64_t offset = file.U32(dirm.data + sizeof head + 4 * uint64_t(i), true);
        FormHeader component;
        if (!file.Read(offset, component) || !HasSignature(component.chunk.id, "FORM")) {
            ++bad;
            continue;
        }
        if (!HasSignature(component.type, "DJVU")) continue;
        if (pages++ == 0) first = PageSize(file, offset, report);
    }
    if (bad) report.Problem("DjVu directory: " + Plural(bad, "component") + " not where it points");
    return "DjVu document, " + Plural(pages, "page") + " (bundled, " + Plural(files, "file") + ")" +
           (first.empty() ? "" : ", first page " + first.substr(2));
}

}  // namespace

bool IdentifyDjvu(Reader& file, Report& report) {
    FormHeader form;
    if (!file.Matches(0, DJVU_SIGNATURE) || !file.Read(FORM_START, form)) return false;
    std::string line;
    if (HasSignature(form.type, "DJVU"))
        line = "DjVu document, 1 page" + PageSize(file, FORM_START, report);
    else if (HasSignature(form.type, "DJVM"))
        line = Document(file, report);
    else if (HasSignature(form.type, "DJVI"))
        line = "DjVu shared data (DJVI), included by pages";
    else if (HasSignature(form.type, "THUM"))
        line = "DjVu thumbnails (THUM)";
    else
        return false;
    uint64_t end = FORM_START + sizeof(ChunkHeader) + form.chunk.size.Value();
    if (end > file.Size())
        report.Problem("DjVu form runs to byte " + std::to_string(end) +
                       ", past the end of the file (" + Plural(file.Size(), "byte") + ")");
    report.Add(LineKind::Format, line);
    report.compressedAs = "DjVu data";
    return true;
}

}  // namespace qvrc

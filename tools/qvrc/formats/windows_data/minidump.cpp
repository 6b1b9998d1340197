// Minidumps (MDMP): when the dump was written, how many streams it holds and
// of which kinds, the program (the module list's first module, the
// process's executable) and the exception that made it when it records one.
#include <cstddef>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/windows_data/windows_data.h"
#include "formats/windows_data/windows_fields.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// Recognises a minidump by signature and version, then follows the header to the stream directory
// and walks its entries. ReadStreams notes the kind of each used entry and passes the exception
// and module list streams to ExceptionLine and ModuleLine, whose text comes back in Streams. The
// directory must be known to lie in the file before that walk. The detail lines come out as
// program, exception, kinds, whatever the directory's order, and after the problems found on the
// way.
struct MinidumpHeader {
    char signature[4];  // "MDMP"
    Le16 version, implementation;
    Le32 streamCount, directoryRva, checksum, timeDateStamp;
    Le64 flags;
};
static_assert(sizeof(MinidumpHeader) == 32 && offsetof(MinidumpHeader, timeDateStamp) == 20);
// The format fixes only this half of the version; the implementation half varies with the writer
// and is not compared.
constexpr uint16_t MINIDUMP_VERSION = 0xA793;

struct StreamEntry {
    Le32 type, dataSize, rva;
};
static_assert(sizeof(StreamEntry) == 12);

// The exception stream: the thread, then the exception record's start.
struct ExceptionStream {
    // The second word pads the thread id to eight bytes, so the exception record starts at offset
    // 8 and its address falls at 24.
    Le32 threadId, alignment;
    Le32 code, flags;
    Le64 record, address;
};
static_assert(sizeof(ExceptionStream) == 32 && offsetof(ExceptionStream, address) == 24);
constexpr uint32_t EXCEPTION_STREAM = 6, MODULE_LIST_STREAM = 4;

// The module list: a count, then the modules, each naming its file by the
// place of a counted UTF-16 string.
struct ModuleEntry {
    Le64 base;
    Le32 size, checksum, timeDateStamp, nameRva;
    uint8_t versionInfo[52];
    Le32 codeViewSize, codeViewRva, miscSize, miscRva;
    Le64 reserved0, reserved1;
};
// The size is also the step between modules in the list. As 108 is no multiple of eight, the check
// proves too that the 64-bit fields bring no padding.
static_assert(sizeof(ModuleEntry) == 108 && offsetof(ModuleEntry, nameRva) == 20);
constexpr size_t MODULE_NAME_LIMIT = 80, MODULE_NAME_READ = 1024;
constexpr size_t STREAM_LIST_LIMIT = LIST_LINE_LENGTH;

struct StreamName {
    uint32_t type;
    const char* name;
};
const StreamName STREAM_NAMES[] = {
    {3, "thread list"},
    {4, "module list"},
    {5, "memory list"},
    {6, "exception"},
    {7, "system info"},
    {8, "thread ex list"},
    {9, "memory64 list"},
    {10, "comment"},
    {11, "comment"},
    {12, "handle data"},
    {13, "function table"},
    {14, "unloaded modules"},
    {15, "misc info"},
    {16, "memory info"},
    {17, "thread info"},
    {18, "handle operations"},
    {19, "token"},
    {20, "JavaScript data"},
    {21, "system memory info"},
    {22, "process VM counters"},
    {23, "IPT trace"},
    {24, "thread names"},
};

// A type outside the table is still listed, by its number. Types 10 and 11 share a name, so a dump
// with both lists "comment" twice.
std::string StreamTypeName(uint32_t type) {
    for (const StreamName& s : STREAM_NAMES)
        if (s.type == type) return s.name;
    return "type " + Hex(type);
}

std::string ExceptionLine(Reader& file, const StreamEntry& entry) {
    ExceptionStream e;
    // The stream's own size is tested first, so that a short one is not filled out with bytes that
    // belong to whatever follows it. The empty result means no exception line.
    if (entry.dataSize.Value() < sizeof e || !file.Read(entry.rva.Value(), e)) return "";
    return "exception " + Hex(e.code.Value()) + " at " + Hex(e.address.Value()) + " in thread " +
           std::to_string(e.threadId.Value());
}

std::string ModuleLine(Reader& file, const StreamEntry& entry, Report& report) {
    Le32 count, nameBytes;
    ModuleEntry first;
    uint64_t at = entry.rva.Value(), size = entry.dataSize.Value();
    if (!file.Read(at, count) || count.Value() == 0) return "";
    // Two modules need 4 + 2 * 108 = 220 bytes; a larger stream is accepted. The count is widened
    // first because 0x80000000 * 108 would wrap to 0 in 32 bits and pass.
    if (sizeof count + uint64_t(count.Value()) * sizeof first > size) {
        report.Problem("minidump module list counts " + std::to_string(count.Value()) +
                       " modules, more than its " + std::to_string(size) + " bytes hold");
        return "";
    }
    // The name's place counts from the start of the file, not of the stream, and leads to a length
    // followed by the characters. That length is in bytes: "a.exe" has 10.
    if (!file.Read(at + sizeof count, first) || !file.Read(first.nameRva.Value(), nameBytes))
        return "";
    std::string name = Utf16Text(report.texts, file, first.nameRva.Value() + sizeof nameBytes,
                                 nameBytes.Value(), false, MODULE_NAME_READ);
    name = PathTail(report.texts, name, MODULE_NAME_LIMIT);
    return "program: " + Quoted(name) + ", " + Plural(count.Value(), "module");
}

// Filled in directory order: a repeated exception or module list stream replaces the earlier text,
// even with an empty one.
struct Streams {
    std::vector<std::string> kinds;
    std::string program, exception;
};

Streams ReadStreams(Reader& file, uint64_t at, uint64_t count, Report& report) {
    Streams s;
    for (uint64_t i = 0; i < count; ++i) {
        StreamEntry entry;
        // The result is not tested because IdentifyMinidump has already checked that the whole
        // directory lies in the file; another caller must do the same.
        file.Read(at + i * sizeof entry, entry);
        uint32_t type = entry.type.Value();
        // The header's count includes these, so the format line may give more streams than the
        // list of kinds shows.
        if (type == 0) continue;  // an unused entry
        // Noted before the bounds check, so that a stream lying outside the file is still listed
        // and the problem can name it.
        s.kinds.push_back(StreamTypeName(type));
        if (!file.Has(entry.rva.Value(), entry.dataSize.Value()))
            report.Problem("minidump " + s.kinds.back() + " stream (" +
                           std::to_string(entry.dataSize.Value()) + " bytes at " +
                           Hex(entry.rva.Value()) + ") lies outside the file");
        else if (type == EXCEPTION_STREAM)
            s.exception = ExceptionLine(file, entry);
        else if (type == MODULE_LIST_STREAM)
            s.program = ModuleLine(file, entry, report);
    }
    return s;
}

}  // namespace

bool IdentifyMinidump(Reader& file, Report& report) {
    MinidumpHeader h;
    if (!file.Read(0, h) || !HasSignature(h.signature, "MDMP") ||
        h.version.Value() != MINIDUMP_VERSION)
        return false;
    uint64_t count = h.streamCount.Value(), at = h.directoryRva.Value();
    // A directory of 3 streams takes 36 bytes; the 64-bit count keeps the product from wrapping
    // for any 32-bit value.
    bool fits = file.Has(at, count * sizeof(StreamEntry));
    std::string line = "Windows minidump" + (fits ? ", " + Plural(count, "stream") : "");
    // A zero stamp is taken as no time recorded and left out, rather than shown as 1970.
    std::string written = h.timeDateStamp.Value() ? UtcTime(h.timeDateStamp.Value()) : "";
    report.Add(LineKind::Format, line + (written.empty() ? "" : ", written " + written));
    if (!fits) {
        report.Problem("minidump stream directory (" + std::to_string(count) + " entries at " +
                       Hex(at) + ") lies outside the file");
        return true;
    }
    Streams s = ReadStreams(file, at, count, report);
    if (!s.program.empty()) report.Add(LineKind::Detail, s.program);
    if (!s.exception.empty()) report.Add(LineKind::Detail, s.exception);
    // Empty when the directory has no used entry. The 9 taken off the limit below is the length of
    // "streams: ", so the whole line keeps to it.
    if (!s.kinds.empty())
        report.Add(LineKind::Detail,
                   "streams: " + JoinLimited(report.texts, s.kinds, STREAM_LIST_LIMIT - 9, ", "));
    return true;
}

}  // namespace qvrc

// Minidumps (MDMP): when the dump was written, how many streams it holds and
// of which kinds, and the exception that made it when it records one.
#include <cstddef>
#include <string>
#include <vector>

#include "formats/formats.h"
#include "read/layout.h"
#include "report/fields.h"

namespace qvrc {
namespace {

struct MinidumpHeader {
    char signature[4];  // "MDMP"
    Le16 version, implementation;
    Le32 streamCount, directoryRva, checksum, timeDateStamp;
    Le64 flags;
};
static_assert(sizeof(MinidumpHeader) == 32 && offsetof(MinidumpHeader, timeDateStamp) == 20);
constexpr uint16_t MINIDUMP_VERSION = 0xA793;

struct StreamEntry {
    Le32 type, dataSize, rva;
};
static_assert(sizeof(StreamEntry) == 12);

// The exception stream: the thread, then the exception record's start.
struct ExceptionStream {
    Le32 threadId, alignment;
    Le32 code, flags;
    Le64 record, address;
};
static_assert(sizeof(ExceptionStream) == 32 && offsetof(ExceptionStream, address) == 24);
constexpr uint32_t EXCEPTION_STREAM = 6;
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

std::string StreamTypeName(uint32_t type) {
    for (const StreamName& s : STREAM_NAMES)
        if (s.type == type) return s.name;
    return "type " + Hex(type);
}

std::string ExceptionLine(Reader& file, const StreamEntry& entry) {
    ExceptionStream e;
    if (entry.dataSize.Value() < sizeof e || !file.Read(entry.rva.Value(), e)) return "";
    return "exception " + Hex(e.code.Value()) + " at " + Hex(e.address.Value()) + " in thread " +
           std::to_string(e.threadId.Value());
}

}  // namespace

bool IdentifyMinidump(Reader& file, Report& report) {
    MinidumpHeader h;
    if (!file.Read(0, h) || std::string(h.signature, 4) != "MDMP" ||
        h.version.Value() != MINIDUMP_VERSION)
        return false;
    uint64_t count = h.streamCount.Value(), at = h.directoryRva.Value();
    bool fits = file.Has(at, count * sizeof(StreamEntry));
    std::string line = "Windows minidump" + (fits ? ", " + Plural(count, "stream") : "");
    std::string written = h.timeDateStamp.Value() ? UtcTime(h.timeDateStamp.Value()) : "";
    report.Add(LineKind::Format, line + (written.empty() ? "" : ", written " + written));
    if (!fits) {
        report.Problem("minidump stream directory (" + std::to_string(count) + " entries at " +
                       Hex(at) + ") lies outside the file");
        return true;
    }
    std::vector<std::string> kinds;
    std::string exception;
    for (uint64_t i = 0; i < count; ++i) {
        StreamEntry entry;
        file.Read(at + i * sizeof entry, entry);
        if (entry.type.Value() == 0) continue;  // an unused entry
        kinds.push_back(StreamTypeName(entry.type.Value()));
        if (!file.Has(entry.rva.Value(), entry.dataSize.Value()))
            report.Problem("minidump " + kinds.back() + " stream (" +
                           std::to_string(entry.dataSize.Value()) + " bytes at " +
                           Hex(entry.rva.Value()) + ") lies outside the file");
        else if (entry.type.Value() == EXCEPTION_STREAM)
            exception = ExceptionLine(file, entry);
    }
    if (!kinds.empty())
        report.Add(LineKind::Detail, "streams: " + JoinLimited(kinds, STREAM_LIST_LIMIT - 9, ", "));
    if (!exception.empty()) report.Add(LineKind::Detail, exception);
    return true;
}

}  // namespace qvrc

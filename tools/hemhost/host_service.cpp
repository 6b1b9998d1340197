/*
 * Answers the requests a module sends by address, using settings that must be stored beforehand. A
 * request is checked in a fixed order, for a null address, then its kind, size and cookie, before
 * a handler gets its record as the struct of its kind. The handlers write into the module's own
 * record or pass texts on to the display named in the shared settings, and the result code goes
 * back to the module.
 */
#include "host_service.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/gate_kinds.h"
#include "host/gate_records.h"
#include "request_layouts.h"

namespace {

HostSettings g_settings;

// A module may hand over any address; a text it names is checked first.
const char* TextAt(uint32_t address) {
    const char* text = reinterpret_cast<const char*>(static_cast<uintptr_t>(address));
    return text && !IsBadStringPtrA(text, 4096) ? text : "(unreadable text)";
}

int32_t Reject(const char* why, uint32_t kind, uint32_t size) {
    std::fprintf(stderr, "hemhost: request of kind %u, size %u: %s\n", kind, size, why);
    return HOST_BAD_REQUEST;
}

// The path was checked to fit the payload with its NUL when the host started.
int32_t ServeGetData(GateDataRecord& record) {
    std::memcpy(record.payload, g_settings.filePath.c_str(), g_settings.filePath.size() + 1);
    return HOST_OK;
}

int32_t ServeMessage(const GateMessageRecord& record) {
    g_settings.display->ShowMessage(TextAt(record.title), TextAt(record.text));
    return HOST_OK;
}

int32_t ServeList(const GateListRecord& record) {
    auto* lines = reinterpret_cast<const uint32_t*>(static_cast<uintptr_t>(record.lines));
    uint32_t count = record.count;
    // Taken in 64 bits: a count of 0x40000000 makes 0x100000000 bytes, which 32 bits would wrap to
    // 0, and the check below would then pass it.
    uint64_t bytes = uint64_t(count) * sizeof(*lines);
    std::vector<std::string> texts;
    // With a count of 0 the address is not looked at and an empty list is shown. An unreadable
    // array is shown as one line that says so, and count is zeroed to skip the loop.
    if (count && (bytes > 0x7FFFFFFF || IsBadReadPtr(lines, static_cast<UINT_PTR>(bytes)))) {
        texts.push_back("(unreadable array of " + std::to_string(count) + " lines)");
        count = 0;
    }
    for (uint32_t i = 0; i < count; ++i) texts.push_back(TextAt(lines[i]));
    g_settings.display->ShowList(TextAt(record.title), texts);
    return HOST_OK;
}

int32_t ServeWaitShow(const GateWaitShowRecord& record) {
    g_settings.display->ShowNotice(TextAt(record.text));
    return HOST_OK;
}

// The record's size has been checked against its kind's, so the record can
// be read as its kind's struct.
template <typename Record>
Record& As(void* record) {
    return *static_cast<Record*>(record);
}

int32_t Answer(uint32_t kind, void* record) {
    switch (kind) {
        case GATE_GET_DATA:
            return ServeGetData(As<GateDataRecord>(record));
        case GATE_MESSAGE:
            return ServeMessage(As<GateMessageRecord>(record));
        case GATE_LIST:
            return ServeList(As<GateListRecord>(record));
        case GATE_WAIT_SHOW:
            return ServeWaitShow(As<GateWaitShowRecord>(record));
        case GATE_WAIT_CLOSE:
            g_settings.display->CloseNotice();
            return HOST_OK;
        default:
            // Reached by a kind that has a layout, and so passed the checks, but has no handler
            // here.
            return HOST_NOT_SERVED;
    }
}

}  // namespace

void ConfigureHost(const HostSettings& settings) { g_settings = settings; }

int32_t __cdecl ServeRequest(void* address) {
    if (!address) return Reject("null record", 0, 0);
    // Only the header is read until the size is known to match the kind.
    GateRequest header;
    std::memcpy(&header, address, sizeof header);
    const RequestLayout* layout = FindLayout(header.kind);
    if (!layout) return Reject("unknown kind", header.kind, header.size);
    if (header.size != layout->size)
        return Reject("wrong size for its kind", header.kind, header.size);
    // Traced after the size check, because decoding goes by the layout, but before the cookie
    // check, so that a request with a wrong cookie still shows in the trace.
    if (g_settings.trace)
        std::fprintf(stderr, "trace: %s\n",
                     DecodeRequest(*layout, static_cast<const uint8_t*>(address)).c_str());
    if (header.cookie != HOST_COOKIE) return Reject("wrong cookie", header.kind, header.size);
    int32_t result = Answer(header.kind, address);
    if (g_settings.trace) std::fprintf(stderr, "trace: answer %d\n", result);
    return result;
}

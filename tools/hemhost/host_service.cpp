#include "host_service.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "request_layouts.h"

namespace {

HostSettings g_settings;

uint32_t Word(const uint8_t* record, uint32_t offset) {
    uint32_t value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

const char* Text(const uint8_t* record, uint32_t offset) {
    const char* text = reinterpret_cast<const char*>(static_cast<uintptr_t>(Word(record, offset)));
    return text && !IsBadStringPtrA(text, 4096) ? text : "(unreadable text)";
}

int32_t Reject(const char* why, uint32_t kind, uint32_t size) {
    std::fprintf(stderr, "hemhost: request of kind %u, size %u: %s\n", kind, size, why);
    return HOST_BAD_REQUEST;
}

int32_t ServeGetData(uint8_t* record) {
    std::memcpy(record + 12, g_settings.filePath.c_str(), g_settings.filePath.size() + 1);
    return HOST_OK;
}

int32_t ServeList(const uint8_t* record) {
    auto* lines = reinterpret_cast<const uint32_t*>(static_cast<uintptr_t>(Word(record, 16)));
    uint32_t count = Word(record, 20);
    uint64_t bytes = uint64_t(count) * sizeof(*lines);
    std::vector<std::string> texts;
    if (count && (bytes > 0x7FFFFFFF || IsBadReadPtr(lines, static_cast<UINT_PTR>(bytes)))) {
        texts.push_back("(unreadable array of " + std::to_string(count) + " lines)");
        count = 0;
    }
    for (uint32_t i = 0; i < count; ++i)
        texts.push_back(Text(reinterpret_cast<const uint8_t*>(lines + i), 0));
    g_settings.display->ShowList(Text(record, 12), texts);
    return HOST_OK;
}

int32_t Answer(uint32_t kind, uint8_t* record) {
    switch (kind) {
    case 1:
        return ServeGetData(record);
    case 8:
        g_settings.display->ShowMessage(Text(record, 12), Text(record, 16));
        return HOST_OK;
    case 9:
        return ServeList(record);
    case 12:
        g_settings.display->ShowNotice(Text(record, 12));
        return HOST_OK;
    case 13:
        g_settings.display->CloseNotice();
        return HOST_OK;
    default:
        return HOST_NOT_SERVED;
    }
}

}  // namespace

void ConfigureHost(const HostSettings& settings) {
    g_settings = settings;
}

int32_t __cdecl ServeRequest(void* address) {
    auto* record = static_cast<uint8_t*>(address);
    if (!record) return Reject("null record", 0, 0);
    uint32_t size = Word(record, 0), kind = Word(record, 4);
    const RequestLayout* layout = FindLayout(kind);
    if (!layout) return Reject("unknown kind", kind, size);
    if (size != layout->size) return Reject("wrong size for its kind", kind, size);
    if (g_settings.trace)
        std::fprintf(stderr, "trace: %s\n", DecodeRequest(*layout, record).c_str());
    if (Word(record, 8) != HOST_COOKIE) return Reject("wrong cookie", kind, size);
    int32_t result = Answer(kind, record);
    if (g_settings.trace) std::fprintf(stderr, "trace: answer %d\n", result);
    return result;
}

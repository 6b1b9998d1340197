// A recording fake host for the gateway: keeps the image of every record it
// receives and answers with a chosen result, writing chosen bytes first.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "host/gateway.h"

using Bytes = std::vector<uint8_t>;

struct HostWrite {
    uint32_t offset;
    Bytes bytes;
};

struct FakeHost {
    int32_t result = 0;
    std::vector<HostWrite> writes;
    std::vector<Bytes> seen;

    static FakeHost& Instance() {
        static FakeHost host;
        return host;
    }

    static int32_t __cdecl Serve(void* record) {
        FakeHost& host = Instance();
        auto* bytes = static_cast<uint8_t*>(record);
        uint32_t size;
        std::memcpy(&size, bytes, sizeof size);
        host.seen.emplace_back(bytes, bytes + size);
        for (const HostWrite& write : host.writes)
            std::memcpy(bytes + write.offset, write.bytes.data(), write.bytes.size());
        return host.result;
    }

    void Reset(int32_t answer, std::vector<HostWrite> hostWrites = {}) {
        result = answer;
        writes = std::move(hostWrites);
        seen.clear();
    }
};

// Little-endian value as bytes, for expected images and host writes.
inline Bytes LittleEndian(uint64_t value, int width) {
    Bytes bytes(width);
    for (int i = 0; i < width; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    return bytes;
}

// The expected image of a record: header, then fields; zero elsewhere.
struct Image {
    Bytes bytes;

    Image(uint32_t size, uint32_t kind, uint32_t cookie) : bytes(size, 0) {
        Put(0, size, 4).Put(4, kind, 4).Put(8, cookie, 4);
    }
    Image& Put(uint32_t offset, uint64_t value, int width) {
        Bytes field = LittleEndian(value, width);
        std::memcpy(bytes.data() + offset, field.data(), field.size());
        return *this;
    }
    Image& U32(uint32_t offset, uint64_t value) { return Put(offset, value, 4); }
    Image& U64(uint32_t offset, uint64_t value) { return Put(offset, value, 8); }
    Image& U8(uint32_t offset, uint64_t value) { return Put(offset, value, 1); }
    Image& Text(uint32_t offset, const char* text) {
        std::memcpy(bytes.data() + offset, text, std::strlen(text));
        return *this;
    }
};

// The tests' one fake host: keeps the image of every record it receives,
// answers with a chosen result (for every kind, or one kind's own) after
// writing chosen bytes; as the scan command's host it also serves the
// data request with a chosen path and reads each request's texts while
// they are valid.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host/gate_kinds.h"
#include "host/gate_records.h"
#include "host/gateway.h"

using Bytes = std::vector<uint8_t>;

struct HostWrite {
    uint32_t offset;
    Bytes bytes;
};

// A request as the scan command's host saw it.
struct Request {
    uint32_t kind;
    Bytes bytes;                     // as the module sent it
    std::string title, text;         // texts the record points to
    std::vector<std::string> lines;  // of a list request
};

inline uint32_t Field(const Request& request, uint32_t offset) {
    uint32_t value;
    std::memcpy(&value, request.bytes.data() + offset, 4);
    return value;
}

inline std::string TextAt(const uint8_t* record, uint32_t offset) {
    uint32_t address;
    std::memcpy(&address, record + offset, 4);
    return reinterpret_cast<const char*>(static_cast<uintptr_t>(address));
}

struct FakeHost {
    int32_t result = 0;
    std::map<uint32_t, int32_t> resultOf;  // a kind's own result, over `result`
    std::vector<HostWrite> writes;
    std::vector<Bytes> seen;
    // As the scan command's host: serves `filePath` for the data request (it
    // may fill the whole payload, NUL-less) and reads every request's texts,
    // which the module's records point to while the request lasts.
    bool scanHost = false;
    std::string filePath;
    std::vector<Request> requests;

    static FakeHost& Instance() {
        static FakeHost host;
        return host;
    }

    static int32_t __cdecl Serve(void* record) {
        FakeHost& host = Instance();
        auto* bytes = static_cast<uint8_t*>(record);
        uint32_t size, kind;
        std::memcpy(&size, bytes, sizeof size);
        std::memcpy(&kind, bytes + 4, sizeof kind);
        host.seen.emplace_back(bytes, bytes + size);
        if (host.scanHost) {
            host.requests.push_back(Read(bytes, size, kind));
            if (kind == GATE_GET_DATA) host.WritePath(static_cast<GateDataRecord*>(record));
        }
        for (const HostWrite& write : host.writes)
            std::memcpy(bytes + write.offset, write.bytes.data(), write.bytes.size());
        auto own = host.resultOf.find(kind);
        return own != host.resultOf.end() ? own->second : host.result;
    }

    void WritePath(GateDataRecord* record) const {
        std::memcpy(record->payload, filePath.data(), filePath.size());
        if (filePath.size() < GATE_DATA_PAYLOAD) record->payload[filePath.size()] = 0;
    }

    // The texts of the requests that carry them, read while they are valid.
    static Request Read(const uint8_t* bytes, uint32_t size, uint32_t kind) {
        Request request{kind, Bytes(bytes, bytes + size), {}, {}, {}};
        if (kind == GATE_WAIT_SHOW) {
            request.text = TextAt(bytes, 12);
        } else if (kind == GATE_MESSAGE) {
            request.title = TextAt(bytes, 12);
            request.text = TextAt(bytes, 16);
        } else if (kind == GATE_LIST) {
            request.title = TextAt(bytes, 12);
            uint32_t lines, count;
            std::memcpy(&lines, bytes + 16, 4);
            std::memcpy(&count, bytes + 20, 4);
            for (uint32_t i = 0; i < count; ++i)
                request.lines.push_back(
                    TextAt(reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(lines)), 4 * i));
        }
        return request;
    }

    void Reset(int32_t answer, std::vector<HostWrite> hostWrites = {}) {
        *this = FakeHost();
        result = answer;
        writes = std::move(hostWrites);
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

// Files of every format the scanner knows, built in code: minimal valid
// headers and truncated or corrupted variants. Shared by the scanner's tests
// and the writer of the fuzzer's seed corpus.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<uint8_t>;

// A class identifier in its written form {data1-data2-data3-data4}.
struct Guid {
    uint32_t data1;
    uint16_t data2, data3;
    uint8_t data4[8];
};

// Little- and big-endian building of a file at chosen offsets.
class Builder {
public:
    explicit Builder(size_t size = 0) : bytes_(size, 0) {}
    Builder& At(size_t offset) { at_ = offset; return *this; }
    Builder& U8(uint64_t v) { return Put(v, 1, false); }
    Builder& U16(uint64_t v) { return Put(v, 2, false); }
    Builder& U32(uint64_t v) { return Put(v, 4, false); }
    Builder& U64(uint64_t v) { return Put(v, 8, false); }
    Builder& U16BE(uint64_t v) { return Put(v, 2, true); }
    Builder& U32BE(uint64_t v) { return Put(v, 4, true); }
    Builder& U64BE(uint64_t v) { return Put(v, 8, true); }
    Builder& Text(const std::string& text) {
        Grow(at_ + text.size());
        for (char c : text) bytes_[at_++] = static_cast<uint8_t>(c);
        return *this;
    }
    Builder& Fill(uint8_t value, size_t count) {
        Grow(at_ + count);
        for (size_t i = 0; i < count; ++i) bytes_[at_++] = value;
        return *this;
    }
    // A class identifier as stored: the first three fields little-endian.
    Builder& ClassId(const Guid& id) {
        U32(id.data1).U16(id.data2).U16(id.data3);
        for (uint8_t byte : id.data4) U8(byte);
        return *this;
    }
    size_t Offset() const { return at_; }
    Bytes Done() const { return bytes_; }

private:
    void Grow(size_t size) { if (bytes_.size() < size) bytes_.resize(size, 0); }
    Builder& Put(uint64_t v, int width, bool big) {
        Grow(at_ + width);
        for (int i = 0; i < width; ++i)
            bytes_[at_ + i] = static_cast<uint8_t>(v >> (8 * (big ? width - 1 - i : i)));
        at_ += width;
        return *this;
    }
    Bytes bytes_;
    size_t at_ = 0;
};

struct PeSection {
    std::string name;
    uint32_t rawOffset, rawSize;
};

struct PeOptions {
    uint16_t machine = 0x14C;
    bool plus = false;
    bool dll = false;
    uint16_t subsystem = 2;
    uint32_t timestamp = 0x5F5E1000;  // 2020-09-13 12:26:40 UTC
    bool clr = false;
    std::vector<PeSection> sections = {{".text", 0x200, 0x200}, {".data", 0x400, 0x200}};
    uint16_t sectionCount = 0xFFFF;   // 0xFFFF: the number of sections given
    size_t fileSize = 0x600;
};

Bytes Pe(const PeOptions& options);
Bytes Zip(const std::vector<std::string>& names, bool withDirectory = true);
Bytes Ole(const Guid* rootClass, const std::vector<std::string>& streams);

struct Fixture {
    std::string name;
    Bytes bytes;
};

// Every fixture, named for the fuzzer's corpus.
std::vector<Fixture> AllFixtures();

}  // namespace fixtures

// Files of every format the scanner knows, built in code: minimal valid
// headers and truncated or corrupted variants. Shared by the scanner's tests
// and the writer of the fuzzer's seed corpus.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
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

// A real PE file (a toolchain's output) changed through the format's
// published layout, with constants of its own rather than the scanner's:
// the hostile and synthetic variants of the tests.
class PeFile {
public:
    explicit PeFile(Bytes bytes) : bytes_(std::move(bytes)) {}
    const Bytes& bytes() const { return bytes_; }

    uint32_t NewHeader() const;
    uint16_t SectionCount() const;
    std::string SectionName(size_t index) const;
    uint32_t SectionRawOffset(size_t index) const;
    uint32_t SectionRawSize(size_t index) const;
    uint32_t SectionVirtualAddress(size_t index) const;
    size_t SectionTableEnd() const;  // where the header after the last would lie
    uint32_t EntryPoint() const;     // its RVA
    size_t SectionIndex(const std::string& name) const;  // SectionCount() if none

    void SetNewHeader(uint32_t offset);
    void SetSectionCount(uint16_t count);
    void RenameSection(size_t index, const std::string& name);
    // Points the section's raw data at `size` bytes at `offset` in the file.
    void PlaceSection(size_t index, uint32_t offset, uint32_t size);
    void SetSectionCharacteristics(size_t index, uint32_t characteristics);
    // Overwrites the section's raw data with xorshift noise from `seed`:
    // bytes that look compressed.
    void FillWithNoise(size_t index, uint32_t seed);
    void SetEntryPoint(uint32_t rva);
    // The linker version the optional header carries.
    void SetLinkerVersion(uint8_t major, uint8_t minor);
    void Put8(size_t offset, uint8_t value);
    void Put32(size_t offset, uint32_t value);
    void Resize(size_t size, uint8_t fill = 0);
    void Cut(size_t count);  // from the end
    void Append(const std::string& bytes);
    // Overwrites the first `from` in the file with `to`; false if none.
    bool Replace(const std::string& from, const std::string& to);
    // Where the security directory's entry is (its offset, then its size).
    size_t SecurityEntry() const;
    // Points a PE32 image's data directory entry `index` at `rva`, `size`.
    void SetDirectory(size_t index, uint32_t rva, uint32_t size);
    uint32_t DirectoryRva(size_t index) const;
    // The file offset of `rva` through the section table; 0 when none holds it.
    size_t OffsetOf(uint32_t rva) const;
    // Copies the PE headers (signature to section table) to the end of the
    // file and points e_lfanew there.
    void MoveHeadersToEnd();

    struct RichEntry {
        uint16_t productId, build;
        uint32_t count;
    };
    // Lays a Rich header out after the MS-DOS header, moving the PE
    // headers behind it; its key the right checksum, or one off. False
    // when the headers have no room for it.
    bool InsertRichHeader(const std::vector<RichEntry>& entries, bool rightChecksum);

private:
    uint32_t Get32(size_t offset) const;
    uint16_t Get16(size_t offset) const;
    size_t SectionHeader(size_t index) const;
    Bytes bytes_;
};

Bytes Zip(const std::vector<std::string>& names, bool withDirectory = true);
Bytes Ole(const Guid* rootClass, const std::vector<std::string>& streams);

struct Fixture {
    std::string name;
    Bytes bytes;
};

// Every fixture, named for the fuzzer's corpus.
std::vector<Fixture> AllFixtures();

// The real toolchains' PE fixtures in `folder` (the build's fixtures
// folder) changed into hostile and synthetic variants, named; a variant
// whose file is missing is left out.
std::vector<Fixture> PeVariants(const std::string& folder);
// The Rich header entries of the synthetic variants: Visual Studio 2019
// 16.10's C, C++, MASM, resource converter and linker.
extern const std::vector<PeFile::RichEntry> SYNTHETIC_RICH_ENTRIES;

}  // namespace fixtures

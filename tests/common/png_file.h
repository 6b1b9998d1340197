// Writes 24-bit RGB pictures as PNG files: stored (uncompressed) deflate
// blocks, so that no compression library is needed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace png {

// Builds the whole picture in memory, then writes it out in one go. Write puts a filter byte
// before each row, Stored wraps the rows in a zlib stream, and PutChunk frames header, stream and
// end mark in the order PNG demands. Crc works bit by bit; given an earlier result as `crc`, it
// continues over the next bytes, since the inversion on entry undoes the one on exit.
inline uint32_t Crc(const uint8_t* bytes, size_t size, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        // The subtraction turns the low bit into a mask, 1 into 0xFFFFFFFF and 0 into 0, so the
        // polynomial applies only when a set bit is shifted out.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

inline void PutBig32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

inline void PutChunk(std::vector<uint8_t>& out, const char type[5],
                     const std::vector<uint8_t>& data) {
    PutBig32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> typed(type, type + 4);
    // The checksum covers type and data but not the length.
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    PutBig32(out, Crc(typed.data(), typed.size()));
}

// A zlib stream of stored blocks of at most 65535 bytes.
inline std::vector<uint8_t> Stored(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> out = {0x78, 0x01};
    size_t at = 0;
    // Runs at least once, so empty input still gets its final block. 70000 bytes give a block of
    // 65535 with last 0, then one of 4465 with last 1.
    do {
        size_t size = std::min<size_t>(raw.size() - at, 65535);
        bool last = at + size == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<uint8_t>(size));
        out.push_back(static_cast<uint8_t>(size >> 8));
        out.push_back(static_cast<uint8_t>(~size));
        out.push_back(static_cast<uint8_t>(~size >> 8));
        out.insert(out.end(), raw.begin() + at, raw.begin() + at + size);
        at += size;
    } while (at < raw.size());
    uint32_t a = 1, b = 0;
    // Adler-32 of the uncompressed bytes: b must add the already updated a.
    for (uint8_t byte : raw) a = (a + byte) % 65521, b = (b + a) % 65521;
    PutBig32(out, (b << 16) | a);
    return out;
}

// `rgb` holds height rows of width pixels, three bytes each, top row first.
inline bool Write(const std::string& path, uint32_t width, uint32_t height,
                  const std::vector<uint8_t>& rgb) {
    std::vector<uint8_t> raw;
    for (uint32_t row = 0; row < height; ++row) {
        raw.push_back(0);  // no filter
        auto start = rgb.begin() + size_t(row) * width * 3;
        raw.insert(raw.end(), start, start + size_t(width) * 3);
    }
    std::vector<uint8_t> header;
    PutBig32(header, width);
    PutBig32(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(file, "IHDR", header);
    PutChunk(file, "IDAT", Stored(raw));
    PutChunk(file, "IEND", {});
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    return static_cast<bool>(out);
}

}  // namespace png

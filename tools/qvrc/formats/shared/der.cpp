/*
 * Steps through DER elements with a cursor that moves only once an element's tag and length fit
 * the bytes left. A bad encoding sets failed_, which makes every later Next, Take and Peek return
 * false, while a tag mismatch in Take leaves the cursor in place.
 */
#include "formats/shared/der.h"

#include <cstring>

namespace qvrc {

bool Der::Next(uint8_t& tag, Der& inner, Der* whole) {
    if (failed_ || at_ + 2 > size_) return false;
    size_t start = at_;
    tag = data_[at_];
    if ((tag & 0x1F) == 0x1F) return failed_ = true, false;  // multi-byte tags are not used here
    size_t length = data_[at_ + 1], header = 2;
    if (length & 0x80) {
        size_t bytes = length & 0x7F;
        if (bytes == 0 || bytes > 4 || at_ + 2 + bytes > size_) return failed_ = true, false;
        length = 0;
        // Long form, big-endian: 82 01 0A has two length bytes, giving length 266 and header 4.
        for (size_t i = 0; i < bytes; ++i) length = length << 8 | data_[at_ + 2 + i];
        header += bytes;
    }
    // The header is already known to fit, so this subtraction cannot wrap.
    if (length > size_ - at_ - header) return failed_ = true, false;
    inner = Der(data_ + at_ + header, length);
    if (whole) *whole = Der(data_ + start, header + length);
    at_ += header + length;
    return true;
}

bool Der::Take(uint8_t tag, Der& inner) {
    uint8_t seen;
    if (!Peek(seen) || seen != tag) return false;
    return Next(seen, inner);
}

bool Der::Peek(uint8_t& tag) const {
    if (failed_ || at_ >= size_) return false;
    tag = data_[at_];
    return true;
}

bool Der::SameBytes(const Der& other) const {
    return size_ == other.size_ && (size_ == 0 || std::memcmp(data_, other.data_, size_) == 0);
}

std::string Der::OidText() const {
    std::string text;
    uint64_t value = 0;
    for (size_t i = 0; i < size_ && text.size() < 64; ++i) {
        value = value << 7 | (data_[i] & 0x7F);
        if (data_[i] & 0x80) continue;
        if (text.empty()) {
            uint64_t first = value < 80 ? value / 40 : 2;
            text = std::to_string(first) + "." + std::to_string(value - first * 40);
        } else {
            text += "." + std::to_string(value);
        }
        value = 0;
    }
    return text;
}

}  // namespace qvrc

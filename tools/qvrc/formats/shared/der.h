// A bounded reader of DER (the encoding of certificates and PKCS#7): each
// element's tag and length checked against what encloses it, never read
// past it. A Der is a view; it owns nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qvrc {

constexpr uint8_t DER_INTEGER = 0x02, DER_OCTET_STRING = 0x04, DER_OID = 0x06;
constexpr uint8_t DER_UTC_TIME = 0x17, DER_GENERALIZED_TIME = 0x18;
constexpr uint8_t DER_SEQUENCE = 0x30, DER_SET = 0x31;
constexpr uint8_t DER_CONTEXT_0 = 0xA0, DER_CONTEXT_1 = 0xA1;  // constructed [0], [1]

class Der {
public:
    Der() = default;
    Der(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Empty() const { return at_ >= size_; }
    bool Failed() const { return failed_; }
    // The next element, its contents in `inner` (and the whole element in
    // `whole`, when asked); false at the end or on a bad encoding.
    bool Next(uint8_t& tag, Der& inner, Der* whole = nullptr);
    // The next element if it has `tag`: a view of its contents.
    bool Take(uint8_t tag, Der& inner);
    bool Skip() {
        uint8_t tag;
        Der ignored;
        return Next(tag, ignored);
    }
    bool Peek(uint8_t& tag) const;

    const uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }
    bool SameBytes(const Der& other) const;
    // Dotted text of an object identifier's contents.
    std::string OidText() const;

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t at_ = 0;
    bool failed_ = false;
};

}  // namespace qvrc

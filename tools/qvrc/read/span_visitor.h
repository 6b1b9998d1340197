// What is handed the bytes of a file as a pass reads them, a span at a
// time: the search for the marks of other files inside it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qvrc {

class SpanVisitor {
public:
    virtual ~SpanVisitor() = default;
    // `count` bytes of the file from `offset`. Called from several threads
    // at once, in no order; no span is handed over twice.
    virtual void Visit(uint64_t offset, const uint8_t* bytes, size_t count) = 0;
};

}  // namespace qvrc

// The one list of the marks the search for files inside a file looks for:
// each format's fixed bytes, where they lie from the object's first byte,
// and the family's check that proves the object there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/shared/embedded.h"

namespace qvrc {

struct EmbeddedFormat {
    const char* name;       // what the row finds, for the lists' readers
    std::string_view mark;  // its fixed bytes, two at least
    uint32_t distance;      // from the object's first byte to the mark
    QuickCheck quick;       // null: every mark goes to the prover
    ProveFunction prove;
};

struct EndMarkRow {
    EndMark kind;
    std::string_view mark;
};

extern const EmbeddedFormat EMBEDDED_FORMATS[];
extern const size_t EMBEDDED_FORMAT_COUNT;
extern const EndMarkRow END_MARKS[];
extern const size_t END_MARK_COUNT;

}  // namespace qvrc

// How the texts taken from a file go into the findings, chosen once for a
// scan and handed to every helper that cuts or converts a text. `Cut`, for
// the printed lines: each text cut to fit its line, UTF-16 shown in the
// system's code page. `Whole`, for JSON, where no line has to fit a window:
// texts kept whole up to WHOLE_TEXT_LIMIT bytes, lists up to
// WHOLE_LIST_LIMIT names, UTF-16 as UTF-8 (text_encoding.h).
#pragma once

#include <cstddef>

namespace qvrc {

enum class TextPolicy { Cut, Whole };

constexpr size_t WHOLE_TEXT_LIMIT = 1 << 16;  // bounds what a hostile file can make us write
constexpr size_t WHOLE_LIST_LIMIT = 4096;

// `limit` when texts are cut, WHOLE_TEXT_LIMIT when they are kept whole.
constexpr size_t TextLimit(TextPolicy texts, size_t limit) {
    return texts == TextPolicy::Whole ? WHOLE_TEXT_LIMIT : limit;
}
// How many names a list keeps: `shown`, or WHOLE_LIST_LIMIT when texts are
// kept whole.
constexpr size_t ListLimit(TextPolicy texts, size_t shown) {
    return texts == TextPolicy::Whole ? WHOLE_LIST_LIMIT : shown;
}

}  // namespace qvrc

// How long the texts taken from a file may be in a line. While one of the
// WholeTexts lives on a thread, the helpers that cut names to fit a printed
// line keep them whole, up to WHOLE_TEXT_LIMIT bytes, and UTF-16 text
// becomes UTF-8 (text_encoding.h): the scan for JSON, where no line has to
// fit a window.
#pragma once

#include <cstddef>

namespace qvrc {

constexpr size_t WHOLE_TEXT_LIMIT = 1 << 16;  // bounds what a hostile file can make us write
class WholeTexts {
public:
    WholeTexts();
    ~WholeTexts();
    WholeTexts(const WholeTexts&) = delete;
    WholeTexts& operator=(const WholeTexts&) = delete;
};
bool WholeTextsWanted();
// `limit`, or WHOLE_TEXT_LIMIT while texts are kept whole.
size_t TextLimit(size_t limit);
// How many names a list keeps: `shown`, or WHOLE_LIST_LIMIT while texts are
// kept whole.
constexpr size_t WHOLE_LIST_LIMIT = 4096;
size_t ListLimit(size_t shown);

}  // namespace qvrc

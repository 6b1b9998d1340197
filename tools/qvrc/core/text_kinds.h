// The text recogniser with every kind of text it names by content.
#pragma once

#include "read/reader.h"
#include "report/report.h"

namespace qvrc {

// Text in any encoding, named by the first kind of core/text_kinds.cpp's
// list that knows its content.
bool RecogniseText(Reader& file, Report& report);

}  // namespace qvrc

// The path a shell item ID list (as shortcuts keep their target) names,
// where it is a plain one: the computer, a drive, then folders and a file.
#pragma once

#include <cstdint>
#include <string>

#include "fields/text_policy.h"
#include "read/reader.h"

namespace qvrc {

// The path of the items in [at, end), by their primary (often 8.3) names;
// empty for a list of other items (a control panel, a network place...).
std::string IdListPath(TextPolicy texts, Reader& file, uint64_t at, uint64_t end);

}  // namespace qvrc

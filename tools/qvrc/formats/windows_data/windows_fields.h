// Fields the Windows data formats share, as report text: FILETIMEs
// (100-nanosecond ticks since 1601) and paths.
#pragma once

#include <cstdint>
#include <string>
#include "fields/text_policy.h"

namespace qvrc {

// "YYYY-MM-DD HH:MM:SS UTC"; empty for a time before 1970 (zero included),
// which the Windows formats here never hold for a real event.
std::string FileTimeText(uint64_t ticks);
// A path made printable in up to `limit` characters; a longer one keeps its
// end (the file's name tells more than the drive), "..." before it.
std::string PathTail(TextPolicy texts, const std::string& path, size_t limit);

}  // namespace qvrc

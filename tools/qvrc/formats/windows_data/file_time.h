// Windows FILETIMEs (100-nanosecond ticks since 1601) as report text.
#pragma once

#include <cstdint>
#include <string>

namespace qvrc {

// "YYYY-MM-DD HH:MM:SS UTC"; empty for a time before 1970 (zero included),
// which the Windows formats here never hold for a real event.
std::string FileTimeText(uint64_t ticks);

}  // namespace qvrc

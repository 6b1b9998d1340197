// Go programs whose build information is gone (stripped by a tool, or
// older than Go 1.18, which kept only pointers there): named from the
// header of the function table (pclntab), which every Go program needs at
// run time, and the runtime's version string, which must agree with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvrc {

constexpr size_t GO_TABLE_HEADER = 8;           // bytes of the table's header read
constexpr size_t GO_STRINGS_SEARCH = 32 << 20;  // read-only data searched for the version

// "Go 1.19.8" when `header` starts a Go function table and `strings` holds
// a version string of the releases that write such a table; "Go (1.18 or
// 1.19)" without one; empty when `header` is no Go function table.
std::string GoFromTable(const std::vector<uint8_t>& header, const std::vector<uint8_t>& strings);

}  // namespace qvrc

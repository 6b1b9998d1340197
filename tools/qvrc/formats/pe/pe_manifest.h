// A program's manifest read as the XML it is: what it asks the loader for.
#pragma once

#include <string>

namespace qvrc {

// The `level` attribute of the first requestedExecutionLevel element
// (of whatever namespace prefix), outside comments, CDATA and processing
// instructions, in either kind of quotes; empty when there is none.
std::string RequestedExecutionLevel(const std::string& manifest);

}  // namespace qvrc

// The lines of a text sample, for the namers of the kinds of text that are
// read line by line.
#pragma once

#include <string>
#include <vector>

#include "formats/shared/text_sample.h"

namespace qvrc {

// A line without the blanks, tabs and CR at either end.
std::string TrimmedLine(const std::string& line);
// The sample's lines without their '\n'; a last line that the sample's end
// cuts off is left out.
std::vector<std::string> SampleLines(const TextSample& sample);

}  // namespace qvrc

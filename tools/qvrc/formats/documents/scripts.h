// Scripts by their #! line: the interpreter it names, for the text
// recogniser and for scripts whose text is followed by binary data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fields/text_policy.h"

namespace qvrc {

// "#!/usr/bin/env python3 -u" names python3; "#!/bin/sh" names sh.
std::string Interpreter(TextPolicy texts, const std::vector<uint8_t>& bytes);

}  // namespace qvrc

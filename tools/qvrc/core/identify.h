// What a file is: the recognisers in their order, the format rows between
// the strong marks and the guesses; a file none of them knows is unknown data,
// and a file of no bytes is "empty file".
#pragma once

#include "read/reader.h"
#include "report/report.h"
#include "rules/rules.h"

namespace qvrc {

// `rows`: the format rows to try, in order (the built-in ones, then the user's).
void Identify(Reader& file, Report& report, const RuleMatcher& rows);

}  // namespace qvrc

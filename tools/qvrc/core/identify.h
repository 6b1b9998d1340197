// What a file is: the recognisers in their order, the format rows between
// the strong marks and the guesses; a file none of them knows is unknown data,
// and a file of no bytes is "empty file".
#pragma once

#include "core/recognisers.h"
#include "read/reader.h"
#include "report/report.h"
#include "rules/rules.h"

namespace qvrc {

// `rows`: the format rows to try, in order (the built-in ones, then the user's).
// Returns whose the files inside it are: those of the recogniser that named
// it, the format's own when a row named it, listed when nothing did (data
// of no known format, such as a firmware image, is what it holds).
Contents Identify(Reader& file, Report& report, const RuleMatcher& rows);

}  // namespace qvrc

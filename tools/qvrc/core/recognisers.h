// The one ordered list of what the scanner recognises.
#pragma once

#include <cstddef>

#include "read/reader.h"
#include "report/report.h"

namespace qvrc {

// How much a recogniser's mark says. A file is tried against every Magic
// recogniser first, then the format rows, and only then the guesses.
enum class Strength {
    Magic,  // a signature or structure that other data hardly has by chance
    Guess,  // a short or no signature, checked against a plausible header
};

using RecogniseFunction = bool (*)(Reader& file, Report& report);

// Whose the other files are that lie inside a file of the format: its own
// (an archive's members, a stream's bytes, a disk's files: not listed), or
// to be listed on the holds: line (a program's resources and what is
// appended to it). Formats are containers of their own unless said.
enum class Contents { Own, Listed };

struct Recogniser {
    const char* name;
    Strength strength;
    RecogniseFunction recognise;  // false, adding nothing, when not its format
    Contents contents = Contents::Own;
};

extern const Recogniser RECOGNISERS[];
extern const size_t RECOGNISER_COUNT;

}  // namespace qvrc

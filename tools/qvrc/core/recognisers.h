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

struct Recogniser {
    const char* name;
    Strength strength;
    RecogniseFunction recognise;  // false, adding nothing, when not its format
};

extern const Recogniser RECOGNISERS[];
extern const size_t RECOGNISER_COUNT;

}  // namespace qvrc

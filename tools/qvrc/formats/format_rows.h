// The formats that fixed bytes at fixed places name: rows of data in the
// rules' syntax (see rules/rules.h), matched by the rules' engine.
#pragma once

#include "rules/rules.h"

namespace qvrc {

// The scanner's own format rows, parsed once.
const RuleSet& BuiltinFormatRows();

}  // namespace qvrc

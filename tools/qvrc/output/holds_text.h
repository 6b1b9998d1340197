// The words of the holds: line: each object found inside the file, at its
// offset, in a few words; "also" for a second format of the whole file;
// as many as the line has room for, then how many more; and how much of
// the file was searched, when not all of it.
#pragma once

#include <string>

#include "fields/text_policy.h"
#include "report/report.h"

namespace qvrc {

// "ZIP at 0x3A00 (3 entries, 6.6 KiB)"
// "also a PDF document, header at 0x40"
std::string HoldsObjectText(const EmbeddedObject& object);
// Every object's text joined, cut to the line's room; empty when none.
std::string HoldsLine(TextPolicy texts, const HeldObjects& holds);

}  // namespace qvrc

// XML vocabularies named by their root element and its namespace: one
// table (xml_vocabularies.cpp), with what each document says of itself.
#pragma once

#include <string>

#include "formats/documents/markup.h"
#include "formats/shared/text_sample.h"
#include "report/report.h"

namespace qvrc {

// "GPX GPS data, version 1.1, 2 waypoints, ...", adding the lines the
// document gives (its generator, title); "" when no vocabulary of the
// table has this root in this namespace.
std::string XmlVocabularyName(const TextSample& sample, const Prologue& p, Report& report);

}  // namespace qvrc

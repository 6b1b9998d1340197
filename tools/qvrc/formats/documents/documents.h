// Documents and texts: the family's recognisers, each tried where
// core/recognisers.cpp lists it. Each returns false when the file is not of
// its format (it then adds nothing) and true when it identified the file.
// The namers of kinds of text stand in core/text_kinds.cpp's list.
#pragma once

#include <span>
#include <string>

#include "formats/shared/embedded.h"
#include "formats/shared/text_sample.h"
#include "read/reader.h"
#include "report/report.h"

namespace qvrc {

bool IdentifyCompound(Reader& file, Report& report);  // OLE compound files, HWP 5 among them
bool IdentifyDjvu(Reader& file, Report& report);
bool IdentifyPalmEbook(Reader& file, Report& report);  // Mobipocket, PalmDOC
bool IdentifyPdf(Reader& file, Report& report);
bool IdentifyRtf(Reader& file, Report& report);
bool IdentifyPostScript(Reader& file, Report& report);         // also DOS EPS with a binary header
bool IdentifyPdfAfterOtherData(Reader& file, Report& report);  // weak: header not at byte 0
bool IdentifyScriptWithData(Reader& file, Report& report);     // a #! line, then binary data
// Text in any of its encodings, named by the first of `kinds` that knows
// its content.
bool IdentifyText(Reader& file, Report& report, std::span<const TextKind> kinds);

// Namers of kinds of text (formats/shared/text_sample.h): Ansible Vault,
// GEDCOM, S-records and Intel HEX, JSON, XML and its kinds; calendars and
// cards, subtitles, playlists, pixmaps, and tables (CSV, TSV).
std::string AnsibleVaultName(const TextSample& sample, Report& report, TextName& found);
std::string GedcomName(const TextSample& sample, Report& report, TextName& found);
std::string HexRecordsName(const TextSample& sample, Report& report, TextName& found);
std::string JsonTextName(const TextSample& sample, Report& report, TextName& found);
std::string MarkupTextName(const TextSample& sample, Report& report, TextName& found);
std::string CalendarTextName(const TextSample& sample, Report& report, TextName& found);
std::string VcardTextName(const TextSample& sample, Report& report, TextName& found);
std::string SubRipTextName(const TextSample& sample, Report& report, TextName& found);
std::string WebVttTextName(const TextSample& sample, Report& report, TextName& found);
std::string PlaylistTextName(const TextSample& sample, Report& report, TextName& found);
std::string XpmTextName(const TextSample& sample, Report& report, TextName& found);
std::string CsvTextName(const TextSample& sample, Report& report, TextName& found);
std::string TsvTextName(const TextSample& sample, Report& report, TextName& found);

// PDF documents and compound files inside another file (formats/shared/embedded.h).
bool ProvePdf(Reader& object, const ProofContext& context, ObjectProof& proof);
bool ProveCompound(Reader& object, const ProofContext& context, ObjectProof& proof);

}  // namespace qvrc

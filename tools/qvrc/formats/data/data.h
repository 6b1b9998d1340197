// Data files: databases, bytecode, fonts, property lists and Unix data: the
// family's recognisers, each tried where core/recognisers.cpp lists it. Each
// returns false when the file is not of its format (it then adds nothing) and
// true when it identified the file.
#pragma once

#include "formats/shared/embedded.h"
#include "read/reader.h"
#include "report/report.h"

namespace qvrc {

bool IdentifyDatabase(Reader& file, Report& report);  // SQLite, gettext catalogs
bool IdentifyBytecode(Reader& file, Report& report);  // .pyc, class, WebAssembly, DEX
bool IdentifyFont(Reader& file, Report& report);      // sfnt, collections, WOFF, Type 1
bool IdentifyBinaryPlist(Reader& file, Report& report);
bool IdentifyTzif(Reader& file, Report& report);
bool IdentifyTerminfo(Reader& file, Report& report);   // weak: two bytes of magic
bool IdentifyMimeCache(Reader& file, Report& report);  // weak: its version alone

// Web fonts, torrents, keyboards and tables.
bool IdentifyEot(Reader& file, Report& report);             // Embedded OpenType
bool IdentifyTorrent(Reader& file, Report& report);         // BitTorrent metainfo, bencoded
bool IdentifyKeymanKeyboard(Reader& file, Report& report);  // .kmx
bool IdentifyDbf(Reader& file, Report& report);  // weak: no magic, lengths that must agree

// An SQLite database inside another file (formats/shared/embedded.h).
bool ProveSqlite(Reader& object, const ProofContext& context, ObjectProof& proof);

}  // namespace qvrc

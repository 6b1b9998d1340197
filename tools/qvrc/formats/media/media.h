// Images, audio, video and game data: the family's recognisers, each tried
// where core/recognisers.cpp lists it. Each returns false when the file is not
// of its format (it then adds nothing) and true when it identified the file.
#pragma once

#include "formats/shared/embedded.h"
#include "read/reader.h"
#include "report/report.h"

namespace qvrc {

bool IdentifyImage(Reader& file, Report& report);  // PNG, JPEG, GIF, BMP
bool IdentifyFlac(Reader& file, Report& report);
bool IdentifyOgg(Reader& file, Report& report);
bool IdentifyId3(Reader& file, Report& report);       // MP3 and other audio behind an ID3v2 tag
bool IdentifyRiff(Reader& file, Report& report);      // WAV, AVI, WebP
bool IdentifyIsoMedia(Reader& file, Report& report);  // MP4, MOV and their kin
bool IdentifyTiff(Reader& file, Report& report);
bool IdentifyIcon(Reader& file, Report& report);       // weak: four bytes of header
bool IdentifyMpegAudio(Reader& file, Report& report);  // weak: MP3 frames without an ID3v2 tag
bool IdentifyPsd(Reader& file, Report& report);
bool IdentifyMidi(Reader& file, Report& report);
bool IdentifyMatroska(Reader& file, Report& report);
bool IdentifyWad(Reader& file, Report& report);
bool IdentifyNetpbm(Reader& file, Report& report);   // weak: two bytes of magic
bool IdentifySnesRom(Reader& file, Report& report);  // weak: no magic, a checksum
// Audio, video and images named by a signature and their header.
bool IdentifyVoc(Reader& file, Report& report);
bool IdentifySunAudio(Reader& file, Report& report);
bool IdentifyAiff(Reader& file, Report& report);
bool IdentifyAsf(Reader& file, Report& report);
bool IdentifyRealMedia(Reader& file, Report& report);
bool IdentifyMonkeysAudio(Reader& file, Report& report);
bool IdentifyMusepack(Reader& file, Report& report);
bool IdentifyMpegProgramStream(Reader& file, Report& report);
bool IdentifyAppleIcon(Reader& file, Report& report);
bool IdentifyGimp(Reader& file, Report& report);    // XCF, brushes, patterns
bool IdentifyJpegXl(Reader& file, Report& report);  // the container
bool IdentifyJpegXr(Reader& file, Report& report);
bool IdentifyOpenExr(Reader& file, Report& report);
bool IdentifyRadiance(Reader& file, Report& report);
bool IdentifyFits(Reader& file, Report& report);
bool IdentifySegaTmr(Reader& file, Report& report);  // Master System, Game Gear
bool IdentifyPcjrCartridge(Reader& file, Report& report);
// Weak marks, each made good by what follows it.
bool IdentifyAdts(Reader& file, Report& report);              // twelve sync bits
bool IdentifyJpegXlCodestream(Reader& file, Report& report);  // two bytes
bool IdentifyMegaDrive(Reader& file, Report& report);         // "SEGA" at 0x100
bool IdentifyMsxRom(Reader& file, Report& report);            // two letters

// PNG and JPEG inside another file (formats/shared/embedded.h).
bool ProvePng(Reader& object, const ProofContext& context, ObjectProof& proof);
bool QuickJpeg(const uint8_t* mark, size_t available);
bool ProveJpeg(Reader& object, const ProofContext& context, ObjectProof& proof);

}  // namespace qvrc

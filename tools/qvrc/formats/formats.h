// The format parsers. Each returns false when the file is not of its format
// (it then adds nothing) and true when it identified the file.
#pragma once

#include <string>

#include "read/reader.h"
#include "report/report.h"

namespace qvrc {

bool IdentifyMz(Reader& file, Report& report);       // PE images and other MZ
bool IdentifyElf(Reader& file, Report& report);
bool IdentifyMachO(Reader& file, Report& report);    // thin and universal
bool IdentifyArchive(Reader& file, Report& report);  // ZIP and the compressors
bool IdentifyCompound(Reader& file, Report& report); // OLE compound files
bool IdentifyPdf(Reader& file, Report& report);
bool IdentifyImage(Reader& file, Report& report);    // PNG, JPEG, GIF, BMP
bool IdentifyText(Reader& file, Report& report);
bool IdentifyAr(Reader& file, Report& report);          // ar archives
bool IdentifyAnonymousCoff(Reader& file, Report& report);  // big and short import objects
bool IdentifyCompressed(Reader& file, Report& report);  // Zstandard, LZ4
bool IdentifyDatabase(Reader& file, Report& report);    // SQLite, gettext catalogs
bool IdentifyBytecode(Reader& file, Report& report);    // .pyc, class, WebAssembly, DEX
bool IdentifyTar(Reader& file, Report& report);
bool IdentifyFont(Reader& file, Report& report);        // sfnt, collections, WOFF, Type 1
bool IdentifyFlac(Reader& file, Report& report);
bool IdentifyOgg(Reader& file, Report& report);
bool IdentifyId3(Reader& file, Report& report);         // MP3 and other audio behind an ID3v2 tag
bool IdentifyRiff(Reader& file, Report& report);        // WAV, AVI, WebP
bool IdentifyIsoMedia(Reader& file, Report& report);    // MP4, MOV and their kin
bool IdentifyRtf(Reader& file, Report& report);
bool IdentifyVirtualDisk(Reader& file, Report& report);  // VHD, VHDX, VMDK, QCOW, VDI
bool IdentifyFileSystem(Reader& file, Report& report);  // ISO 9660, NTFS, exFAT, FAT, ext
bool IdentifyPartitionTable(Reader& file, Report& report);  // GPT, MBR
bool IdentifyTiff(Reader& file, Report& report);
bool IdentifyIcon(Reader& file, Report& report);        // weak: four bytes of header
bool IdentifyMpegAudio(Reader& file, Report& report);   // weak: MP3 frames without an ID3v2 tag
bool IdentifyCoffObject(Reader& file, Report& report);  // weak: a two-byte machine
bool IdentifyLzma(Reader& file, Report& report);        // weak: no magic at all
// Packages and archives.
bool IdentifyRpm(Reader& file, Report& report);
bool IdentifyArj(Reader& file, Report& report);         // two bytes of mark, a CRC-checked header
bool IdentifyCpio(Reader& file, Report& report);
bool IdentifyDmg(Reader& file, Report& report);         // its trailer
bool IdentifyHfs(Reader& file, Report& report);         // weak: two bytes of signature
bool IdentifyBinaryPlist(Reader& file, Report& report);
// Media.
bool IdentifyPsd(Reader& file, Report& report);
bool IdentifyMidi(Reader& file, Report& report);
bool IdentifyMatroska(Reader& file, Report& report);
bool IdentifyWad(Reader& file, Report& report);
bool IdentifyNetpbm(Reader& file, Report& report);      // weak: two bytes of magic
bool IdentifySnesRom(Reader& file, Report& report);     // weak: no magic, a checksum
// Unix data files.
bool IdentifyTzif(Reader& file, Report& report);
bool IdentifyTerminfo(Reader& file, Report& report);    // weak: two bytes of magic
bool IdentifyMimeCache(Reader& file, Report& report);   // weak: its version alone
// Objects and executables of other systems.
bool IdentifySom(Reader& file, Report& report);          // HP-UX SOM
bool IdentifyAmigaHunk(Reader& file, Report& report);    // executables and objects
bool IdentifyPascalUnit(Reader& file, Report& report);   // Free Pascal .ppu
bool IdentifyXbe(Reader& file, Report& report);          // Xbox executables
bool IdentifyPef(Reader& file, Report& report);          // classic Mac OS code fragments
bool IdentifyCoffVariant(Reader& file, Report& report);  // weak: XCOFF, ECOFF by two bytes
bool IdentifyOmf(Reader& file, Report& report);          // weak: one byte of record type
bool IdentifyBareLinear(Reader& file, Report& report);   // weak: "LE"/"LX" without MZ
bool IdentifySmallMagicAout(Reader& file, Report& report);    // weak: PDP-11, Plan 9 a.out
bool IdentifyNintendoProgram(Reader& file, Report& report);   // weak: DOL, REL, no magic
bool IdentifyRacket(Reader& file, Report& report);       // weak: "#~" and a version
// Windows data and debugging files.
bool IdentifyPdb(Reader& file, Report& report);         // MSF 2.00 and 7.00
bool IdentifyMinidump(Reader& file, Report& report);
bool IdentifyRegistryHive(Reader& file, Report& report);
bool IdentifyRegistryPolicy(Reader& file, Report& report);  // Registry.pol
bool IdentifyShortcut(Reader& file, Report& report);    // .lnk
bool IdentifyEventLog(Reader& file, Report& report);    // EVTX
bool IdentifyPrefetch(Reader& file, Report& report);    // SCCA and MAM-compressed
bool IdentifyChm(Reader& file, Report& report);
bool IdentifySecurityCatalog(Reader& file, Report& report);  // .cat: PKCS#7 of a trust list

// Documents and text formats.
bool IdentifyPostScript(Reader& file, Report& report);   // also DOS EPS with a binary header
bool IdentifyPdfAfterOtherData(Reader& file, Report& report);  // weak: header not at byte 0
// Keys and certificates.
bool IdentifyDerObject(Reader& file, Report& report);    // X.509, PKCS#7, PKCS#8, PKCS#12
bool IdentifyOpenPgp(Reader& file, Report& report);      // weak: packets walked to the end
// The PEM blocks of a text by their labels, and what the first holds
// ("PEM block "CERTIFICATE": X.509 certificate, ..."); counted only when
// the text is `complete`; empty when it has none.
std::string PemTextName(const std::string& text, bool complete, Report& report);
// Captures.
bool IdentifyPcap(Reader& file, Report& report);
bool IdentifyPcapng(Reader& file, Report& report);


}  // namespace qvrc

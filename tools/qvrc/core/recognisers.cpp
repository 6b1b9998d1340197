// Every recogniser, in the order a file is tried: strong marks first, in an
// order where a more specific mark comes before one that shares its bytes;
// guesses last, text at the very end. Adding a parsed format is adding its
// file and its declaration in its family's folder and its row here; a
// fixed-magic format is a row of formats/format_rows.cpp instead. Programs
// say that the files inside them are listed (Contents::Listed): what lies
// inside any other format is its own.
#include "core/recognisers.h"

#include "core/text_kinds.h"
#include "formats/archives/archives.h"
#include "formats/cad/cad.h"
#include "formats/captures/captures.h"
#include "formats/crypto/crypto.h"
#include "formats/data/data.h"
#include "formats/disks/disks.h"
#include "formats/documents/documents.h"
#include "formats/elf/elf.h"
#include "formats/firmware/firmware.h"
#include "formats/macho/macho.h"
#include "formats/media/media.h"
#include "formats/objects/objects.h"
#include "formats/pe/pe.h"
#include "formats/systems/systems.h"
#include "formats/windows_data/windows_data.h"

namespace qvrc {

const Recogniser RECOGNISERS[] = {
    // Before MZ: a kernel with an EFI stub is a PE image too.
    {"Linux kernels for x86 (bzImage)", Strength::Magic, IdentifyBzImage, Contents::Listed},
    {"MZ, PE, NE, LE, LX programs", Strength::Magic, IdentifyMz, Contents::Listed},
    {"ELF", Strength::Magic, IdentifyElf, Contents::Listed},
    {"Mach-O, thin and universal", Strength::Magic, IdentifyMachO, Contents::Listed},
    // Before the compressors: a disk image's first chunk may be compressed.
    {"Apple disk images (their trailer)", Strength::Magic, IdentifyDmg},
    {"ZIP and the compressors", Strength::Magic, IdentifyArchive},
    {"OLE compound files", Strength::Magic, IdentifyCompound},
    {"PDF", Strength::Magic, IdentifyPdf},
    {"PNG, JPEG, GIF, BMP", Strength::Magic, IdentifyImage},
    {"ar archives", Strength::Magic, IdentifyAr},
    {"COFF big and import objects", Strength::Magic, IdentifyAnonymousCoff, Contents::Listed},
    {"Zstandard, LZ4", Strength::Magic, IdentifyCompressed},
    {"SQLite, gettext catalogs", Strength::Magic, IdentifyDatabase},
    // Before the bytecode: a pcapng header passes the .pyc magic check.
    {"pcapng captures", Strength::Magic, IdentifyPcapng},
    {"pcap captures", Strength::Magic, IdentifyPcap},
    // After Mach-O: a universal binary and a class file share their magic.
    {".pyc, class, WebAssembly, DEX", Strength::Magic, IdentifyBytecode},
    {"tar", Strength::Magic, IdentifyTar},
    {"fonts", Strength::Magic, IdentifyFont},
    {"TIFF", Strength::Magic, IdentifyTiff},
    {"virtual disks", Strength::Magic, IdentifyVirtualDisk},
    {"FLAC", Strength::Magic, IdentifyFlac},
    {"Ogg", Strength::Magic, IdentifyOgg},
    {"MP3 behind an ID3v2 tag", Strength::Magic, IdentifyId3},
    {"RIFF: WAV, AVI, WebP", Strength::Magic, IdentifyRiff},
    {"MP4, MOV and their kin", Strength::Magic, IdentifyIsoMedia},
    {"RTF", Strength::Magic, IdentifyRtf},
    {"time zone data", Strength::Magic, IdentifyTzif},
    {"Photoshop documents", Strength::Magic, IdentifyPsd},
    {"MIDI music", Strength::Magic, IdentifyMidi},
    {"Matroska and WebM", Strength::Magic, IdentifyMatroska},
    {"Doom WADs", Strength::Magic, IdentifyWad},
    // More audio, video, images and game images, each by a signature and its header.
    {"Creative voice files", Strength::Magic, IdentifyVoc},
    {"Sun and NeXT audio", Strength::Magic, IdentifySunAudio},
    {"AIFF and AIFF-C audio", Strength::Magic, IdentifyAiff},
    {"ASF: Windows Media audio and video", Strength::Magic, IdentifyAsf},
    {"RealMedia", Strength::Magic, IdentifyRealMedia},
    {"Monkey's Audio", Strength::Magic, IdentifyMonkeysAudio},
    {"Musepack audio", Strength::Magic, IdentifyMusepack},
    {"MPEG program streams (a pack's marker bits)", Strength::Magic, IdentifyMpegProgramStream},
    {"Apple icons (ICNS)", Strength::Magic, IdentifyAppleIcon},
    {"GIMP images, brushes and patterns", Strength::Magic, IdentifyGimp},
    {"JPEG XL container", Strength::Magic, IdentifyJpegXl},
    {"JPEG XR", Strength::Magic, IdentifyJpegXr},
    {"OpenEXR", Strength::Magic, IdentifyOpenExr},
    {"Radiance HDR (its text header)", Strength::Magic, IdentifyRadiance},
    {"FITS (its mandatory cards)", Strength::Magic, IdentifyFits},
    {"Master System and Game Gear ROMs", Strength::Magic, IdentifySegaTmr, Contents::Listed},
    {"PCjr cartridge images", Strength::Magic, IdentifyPcjrCartridge, Contents::Listed},
    {"RPM packages", Strength::Magic, IdentifyRpm},
    {"cpio archives", Strength::Magic, IdentifyCpio},
    {"ARJ archives (a CRC-checked header)", Strength::Magic, IdentifyArj},
    {"binary property lists", Strength::Magic, IdentifyBinaryPlist},
    // Firmware: U-Boot images, device trees, UEFI volumes, squashfs, each by
    // its magic and a checksum or a header whose fields agree.
    {"U-Boot images (a header CRC)", Strength::Magic, IdentifyUImage},
    {"device trees", Strength::Magic, IdentifyDeviceTree},
    {"UEFI firmware volumes (a header checksum)", Strength::Magic, IdentifyFirmwareVolume},
    {"squashfs images", Strength::Magic, IdentifySquashfs},
    // Documents and e-books by marks of eight bytes.
    {"DjVu documents", Strength::Magic, IdentifyDjvu},
    {"Mobipocket and PalmDOC e-books (type at 60)", Strength::Magic, IdentifyPalmEbook},
    // Objects and executables of other systems.
    {"HP-UX SOM (a version id and checksum)", Strength::Magic, IdentifySom, Contents::Listed},
    {"Amiga hunk files", Strength::Magic, IdentifyAmigaHunk, Contents::Listed},
    {"Free Pascal units", Strength::Magic, IdentifyPascalUnit},
    {"Xbox executables", Strength::Magic, IdentifyXbe, Contents::Listed},
    {"Apple PEF code fragments", Strength::Magic, IdentifyPef, Contents::Listed},
    {"programs gzexe compressed (a script head, a gzip body)", Strength::Magic, IdentifyGzexe,
     Contents::Listed},
    // Windows data and debugging files. The catalog comes before any
    // recogniser of PKCS#7 at large: a catalog is PKCS#7 signed data.
    {"MSVC program databases", Strength::Magic, IdentifyPdb},
    {"minidumps", Strength::Magic, IdentifyMinidump},
    {"registry hives", Strength::Magic, IdentifyRegistryHive},
    {"Registry.pol policy files", Strength::Magic, IdentifyRegistryPolicy},
    {"shortcuts (.lnk)", Strength::Magic, IdentifyShortcut},
    {"EVTX event logs", Strength::Magic, IdentifyEventLog},
    {"prefetch files", Strength::Magic, IdentifyPrefetch},
    {"CHM help", Strength::Magic, IdentifyChm},
    {"security catalogs (.cat)", Strength::Magic, IdentifySecurityCatalog},
    // Documents, keys and certificates; after the fonts, which take PostScript Type 1.
    {"PostScript", Strength::Magic, IdentifyPostScript},
    {"DER: X.509, PKCS#7, PKCS#8, PKCS#12", Strength::Magic, IdentifyDerObject},
    // Archives and packages by their own marks, each with a second sign.
    {"browser extensions (CRX)", Strength::Magic, IdentifyCrx},
    {"lzip", Strength::Magic, IdentifyLzip},
    {"xar archives", Strength::Magic, IdentifyXar},
    {"WARC web archives", Strength::Magic, IdentifyWarc},
    {"InstallShield cabinets", Strength::Magic, IdentifyInstallShieldCab},
    // Web fonts, torrents and keyboards by their own marks.
    {"Embedded OpenType fonts", Strength::Magic, IdentifyEot},
    {"BitTorrent metainfo (one bencoded dictionary)", Strength::Magic, IdentifyTorrent},
    {"Keyman keyboards", Strength::Magic, IdentifyKeymanKeyboard},
    // CAD drawings, GIS data and 3D models.
    {"AutoCAD drawings (DWG)", Strength::Magic, IdentifyDwg},
    {"ESRI Shapefiles", Strength::Magic, IdentifyShapefile},
    {"glTF binary models", Strength::Magic, IdentifyGlb},
    // Programs and snapshots of old systems and small devices.
    {"PlayStation executables", Strength::Magic, IdentifyPsxExecutable},
    {"Pebble app binaries", Strength::Magic, IdentifyPebbleApp},
    {"VICE snapshots", Strength::Magic, IdentifyViceSnapshot},
    // A file system and disk images by their own marks.
    {"bcachefs (its superblock's magic)", Strength::Magic, IdentifyBcachefs},
    {"HDD Raw Copy images (the tool's name first)", Strength::Magic, IdentifyHddRawCopy},
    // The format rows are tried here, between the marks and the guesses.
    {"file systems", Strength::Guess, IdentifyFileSystem},
    {"partition tables", Strength::Guess, IdentifyPartitionTable},
    {"HFS and HFS+ (two bytes of signature)", Strength::Guess, IdentifyHfs},
    {"Netpbm images (two bytes of magic)", Strength::Guess, IdentifyNetpbm},
    {"Super Nintendo ROMs (a checksum)", Strength::Guess, IdentifySnesRom, Contents::Listed},
    {"icons (four bytes of header)", Strength::Guess, IdentifyIcon},
    {"COFF objects (a two-byte machine)", Strength::Guess, IdentifyCoffObject, Contents::Listed},
    {"MP3 frames without an ID3v2 tag", Strength::Guess, IdentifyMpegAudio},
    // Media of the same kind by small marks or none, each with a second sign.
    {"AAC in ADTS frames (twelve sync bits)", Strength::Guess, IdentifyAdts},
    {"JPEG XL codestreams (two bytes)", Strength::Guess, IdentifyJpegXlCodestream},
    {"Mega Drive ROMs (\"SEGA\" at 0x100)", Strength::Guess, IdentifyMegaDrive, Contents::Listed},
    {"MSX ROMs (two letters)", Strength::Guess, IdentifyMsxRom, Contents::Listed},
    {"LZMA without a magic", Strength::Guess, IdentifyLzma},
    // Without a magic of their own: a checksum, or lengths and links that must agree.
    {"tar without the ustar magic (a checksum)", Strength::Guess, IdentifyV7Tar},
    {"dBase tables (no magic: lengths that agree)", Strength::Guess, IdentifyDbf},
    {"Commodore programs (BASIC lines)", Strength::Guess, IdentifyCommodoreProgram},
    {"compiled terminfo (two bytes of magic)", Strength::Guess, IdentifyTerminfo},
    {"MIME-info cache (its version alone)", Strength::Guess, IdentifyMimeCache},
    // Objects and executables of other systems, by small marks or none.
    {"XCOFF and ECOFF (two bytes of magic)", Strength::Guess, IdentifyCoffVariant,
     Contents::Listed},
    {"OMF objects (one byte of record type)", Strength::Guess, IdentifyOmf, Contents::Listed},
    {"LE and LX without an MZ stub (two letters)", Strength::Guess, IdentifyBareLinear,
     Contents::Listed},
    {"PDP-11 and Plan 9 a.out (a small number)", Strength::Guess, IdentifySmallMagicAout,
     Contents::Listed},
    {"GameCube and Wii DOL and REL (no magic)", Strength::Guess, IdentifyNintendoProgram,
     Contents::Listed},
    {"Racket compiled code (two bytes of text)", Strength::Guess, IdentifyRacket},
    // Documents, keys: marks that other data may hold by chance, with a second sign.
    {"PDF header after other data", Strength::Guess, IdentifyPdfAfterOtherData},
    {"OpenPGP packets", Strength::Guess, IdentifyOpenPgp},
    {"scripts followed by binary data", Strength::Guess, IdentifyScriptWithData, Contents::Listed},
    {"text", Strength::Guess, RecogniseText},
};

const size_t RECOGNISER_COUNT = sizeof RECOGNISERS / sizeof RECOGNISERS[0];

}  // namespace qvrc

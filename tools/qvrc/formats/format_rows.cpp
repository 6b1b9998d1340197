// The scanner's own simple formats, one row each:
//
//   format | NAME | PLACE | PATTERN [| VERSION]
//
// A row names the file NAME (", version V" when VERSION reads one) when its
// pattern matches and no recogniser with a stronger mark named the file
// first; guesses come after the rows. A format that needs walking a
// structure, a checksum or a count is a recogniser of its family instead.
#include "formats/format_rows.h"

namespace qvrc {
namespace {

const char* const FORMAT_ROWS[] = {
    "format | LZ4 compressed data (legacy format)        | at:0 | 02 21 4C 18",
    "format | thin ar archive (members stored elsewhere) | at:0 | \"!<thin>\" 0A",
    // JPEG 2000's other parts keep JP2's signature box; the brand of the file
    // type box after it tells them apart, so these come before JP2's row.
    "format | JPEG 2000 compound image (JPM)                    | at:0 | 00 00 00 0C \"jP  \" 0D "
    "0A 87 0A ?? ?? ?? ?? \"ftypjpm \"",
    "format | JPEG 2000 image, extended (JPX)                   | at:0 | 00 00 00 0C \"jP  \" 0D "
    "0A 87 0A ?? ?? ?? ?? \"ftypjpx \"",
    "format | Motion JPEG 2000 video (MJ2)                      | at:0 | 00 00 00 0C \"jP  \" 0D "
    "0A 87 0A ?? ?? ?? ?? \"ftypmjp2\"",
    // Media: images, audio, video and games.
    "format | JPEG 2000 image (JP2)                             | at:0 | 00 00 00 0C \"jP  \" 0D "
    "0A 87 0A",
    "format | JPEG 2000 codestream                              | at:0 | FF 4F FF 51",
    "format | Flash movie (SWF)                                 | at:0 | \"FWS\" | +3:u8",
    "format | Flash movie (SWF, zlib-compressed)                | at:0 | \"CWS\" | +3:u8",
    "format | Flash movie (SWF, LZMA-compressed)                | at:0 | \"ZWS\" | +3:u8",
    "format | Flash video (FLV)                                 | at:0 | \"FLV\" 01",
    "format | DICOM medical image                               | at:128 | \"DICM\"",
    "format | AMR audio (narrowband)                            | at:0 | \"#!AMR\" 0A",
    "format | AMR audio (wideband)                              | at:0 | \"#!AMR-WB\" 0A",
    "format | DSD audio (DSF)                                   | at:0 | \"DSD \" 1C 00 00 00 00 "
    "00 00 00",
    "format | DSD audio (DSDIFF)                                | at:0 | \"FRM8\" ?? ?? ?? ?? ?? "
    "?? ?? ?? \"DSD \"",
    "format | WAV audio, big-endian (RIFX)                      | at:0 | \"RIFX\" ?? ?? ?? ?? "
    "\"WAVE\"",
    "format | BPG image                                         | at:0 | \"BPG\" FB",
    "format | FLIF image                                        | at:0 | \"FLIF\"",
    "format | Commodore 64 SID tune (PSID)                      | at:0 | \"PSID\" | +4:be16",
    "format | Commodore 64 SID tune (RSID)                      | at:0 | \"RSID\" | +4:be16",
    "format | SNES SPC700 sound file                            | at:0 | \"SNES-SPC700 Sound File "
    "Data\"",
    "format | NES ROM (iNES)                                    | at:0 | \"NES\" 1A",
    // Game Boy and Game Boy Advance cartridges carry the start of the maker's logo.
    "format | Game Boy ROM                                      | at:0x104 | CE ED 66 66 CC 0D 00 "
    "0B 03 73 00 83 00 0C 00 0D",
    "format | Game Boy Advance ROM                              | at:4 | 24 FF AE 51 69 9A A2 21 "
    "3D 84 82 0A 84 E4 09 AD",
    "format | Nintendo 64 ROM (big-endian)                      | at:0 | 80 37 12 40",
    "format | Nintendo 64 ROM (byte-swapped)                    | at:0 | 37 80 40 12",
    "format | Nintendo 64 ROM (little-endian)                   | at:0 | 40 12 37 80",
    "format | UF2 firmware image                                | at:0 | \"UF2\" 0A 57 51 5D 9E",
    "format | Xilinx FPGA bitstream                             | at:0 | 00 09 0F F0 0F F0 0F F0 "
    "0F F0 00 00 01 61",
    "format | Xilinx FPGA container (xclbin)                    | at:0 | \"xclbin2\" 00",
    // EFI signature lists start with the GUID of their entries' type, as stored.
    "format | EFI signature list (X.509 certificates)           | at:0 | A1 59 C0 A5 E4 94 A7 4A "
    "87 B5 AB 15 5C 2B F0 72",
    "format | EFI signature list (SHA-256 hashes)               | at:0 | 26 16 C4 C1 4C 50 92 40 "
    "AC A9 41 F9 36 93 43 28",
    "format | Garmin FIT activity data                          | at:8 | \".FIT\"",
    "format | binary G-code                                     | at:0 | \"GCDE\" | +4:le32",
    // Archives and packages of older formats and tools.
    "format | RAR archive, version 1.4 (old format)            | at:0 | \"RE~^\"",
    "format | Zstandard compressed data (v0.2 format)          | at:0 | 22 B5 2F FD",
    "format | Zstandard compressed data (v0.3 format)          | at:0 | 23 B5 2F FD",
    "format | Zstandard compressed data (v0.4 format)          | at:0 | 24 B5 2F FD",
    "format | Zstandard compressed data (v0.5 format)          | at:0 | 25 B5 2F FD",
    "format | Zstandard compressed data (v0.6 format)          | at:0 | 26 B5 2F FD",
    "format | Zstandard compressed data (v0.7 format)          | at:0 | 27 B5 2F FD",
    // Lua bytecode: the version in one byte, its digits as nibbles; LuaJIT's own mark.
    "format | Lua 4.0 bytecode                                  | at:0 | 1B \"Lua\" 40",
    "format | Lua 5.0 bytecode                                  | at:0 | 1B \"Lua\" 50",
    "format | Lua 5.1 bytecode                                  | at:0 | 1B \"Lua\" 51",
    "format | Lua 5.2 bytecode                                  | at:0 | 1B \"Lua\" 52",
    "format | Lua 5.3 bytecode                                  | at:0 | 1B \"Lua\" 53",
    "format | Lua 5.4 bytecode                                  | at:0 | 1B \"Lua\" 54",
    "format | LuaJIT bytecode                                   | at:0 | 1B \"LJ\" | +3:u8",
    // Unix data files. GNU dbm writes its magic (one of three, by the version of
    // its header) in the machine's byte order.
    "format | GNU dbm database (little-endian)                  | at:0 | CD 9A 57 13",
    "format | GNU dbm database (little-endian)                  | at:0 | CE 9A 57 13",
    "format | GNU dbm database (little-endian)                  | at:0 | CF 9A 57 13",
    "format | GNU dbm database (big-endian)                     | at:0 | 13 57 9A CD",
    "format | GNU dbm database (big-endian)                     | at:0 | 13 57 9A CE",
    "format | GNU dbm database (big-endian)                     | at:0 | 13 57 9A CF",
    "format | glibc gconv module cache                          | at:0 | 24 03 01 20",
    "format | glibc locale archive                              | at:0 | 09 01 02 DE",
    // A compiled locale category's magic is a date of its format XORed with the category.
    "format | glibc locale data (LC_CTYPE)                      | at:0 | 20 07 09 20",
    "format | glibc locale data (LC_NUMERIC)                    | at:0 | 14 11 03 20",
    "format | glibc locale data (LC_TIME)                       | at:0 | 17 11 03 20",
    "format | glibc locale data (LC_COLLATE)                    | at:0 | 17 10 05 20",
    "format | glibc locale data (LC_MONETARY)                   | at:0 | 11 11 03 20",
    "format | glibc locale data (LC_MESSAGES)                   | at:0 | 10 11 03 20",
    "format | glibc locale data (LC_PAPER)                      | at:0 | 12 11 03 20",
    "format | glibc locale data (LC_NAME)                       | at:0 | 1D 11 03 20",
    "format | glibc locale data (LC_ADDRESS)                    | at:0 | 1C 11 03 20",
    "format | glibc locale data (LC_TELEPHONE)                  | at:0 | 1F 11 03 20",
    "format | glibc locale data (LC_MEASUREMENT)                | at:0 | 1E 11 03 20",
    "format | glibc locale data (LC_IDENTIFICATION)             | at:0 | 19 11 03 20",
    // Objects and executables of other systems. bFLT's and NSO's version is
    // that of their headers.
    "format | uClinux bFLT executable                           | at:0 | \"bFLT\" | +4:be32",
    "format | Nintendo Switch executable (NSO)                  | at:0 | \"NSO0\" | +4:le32",
    "format | ARM Linux kernel image (zImage)                   | at:0x24 | 18 28 6F 01",
    "format | ARM Linux kernel image (zImage, big-endian)       | at:0x24 | 01 6F 28 18",
    "format | Android verified DEX container (vdex)             | at:0 | \"vdex\" | +4:3",
    // dex2oat writes "wdex" while it works, and "vdex" once the file is whole.
    "format | Android verified DEX container (vdex), unfinished (wdex) | at:0 | \"wdex\" | +4:3",
    "format | Android optimized DEX (odex)                      | at:0 | \"dey\" 0A | +4:3",
    "format | Android OAT file                                  | at:0 | \"oat\" 0A | +4:3",
    "format | Hermes JavaScript bytecode                        | at:0 | C6 1F BC 03 C1 03 19 1F | "
    "+8:le32",
    "format | LLVM bitcode                                      | at:0 | \"BC\" C0 DE",
    "format | LLVM bitcode (wrapper)                            | at:0 | DE C0 17 0B",
    // Documents and e-books. Microsoft Reader's LIT files give their format's
    // version (le32); Hangul word processor 3 files their own in the
    // signature, which ends in the bytes 1A 01 02 03 04 05; FDF, the form
    // data of PDF, its version as PDF does.
    "format | Microsoft Reader e-book (LIT)                     | at:0 | \"ITOLITLS\" | +8:le32",
    "format | Hangul word processor document (HWP)              | at:0 | \"HWP Document File V\" "
    "?? ?? ?? ?? 20 1A 01 02 03 04 05 | +19:4",
    "format | FDF form data (PDF forms)                         | at:0 | \"%FDF-\" | +5:8",
    // Databases: an Access file's first page names its engine, and its
    // version (le32 at 0x14) the release: Jet 3 and 4 (.mdb), ACE from 12 on (.accdb).
    "format | Microsoft Access database (MDB, Jet 3)  | at:0 | 00 01 00 00 \"Standard Jet DB\" 00 "
    "00 00 00 00",
    "format | Microsoft Access database (MDB, Jet 4)  | at:0 | 00 01 00 00 \"Standard Jet DB\" 00 "
    "01 00 00 00",
    "format | Microsoft Access database (ACCDB, ACE 12) | at:0 | 00 01 00 00 \"Standard ACE DB\" "
    "00 02 00 00 00",
    "format | Microsoft Access database (ACCDB, ACE 14) | at:0 | 00 01 00 00 \"Standard ACE DB\" "
    "00 03 00 00 00",
    "format | Microsoft Access database (ACCDB, ACE 15) | at:0 | 00 01 00 00 \"Standard ACE DB\" "
    "00 04 00 00 00",
    "format | Microsoft Access database (ACCDB, ACE 16) | at:0 | 00 01 00 00 \"Standard ACE DB\" "
    "00 05 00 00 00",
    "format | Microsoft Access database (ACCDB, ACE 17) | at:0 | 00 01 00 00 \"Standard ACE DB\" "
    "00 06 00 00 00",
    // An encrypted Apple disk image (version 2) starts with its own header.
    "format | Apple encrypted disk image (encrcdsa)     | at:0 | \"encrcdsa\" | +8:be32",
    // Windows data files. The old event log's header: its own size, "LfLe",
    // then version 1.1, the only one written.
    "format | Windows event log (.evt, version 1.1)             | at:0 | 30 00 00 00 \"LfLe\" 01 "
    "00 00 00 01 00 00 00",
};

}  // namespace

const RuleSet& BuiltinFormatRows() {
    static const RuleSet rows = ParseRows(FORMAT_ROWS, "built-in");
    return rows;
}

}  // namespace qvrc

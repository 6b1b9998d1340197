// Every format the search for files inside a file proves, by its mark. A
// mark may start objects of several rows (a certificate's version field at
// the distances its lengths' forms give); a row's prover, never the mark
// alone, says whether an object is there. Adding a format is its prover
// in its family's folder and its row here.
#include "core/embedded_marks.h"

#include "formats/archives/archives.h"
#include "formats/crypto/crypto.h"
#include "formats/data/data.h"
#include "formats/disks/disks.h"
#include "formats/documents/documents.h"
#include "formats/elf/elf.h"
#include "formats/firmware/firmware.h"
#include "formats/media/media.h"
#include "formats/pe/pe.h"

namespace qvrc {

using namespace std::string_view_literals;

const EmbeddedFormat EMBEDDED_FORMATS[] = {
    // Archives and compressed streams.
    {"ZIP archives", "PK\x03\x04"sv, 0, QuickZip, ProveZip},
    {"7-Zip archives", "7z\xBC\xAF\x27\x1C"sv, 0, nullptr, ProveSevenZip},
    {"RAR 5 archives", "Rar!\x1A\x07\x01\x00"sv, 0, nullptr, ProveRar5},
    {"RAR 4 archives", "Rar!\x1A\x07\x00"sv, 0, nullptr, ProveRar4},
    {"cabinets", "MSCF\0\0\0\0"sv, 0, nullptr, ProveCab},
    {"gzip streams", "\x1F\x8B\x08"sv, 0, QuickGzip, ProveGzip},
    {"xz streams", "\xFD\x37zXZ\0"sv, 0, nullptr, ProveXz},
    {"Zstandard frames", "\x28\xB5\x2F\xFD"sv, 0, nullptr, ProveZstd},
    {"cpio archives (SVR4)", "070701"sv, 0, nullptr, ProveCpio},
    {"cpio archives (SVR4, with checksums)", "070702"sv, 0, nullptr, ProveCpio},
    {"tar archives (POSIX)", "ustar"sv, 257, nullptr, ProveTar},
    // Programs.
    {"PE images", "MZ"sv, 0, QuickPe, ProvePe},
    {"ELF files", "\x7F\x45LF"sv, 0, QuickElf, ProveElf},
    // Images and documents.
    {"PNG images", "\x89PNG\r\n\x1A\n"sv, 0, nullptr, ProvePng},
    {"JPEG images", "\xFF\xD8\xFF"sv, 0, QuickJpeg, ProveJpeg},
    {"PDF documents", "%PDF-"sv, 0, nullptr, ProvePdf},
    {"OLE compound files", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv, 0, nullptr, ProveCompound},
    {"SQLite databases", "SQLite format 3\0"sv, 0, nullptr, ProveSqlite},
    // Certificates by their version field, signed data by its type: at the
    // distance that two-byte, one-byte and three-byte lengths before them give.
    {"X.509 certificates", "\xA0\x03\x02\x01\x02"sv, 8, nullptr, ProveCertificate},
    {"X.509 certificates", "\xA0\x03\x02\x01\x02"sv, 7, nullptr, ProveCertificate},
    {"X.509 certificates", "\xA0\x03\x02\x01\x02"sv, 6, nullptr, ProveCertificate},
    {"PKCS #7 signed data", "\x06\x09\x2A\x86\x48\x86\xF7\x0D\x01\x07\x02"sv, 4, nullptr,
     ProvePkcs7},
    {"PKCS #7 signed data", "\x06\x09\x2A\x86\x48\x86\xF7\x0D\x01\x07\x02"sv, 3, nullptr,
     ProvePkcs7},
    {"PKCS #7 signed data", "\x06\x09\x2A\x86\x48\x86\xF7\x0D\x01\x07\x02"sv, 5, nullptr,
     ProvePkcs7},
    // Disks and firmware.
    {"ISO 9660 images", "CD001"sv, 0x8001, nullptr, ProveIso9660},
    {"squashfs images", "hsqs"sv, 0, nullptr, ProveSquashfs},
    {"uImages", "\x27\x05\x19\x56"sv, 0, nullptr, ProveUImage},
    {"device trees", "\xD0\x0D\xFE\xED"sv, 0, nullptr, ProveDeviceTree},
    {"UEFI firmware volumes", "_FVH"sv, 0x28, nullptr, ProveFirmwareVolume},
    {"Linux kernels (bzImage)", "HdrS"sv, 0x202, nullptr, ProveBzImage},
};
const size_t EMBEDDED_FORMAT_COUNT = sizeof EMBEDDED_FORMATS / sizeof EMBEDDED_FORMATS[0];

const EndMarkRow END_MARKS[] = {
    {EndMark::ZipEnd, "PK\x05\x06"sv},
    {EndMark::PdfEnd, "%%EOF"sv},
};
const size_t END_MARK_COUNT = sizeof END_MARKS / sizeof END_MARKS[0];

}  // namespace qvrc

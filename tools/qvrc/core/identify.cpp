#include "core/identify.h"
#include "formats/formats.h"

namespace qvrc {

void Identify(Reader& file, Report& report) {
    bool known = IdentifyMz(file, report) || IdentifyElf(file, report) ||
                 IdentifyMachO(file, report) || IdentifyArchive(file, report) ||
                 IdentifyCompound(file, report) || IdentifyPdf(file, report) || IdentifyImage(file, report) ||
                 IdentifyAr(file, report) || IdentifyAnonymousCoff(file, report) || IdentifyCompressed(file, report) ||
                 IdentifyDatabase(file, report) ||
                 // Before .pyc: a pcapng capture's first bytes pass its weak magic.
                 IdentifyCapture(file, report) ||
                 // After Mach-O: a universal binary and a class file share their magic.
                 IdentifyBytecode(file, report) || IdentifyTar(file, report) ||
                 IdentifyFont(file, report) || IdentifyTiff(file, report) ||
                 IdentifyVirtualDisk(file, report) || IdentifyAudio(file, report) ||
                 IdentifyRiff(file, report) || IdentifyIsoMedia(file, report) || IdentifyRtf(file, report) ||
                 // Weak signatures last, text at the very end.
                 IdentifyFileSystem(file, report) || IdentifyPartitionTable(file, report) ||
                 IdentifyIcon(file, report) || IdentifyCoffObject(file, report) ||
                 IdentifyMpegAudio(file, report) || IdentifyLzma(file, report) ||
                 IdentifyText(file, report);
    if (!known) report.Add(LineKind::Format, "unknown binary data, " + Plural(file.Size(), "byte"));
}

}  // namespace qvrc

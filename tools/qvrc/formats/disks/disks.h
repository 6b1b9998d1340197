// Disk images, file systems and partition tables: the family's recognisers,
// each tried where core/recognisers.cpp lists it. Each returns false when the
// file is not of its format (it then adds nothing) and true when it identified
// the file.
#pragma once

#include "formats/shared/embedded.h"
#include "read/reader.h"
#include "report/report.h"

namespace qvrc {

bool IdentifyVirtualDisk(Reader& file, Report& report);     // VHD, VHDX, VMDK, QCOW, VDI
bool IdentifyFileSystem(Reader& file, Report& report);      // ISO 9660, NTFS, exFAT, FAT, ext
bool IdentifyPartitionTable(Reader& file, Report& report);  // GPT, MBR
bool IdentifyDmg(Reader& file, Report& report);             // its trailer
bool IdentifyHfs(Reader& file, Report& report);             // weak: two bytes of signature
bool IdentifySquashfs(Reader& file, Report& report);        // version 4

// Disk and file system images inside another file (formats/shared/embedded.h).
bool ProveIso9660(Reader& object, const ProofContext& context, ObjectProof& proof);
bool ProveSquashfs(Reader& object, const ProofContext& context, ObjectProof& proof);

// A file system and disk images known by their own marks.
bool IdentifyBcachefs(Reader& file, Report& report);    // its superblock at 4 KiB
bool IdentifyHddRawCopy(Reader& file, Report& report);  // HDD Raw Copy Tool images

}  // namespace qvrc

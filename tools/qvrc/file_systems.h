// The file system a volume starts with, told briefly, for the lines of
// the partition that holds it.
#pragma once

#include <cstdint>
#include <string>

#include "reader.h"

namespace qvrc {

// The boot records and superblocks named all lie in a volume's first bytes.
constexpr uint64_t VOLUME_HEAD_BYTES = 2048;

// "FAT16 \"EFI\"", "ext4 \"root\"", "NTFS", ... from the volume's first
// VOLUME_HEAD_BYTES alone (so no label that lies further on); empty when
// none is known.
std::string FileSystemBrief(Reader& volume);

}  // namespace qvrc

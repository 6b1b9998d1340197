// The file system a volume starts with, told briefly, for the lines of
// the partition that holds it.
#pragma once

#include <cstdint>
#include <string>

#include "fields/text_policy.h"
#include "read/reader.h"

namespace qvrc {

// The boot records and superblocks named all lie in a volume's first bytes.
constexpr uint64_t VOLUME_HEAD_BYTES = 2048;

struct VolumeBrief {
    std::string text;   // "FAT16 \"EFI\"", "ext4 \"root\"", "NTFS", ...; empty when none is known
    uint64_t size = 0;  // bytes, as the file system gives its own size
};

// From the volume's first VOLUME_HEAD_BYTES alone, so without a label
// that lies further on.
VolumeBrief FileSystemBrief(TextPolicy texts, Reader& volume);

}  // namespace qvrc

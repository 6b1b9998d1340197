// The resource tree: type, name and language directories over data entries.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/pe/pe_image.h"

namespace qvrc {

// The data of the resources (the first few dozen of each type, named types
// too), found through one walk that stops at loops, depth and damage with a
// problem, into image.resources.
void ReadResources(Reader& file, PeImage& image, Report& report);

// Those of `type`.
std::vector<PeResource> ResourcesOf(const PeImage& image, uint32_t type);

}  // namespace qvrc

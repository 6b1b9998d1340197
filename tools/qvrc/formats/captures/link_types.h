// The link-layer types that pcap and pcapng captures share.
#pragma once

#include <cstdint>
#include <string>

namespace qvrc {

// "Ethernet", "Linux cooked (SLL)", ...; "link type N" for one not listed.
std::string LinkTypeName(uint32_t linkType);

}  // namespace qvrc

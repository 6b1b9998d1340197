// What the audio formats share: the words of their lines and the Vorbis
// comments that FLAC and Ogg both carry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fields/text_policy.h"
#include "read/reader.h"

namespace qvrc {

constexpr size_t TAG_TEXT_LIMIT = 40;

std::string Channels(uint32_t count);                  // "mono", "stereo", "6 channels"
std::string Seconds(uint64_t samples, uint32_t rate);  // "12.3 s"; empty without a rate
// The coding a WAVEFORMATEX tag names: "PCM", "IEEE float", "WMA 2", "format 0x1234".
std::string WaveFormatName(uint16_t tag);
// `title "T" by "A"`; empty when neither is known.
std::string TitleLine(const std::string& title, const std::string& artist);
// The TitleLine of the first TITLE and ARTIST comments in the Vorbis
// comment block at [at, end).
std::string VorbisTitleLine(TextPolicy texts, Reader& file, uint64_t at, uint64_t end);
// A container's streams, the first few described: ", 2 streams: a, b".
struct StreamList {
    uint32_t count = 0;
    std::vector<std::string> shown;

    void Add(TextPolicy texts, std::string stream);
    std::string Text(TextPolicy texts) const;  // empty when there is none
};
// The TitleLine of an APE tag (version 1 or 2) at the end of the file, or
// before an ID3v1 tag there, as Monkey's Audio and Musepack files carry it.
std::string ApeTagTitleLine(TextPolicy texts, Reader& file);

}  // namespace qvrc

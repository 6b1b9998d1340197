// glTF binary models (GLB): a 12-byte header stating the file's length,
// then chunks, the first the JSON scene whose "asset" names the generator.
#include <cstddef>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "fields/text_encoding.h"
#include "formats/cad/cad.h"
#include "read/layout.h"

namespace qvrc {
namespace {

constexpr char GLB_MAGIC[] = "glTF";
struct GlbHeader {
    char magic[4];
    Le32 version, length;
};
struct GlbChunk {  // its data follows, padded to 4 bytes
    Le32 length, type;
};
static_assert(sizeof(GlbHeader) == 12 && sizeof(GlbChunk) == 8);
constexpr uint32_t GLB_VERSION = 2;
constexpr uint32_t CHUNK_JSON = 0x4E4F534A, CHUNK_BIN = 0x004E4942;  // "JSON", "BIN\0"
constexpr uint64_t CHUNK_LIMIT = 1000;
constexpr size_t ASSET_LOOK = 4096;  // the asset object comes first in the writers' JSON

// The string value of `key` in a JSON text, found by its key: enough to
// read the generator a writer puts in the asset object.
std::string StringValue(const std::string& json, const std::string& key) {
    size_t at = json.find("\"" + key + "\"");
    if (at == std::string::npos) return "";
    at = json.find_first_not_of(" \t\r\n", at + key.size() + 2);
    if (at == std::string::npos || json[at] != ':') return "";
    at = json.find_first_not_of(" \t\r\n", at + 1);
    if (at == std::string::npos || json[at] != '"') return "";
    std::string value;
    for (++at; at < json.size() && json[at] != '"'; ++at) {
        if (json[at] == '\\' && ++at >= json.size()) break;
        value += json[at];
    }
    return at < json.size() ? value : "";
}

struct Chunks {
    uint64_t count = 0, json = 0, binary = 0, end = sizeof(GlbHeader);
    bool jsonFirst = false;
};

// The chunks from the header to the stated length.
Chunks WalkChunks(Reader& file, uint64_t length) {
    Chunks chunks;
    for (GlbChunk chunk; chunks.count < CHUNK_LIMIT && chunks.end < length; ++chunks.count) {
        if (!file.Read(chunks.end, chunk)) break;
        uint32_t type = chunk.type.Value();
        if (chunks.count == 0) chunks.jsonFirst = type == CHUNK_JSON;
        if (type == CHUNK_JSON) chunks.json += chunk.length.Value();
        if (type == CHUNK_BIN) chunks.binary += chunk.length.Value();
        if (!file.Has(chunks.end + sizeof chunk, chunk.length.Value())) break;
        chunks.end += sizeof chunk + chunk.length.Value();
    }
    return chunks;
}

}  // namespace

bool IdentifyGlb(Reader& file, Report& report) {
    GlbHeader header;
    if (!file.Read(0, header) || !HasSignature(header.magic, GLB_MAGIC)) return false;
    uint32_t version = header.version.Value(), length = header.length.Value();
    Chunks chunks = WalkChunks(file, length);
    // The JSON chunk first is the second sign.
    if (!chunks.jsonFirst) return false;
    std::string line = "glTF binary model (GLB), version " + std::to_string(version) +
                       ", JSON of " + Plural(chunks.json, "byte");
    if (chunks.binary) line += ", " + Plural(chunks.binary, "byte") + " of binary data";
    report.Add(LineKind::Format, line);
    std::vector<uint8_t> json = file.Block(sizeof header + sizeof(GlbChunk), ASSET_LOOK);
    if (std::string generator = StringValue(std::string(json.begin(), json.end()), "generator");
        !generator.empty())
        report.Add(LineKind::Generator, FileText(report.texts, generator, TextCoding::Utf8, 80));
    if (version != GLB_VERSION)
        report.Problem("glTF binary version " + std::to_string(version) + " is not 2");
    if (length != file.Size())
        report.Problem("glTF header states " + Plural(length, "byte") + ", the file holds " +
                       Plural(file.Size(), "byte"));
    else if (chunks.end != length)
        report.Problem("glTF chunks end at offset " + std::to_string(chunks.end) + ", not at " +
                       std::to_string(length));
    return true;
}

}  // namespace qvrc

// .NET assemblies: the CLR header's flags, the metadata root's runtime
// version, and the assembly's name and version from the metadata tables.
#include <array>
#include <cstring>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/pe/pe_detections.h"
#include "formats/pe/pe_metadata.h"

namespace qvrc {
namespace {

using dotnet::ASSEMBLY;
using dotnet::Metadata;
using dotnet::Tables;

constexpr size_t NAME_LIMIT = 48;
constexpr size_t ASSEMBLY_NAME = 7;  // the Assembly row's column of its name (II.22.2)

// Reads one byte beyond the limit, so that a longer text reaches Printable as over the limit
// instead of looking complete.
std::string Text(TextPolicy texts, Reader& file, uint64_t at, size_t limit) {
    return Printable(texts, TextBeforeNul(file, at, limit + 1), limit);
}

// "Name 1.2.3.4" from the Assembly table's one row.
std::string AssemblyText(Reader& file, const Metadata& metadata, const Tables& tables,
                         Report& report) {
    // A module without an assembly manifest has no such row; the empty result makes ReportDotNet
    // leave out the assembly part.
    if (tables.rows[ASSEMBLY] == 0) return "";
    uint64_t at = tables.TableAt(ASSEMBLY);
    if (!tables.Fits(ASSEMBLY)) {
        report.Problem(".NET metadata tables claim more rows than their stream holds");
        return "";
    }
    // The version numbers sit in fixed-width columns at the row's start, so a plain struct can
    // read them. The name comes after an index whose width varies with heap size, hence Cell
    // below.
    pe::AssemblyRowHead row;
    file.ReadZeroFilled(at, row);
    std::string numbers = std::to_string(row.majorVersion.Value()) + "." +
                          std::to_string(row.minorVersion.Value()) + "." +
                          std::to_string(row.buildNumber.Value()) + "." +
                          std::to_string(row.revisionNumber.Value());
    uint32_t name = tables.Cell(file, ASSEMBLY, 0, ASSEMBLY_NAME);
    // The cell is a byte offset into the strings heap, so one equal to the heap's size is already
    // outside. The version is still returned without the name.
    if (name >= metadata.strings.size) {
        report.Problem(".NET assembly name lies outside its heap");
        return numbers;
    }
    return Text(report.texts, file, metadata.strings.offset + name, NAME_LIMIT) + " " + numbers;
}

// The preferred flag counts only together with the required one, so the pair is tested first:
// 0x20003 gives "32-bit preferred", 0x3 "32-bit required".
std::string Platform(const PeImage& image, uint32_t flags) {
    bool required = flags & pe::COMIMAGE_FLAGS_32BITREQUIRED;
    if (required && (flags & pe::COMIMAGE_FLAGS_32BITPREFERRED)) return "32-bit preferred";
    if (required) return "32-bit required";
    return image.plus ? "64-bit" : "any CPU";
}

}  // namespace

void ReportDotNet(Reader& file, const PeImage& image, Report& report) {
    if (!image.IsManaged()) return;
    const pe::Cor20Header& header = image.clrHeader;
    std::string line = ".NET";
    Metadata metadata;
    Tables tables;
    std::string assembly;
    // Unreadable metadata or tables cost only their own parts of the line; the flags come from the
    // CLR header and are still reported.
    if (dotnet::ReadMetadata(file, image, metadata, report)) {
        if (!metadata.runtime.empty()) line += " runtime " + metadata.runtime;
        if (dotnet::ReadTables(file, metadata.tables, tables, report))
            assembly = AssemblyText(file, metadata, tables, report);
    }
    uint32_t flags = header.flags.Value();
    line += std::string(" (") +
            (flags & pe::COMIMAGE_FLAGS_ILONLY ? "IL only" : "mixed IL and native code") + ", " +
            Platform(image, flags) + ")";
    if (!assembly.empty()) line += ", assembly " + assembly;
    report.Add(LineKind::BuiltWith, line);
}

}  // namespace qvrc

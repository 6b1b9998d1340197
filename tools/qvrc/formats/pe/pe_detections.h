// Each PE detection: a small function over the parsed headers that adds
// its line (or nothing) and its problems.
#pragma once

#include "formats/pe/pe_image.h"

namespace qvrc {

// Finds the Rich header in the MS-DOS stub, once, into image.rich (found
// where Microsoft's linker made the image); a problem for one without its
// start marker.
void ReadRichHeader(Reader& file, PeImage& image, Report& report);

// Whether LLVM's linker left its marks in a Microsoft-style image: a
// separate .gfids section, or "LLD PDB." as the debug record's GUID ends.
bool LldLinkMarks(Reader& file, const PeImage& image);

using PeDetection = void (*)(Reader& file, const PeImage& image, Report& report);

void ReportRichHeader(Reader& file, const PeImage& image, Report& report);  // built with
void ReportDotNet(Reader& file, const PeImage& image, Report& report);      // built with
void ReportToolchain(Reader& file, const PeImage& image, Report& report);   // without Rich header
void ReportProduct(Reader& file, const PeImage& image, Report& report);     // version resource
void ReportSignature(Reader& file, const PeImage& image, Report& report);   // Authenticode
void ReportDebugFile(Reader& file, const PeImage& image, Report& report);   // CodeView
void ReportHardening(Reader& file, const PeImage& image, Report& report);
// Where the detection rules look, and the packing verdict.
void ReportPacking(Reader& file, const PeImage& image, Report& report);
// The names in a .NET assembly's metadata that the rules look at.
void RecordDotNetMarks(Reader& file, const PeImage& image, Report& report);
// Installers whose own structures prove them (report.proven).
void ReportInstallers(Reader& file, const PeImage& image, Report& report);

// In the order of the lines they add.
inline const PeDetection PE_DETECTIONS[] = {
    ReportRichHeader, ReportDotNet,    ReportToolchain, ReportProduct,     ReportSignature,
    ReportDebugFile,  ReportHardening, ReportPacking,   RecordDotNetMarks, ReportInstallers,
};

}  // namespace qvrc

// PE programs that no tool here writes: MS-DOS headers laid out from the
// published format, and the real toolchains' programs changed through it
// into hostile and synthetic variants (pe_file.h).
#include "damage.h"
#include "pe_file.h"

#include <cstdint>
#include <string>

namespace fixtures::pe {
namespace {

using namespace pe_layout;

std::string BigEndian32(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

uint32_t Little32(const Bytes& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | bytes.at(at + i);
    return v;
}

// The "#~" stream of an assembly: the metadata root's signature, then the
// stream header named "#~", whose offset counts from the root.
size_t TablesStream(const Bytes& bytes) {
    std::string text(bytes.begin(), bytes.end());
    size_t root = text.find("BSJB"), header = text.find(std::string("#~\0", 3), root);
    if (root == std::string::npos || header == std::string::npos) return 0;
    return root + Little32(bytes, header - 8);
}
constexpr size_t TABLES_HEADER = 24;  // the row counts follow, Module's first

// Go's build information erased, as stripping tools do: its magic made zeros.
void EraseGoBuildInfo(PeFile& pe) {
    const std::string magic(GO_BUILD_INFO_MAGIC);
    pe.Replace(magic, std::string(magic.size(), '\0'));
}

// The address a PE32+ image loads a file offset at: its image base (at 24
// in the optional header) and the section whose raw data holds it.
uint64_t AddressOf64(const Bytes& b, size_t offset) {
    PeFile pe(b);
    uint64_t base = Get(b, pe.NewHeader() + SIGNATURE_AND_COFF + 24, 8);
    for (size_t i = 0; i < pe.SectionCount(); ++i)
        if (offset >= pe.SectionRawOffset(i) &&
            offset < pe.SectionRawOffset(i) + pe.SectionRawSize(i))
            return base + pe.SectionVirtualAddress(i) + (offset - pe.SectionRawOffset(i));
    return 0;
}

using Patch = void (*)(PeFile& pe);
struct Variant {
    const char* name;
    const char* base;
    Patch patch;
};

const Variant VARIANTS[] = {
    {"pe-new-header-past-end", "mingw32.exe",
     [](PeFile& pe) { pe.SetNewHeader(static_cast<uint32_t>(pe.bytes().size()) + 0x1000); }},
    {"pe-section-table-cut", "mingw32.exe",
     [](PeFile& pe) { pe.Resize(pe.NewHeader() + SIGNATURE_AND_COFF + 224 + SECTION_ENTRY + 10); }},
    {"pe-last-section-cut", "mingw32.exe",
     [](PeFile& pe) { pe.Resize(pe.SectionRawOffset(pe.SectionCount() - 1) + 16); }},
    {"pe-section-count-huge", "mingw32.exe", [](PeFile& pe) { pe.SetSectionCount(0xFFFE); }},
    // Headers as the loader reads them: a machine of no name, an optional
    // header declared empty (the section table then lies over it), the
    // tiny program cut where its header's last fields read as zeros.
    {"pe-machine-unknown", "mingw32.exe",
     [](PeFile& pe) {
         pe.Put8(pe.NewHeader() + COFF_MACHINE, 0);
         pe.Put8(pe.NewHeader() + COFF_MACHINE + 1, 0);
     }},
    {"pe-optional-header-size-0", "mingw32.exe",
     [](PeFile& pe) {
         pe.Put8(pe.NewHeader() + COFF_OPTIONAL_SIZE, 0);
         pe.Put8(pe.NewHeader() + COFF_OPTIONAL_SIZE + 1, 0);
     }},
    {"tiny-85.exe", "tiny-97.exe", [](PeFile& pe) { pe.Resize(85); }},
    {"tiny-61.exe", "tiny-97.exe", [](PeFile& pe) { pe.Resize(NEW_HEADER_FIELD + 1); }},
    {"pe-packer-names-overlay", "mingw32.exe",
     [](PeFile& pe) {
         pe.RenameSection(0, "UPX0");
         pe.RenameSection(1, "UPX1");
         pe.Resize(pe.bytes().size() + 256, 0x11);
     }},
    {"pe-rich-synthetic", "mingw32.exe",
     [](PeFile& pe) {
         pe.InsertRichHeader(SYNTHETIC_RICH_ENTRIES, true);
         pe.SetLinkerVersion(14, 29);  // as that linker writes it
     }},
    {"pe-rich-altered", "mingw32.exe",
     [](PeFile& pe) {
         pe.InsertRichHeader(SYNTHETIC_RICH_ENTRIES, false);
         pe.SetLinkerVersion(14, 29);
     }},
    {"pe-vb6-import", "mingw32.exe",
     [](PeFile& pe) { pe.Replace("KERNEL32.dll", "MSVBVM60.DLL"); }},
    {"pe-delphi-sections", "mingw32.exe",
     [](PeFile& pe) {
         pe.RenameSection(pe.SectionIndex(".text"), "CODE");
         pe.RenameSection(pe.SectionIndex(".data"), "DATA");
         pe.RenameSection(pe.SectionIndex(".bss"), "BSS");
     }},
    // The section only Embarcadero's linker makes.
    {"pe-itext-section", "mingw32.exe",
     [](PeFile& pe) { pe.RenameSection(pe.SectionIndex(".CRT"), ".itext"); }},
    // Delphi's sections and Borland's linker version, which is no GNU ld's.
    {"pe-delphi-linker", "mingw32.exe",
     [](PeFile& pe) {
         pe.RenameSection(pe.SectionIndex(".text"), "CODE");
         pe.RenameSection(pe.SectionIndex(".data"), "DATA");
         pe.RenameSection(pe.SectionIndex(".bss"), "BSS");
         pe.SetLinkerVersion(2, 25);
     }},
    // The identification string Borland C++'s runtime carries, whole, and
    // its linker's version.
    {"pe-borland-cpp", "mingw32.exe",
     [](PeFile& pe) {
         pe.Replace("Mingw-w64 runtime failure:",
                    std::string("Borland C++ - Copyright 2002 Borland Corporation\0", 49));
         pe.SetLinkerVersion(5, 0);
     }},
    // The old MinGW (mingw.org) runtime's message and the name its GCC's
    // SJLJ exception support registers.
    {"pe-mingw-org-sjlj", "mingw32.exe",
     [](PeFile& pe) {
         pe.Replace("Mingw-w64 runtime failure:", std::string("Mingw runtime failure:\n\0", 24));
         pe.Replace("  VirtualQuery failed for %d bytes",
                    std::string("-LIBGCCW32-EH-3-SJLJ-GTHR-MINGW32\0", 34));
     }},
    // Bare copies of those marks, each ended right after it, as a program
    // that looks for them keeps them (this scanner among them): no toolchain.
    {"pe-bare-marks", "mingw32.exe",
     [](PeFile& pe) {
         pe.Replace("  VirtualQuery failed for %d bytes",
                    std::string("Borland C++ - Copyright\0Mingw runtime failure:\0"
                                "-LIBGCCW32-EH-\0GCC: (\0FPC \0",
                                74));
     }},
    {"pe-fpc-string", "mingw32.exe",
     [](PeFile& pe) {
         pe.Replace("Mingw-w64 runtime failure:",
                    std::string("FPC 3.2.2 [2021/05/16] for i386", 32));
     }},
    {"pe-pyinstaller", "mingw32.exe",
     [](PeFile& pe) {
         std::string library = "python311.dll";
         library.resize(64, '\0');
         pe.Append(std::string(1000, 'z') + "MEI\014\013\012\013\016" + BigEndian32(1088) +
                   BigEndian32(0) + BigEndian32(0) + BigEndian32(311) + library);
     }},
    {"pe-autoit", "mingw32.exe",
     [](PeFile& pe) {
         pe.Append(
             "\xA3\x48\x4B\xBE\x98\x6C\x4A\xA9\x99\x4C\x53\x0A\x86\xD6\x48\x7D"
             "AU3!EA06");
     }},
    // The resource root's first entry (behind its 16-byte header) made to
    // point back at the root.
    {"pe-resource-loop", "tool32.exe",
     [](PeFile& pe) {
         pe.Put32(pe.SectionRawOffset(pe.SectionIndex(".rsrc")) + 16 + 4, 0x80000000);
     }},
    {"pe-certificate-cut", "signed32.exe", [](PeFile& pe) { pe.Cut(300); }},
    {"pe-headers-at-end", "mingw32.exe", [](PeFile& pe) { pe.MoveHeadersToEnd(); }},
    // The load configuration's SafeSEH handler count (at 68 in it) made
    // larger than the file.
    {"pe-safeseh-count-huge", "notifu.exe",
     [](PeFile& pe) {
         pe.Put32(pe.OffsetOf(pe.DirectoryRva(LOAD_CONFIG_DIRECTORY)) + 68, 0x40000000);
     }},
    // The resource section's raw size cut to its root directory: the data
    // entries then lie behind its raw data, in the file still.
    {"pe-resources-behind-raw", "tool32.exe",
     [](PeFile& pe) {
         size_t rsrc = pe.SectionIndex(".rsrc");
         pe.PlaceSection(rsrc, pe.SectionRawOffset(rsrc), 0x40);
     }},
    // An EFI program whose code is noise in a writable section: still no
    // verdict, as EFI programs are not unpacked by any loader of Windows.
    {"efi-dense-code", "efi-hello.efi",
     [](PeFile& pe) {
         pe.FillWithNoise(0, 0x9E3779B9);
         pe.SetSectionCharacteristics(0, 0xE0000020);
     }},
    // Go programs whose build information a tool removed (its magic gone).
    {"go-pe-no-buildinfo-386", "go-windows-386.exe", EraseGoBuildInfo},
    {"go-pe-no-buildinfo-amd64", "go-windows-amd64.exe", EraseGoBuildInfo},
    // The same made to look as Go 1.17 wrote it: the function table's
    // header of that generation (magic 0xFFFFFFFA, published in Go's
    // sources) and that release's version string.
    {"go-pe-1.17", "go-windows-amd64.exe",
     [](PeFile& pe) {
         EraseGoBuildInfo(pe);
         pe.Replace(std::string("\xF0\xFF\xFF\xFF\0\0\x01\x08", 8),
                    std::string("\xFA\xFF\xFF\xFF\0\0\x01\x08", 8));
         while (pe.Replace("go1.19.8", "go1.17.9")) {
         }
     }},
    // Go 1.16's build information, which points at the version's string.
    {"go-pe-1.16", "go-windows-amd64.exe",
     [](PeFile& pe) {
         Bytes b = pe.bytes();
         if (OldGoBuildInfo(b, AddressOf64, "go1.16.2")) pe = PeFile(b);
     }},
    // A driver without imports (native subsystem, the import directory
    // cleared) whose code is noise in a writable section: not judged.
    {"driver-dense-code", "mingw32.exe",
     [](PeFile& pe) {
         pe.FillWithNoise(0, 0x2545F491);
         pe.SetSectionCharacteristics(0, 0xE0000020);
         pe.SetDirectory(IMPORT_DIRECTORY, 0, 0);
         pe.Put8(pe.NewHeader() + SIGNATURE_AND_COFF + OPTIONAL_SUBSYSTEM, 1);  // native
     }},
    // The entry point moved into the last section, made writable and
    // executable, whose bytes are plain: two weak signs, no packing.
    {"pe-entry-in-writable-last", "tool32.exe",
     [](PeFile& pe) {
         size_t last = pe.SectionCount() - 1;
         pe.SetEntryPoint(pe.SectionVirtualAddress(last) + 0x10);
         pe.SetSectionCharacteristics(last, 0xE0000040);
     }},
    // Directory entries that point at the program's code: no header there.
    {"pe-clr-entry-garbage", "mingw32.exe",
     [](PeFile& pe) { pe.SetDirectory(CLR_DIRECTORY, pe.SectionVirtualAddress(0), 72); }},
    {"pe-security-entry-garbage", "mingw32.exe",
     [](PeFile& pe) { pe.SetDirectory(SECURITY_DIRECTORY, pe.SectionRawOffset(0), 0x100); }},
    // The entry and the table's header claim less than the signed data needs.
    {"pe-certificate-short", "signed32.exe",
     [](PeFile& pe) {
         pe.Put32(pe.SecurityEntry() + 4, 400);
         pe.Put32(Little32(pe.bytes(), pe.SecurityEntry()), 400);
     }},
    {"net-rows-huge", "net.exe",
     [](PeFile& pe) { pe.Put32(TablesStream(pe.bytes()) + TABLES_HEADER, 0x7FFFFFFF); }},
    {"net-rows-overflow", "net.exe",
     [](PeFile& pe) { pe.Put32(TablesStream(pe.bytes()) + TABLES_HEADER, 200); }},
};

}  // namespace

std::vector<Fixture> LaidOut(const Made& made) {
    std::vector<Fixture> all = {
        {"mz-dos", Builder(64).At(0).Text("MZ").Done()},
        {"mz-ne", Builder(0x90).At(0).Text("MZ").At(0x3C).U32(0x80).At(0x80).Text("NE").Done()},
        {"mz-short", Text("MZ\x90")},
    };
    for (const Variant& v : VARIANTS) {
        Bytes base = made(std::string("pe/") + v.base);
        if (base.empty()) continue;
        PeFile pe(base);
        v.patch(pe);
        all.push_back({v.name, pe.bytes()});
    }
    return all;
}

}  // namespace fixtures::pe

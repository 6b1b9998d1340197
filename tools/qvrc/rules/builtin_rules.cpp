// The scanner's own detections, one rule a row, in the same syntax as the
// user's rules file (see rules.h): adding a detection is adding a row.
// Section names are hints anyone can fake; entry-point code and markers are
// stronger. A match is reported as a match, never as proof. Toolchains and
// bundlers (Visual Basic, PyInstaller) are named by the PE parser itself,
// from what it has parsed, and so are the installers whose structure it
// walks; the archives and other files a program holds are proved by their
// own structure and named on the holds: line. Users may add rules of kind
// compiler.
#include "rules/rules.h"

namespace qvrc {
namespace {

const char* const BUILTIN_RULES[] = {
    // Packers: the marker and version their own header carries, their
    // entry-point code, the sections they create. A section name alone only
    // where the packer leaves nothing stronger, and never a name that other
    // tools also give (.adata, .packed).
    "packer    | UPX          | head:64K           | \"$Id: UPX \"                    | +9:8",
    "packer    | UPX          | head:4K            | \"UPX!\"                         | -5:4",
    "packer    | UPX          | ep                 | 60 BE ?? ?? ?? ?? 8D BE ?? ?? ?? ??",
    "packer    | UPX          | section:UPX0       |",
    "packer    | UPX          | section:UPX1       |",
    "packer    | UPX          | section:.UPX0      |",
    "packer    | UPX          | section:.UPX1      |",
    "packer    | MPRESS       | section:.MPRESS1   |",
    "packer    | MPRESS       | section:.MPRESS2   |",
    // pushad; call $+5; pop eax; add eax, ...; then its unpacker's loads.
    "packer    | MPRESS       | ep                 | 60 E8 00 00 00 00 58 05 ?? ?? ?? ?? 8B 30 03 "
    "F0 "
    "2B C0 8B FE 66 AD",
    "packer    | ASPack       | ep                 | 60 E8 03 00 00 00 E9 EB 04 5D 45 55 C3 E8 01",
    "packer    | ASPack       | section:.aspack    |",
    // PECompact 2: an exception handler set up, then its own name, which
    // the fault it raises on purpose leads to.
    "packer    | PECompact    | ep~64              | \"PECompact2\"                   | +9:1",
    "packer    | PECompact    | section:PEC2       |",
    "packer    | PECompact    | section:PEC2TO     |",
    "packer    | PECompact    | section:PEC2MO     |",
    "packer    | Petite       | section:.petite    |",
    // Petite: mov eax, ...; (an exception handler in 2.x;) pushfw; pushad; push eax.
    "packer    | Petite       | ep                 | B8 ?? ?? ?? ?? 66 9C 60 50",
    "packer    | Petite       | ep                 | B8 ?? ?? ?? ?? 68 ?? ?? ?? ?? 64 FF 35 00 00 "
    "00 00 "
    "64 89 25 00 00 00 00 66 9C 60 50",
    "packer    | FSG 2.0      | ep                 | 87 25 ?? ?? ?? ?? 61 94 55 A4 B6 80 FF 13",
    // FSG 1.33: the unpacker's table loaded with lodsd, then its bit reader.
    "packer    | FSG 1.33     | ep                 | BE ?? ?? ?? ?? AD 93 AD 97 AD 56 96 B2 80 A4 "
    "B6 "
    "80 FF 13 73 F9",
    // FSG 1.0: the unpacker's addresses loaded, then its bit reader called
    // (add dl,dl; jnz; mov dl,[esi]; inc esi; adc dl,dl; ret).
    "packer    | FSG 1.0      | ep                 | BB ?? ?? ?? ?? BF ?? ?? ?? ?? BE ?? ?? ?? ?? "
    "53 "
    "E8 0A 00 00 00 02 D2 75 05 8A 16 46 12 D2 C3",
    "packer    | MEW          | section:MEW        |",
    "packer    | NsPack       | section:.nsp0      |",
    "packer    | NsPack       | section:.nsp1      |",
    "packer    | NsPack       | section:nsp0       |",
    "packer    | kkrunchy     | section:kkrunchy   |",
    "packer    | RLPack       | section:.RLPack    |",
    "packer    | WWPack32     | section:.WWPACK    |",
    "packer    | WWPack32     | section:.WWP32     |",
    "packer    | Simple Pack  | section:.spack     |",
    "packer    | Perplex      | section:.perplex   |",
    // Protectors.
    "protector | Themida      | section:.themida   |",
    "protector | WinLicense   | section:.winlice   |",
    "protector | VMProtect    | section:.vmp0      |",
    "protector | VMProtect    | section:.vmp1      |",
    "protector | VMProtect    | section:.vmp2      |",
    "protector | Enigma       | section:.enigma1   |",
    "protector | Enigma       | section:.enigma2   |",
    "protector | Obsidium     | section:.obsidium  |",
    "protector | yoda's Crypter | section:.yP      |",
    "protector | PESpin       | section:.taz       |",
    "protector | ASProtect    | section:.aspr      |",
    // ASProtect SKE: ASPack's entry behind a nop, with ASPack's data section.
    "protector | ASProtect    | ep                 | 90 60 E8 03 00 00 00 E9 EB 04 5D 45 55 C3 E8 "
    "01",
    "and       | section:.adata |",
    // Armadillo adds these four together; one alone is an ordinary name.
    "protector | Armadillo    | section:.text1     |", "and       | section:.adata |",
    "and       | section:.data1 |", "and       | section:.pdata |",
    "protector | SecuROM      | section:.securom   |",
    "protector | SecuROM      | section:.cms_t     |", "and       | section:.cms_d |",
    "protector | SafeDisc     | section:stxt774    |",
    "protector | SafeDisc     | section:stxt371    |",
    // .NET obfuscators: the attribute of their own that they apply to the
    // module or assembly, with the text that names them (defined but not
    // applied, the type proves nothing).
    "protector | ConfuserEx   | dotnet-attribute:ConfusedByAttribute | \"ConfuserEx v\" | +12:16",
    "protector | Confuser     | dotnet-attribute:ConfusedByAttribute | \"Confuser v\"   | +10:16",
    "protector | Dotfuscator  | dotnet-attribute:DotfuscatorAttribute |",
    "protector | SmartAssembly | dotnet-attribute:SmartAssembly.Attributes.PoweredByAttribute | "
    "\"Powered by SmartAssembly \" | +25:16",
    "protector | SmartAssembly | dotnet-attribute:SmartAssembly.Attributes.PoweredByAttribute |",
    "protector | Crypto Obfuscator | "
    "dotnet-attribute:CryptoObfuscator.ProtectedWithCryptoObfuscatorAttribute |",
    "protector | Agile.NET    | "
    "dotnet-attribute:SecureTeam.Attributes.ObfuscatedByAgileDotNetAttribute |",
    "protector | Agile.NET    | "
    "dotnet-attribute:SecureTeam.Attributes.ObfuscatedByCliSecureAttribute |",
    // Installers: NSIS, Inno Setup (5.1.5 on) and the archives they carry
    // are proved by the PE parser from their headers; these are the rest.
    // Inno Setup's loaders before 5.1.5 kept their offset table here.
    "installer | Inno Setup   | at:0x30            | \"rDlPtS\"",
    "installer | Inno Setup   | overlay~64K        | \"Inno Setup Setup Data (\"",
    // The uninstaller Inno Setup writes keeps its own version resource,
    // with the release that made it.
    "installer | Inno Setup uninstaller | version:FileDescription | \"Setup/Uninstall\" 00 | "
    "version:ProductVersion",
    "and       | version:ProductName | \"Inno Setup\" 00",
    "installer | InstallShield | overlay           | \"InstallShield\" 00",
    "installer | WiX bundle   | section:.wixburn   |",
    "installer | IExpress     | resource:RCDATA/CABINET | \"MSCF\"",
    // IExpress's packages keep its extractor's version resource: the
    // Windows build that made them.
    "installer | IExpress     | resource:RCDATA/CABINET | \"MSCF\" | version:FileVersion",
    "and       | version:OriginalFilename | \"WEXTRACT.EXE\"",
    "installer | Setup Factory | overlay~64K       | \"Setup Factory\"",
    // 7-Zip's self-extracting modules, by the version resource each keeps,
    // with a 7z archive behind them (the module alone installs nothing).
    "installer | 7-Zip SFX    | version:FileDescription | \"7z SFX\" 00 | version:ProductVersion",
    "and       | version:ProductName | \"7-Zip\" 00",
    "and       | overlay~1M   | 37 7A BC AF 27 1C",
    "installer | 7-Zip console SFX | version:FileDescription | \"7z Console SFX\" 00 | "
    "version:ProductVersion",
    "and       | version:ProductName | \"7-Zip\" 00",
    "and       | overlay~1M   | 37 7A BC AF 27 1C",
    "installer | 7-Zip setup SFX | version:FileDescription | \"7z Setup SFX\" 00 | "
    "version:ProductVersion",
    "and       | version:ProductName | \"7-Zip\" 00",
    "and       | overlay~1M   | 37 7A BC AF 27 1C",
    "installer | 7-Zip small setup SFX | version:FileDescription | \"7z Setup SFX small\" 00 | "
    "version:ProductVersion",
    "and       | version:ProductName | \"7-Zip\" 00",
    "and       | overlay~1M   | 37 7A BC AF 27 1C",
    // The console module's banner, where it has no version resource (ELF).
    "installer | 7-Zip console SFX | section:.rodata~1M | \"7-Zip SFX \" | +10:8",
    "and       | overlay~1M   | 37 7A BC AF 27 1C",
    "installer | Info-ZIP UnZipSFX | section:.rodata~1M | \"UnZipSFX \"",
    "and       | overlay      | 50 4B 03 04",
    "installer | Info-ZIP UnZipSFX | section:.rdata~1M | \"UnZipSFX \"",
    "and       | overlay      | 50 4B 03 04",
    "installer | WinZip Self-Extractor | version:FileDescription | \"WinZip Self-Extractor\" | "
    "version:FileVersion",
    "and       | overlay~64K  | 50 4B 03 04",
    // Squirrel's Setup.exe keeps the packages as a ZIP in resource DATA 131.
    "installer | Squirrel     | resource:DATA/131  | 50 4B 03 04",
    // Script compilers and wrappers: the script or archive as they store it.
    // AutoIt v3: the script behind a GUID and its format's marker, as an
    // RCDATA resource (3.2.6 on) or behind the program (before).
    "compiler  | AutoIt v3 compiled script | resource:RCDATA | A3 48 4B BE 98 6C 4A A9 99 4C 53 0A "
    "86 D6 48 7D \"AU3!EA0\"",
    "compiler  | AutoIt v3 compiled script | overlay | A3 48 4B BE 98 6C 4A A9 99 4C 53 0A 86 D6 "
    "48 "
    "7D \"AU3!EA0\"",
    "compiler  | AutoHotkey compiled script | resource:RCDATA/>AUTOHOTKEY SCRIPT< |",
    "compiler  | AutoHotkey compiled script | resource:RCDATA/>AHK WITH ICON< |",
    // Launch4j: its head's option, and the program's JAR behind it.
    "compiler  | Launch4j     | section:.rdata~1M  | \"--l4j-debug\"",
    "and       | overlay      | 50 4B 03 04",
    // Costura (a Fody weaver) keeps the assemblies it embeds as resources
    // and loads them with a class of its own.
    "compiler  | Costura (Fody) | dotnet-type:Costura.AssemblyLoader |",
    "compiler  | Costura (Fody) | dotnet-resource:costura. |",
    // Archives behind a program or in its resources are not rows: the
    // search for the files inside a file proves each by its structure (an
    // MSI behind a bootstrapper too) and names it on the holds: line. The
    // kind stays for the user's rules.
};

}  // namespace

namespace {

// A mark that only a PE image's structure can carry: the entry point's
// code, an import, a resource, or a section by its name alone (a text
// within a named section is matched wherever a section has that name).
bool IsPeMark(const Rule& rule) {
    PlaceKind kind = rule.place.kind;
    return (kind == PlaceKind::Section && rule.pattern.size() == 0) ||
           kind == PlaceKind::EntryPoint || kind == PlaceKind::Import ||
           kind == PlaceKind::Resource;
}

// A row whose mark, or one of whose "and" marks, is a PE one.
RuleSet MarkedForPe(RuleSet set) {
    for (Rule& rule : set.rules) {
        rule.peOnly = IsPeMark(rule);
        for (const Rule& condition : rule.conditions) rule.peOnly |= IsPeMark(condition);
    }
    return set;
}

}  // namespace

const RuleSet& BuiltinRules() {
    static const RuleSet rules = MarkedForPe(ParseRows(BUILTIN_RULES, "built-in"));
    return rules;
}

}  // namespace qvrc

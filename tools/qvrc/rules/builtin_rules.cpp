// The scanner's own detections, one rule a row, in the same syntax as the
// user's rules file (see rules.h): adding a detection is adding a row.
// Section names are hints anyone can fake; entry-point code and markers are
// stronger. A match is reported as a match, never as proof. Toolchains and
// bundlers (Visual Basic, AutoIt, PyInstaller) are named by the PE parser
// itself, from what it has parsed; users may add rules of kind compiler.
#include "rules/rules.h"

namespace qvrc {
namespace {

const char* const BUILTIN_RULES[] = {
    // Packers: the marker and version their own header carries, their
    // entry-point code, the sections they create.
    "packer    | UPX          | head:64K           | \"$Id: UPX \"                    | +9:8",
    "packer    | UPX          | head:4K            | \"UPX!\"                         | -5:4",
    "packer    | UPX          | ep                 | 60 BE ?? ?? ?? ?? 8D BE ?? ?? ?? ??",
    "packer    | UPX          | section:UPX0       |",
    "packer    | UPX          | section:UPX1       |",
    "packer    | UPX          | section:.UPX0      |",
    "packer    | UPX          | section:.UPX1      |",
    "packer    | MPRESS       | section:.MPRESS1   |",
    "packer    | MPRESS       | section:.MPRESS2   |",
    "packer    | ASPack       | ep                 | 60 E8 03 00 00 00 E9 EB 04 5D 45 55 C3 E8 01",
    "packer    | ASPack       | section:.aspack    |",
    "packer    | ASPack       | section:.adata     |",
    "packer    | PECompact    | ep~64              | \"PECompact2\"",
    "packer    | PECompact    | section:PEC2       |",
    "packer    | PECompact    | section:PEC2TO     |",
    "packer    | PECompact    | section:PEC2MO     |",
    "packer    | Petite       | section:.petite    |",
    "packer    | FSG          | ep                 | 87 25 ?? ?? ?? ?? 61 94 55 A4 B6 80 FF 13",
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
    "packer    | RLPack       | section:.packed    |",
    "packer    | Y0da         | section:.yP        |",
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
    "protector | ConfuserEx   | section:.text~1M   | \"ConfusedByAttribute\"",
    // Installers.
    "installer | NSIS         | overlay~64K        | EF BE AD DE \"NullsoftInst\"",
    "installer | NSIS         | head:256K          | \"Nullsoft Install System v\"  | +25:12",
    "installer | Inno Setup   | at:0x30            | \"rDlPtS\"",
    "installer | Inno Setup   | overlay~64K        | \"Inno Setup Setup Data (\"    | +23:16",
    "installer | Inno Setup   | resource:RCDATA~1K | \"Inno Setup Setup Data (\"    | +23:16",
    "installer | InstallShield | overlay~1K        | \"InstallShield\"",
    "installer | WiX bundle   | section:.wixburn   |",
    "installer | IExpress     | resource:RCDATA/CABINET | \"MSCF\"",
    "installer | Setup Factory | overlay~64K       | \"Setup Factory\"",
    // Archives behind a program: self-extracting.
    "archive   | 7z           | overlay~64K        | 37 7A BC AF 27 1C",
    "archive   | RAR          | overlay~64K        | 52 61 72 21 1A 07",
    "archive   | ZIP          | overlay~64K        | 50 4B 03 04",
    "archive   | CAB          | overlay~64K        | 4D 53 43 46 00 00 00 00",
    "archive   | CAB          | resource:RCDATA    | 4D 53 43 46 00 00 00 00",
    "archive   | OLE compound file | overlay~64K   | D0 CF 11 E0 A1 B1 1A E1",
};

}  // namespace

namespace {

RuleSet MarkedForPe(RuleSet set) {
    for (Rule& rule : set.rules) {
        PlaceKind kind = rule.place.kind;
        rule.peOnly = kind == PlaceKind::Section || kind == PlaceKind::EntryPoint ||
                      kind == PlaceKind::Import || kind == PlaceKind::Resource;
    }
    return set;
}

}  // namespace

const RuleSet& BuiltinRules() {
    static const RuleSet rules = MarkedForPe(ParseRows(BUILTIN_RULES, "built-in"));
    return rules;
}

}  // namespace qvrc

#!/usr/bin/python3
"""Runs the scanner and independent tools over folders of real files and
lists where they disagree on claims both make. Each disagreement is a fault
in one of the two until shown otherwise; those shown to be the other tool's
way of seeing things are in KNOWN below, each with its reason, and are
counted apart.

    cross_check.py [--scanner CMD] [--jobs N] [--limit N] [--all] [--programs FOLDER]...
                   [--holds-in FOLDER]... FOLDER|FILE...

The scanner is build/bin/qvrc.exe under Wine unless --scanner names another
command (the native build, say). --programs takes only the ELF, Mach-O and
PE files of a folder. --all also lists the explained ones. What the files
hold (the scanner's holds) is checked too, object by object, by the tool
that reads each format, on the files given and those of the --holds-in
folders.
"""
import argparse
import collections
import concurrent.futures
import json
import math
import os
import re
import shlex
import struct
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TIMEOUT = 60  # seconds for one tool on one file

# Claims are compared on values both sides state. A known difference is
# (claim, test on the file's path, on ours and on theirs, why it is not a
# fault of ours): when all three tests hold, the disagreement is explained.
ANY = re.compile("")
KNOWN = [
    # checksec counts the _chk functions a file has symbols for, defined
    # ones too: the C library (and the sanitizers' runtimes, which intercept
    # them) define them for the programs that call them, and so "are
    # fortified" by its count. The scanner counts the calls a program makes
    # to them (imports), or for a static one the checking functions linked
    # in (those its calls brought: readelf's count checks that, "static
    # fortified" below). Such files are marked "yes (defines them)" below.
    ("fortified", ANY, re.compile("^no$"), re.compile(r"^yes \(defines them\)$")),
    # checksec says "no" NX for a file without a PT_GNU_STACK segment,
    # which the scanner shows as "stack not marked": the loader's default
    # then depends on the machine.
    ("nx", ANY, re.compile("^not marked$"), re.compile("^no$")),
    # file(1) calls 8-bit text it cannot place "ISO-8859"; the scanner names
    # the double-byte encodings by the distribution of their byte pairs
    # (Perl's EUC-JP conversion tables, for one).
    ("format", ANY, re.compile(r"^(Japanese|Chinese|Korean) text"), re.compile(r"ISO-8859 text")),
    # file(1) calls a shared library that needs no others and has no
    # interpreter "static-pie linked"; it has a dynamic table and is loaded
    # by the dynamic linker like any other (Abseil's, ICU's data, PAM's,
    # and plug-ins without a library name: PostgreSQL's, valgrind's).
    ("linked", ANY, re.compile(r"^dynamically( as |$)"), re.compile(r"^static-pie linked$")),
    # pepack names the compiler whose start-up code it knows ("MinGW GCC
    # DLL v2xx") on its packer line; the scanner names it in "built with".
    ("packed", ANY, re.compile("^False$"), re.compile("^compiler ")),
    # pepack names the compiler of a .NET assembly; the obfuscator that
    # applied its attribute in the assembly's metadata is read by the
    # scanner from there (the stand-ins the tests' fixtures are).
    ("packed", ANY, re.compile(r"^protector: .* \(signature match\)$"),
     re.compile(r"^compiler .*\.NET")),
    # A static program stripped of every symbol table (Free Pascal's
    # compiler): the scanner has nothing to judge the stack protector and
    # fortified calls by and says nothing; checksec's "no" is the absence
    # of the symbol, not a sign.
    ("canary", ANY, re.compile("^none$"), re.compile("^no$")),
    ("fortified", ANY, re.compile("^none$"), re.compile(r"^no( \(static\))?$")),
    # checksec reads a program's dynamic symbols only: it says "no" for the
    # fortified calls of every static program (marked "no (static)").
    ("fortified", ANY, re.compile(r"^yes$"), re.compile(r"^no \(static\)$")),
    # file(1) calls what gzexe writes a shell script with binary data; the
    # scanner names the program gzexe compressed, whose gzip body gzip -l
    # checks ("gzexe" below).
    ("format", ANY, re.compile(r"^gzexe compressed program"),
     re.compile(r"shell script executable \(binary data\)")),
    # checksec calls every ET_DYN without a DT_DEBUG entry a DSO; one with
    # an entry point and no dynamic table at all is a program that the
    # kernel runs at a base of its choosing (file(1): "pie executable").
    ("pie", ANY, re.compile(r"^yes$"), re.compile(r"^dso \(no dynamic table\)$")),
    # file(1) names any ELF ET_DYN with an interpreter a "pie executable",
    # including libraries that have a name (libc.so.6, ld.so); so does the
    # scanner only without the library name. Libraries with an entry
    # point and an interpreter are both.
    ("elf type", ANY, re.compile("^shared object$"), re.compile("^pie executable$")),
    # file(1) adds the encoding of a PDF whose bytes are all text (behind a
    # few comment lines, say); the scanner names the PDF, not its bytes' encoding.
    ("format", ANY, re.compile(r"^PDF document"), re.compile(r"^PDF document, .* text\b")),
    # file(1) calls text CSV when its lines have as many commas each: this
    # one is C, every line a tab, a comma and a string; the scanner's tables
    # have no field of blanks alone on every line.
    ("format", re.compile(r"/patchlevel-debian\.h$"), re.compile(r"^ASCII text"),
     re.compile(r"^CSV text")),
    # file(1) knows no GIMP parametric brush (.vbr): lines of text that the
    # scanner names by their first two, "GIMP-VBR" and the version.
    ("format", ANY, re.compile("^GIMP parametric brush, "), re.compile("^ASCII text$")),
]

# pepack's "packer" line names compilers and linkers too, by its own
# signatures of their start-up code.
COMPILERS = r"MinGW|GCC|Visual C\+\+|Visual C#|Visual Basic|\.NET|Borland|Delphi|Watcom|LCC"

# The scanner's names of the commoner ELF machines, by e_machine, and the
# PE subsystems by number: the values from the published formats.
ELF_MACHINES = {3: "x86", 8: "MIPS", 20: "PowerPC", 21: "PowerPC64", 22: "S/390",
                40: "ARM", 62: "x86-64", 183: "AArch64", 243: "RISC-V", 247: "BPF"}
PE_SUBSYSTEMS = {1: "native", 2: "GUI", 3: "console", 9: "Windows CE GUI",
                 10: "EFI application", 11: "EFI boot service driver",
                 12: "EFI runtime driver", 16: "Windows boot application"}
PE_MACHINES = {0x14C: "i386", 0x8664: "AMD64", 0x1C0: "ARM", 0x1C4: "ARMv7",
               0xAA64: "ARM64", 0x200: "IA-64"}

# Families that file(1) and the scanner both name, by a word of each. A file
# that file(1) puts in a family must be in it by the scanner's first line.
FAMILIES = [
    (r"\bgzip compressed", "gzip"), (r"\bbzip2 compressed", "bzip2"),
    (r"\bXZ compressed", "xz"), (r"\bZstandard compressed", "Zstandard"),
    (r"^Zip archive", "ZIP"), (r"^PNG image", "PNG"), (r"^JPEG image", "JPEG"),
    (r"^GIF image", "GIF"), (r"^PDF document", "PDF"),
    (r"^pcapng capture", "pcapng"), (r"^pcap capture", "pcap"),
    (r"^current ar archive", "ar archive"), (r"^Mach-O", "Mach-O"),
    (r"^python .* byte-compiled", ".pyc"), (r"^POSIX tar archive", "tar archive"),
    (r"^TrueType Font", "TrueType font"), (r"^Web Open Font Format", "WOFF"),
    (r"^7-zip archive", "7-Zip"), (r"^Microsoft Cabinet", "Cabinet"),
    (r"^GNU message catalog", "gettext"), (r"^WebAssembly", "WebAssembly"),
    (r"^OpenDocument|^Microsoft (Word|Excel|PowerPoint) 2007", "ZIP"),
    (r"WAVE audio", "WAV"), (r"Web/P image", "WebP"), (r"^Ogg data", "Ogg"),
    (r"^FLAC audio", "FLAC"), (r"^TIFF image", "TIFF"), (r"^PC bitmap", "BMP"),
    (r"^ISO 9660", "ISO 9660"), (r"^UDF filesystem", "UDF"), (r"^QEMU QCOW", "QCOW"),
    (r"^VirtualBox Disk Image", "VDI"), (r"^VMware4 disk image", "VMDK"), (r"^RPM ", "RPM"),
    (r"^cpio archive", "cpio"), (r"^Debian binary package", "Debian"),
    (r"^MS Windows icon", "icon"), (r"^MS Windows cursor", "cursor"),
    (r"^Dalvik dex", "DEX"), (r"^compiled Java class", "Java class"),
    (r"^Linux rev 1\.0 ext[234] filesystem", "ext"),
    (r"^PostScript Type 1 font", "Type 1 font"), (r"^SQLite", "SQLite"),
    # Documents, e-books, XML vocabularies and kinds of text.
    (r"^DjVu", "DjVu"), (r"^Mobipocket E-book", "Mobipocket"), (r"PalmDOC E-book", "PalmDOC"),
    (r"^Microsoft Reader eBook", "Microsoft Reader"), (r"^Hangul|^Hancom HWP", "Hangul"),
    (r"^FDF document", "FDF"), (r"^COLLADA model", "COLLADA"), (r"^X3D", "X3D"),
    (r"^3MF", "3MF"), (r"^AMF", "AMF"), (r"^CSV text", "CSV"), (r"^vCard", "vCard"),
    (r"^vCalendar", "calendar"), (r"^SubRip", "SubRip"), (r"^WebVTT", "WebVTT"),
    (r"^M3U playlist", "M3U"), (r"^X pixmap image", "pixmap"), (r"Makeself", "Makeself"),
    (r"script executable \(binary data\)", "binary data"),
    # More audio, video, images and game images.
    (r"^Creative Labs voice data", "VOC"), (r"^JPEG 2000 Part 6", "JPM"),
    (r"^Sun/NeXT audio data", "Sun/NeXT audio"), (r"^IFF data, AIFF", "AIFF"),
    (r"^MPEG ADTS, AAC", "AAC"), (r"^Microsoft ASF", "ASF"), (r"^RealMedia file", "RealMedia"),
    (r"^Monkey's Audio", "Monkey's Audio"), (r"^Musepack audio", "Musepack"),
    (r"^MPEG sequence, v1, system multiplex", "MPEG-1 system stream"),
    (r"^MPEG sequence, v2, program multiplex", "MPEG-2 program stream"),
    (r"^Mac OS X icon", "ICNS"), (r"^GIMP XCF image", "XCF"), (r"^GIMP brush data", "GIMP brush"),
    (r"^GIMP pattern data", "GIMP pattern"), (r"^GIMP animated brush", "brush pipe"), (r"^JPEG XL", "JPEG XL"), (r"^JPEG-XR", "JPEG XR"),
    (r"^OpenEXR image", "OpenEXR"), (r"^Radiance HDR image", "Radiance HDR"),
    (r"^FITS image data", "FITS"), (r"^Sega Mega Drive", "Mega Drive"),
    (r"^Sega Master System", "Master System"), (r"^Sega Game Gear", "Game Gear"),
    (r"^MSX ROM", "MSX"), (r"^PCjr Cartridge image", "PCjr"),
    # Archives, packages, data, drawings and old systems' programs.
    (r"^tar archive", "tar archive"), (r"^lzip compressed", "lzip"), (r"^xar archive", "xar"),
    (r"^InstallShield", "InstallShield"), (r"^Delta RPM", "delta RPM"),
    (r"^Google Chrome extension", "Chrome extension"), (r"^ARJ archive", "ARJ archive"),
    (r"^Embedded OpenType", "Embedded OpenType"), (r"^BitTorrent file", "BitTorrent"),
    (r"^WARC Archive", "WARC"), (r"^Microsoft Access Database", "Access database"),
    (r"\bDBF\b", "DBF"), (r"^DWG AutoDesk AutoCAD", "DWG"), (r"^ESRI Shapefile", "Shapefile"),
    (r"^glTF binary", "glTF"), (r"^Keyman Compiled Keyboard", "Keyman keyboard"),
    (r"^Keyman Compiled Package", "Keyman keyboard package"),
    (r"^OpenPGP (Public|Secret) Key", "OpenPGP"), (r"^Commodore .*program", "Commodore"),
    (r"^Sony Playstation executable", "PlayStation"), (r"^Pebble application", "Pebble"),
    (r"^HDD Raw Copy Tool", "HDD Raw Copy"), (r"^bcachefs", "bcachefs"),
    (r"^Android vdex", "vdex"),
    # Text by its encoding.
    (r"\bUTF-8 text\b", "UTF-8"), (r"\b(ISO-8859|Non-ISO extended-ASCII) text\b", "8-bit text"),
    (r"^ASCII text\b", "ASCII text"),
]


def run(command, path=None):
    """The command's standard output as text, "" when it fails to start."""
    try:
        done = subprocess.run(command + ([path] if path else []), capture_output=True,
                              timeout=TIMEOUT, errors="replace")
        return done.stdout
    except (OSError, subprocess.TimeoutExpired):
        return ""


def ours(scanner, path):
    """The scanner's lines for the file, its problems last."""
    text = run(scanner + [path, "-showerrors:yes", "-showentropy:no"])
    return [line.rstrip("\r") for line in text.splitlines()]


def problems_of(lines):
    return [line[len("problem: "):] for line in lines if line.startswith("problem: ")]


def line_with(lines, label):
    for line in lines:
        if line.startswith(label):
            return line[len(label):]
    return None


# ELF: readelf's header, segments and sections; checksec's verdicts.
def elf_theirs(path):
    claims = {}
    header = run(["readelf", "-hlSW"], path)
    kind = re.search(r"^\s*Class:\s+ELF(\d+)", header, re.M)
    if not kind:
        return claims
    claims["bits"] = kind.group(1)
    elf_type = re.search(r"^\s*Type:\s+(\w+)", header, re.M)
    claims["type"] = elf_type.group(1) if elf_type else "?"
    with open(path, "rb") as f:
        head = f.read(20)
    big = len(head) > 5 and head[5] == 2
    if len(head) >= 20:
        claims["machine"] = struct.unpack(">H" if big else "<H", head[18:20])[0]
    claims["symtab"] = bool(re.search(r"\]\s+\S*\s+SYMTAB\s", header))
    claims["segments"] = "Program Headers:" in header
    stack = re.search(r"^\s*GNU_STACK\s.*\s(R?W?E?)\s+0x[0-9a-f]+$", header, re.M)
    claims["exec stack"] = None if not stack else "E" in stack.group(1)
    checked = run(["checksec", "--format=json", "--file=" + path])
    try:
        claims["checksec"] = next(iter(json.loads(checked).values()))
    except (ValueError, StopIteration, AttributeError):
        claims["checksec"] = {}
    claims["file"] = run(["file", "-b"], path).strip()
    if claims["checksec"].get("fortify_source") == "yes":
        # checksec counts any dynamic symbol whose name holds "_chk";
        # valgrind's interceptors (_vgr..._memcpy_chk) define such names.
        symbols = run(["readelf", "--dyn-syms", "-W"], path)
        imported = re.findall(r"^\s*\d+:\s+\S+\s+\d+\s+FUNC\s+\S+\s+\S+\s+UND\s+__[^_]\w*_chk\b",
                              symbols, re.M)
        if not imported:
            claims["checksec"]["fortify_source"] = "yes (defines them)"
    elf_shape_theirs(path, header, claims)
    if claims["static"] and claims["checksec"].get("fortify_source") == "no":
        claims["checksec"]["fortify_source"] = "no (static)"
    if claims["checksec"].get("pie") == "dso" and not claims["dynamic segment"] and claims["entry"]:
        claims["checksec"]["pie"] = "dso (no dynamic table)"
    return claims


def elf_ours(lines):
    claims = {}
    first = re.match(r"ELF (\d+)-bit (?:LSB|MSB) (.*?), (.*?)(?:, (not )?stripped)?$", lines[0])
    if not first:
        return claims
    claims["bits"], claims["type"], claims["machine"] = first.group(1), first.group(2), first.group(3)
    hardening = line_with(lines, "hardening: ") or ""
    claims["hardening"] = hardening
    return claims


def hardening_word(hardening, options):
    for word, value in options:
        if word in hardening:
            return value
    return "none"


def compare_elf(path, lines, disagree):
    theirs, mine = elf_theirs(path), elf_ours(lines)
    if not theirs or not mine:
        if theirs and not mine:
            disagree("format", lines[0], "ELF" + theirs.get("bits", ""), "readelf")
        return
    if mine["bits"] != theirs["bits"]:
        disagree("bits", mine["bits"], theirs["bits"], "readelf")
    types = {"REL": ["relocatable"], "EXEC": ["executable"], "CORE": ["core file"],
             "DYN": ["shared object", "position-independent executable",
                     "shared object or position-independent executable"]}
    if mine["type"] not in types.get(theirs["type"], [mine["type"]]):
        disagree("elf type", mine["type"], theirs["type"], "readelf")
    described = theirs["file"]
    if theirs["type"] == "DYN" and "pie executable" in described:
        if mine["type"] != "position-independent executable":
            disagree("elf type", mine["type"], "pie executable", "file")
    machine = theirs.get("machine")
    if machine in ELF_MACHINES and mine["machine"] != ELF_MACHINES[machine]:
        disagree("machine", mine["machine"], ELF_MACHINES[machine], "readelf")
    if mine["machine"].startswith("machine 0x"):
        disagree("machine", mine["machine"], "a named machine " + hex(machine or 0), "readelf")
    linked = line_with(lines, "linked: ")
    how = re.search(r"\b(static-pie|statically|dynamically) linked\b", described)
    if linked is not None and how:
        theirs_how = {"static-pie": "statically", "statically": "statically"}.get(how.group(1), "dynamically")
        if not linked.startswith(theirs_how):
            disagree("linked", linked.split(",")[0], how.group(0), "file")
        shown = not lines[0].endswith(", not stripped")
        if shown == theirs["symtab"]:
            disagree("stripped", "stripped" if shown else "not stripped",
                     "has .symtab" if theirs["symtab"] else "no .symtab", "readelf")
    # Objects and files without program headers are not loaded as they
    # are: checksec still judges them, the scanner gives no hardening line.
    if theirs["segments"] and theirs["type"] in ("EXEC", "DYN"):
        compare_elf_hardening(mine["hardening"], theirs, disagree)
        compare_elf_shape(path, lines, mine["hardening"], theirs, disagree)


def compare_elf_hardening(hardening, theirs, disagree):
    checks = theirs.get("checksec", {})
    if not checks:
        return
    relro = hardening_word(hardening, [("full RELRO", "full"), ("partial RELRO", "partial"),
                                       ("no RELRO", "no")])
    if relro != checks.get("relro"):
        disagree("relro", relro, checks.get("relro"), "checksec")
    nx = hardening_word(hardening, [("NX stack", "yes"), ("executable stack", "no"),
                                    ("stack not marked", "not marked")])
    if nx != checks.get("nx"):
        disagree("nx", nx, checks.get("nx"), "checksec")
    canary = hardening_word(hardening, [("no stack protector", "no"), ("stack protector", "yes")])
    if canary != checks.get("canary"):
        disagree("canary", canary, checks.get("canary"), "checksec")
    fortified = hardening_word(hardening, [("no fortified calls", "no"), ("fortified (", "yes")])
    if fortified != (checks.get("fortify_source") or "").split(" (")[0]:
        disagree("fortified", fortified, checks.get("fortify_source"), "checksec")
    pie = hardening_word(hardening, [("no PIE", "no"), ("PIE", "yes")])
    if pie == "none" and hardening:
        pie = "dso"
    if pie != checks.get("pie"):
        disagree("pie", pie, checks.get("pie"), "checksec")


# ELF's shape, by readelf: how it is linked, its interpreter, the checking
# functions a static program holds, and the signs of packing with the
# entropy of each loaded segment (the first 256 KiB of those of 1 KiB or
# more), computed here.
PACKED_FROM, SAMPLE_MIN, SAMPLE_MAX = 7.20, 1024, 256 << 10
FEW_SYMBOLS = 8
# The C library's objects that define a checking function beside the plain
# one (glibc 2.36's syslog.o, by nm over libc.a): a static program that
# calls syslog() holds them whether it is fortified or not.
CO_DEFINED_CHK = {"__syslog_chk", "__vsyslog_chk"}
ELF_SIGNS = ["no section headers", "writable and executable segment",
             "entry point outside every segment", "entry point outside every section",
             "static, few symbols"]


def entropy(data):
    counts = collections.Counter(data)
    return -sum(c / len(data) * math.log2(c / len(data)) for c in counts.values()) if data else 0


def elf_shape_theirs(path, header, claims):
    loads = [(int(off, 16), int(vaddr, 16), int(filesz, 16), int(memsz, 16), flags)
             for off, vaddr, filesz, memsz, flags in re.findall(
                 r"^\s*LOAD\s+(0x[0-9a-f]+)\s+(0x[0-9a-f]+)\s+0x[0-9a-f]+\s+(0x[0-9a-f]+)\s+"
                 r"(0x[0-9a-f]+)\s+([RWE ]+?)\s+0x", header, re.M)]
    sections = [(name, kind, int(addr, 16), int(size, 16), flags) for name, kind, addr, size, flags in
                re.findall(r"^\s*\[\s*\d+\]\s+(\S*)\s+(\S+)\s+([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+)"
                           r"\s+[0-9a-f]+\s+([A-Z]*)\s", header, re.M)]
    entry = re.search(r"^\s*Entry point address:\s+(0x[0-9a-f]+)", header, re.M)
    claims["entry"] = int(entry.group(1), 16) if entry else 0
    claims["dynamic segment"] = bool(re.search(r"^\s*DYNAMIC\s", header, re.M))
    interpreter = re.search(r"\[Requesting program interpreter: (.*)\]", header)
    claims["interpreter"] = interpreter.group(1) if interpreter else None
    claims["static"] = not claims["dynamic segment"] and not re.search(r"^\s*INTERP\s", header, re.M)
    dynsym = [size for name, kind, _, size, _ in sections if kind == "DYNSYM"]
    few = not dynsym or dynsym[0] // (24 if claims["bits"] == "64" else 16) <= FEW_SYMBOLS + 1
    signs = set()
    if re.search(r"^\s*Number of section headers:\s+0$", header, re.M):
        signs.add("no section headers")
    if any("W" in flags and "E" in flags for *_, flags in loads):
        signs.add("writable and executable segment")
    if claims["entry"]:
        if not any(vaddr <= claims["entry"] < vaddr + memsz for _, vaddr, _, memsz, _ in loads):
            signs.add("entry point outside every segment")
        elif sections and not any("A" in flags and addr <= claims["entry"] < addr + size
                                  for _, _, addr, size, flags in sections):
            signs.add("entry point outside every section")
    if claims["static"] and not any(kind == "SYMTAB" for _, kind, *_ in sections) and few:
        signs.add("static, few symbols")
    claims["signs"] = signs
    claims["loads"] = loads


def densest_load(path, loads):
    best = 0
    with open(path, "rb") as f:
        for offset, _, filesz, _, _ in loads:
            f.seek(offset)
            data = f.read(min(filesz, SAMPLE_MAX))
            if len(data) >= SAMPLE_MIN:
                best = max(best, entropy(data))
    return best


def static_checks_theirs(path):
    """The checking functions a static program defines, by readelf, those
    that came with their plain function apart."""
    text = run(["readelf", "-sW"], path)
    tables = re.split(r"^Symbol table '", text, flags=re.M)[1:]
    if not tables:
        return None
    table = next((t for t in tables if t.startswith(".symtab'")), tables[0])
    names = set(re.findall(r"^\s*\d+:\s+\S+\s+\S+\s+\S+\s+\S+\s+\S+\s+(?!UND)\S+\s+"
                           r"(__[^_\s]\S*_chk)$", table, re.M))
    names = {n for n in names if not n.startswith("__stack_chk_")}
    return names - CO_DEFINED_CHK, bool(names & CO_DEFINED_CHK)


def compare_elf_shape(path, lines, hardening, theirs, disagree):
    linked = line_with(lines, "linked: ")
    if linked is not None and linked.startswith("dynamically") and not theirs["dynamic segment"]:
        disagree("linked", linked.split(",")[0], "no DYNAMIC segment", "readelf")
    shown = re.search(r", interpreter (.*?)(?:, needs |$)", linked or "")
    wanted = theirs["interpreter"]
    if wanted is not None and (shown.group(1) if shown else "") != wanted and len(wanted) <= 60:
        disagree("interpreter", shown.group(1) if shown else "none", wanted or "empty", "readelf")
    if theirs["static"] and hardening:
        counted, co_defined = static_checks_theirs(path) or (set(), None)
        count = re.search(r"fortified \((\d+) functions?\)", hardening)
        expected = (f"fortified ({len(counted)})" if counted else
                    "not said" if co_defined in (True, None) else "no fortified calls")
        mine = (f"fortified ({count.group(1)})" if count else
                "no fortified calls" if "no fortified calls" in hardening else "not said")
        if mine != expected:
            disagree("static fortified", mine, expected, "readelf")
    packed = line_with(lines, "packed: ") or ""
    dense = densest_load(path, theirs["loads"]) if theirs["signs"] or packed else 0
    expected = dense >= PACKED_FROM and bool(theirs["signs"])
    if bool(packed) != expected:
        disagree("elf packed", packed or "no packed line",
                 f"entropy {dense:.2f}, signs: {', '.join(sorted(theirs['signs'])) or 'none'}",
                 "readelf")
    elif packed:
        named = {sign for sign in ELF_SIGNS if sign in packed}
        if not named <= theirs["signs"] or ("..." not in packed and named != theirs["signs"]):
            disagree("elf packed signs", ", ".join(sorted(named)),
                     ", ".join(sorted(theirs["signs"])), "readelf")


# PE: pefile's headers and directories, pepack's packer, osslsigncode's
# signature.
def pe_theirs(path):
    try:
        import pefile
    except ImportError:
        return None
    try:
        pe = pefile.PE(path, fast_load=True)
    except pefile.PEFormatError:
        return None
    # A directory the header counts none for (a tiny program's) is absent.
    def directory(name):
        entries, index = pe.OPTIONAL_HEADER.DATA_DIRECTORY, pefile.DIRECTORY_ENTRY[name]
        return entries[index] if index < len(entries) else pefile.Structure(
            pefile.PE.__IMAGE_DATA_DIRECTORY_format__)
    # .NET: the CLR directory points at a header that starts with its own
    # size, 72 bytes (this pefile does not parse the header itself).
    clr = directory("IMAGE_DIRECTORY_ENTRY_COM_DESCRIPTOR")
    try:
        dotnet = bool(clr.VirtualAddress) and pe.get_dword_at_rva(clr.VirtualAddress) == 72
    except (pefile.PEFormatError, AttributeError):
        dotnet = False
    security = directory("IMAGE_DIRECTORY_ENTRY_SECURITY")
    claims = {
        "plus": pe.OPTIONAL_HEADER.Magic == 0x20B,
        "machine": pe.FILE_HEADER.Machine,
        "dll": bool(pe.FILE_HEADER.Characteristics & 0x2000),
        "subsystem": pe.OPTIONAL_HEADER.Subsystem,
        "dotnet": dotnet,
        "aslr": bool(pe.OPTIONAL_HEADER.DllCharacteristics & 0x40),
        "dep": bool(pe.OPTIONAL_HEADER.DllCharacteristics & 0x100),
        "security": bool(getattr(security, "VirtualAddress", 0) and getattr(security, "Size", 0)),
    }
    pe_layout_theirs(pe, path, claims)
    pe.close()
    packer = re.search(r"^packer:\s+(.*)$", run(["pepack"], path), re.M)
    name = packer.group(1).strip() if packer else None
    claims["packer"] = None if name is None else name != "no packer found"
    if name and re.search(COMPILERS, name):
        claims["packer"] = "compiler " + name
    if claims["security"]:
        verified = run(["osslsigncode", "verify", "-in", path])
        # A signature it could parse, whether or not its digest matches.
        claims["signed"] = "Signature Index:" in verified or "Message digest algorithm" in verified
    else:
        claims["signed"] = False
    return claims


def compare_pe(path, lines, disagree):
    theirs = pe_theirs(path)
    first = lines[0]
    if theirs is None:
        if first.startswith("PE32"):
            disagree("format", first, "no PE (pefile)", "pefile")
        compare_dos(path, lines, disagree)
        return
    if not first.startswith("PE32"):
        disagree("format", first, "PE32+" if theirs["plus"] else "PE32", "pefile")
        return
    if first.startswith("PE32+") != theirs["plus"]:
        disagree("pe32+", first.split()[0], "PE32+" if theirs["plus"] else "PE32", "pefile")
    if ("(DLL)" in first) != theirs["dll"]:
        disagree("dll", "DLL" if "(DLL)" in first else "EXE", "DLL" if theirs["dll"] else "EXE", "pefile")
    machine = PE_MACHINES.get(theirs["machine"])
    if machine and " for " + machine + "," not in first + ",":
        disagree("machine", first, machine, "pefile")
    subsystem = PE_SUBSYSTEMS.get(theirs["subsystem"])
    if subsystem and ", " + subsystem + " subsystem" not in first:
        disagree("subsystem", first, subsystem, "pefile")
    dotnet = ".NET" in first
    if dotnet != theirs["dotnet"]:
        disagree(".NET", dotnet, theirs["dotnet"], "pefile")
    hardening = line_with(lines, "hardening: ")
    if hardening is not None:
        if ("no ASLR" not in hardening) != theirs["aslr"]:
            disagree("aslr", hardening, theirs["aslr"], "pefile")
        if ("no DEP" not in hardening) != theirs["dep"]:
            disagree("dep", hardening, theirs["dep"], "pefile")
    signature = line_with(lines, "signature: ") or ""
    signed = signature.startswith("Authenticode") and "damaged" not in signature and \
        "cut short" not in signature
    if signed != theirs["signed"]:
        disagree("signed", signature or "no signature line", theirs["signed"], "osslsigncode")
    named = [line for line in lines if line.startswith(("packer: ", "packed: ", "protector: "))]
    packed = bool(named)
    if theirs["packer"] is not None and str(packed) != str(theirs["packer"]):
        disagree("packed", named[0] if named else packed, theirs["packer"], "pepack")
    compare_pe_layout(path, lines, theirs, disagree)


# PE as the loader and the formats have it: the numbers that have no name,
# the optional header's size against its fields (problems), the COFF symbol
# table behind the sections, the first version string table with strings
# (windres, from binutils, decompiles it), the manifest's execution level
# (xml.etree, namespaces and comments as XML has them); and DOS programs.
PE_FIXED_FIELDS = {0x10B: 96, 0x20B: 112}  # the optional header before its directories
RT_VERSION, RT_MANIFEST = 16, 24


def pe_resources_of(pe, kind):
    import pefile
    pe.parse_data_directories(directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])
    found = []
    for entry in getattr(getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None), "entries", []):
        if entry.id != kind:
            continue
        for name in getattr(entry, "directory", None) and entry.directory.entries or []:
            for language in getattr(name, "directory", None) and name.directory.entries or []:
                data = getattr(language, "data", None)
                if data:
                    found.append(pe.get_data(data.struct.OffsetToData, data.struct.Size))
    return found


def manifest_level(data):
    text = data.decode("utf-16") if data[:2] in (b"\xff\xfe", b"\xfe\xff") else data.decode("utf-8", "replace")
    try:
        root = ElementTree.fromstring(text.lstrip("\ufeff").strip().encode("utf-8"))
    except ElementTree.ParseError:
        return None
    for element in root.iter():
        if element.tag.rsplit("}", 1)[-1] == "requestedExecutionLevel":
            return element.get("level")
    return ""


def windres_product(path):
    """ProductName and ProductVersion of the first string table with strings."""
    text = run(["i686-w64-mingw32-windres", "-i", path, "-O", "rc"])
    for block in re.split(r'^\s*BLOCK "[0-9A-Fa-f]{8}"\s*$', text, flags=re.M)[1:]:
        body = block.split("\n  END", 1)[0]
        values = dict(re.findall(r'^\s*VALUE "([^"]+)", "((?:[^"]|"")*)"', body, re.M))
        if values:
            return values.get("ProductName", ""), values.get("ProductVersion", "")
    return None


def pe_layout_theirs(pe, path, claims):
    header = pe.FILE_HEADER
    claims["optional size"] = header.SizeOfOptionalHeader
    claims["sections"] = header.NumberOfSections
    claims["fixed fields"] = PE_FIXED_FIELDS.get(pe.OPTIONAL_HEADER.Magic)
    claims["symbols"] = None
    size = os.path.getsize(path)
    end = max([s.PointerToRawData + s.SizeOfRawData for s in pe.sections if s.SizeOfRawData] + [0])
    pointer, count = header.PointerToSymbolTable, header.NumberOfSymbols
    if pointer and count and pointer == end and pointer + 18 * count + 4 <= size:
        strings = struct.unpack_from("<I", pe.__data__, pointer + 18 * count)[0]
        fits = strings >= 4 and pointer + 18 * count + strings <= size
        claims["symbols"] = (count, 18 * count + (strings if fits else 0))
    try:
        levels = [manifest_level(data) for data in pe_resources_of(pe, RT_MANIFEST)]
        claims["admin"] = None if None in levels else "requireAdministrator" in levels
        claims["version"] = bool(pe_resources_of(pe, RT_VERSION))
    except Exception:  # a resource tree pefile cannot walk: not compared
        claims["admin"] = claims["version"] = None


def compare_pe_layout(path, lines, theirs, disagree):
    first = lines[0]
    for word, number in (("unknown subsystem ", theirs["subsystem"]), ("unknown machine ", None)):
        said = re.search(word + r"(0x[0-9A-Fa-f]+|\d+)", first)
        if said and int(said.group(1), 0) != (number if number is not None else theirs["machine"]):
            disagree("pe number", said.group(0), number if number is not None else theirs["machine"],
                     "pefile")
    overlapped = any(p.startswith("section table overlaps the optional header")
                     for p in problems_of(lines))
    fixed = theirs["fixed fields"]
    if fixed and overlapped != (theirs["sections"] > 0 and theirs["optional size"] < fixed):
        disagree("optional header", overlapped, f"SizeOfOptionalHeader {theirs['optional size']}",
                 "pefile")
    said = re.search(r"^COFF symbol table after the sections: (\d+) symbols?, (\d+) bytes",
                     "\n".join(lines), re.M)
    mine = (int(said.group(1)), int(said.group(2))) if said else None
    if mine != theirs["symbols"]:
        disagree("coff symbols", mine, theirs["symbols"], "pefile")
    if theirs.get("admin") is not None:
        asks = any("manifest asks for administrator rights" in line for line in lines)
        if asks != theirs["admin"]:
            disagree("manifest", asks, "requireAdministrator" if theirs["admin"] else "no",
                     "xml.etree")
    if theirs.get("version"):
        product = windres_product(path)
        shown = line_with(lines, "product: ") or ""
        name = product[0].strip() if product else ""
        if product and name.isascii() and name.isprintable() and len(name) <= 32 and \
                not shown.startswith(name):
            disagree("product", shown or "no product line", " ".join(product), "windres")


def compare_dos(path, lines, disagree):
    described = run(["file", "-b"], path)
    claimed = any(p.startswith("new header offset") for p in problems_of(lines))
    if claimed and "MZ for MS-DOS" in described:
        disagree("dos", "a missing new header", described.strip(), "file")


# gzexe: its body from the line "skip=" names, as gzip lists it.
def compare_gzexe(path, lines, disagree):
    with open(path, "rb") as f:
        head = f.read(64 << 10)
    skip = re.match(rb"#!/bin/sh\nskip=(\d{1,3})\n", head)
    if not skip:
        return
    listed = subprocess.run(f"tail -n +{int(skip.group(1))} {shlex.quote(path)} | gzip -lN",
                            shell=True, capture_output=True, errors="replace").stdout
    row = re.search(r"^\s*(\d+)\s+(\d+)\s+\S+\s+(.*)$", listed.splitlines()[-1] if listed else "")
    mine = lines[0].startswith("gzexe compressed program")
    if mine != bool(row):
        disagree("gzexe", lines[0], listed.strip() or "no gzip body", "gzip")
    elif row:
        body = "\n".join(lines)
        name = os.path.basename(row.group(3))
        if f'"{name}"' not in body or f"{int(row.group(2))} bytes unpacked" not in body.replace(",", ""):
            disagree("gzexe body", body, f"{name}, {row.group(2)} bytes", "gzip")


# Mach-O (thin): llvm-objdump's header and load commands.
MACHO_TYPES = {"OBJECT": "object", "EXECUTE": "executable", "DYLIB": "dynamic library",
               "BUNDLE": "bundle", "DSYM": "debug symbols", "DYLINKER": "dynamic linker"}
MACHO_CPUS = {"ARM64": "ARM64", "X86_64": "x86_64", "I386": "i386", "ARM": "ARM"}
MACHO_LIBRARIES = ("LC_LOAD_DYLIB", "LC_LOAD_WEAK_DYLIB", "LC_REEXPORT_DYLIB",
                   "LC_LAZY_LOAD_DYLIB", "LC_LOAD_UPWARD_DYLIB")


def compare_macho(path, lines, disagree):
    text = run(["llvm-objdump-14", "--macho", "--private-headers"], path)
    header = re.search(r"^\s*MH_\w+\s+(\w+)\s+\S+\s+\S+\s+(\w+)", text, re.M)
    if not header:
        return
    cpu, kind = MACHO_CPUS.get(header.group(1)), MACHO_TYPES.get(header.group(2))
    first = lines[0]
    if kind and not first.startswith("Mach-O") or (kind and " " + kind + ", " not in first):
        disagree("macho type", first, header.group(2), "llvm-objdump")
    if cpu and ", " + cpu not in first:
        disagree("cpu", first, header.group(1), "llvm-objdump")
    libraries = []
    for block in re.split(r"^Load command \d+$", text, flags=re.M)[1:]:
        command = re.search(r"^\s*cmd (LC_\w+)", block, re.M)
        name = re.search(r"^\s*name (\S+) \(offset", block, re.M)
        if command and name and command.group(1) in MACHO_LIBRARIES:
            weak = command.group(1) == "LC_LOAD_WEAK_DYLIB"
            libraries.append(name.group(1) + (" (weak)" if weak else ""))
    linked = line_with(lines, "linked: ") or ""
    needs = linked.split(", needs ", 1)[1] if ", needs " in linked else ""
    shown = [name for name in needs.split(", ") if name and not name.endswith("...")]
    if not needs.endswith("...") and sorted(shown) != sorted(libraries):
        disagree("libraries", needs, ", ".join(libraries), "llvm-objdump")
    if header.group(2) in ("EXECUTE", "DYLIB", "BUNDLE"):
        compare_macho_shape(path, lines, text, header.group(2), disagree)


# Mach-O's signs of packing, by llvm-objdump: a segment both written and
# run, no symbol table, LC_MAIN's entry outside every section's bytes; with
# each segment's entropy computed here, as for ELF.
def compare_macho_shape(path, lines, text, kind, disagree):
    blocks = re.split(r"^Load command \d+$", text, flags=re.M)[1:]
    segments, sections, entry = [], [], None
    for block in blocks:
        command = re.search(r"^\s*cmd (LC_\w+)", block, re.M)
        if not command:
            continue
        if command.group(1) in ("LC_SEGMENT", "LC_SEGMENT_64"):
            fields = dict(re.findall(r"^\s*(fileoff|filesize|initprot) (\S+)$", block, re.M))
            segments.append((int(fields.get("fileoff", "0"), 0), int(fields.get("filesize", "0"), 0),
                             fields.get("initprot", "")))
            for size, offset in re.findall(r"^\s*size (0x[0-9a-f]+)\n\s*offset (\d+)$", block, re.M):
                sections.append((int(size, 16), int(offset)))
        if command.group(1) == "LC_MAIN":
            entry = int(re.search(r"entryoff (\d+)", block).group(1))
    signs = set()
    if any("w" in prot and "x" in prot for *_, prot in segments):
        signs.add("writable and executable segment")
    if "cmd LC_SYMTAB" not in text:
        signs.add("no symbol table")
    if kind == "EXECUTE" and entry is not None and not any(
            offset <= entry < offset + size for size, offset in sections):
        signs.add("entry point outside every section")
    packed = line_with(lines, "packed: ") or ""
    dense = densest_load(path, [(off, 0, size, 0, "") for off, size, _ in segments]) \
        if signs or packed else 0
    if bool(packed) != (dense >= PACKED_FROM and bool(signs)):
        disagree("macho packed", packed or "no packed line",
                 f"entropy {dense:.2f}, signs: {', '.join(sorted(signs)) or 'none'}", "llvm-objdump")


MACHO_MAGICS = (b"\xcf\xfa\xed\xfe", b"\xce\xfa\xed\xfe", b"\xfe\xed\xfa\xcf", b"\xfe\xed\xfa\xce")
PACKED_CLAIMS = []  # the ELF and Mach-O files the scanner called packed


# What built a program: the names the scanner gives, each checked against
# what an independent tool reads (readelf's .comment and needed libraries
# and notes, go version -m, pefile's linker version, Rich header, imports
# and resources, llvm-objdump's sections), or against the runtime's text
# that the version is read from, found whole in the file.
def built_with(lines):
    line = line_with(lines, "built with: ") or ""
    return line, [part for part in re.split(r", (?![^(]*\))", line) if part]


def file_holds(path, texts):
    with open(path, "rb") as f:
        data = f.read()
    return any(text in data for text in texts)


def go_version(path):
    """go version -m's version and main module, or None where it reads none."""
    text = run(["env", "GOTOOLCHAIN=local", "GOENV=off", "go", "version", "-m"], path)
    first = re.match(r"^\S.*?: (go\S+(?: [^\n]*)?)$", text, re.M)  # with its experiments (X:...)
    if not first:
        return None
    module = re.search(r"^\tmod\t(\S+)", text, re.M)
    return first.group(1), module.group(1) if module else None


def compare_go(path, line, disagree):
    theirs = go_version(path)
    ours_go = re.search(r"\bGo (\S+?(?: [^(]+?)?)(?: \(module ([^)]+)\))?(?:, |$)", line)
    if theirs is None:
        return
    version, module = theirs
    shown = ours_go.group(1) if ours_go else ""
    cut = shown.endswith("...") and version[2:].startswith(shown[:-3])  # the line's room ran out
    if not ours_go or (shown != version[2:] and not cut):
        disagree("go version", line, version, "go version")
    elif ours_go.group(2) and ours_go.group(2) != module:
        disagree("go module", ours_go.group(2), module, "go version")


# The version texts of runtimes, as they stand in the file.
def runtime_texts(name, version):
    v = version.encode()
    return {"Free Pascal": [b"FPC " + v + b" ["], "Ada (GNAT": [b"GNAT Version: " + v + b"\0"],
            "OCaml": [b"The OCaml runtime, version " + v], "NASM": [b"NASM " + v + b"\0"],
            "Haskell (GHC": [b"GHC " + v, b"\0" + v + b"\0    (GHC version %s for %s)"]}.get(name)


def compare_runtime_versions(path, parts, disagree):
    for part in parts:
        found = re.match(r"^(Free Pascal|Ada \(GNAT|OCaml|NASM|Haskell \(GHC) ([^ ),]+)", part)
        if found and not file_holds(path, runtime_texts(found.group(1), found.group(2))):
            disagree("runtime version", part, "no such text in the file", "the file's bytes")


# A library a language's name rests on, where the line names no version.
RUNTIME_LIBRARIES = {"Fortran (gfortran)": "libgfortran", "Ada (GNAT)": "libgnat-",
                     "D (GDC)": "libgphobos", "D (LDC)": "ldc"}


def compare_libraries(parts, loaded, disagree, tool):
    for part, library in RUNTIME_LIBRARIES.items():
        if part in parts and not any(name.lower().startswith(library) or library in name.lower()
                                     for name in loaded):
            disagree("runtime library", part, ", ".join(loaded) or "none", tool)


def compare_elf_built_with(path, lines, disagree):
    line, parts = built_with(lines)
    comment = run(["readelf", "-p", ".comment"], path)
    texts = [m.group(1) for m in re.finditer(r"^\s*\[\s*[0-9a-f]+\]\s+(.*)$", comment, re.M)]
    # Each compiler named from .comment is there, and each there is named.
    expected = {"GCC": [r"GCC: \((.*?)\) (\S+)", lambda m: f"GCC {m.group(2)} ({m.group(1)})"],
                "GHC": [r"^GHC (\S+)$", lambda m: f"Haskell (GHC {m.group(1)})"],
                "LDC": [r"^ldc version (\S+)$", lambda m: f"D (LDC {m.group(1)})"],
                "Clang": [r"clang version (\S+)", lambda m: f"Clang {m.group(1)}"]}
    for pattern, name in expected.values():
        for text in texts:
            m = re.search(pattern, text)
            if m and name(m) not in line and not line.endswith("..."):
                disagree("built with", line or "no built-with line", text, "readelf .comment")
    for part in parts:
        m = re.match(r"^GCC (\S+) \((.*)\)$", part)
        if m and f"GCC: ({m.group(2)}) {m.group(1)}" not in comment:
            disagree("built with", part, "; ".join(texts) or "no .comment", "readelf .comment")
    dynamic = run(["readelf", "-dW"], path)
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.*?)\]", dynamic)
    compare_libraries(parts, needed, disagree, "readelf -d")
    if any(part.startswith("Node.js") for part in parts):
        if "NODE_SEA_BLOB" not in run(["readelf", "-nW"], path):
            disagree("built with", line, "no NODE_SEA_BLOB note", "readelf -n")
    if "D" in parts and not re.search(r"\]\s+_*minfo\s", run(["readelf", "-SW"], path)):
        disagree("built with", line, "no minfo section", "readelf -S")
    compare_runtime_versions(path, parts, disagree)
    compare_go(path, line, disagree)


def compare_pe_built_with(path, lines, disagree):
    line, parts = built_with(lines)
    try:
        import pefile
        pe = pefile.PE(path)
    except Exception:
        return
    linker = f"{pe.OPTIONAL_HEADER.MajorLinkerVersion}.{pe.OPTIONAL_HEADER.MinorLinkerVersion:02d}"
    for shown in re.findall(r"(?:linker|GNU ld|FASM) (\d+\.\d+)", line):
        if shown != linker:
            disagree("linker version", shown, linker, "pefile")
    rich = getattr(pe, "RICH_HEADER", None)
    builds = {value & 0xFFFF for value in (rich.values[0::2] if rich else [])}
    for build in re.findall(r"\bbuild (\d+), newer", line):
        if int(build) not in builds:
            disagree("rich build", build, sorted(builds), "pefile")
    imports = [entry.dll.decode(errors="replace") for entry in
               getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])]
    compare_libraries(parts, imports, disagree, "pefile imports")
    if any(part.startswith("Node.js") for part in parts):
        names = [str(entry.name) for kind in getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None).entries
                 if kind.id == 10 for entry in kind.directory.entries] \
            if hasattr(pe, "DIRECTORY_ENTRY_RESOURCE") else []
        if "NODE_SEA_BLOB" not in names:
            disagree("built with", line, "no RCDATA NODE_SEA_BLOB", "pefile")
    pe.close()
    compare_runtime_versions(path, parts, disagree)
    compare_go(path, line, disagree)


def compare_macho_built_with(path, lines, disagree):
    line, parts = built_with(lines)
    if any(part.startswith("Node.js") for part in parts):
        if "__NODE_SEA_BLOB" not in run(["llvm-objdump-14", "--macho", "--section-headers"], path):
            disagree("built with", line, "no __NODE_SEA_BLOB section", "llvm-objdump")
    compare_go(path, line, disagree)


# Audio and video that ffprobe (ffmpeg) reads too: the rates, the channels of
# a lone sound, the pictures' sizes and the length on the scanner's first line.
MEDIA = re.compile(r"^(AAC audio|AIFF|Sun/NeXT audio|Creative Labs voice|Windows Media|ASF "
                   r"media|RealMedia|MPEG-[12] (system|program) stream|Monkey's Audio|Musepack)")
CHANNEL_WORDS = {"mono": 1, "stereo": 2}


def probe(path):
    text = run(["ffprobe", "-v", "error", "-show_entries",
                "stream=codec_type,sample_rate,channels,width,height:format=duration",
                "-of", "json"], path)
    try:
        return json.loads(text)
    except ValueError:
        return {}


def compare_media(path, first, disagree):
    found = probe(path)
    streams = found.get("streams", [])
    if not streams:
        return
    audio = [s for s in streams if s.get("codec_type") == "audio"]
    video = [s for s in streams if s.get("codec_type") == "video"]
    rates = {int(s["sample_rate"]) for s in audio if s.get("sample_rate")}
    for rate in re.findall(r"\b(\d+) Hz\b", first):
        if int(rate) not in rates:
            disagree("sample rate", rate, sorted(rates), "ffprobe")
    words = re.findall(r"\b(mono|stereo|(\d+) channels)\b", first)
    if len(audio) == 1 and len(words) == 1:
        ours = CHANNEL_WORDS.get(words[0][0]) or int(words[0][1])
        if ours != audio[0].get("channels"):
            disagree("channels", ours, audio[0].get("channels"), "ffprobe")
    sizes = {(s.get("width"), s.get("height")) for s in video}
    for width, height in re.findall(r"\b(\d+) x (\d+)\b", first):
        if (int(width), int(height)) not in sizes:
            disagree("picture size", f"{width} x {height}", sorted(sizes), "ffprobe")
    length = re.search(r", (\d+\.\d) s\b", first)
    theirs = found.get("format", {}).get("duration")
    if length and theirs and abs(float(length.group(1)) - float(theirs)) > 0.051 + 0.02 * float(theirs):
        disagree("length", length.group(1), theirs, "ffprobe")


# JPEG XL as jxlinfo (libjxl) reads it, OpenEXR as exrheader (OpenEXR) does.
def compare_images(path, first, disagree):
    if first.startswith("JPEG XL image"):
        text = run(["jxlinfo"], path)
        theirs = re.search(r"JPEG XL (?:image|animation), (\d+)x(\d+), .*?(\d+)-bit", text)
        ours = re.search(r"(\d+) x (\d+), (\d+)-bit", first)
        if theirs and (not ours or ours.groups() != theirs.groups()):
            disagree("JPEG XL picture", ours.groups() if ours else None, theirs.groups(), "jxlinfo")
    if first.startswith("OpenEXR image"):
        text = run(["exrheader"], path)
        window = re.search(r"dataWindow \(type box2i\): \((-?\d+) (-?\d+)\) - \((-?\d+) (-?\d+)\)",
                           text)
        channels = len(re.findall(r"^    \S+, ", text, re.M))
        ours = re.search(r", (\d+) x (\d+), (\d+) channels? ", first)
        if window and ours:
            x0, y0, x1, y1 = (int(v) for v in window.groups())
            theirs = (str(x1 - x0 + 1), str(y1 - y0 + 1), str(channels))
            if ours.groups() != theirs:
                disagree("OpenEXR picture", ours.groups(), theirs, "exrheader")


def compare_family(path, lines, disagree):
    described = run(["file", "-b"], path).strip()
    for pattern, word in FAMILIES:
        if re.search(pattern, described) and word.lower() not in lines[0].lower():
            disagree("format", lines[0], described[:80], "file")
            return
    compare_values(path, lines, described, disagree)


# Values an independent reader of the format reads from the same file: for
# a file that file(1) puts in the family, (claim, the tool's command, its
# value in the tool's output, the same value in our first line, and how
# either is written alike). A value either side does not state is skipped.
def engine(text):
    return text.upper().replace(" ", "")


VALUES = [
    (r"^lzip compressed", "original size", ["lzip", "-lv"],
     r"^\s*[\d.]+ \w+\s+\d+\s+\d+\s+(\d+)\s", r"original size (\d+) bytes", str),
    (r"^BitTorrent file", "torrent name", ["transmission-show"], r"^\s*Name: (.*)$",
     r'^BitTorrent metainfo[^,]*, "([^"]*)"', str),
    (r"\bDBF\b|^ESRI Shapefile", "records", ["ogrinfo", "-so", "-al"], r"Feature Count: (\d+)",
     r"(\d+) records? of", str),
    (r"^Microsoft Access Database", "engine", ["mdb-ver"], r"^(JET\d+|ACE\d+)$",
     r"\((?:MDB|ACCDB), ((?:Jet|ACE) \d+)\)", engine),
    (r"^RPM ", "payload", ["rpm", "-qp", "--nosignature", "--qf", "%{PAYLOADFORMAT}\n"],
     r"^(\w+)$", r"^(delta) RPM", lambda v: "delta" if v in ("drpm", "delta") else "not a delta"),
]


def compare_values(path, lines, described, disagree):
    for pattern, claim, command, theirs, mine, alike in VALUES:
        if not re.search(pattern, described):
            continue
        found = re.search(theirs, run(command, path), re.M)
        ours_found = re.search(mine, lines[0])
        if claim == "payload":  # every RPM has one: ours says only when it is a delta
            ours_found = ours_found or re.match("(RPM)", lines[0])
        if found and ours_found and alike(found.group(1)) != alike(ours_found.group(1)):
            disagree(claim, ours_found.group(1), found.group(1), command[0])


# Installers: 7-Zip opens NSIS installers. (The archives behind programs
# are among what files hold, checked below.)
def seven_zip_opens(path):
    """The types 7z opens the file as, outermost first."""
    listing = run(["7z", "l", "-slt", "-p-", path]).split("\n----------\n")[0]
    return [line[7:] for line in listing.splitlines() if line.startswith("Type = ")]


def compare_appended(path, lines, disagree):
    installer = line_with(lines, "installer: ") or ""
    if "NSIS" not in installer:
        return
    types = seven_zip_opens(path)
    if "Nsis" not in types:
        disagree("installer", installer, ", ".join(types) or "nothing", "7z")


def check(scanner, path):
    """The disagreements on one file: (path, claim, ours, theirs, tool)."""
    found = []

    def disagree(claim, mine, theirs, tool):
        found.append((path, claim, str(mine), str(theirs), tool))

    lines = ours(scanner, path)
    if not lines or lines[0].startswith("error:"):
        disagree("scan", lines[0] if lines else "no output", "a scan", "scanner")
        return found
    with open(path, "rb") as f:
        magic = f.read(4)
    if magic in (b"\x7fELF",) + MACHO_MAGICS and any(l.startswith("packed: ") for l in lines):
        PACKED_CLAIMS.append(path)  # said in the summary: none is expected of a system's files
    if magic == b"#!/b":
        compare_gzexe(path, lines, disagree)
    if magic == b"\x7fELF":
        compare_elf(path, lines, disagree)
        compare_elf_built_with(path, lines, disagree)
    elif magic[:2] == b"MZ":
        compare_pe(path, lines, disagree)
        if lines[0].startswith("PE32"):
            compare_pe_built_with(path, lines, disagree)
    elif magic in MACHO_MAGICS:
        compare_macho(path, lines, disagree)
        compare_macho_built_with(path, lines, disagree)
    else:
        compare_family(path, lines, disagree)
        if MEDIA.match(lines[0]):
            compare_media(path, lines[0], disagree)
        compare_images(path, lines[0], disagree)
    compare_appended(path, lines, disagree)
    return found


# What a file holds: each object the scanner's --json lists, carved out of
# the file (or, for a second format of the whole file, the file itself),
# is opened by an independent tool that reads that format; a claim no tool
# confirms is a disagreement.
def confirm_tar(path):
    return run(["tar", "-tf", path]) != ""


def confirm_by_output(command, pattern):
    return lambda path: re.search(pattern, run(command, path)) is not None


def confirm_by_status(command, good=(0,)):
    def confirmed(path):
        try:
            done = subprocess.run(command + [path], capture_output=True, timeout=TIMEOUT)
            return done.returncode in good
        except (OSError, subprocess.TimeoutExpired):
            return False
    return confirmed


def confirm_pe(path):
    script = "import pefile, sys; pefile.PE(sys.argv[1])"
    return confirm_by_status(["/usr/bin/python3", "-c", script])(path) and \
        confirm_by_output(["file", "-b"], r"^PE32")(path)


def confirm_cpio(path):
    with open(path, "rb") as archive:
        try:
            done = subprocess.run(["cpio", "-t", "--quiet"], stdin=archive, capture_output=True,
                                  timeout=TIMEOUT)
        except (OSError, subprocess.TimeoutExpired):
            return False
    return done.returncode == 0


# By the start of the format the scanner names: the tool, and how it says yes.
HOLDS_TOOLS = [
    ("ZIP", "unzip -t", confirm_by_status(["unzip", "-tq"])),
    ("7z", "7z t", confirm_by_status(["7z", "t", "-bso0", "-bsp0"])),
    ("RAR", "7z t", confirm_by_status(["7z", "t", "-bso0", "-bsp0"])),
    ("CAB", "cabextract -t", confirm_by_status(["cabextract", "-q", "-t"])),
    ("gzip", "gzip -t", confirm_by_status(["gzip", "-t"])),
    ("xz", "xz -t", confirm_by_status(["xz", "-t"])),
    ("zstd", "zstd -t", confirm_by_status(["zstd", "-t", "-q"])),
    ("cpio", "cpio -t", confirm_cpio),
    ("tar", "tar -t", confirm_tar),
    ("PNG", "pngtopnm", confirm_by_status(["pngtopnm", "-quiet"])),
    ("JPEG", "jpegtopnm", confirm_by_status(["jpegtopnm", "-quiet"])),
    ("PE32", "pefile", confirm_pe),
    ("ELF", "readelf -h", confirm_by_status(["readelf", "-h"])),
    ("PDF", "qpdf --check", confirm_by_status(["qpdf", "--check"], (0, 3))),
    ("OLE", "7z t", confirm_by_status(["7z", "t", "-bso0", "-bsp0"])),
    ("SQLite", "sqlite3", confirm_by_output(["sqlite3", "-readonly"], r"^ok$")),
    ("X.509", "openssl x509", confirm_by_status(["openssl", "x509", "-inform", "DER", "-noout",
                                                 "-in"])),
    ("PKCS #7", "openssl pkcs7", confirm_by_status(["openssl", "pkcs7", "-inform", "DER",
                                                    "-noout", "-in"])),
    ("ISO 9660", "isoinfo -d", confirm_by_output(["isoinfo", "-d", "-i"], r"Volume id:")),
    ("squashfs", "unsquashfs -s", confirm_by_status(["unsquashfs", "-s"])),
    ("uImage", "mkimage -l", confirm_by_output(["mkimage", "-l"], r"Image Name:")),
    ("device tree", "dtc", confirm_by_status(["dtc", "-q", "-I", "dtb", "-O", "dts", "-o",
                                               "/dev/null"])),
    ("UEFI firmware volume", "7z l", confirm_by_output(["7z", "l"], r"Type = UEFIf")),
    ("Linux kernel (bzImage)", "file",
     confirm_by_output(["file", "-b"], r"^Linux kernel x86 boot executable bzImage")),
]


def carved(path, held):
    """A temporary file of the object's bytes: to its size, else to the end."""
    import tempfile
    with open(path, "rb") as f:
        f.seek(held["offset"])
        data = f.read(held["size"]) if held["size"] is not None else f.read()
    out = tempfile.NamedTemporaryFile(prefix="qvr-held-", delete=False)
    out.write(data)
    out.close()
    return out.name


def confirm_held(path, held):
    """(the tool that confirms it, whether it does)."""
    # sqlite3 takes its statement after the file's name.
    for start, tool, confirmed in HOLDS_TOOLS:
        if not held["format"].startswith(start):
            continue
        target = path if held["also"] else carved(path, held)
        try:
            if start == "SQLite":
                return tool, re.search(r"^ok$", run(["sqlite3", "-readonly", target,
                                                     "pragma integrity_check"]), re.M) is not None
            return tool, confirmed(target)
        finally:
            if target != path:
                os.unlink(target)
    return "no tool", False


def compare_holds(scanner, files, jobs):
    """The disagreements on what the files hold, from one --json run over them."""
    found = []
    listing = "\n".join(files) + "\n"
    try:
        done = subprocess.run(scanner + ["--json", "--jobs=%d" % jobs, "-"], input=listing,
                              capture_output=True, text=True, errors="replace",
                              timeout=TIMEOUT * 60)
    except (OSError, subprocess.TimeoutExpired):
        return [("(all)", "holds", "no output", "a --json run", "scanner")]
    checks = []
    for line in done.stdout.splitlines():
        try:
            scanned = json.loads(line)
        except ValueError:
            continue
        for held in scanned.get("holds", []):
            checks.append((scanned["path"], held))

    def confirm(item):
        path, held = item
        tool, confirmed = confirm_held(path, held)
        text = "%s at 0x%X" % (held["format"], held["offset"])
        return None if confirmed else (path, "holds", text, "not confirmed", tool)

    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        found = [d for d in pool.map(confirm, checks) if d]
    print(f"{len(checks)} objects held, in {len({p for p, _ in checks})} files", file=sys.stderr)
    return found


def explained(disagreement):
    path, claim, mine, theirs, _ = disagreement
    return any(c == claim and p.search(path) and o.search(mine) and t.search(theirs)
               for c, p, o, t in KNOWN)


PROGRAM_MAGICS = (b"\x7fELF", b"MZ") + MACHO_MAGICS


def is_program(path):
    with open(path, "rb") as f:
        head = f.read(4)
    return head.startswith(PROGRAM_MAGICS)


def files_in(paths, limit, programs=()):
    found = []
    for top in programs:
        found += [path for path in files_in([top], 0) if is_program(path)]
    for top in paths:
        if os.path.isfile(top):
            found.append(top)
            continue
        for folder, _, names in os.walk(top):
            for name in sorted(names):
                path = os.path.join(folder, name)
                if os.path.isfile(path) and not os.path.islink(path) and os.path.getsize(path) > 0:
                    found.append(path)
    found = list(dict.fromkeys(found))  # a file named twice is checked once
    return found[:limit] if limit else found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("paths", nargs="*")
    parser.add_argument("--programs", action="append", default=[])
    parser.add_argument("--scanner", default="wine " + os.path.join(ROOT, "build/bin/qvrc.exe"))
    parser.add_argument("--jobs", type=int, default=8)
    parser.add_argument("--limit", type=int, default=0)
    parser.add_argument("--all", action="store_true")
    parser.add_argument("--holds-in", action="append", default=[], metavar="FOLDER",
                        help="also check what the files of FOLDER hold (documents, firmware)")
    args = parser.parse_args()
    scanner = shlex.split(args.scanner)
    files = files_in(args.paths, args.limit, args.programs)
    results = []
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for found in pool.map(lambda path: check(scanner, path), files):
            results.extend(found)
    listed = set(files)
    held = files + [f for f in files_in(args.holds_in, args.limit) if f not in listed]
    results.extend(compare_holds(scanner, held, args.jobs))
    known, unknown = [], []
    for d in results:
        is_known = explained(d)
        (known if is_known else unknown).append(d)
        if args.all or not is_known:
            mark = "explained " if is_known else ""
            print(f"{mark}{d[1]}: {d[0]}: ours {d[2]!r}, {d[4]} {d[3]!r}")
    print(f"{len(files)} files, {len(unknown)} disagreements, {len(known)} explained; "
          f"{len(PACKED_CLAIMS)} ELF or Mach-O files called packed", file=sys.stderr)
    return 1 if unknown else 0


if __name__ == "__main__":
    sys.exit(main())

// Compiled code for virtual machines: Python .pyc, Java class files,
// WebAssembly modules and Android DEX files.
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/data/data.h"
#include "read/layout.h"
#include "read/varint.h"

namespace qvrc {
namespace {

// .pyc: a two-byte magic number that changes with each Python release, then
// "\r\n"; from 3.7 on a flags word, then the source's time and size (or a hash).
struct PycHeader {  // before 3.7; before 3.3 without the size
    Le16 magic;
    char crlf[2];
    Le32 sourceTime, sourceSize;
};
struct PycFlaggedHeader {  // 3.7 on
    Le16 magic;
    char crlf[2];
    Le32 flags, sourceTime, sourceSize;  // or, hash-based, the source's hash
};
static_assert(sizeof(PycHeader) == 12 && offsetof(PycHeader, sourceTime) == 4);
static_assert(sizeof(PycFlaggedHeader) == 16 && offsetof(PycFlaggedHeader, sourceTime) == 8);
constexpr uint32_t PYC_HASH_BASED = 0x1, PYC_CHECK_SOURCE = 0x2;

struct PythonRelease {
    uint16_t first, last;  // the magic numbers of its development and releases
    const char* version;
};

// From CPython's list of magic numbers (Lib/importlib/_bootstrap_external.py).
constexpr PythonRelease PYTHON_RELEASES[] = {
    {20121, 20121, "1.5"}, {50428, 50428, "1.6"}, {50823, 50823, "2.0"}, {60202, 60202, "2.1"},
    {60717, 60717, "2.2"}, {62011, 62021, "2.3"}, {62041, 62061, "2.4"}, {62071, 62131, "2.5"},
    {62151, 62161, "2.6"}, {62171, 62211, "2.7"}, {3000, 3131, "3.0"},   {3141, 3151, "3.1"},
    {3160, 3180, "3.2"},   {3190, 3230, "3.3"},   {3250, 3310, "3.4"},   {3320, 3351, "3.5"},
    {3360, 3379, "3.6"},   {3390, 3394, "3.7"},   {3400, 3413, "3.8"},   {3420, 3425, "3.9"},
    {3430, 3439, "3.10"},  {3450, 3495, "3.11"},  {3500, 3531, "3.12"},  {3550, 3571, "3.13"},
    {3600, 3627, "3.14"},
};
constexpr uint16_t PYC_FLAGS_FROM = 3390;  // 3.7 added the flags word
constexpr uint16_t PYC_SIZE_FROM = 3190;   // 3.3 the source's size
constexpr uint16_t PYTHON_2_MAGIC_FROM = 20000;
constexpr uint64_t PYC_HEADER_PLAIN = offsetof(PycHeader, sourceSize);
constexpr uint64_t PYC_HEADER_SIZED = sizeof(PycHeader);
constexpr uint64_t PYC_HEADER_FLAGGED = sizeof(PycFlaggedHeader);
constexpr uint8_t MARSHAL_CODE = 'c', MARSHAL_REF = 0x80;  // a code object, and one referred to

// Java class file: magic, minor and major version.
constexpr uint32_t CLASS_MAGIC = 0xCAFEBABE;
struct ClassHeader {  // the constant pool's count and its first entry's tag follow
    Be32 magic;
    Be16 minor, major;
};
struct ClassStart {
    ClassHeader header;
    Be16 poolCount;
    uint8_t firstTag;
};
static_assert(sizeof(ClassHeader) == 8 && offsetof(ClassHeader, major) == 6);
static_assert(offsetof(ClassStart, firstTag) == 10 && sizeof(ClassStart) == 11);
constexpr uint16_t CLASS_FIRST_MAJOR = 45, CLASS_LAST_MAJOR = 80;
constexpr uint16_t CLASS_PREVIEW_MINOR = 0xFFFF;
constexpr uint16_t CLASS_POOL_LEAST = 3;  // the count is one more than the entries
constexpr uint8_t CONSTANT_UTF8 = 1, CONSTANT_NAME_AND_TYPE = 12, CONSTANT_METHOD_HANDLE = 15,
                  CONSTANT_PACKAGE = 20;

// WebAssembly: magic, version, then sections of an id and a LEB128 size.
constexpr char WASM_MAGIC[] = "\0asm";
struct WasmHeader {  // the sections follow
    char magic[4];
    Le32 version;
};
static_assert(sizeof(WasmHeader) == 8);
constexpr uint32_t WASM_SECTION_LIMIT = 10000;
// An import: two names of a length byte each, a kind and an index at least;
// an export: one name, a kind and an index.
constexpr uint64_t WASM_SHORTEST_IMPORT = 4, WASM_SHORTEST_EXPORT = 3;
constexpr uint8_t WASM_CUSTOM = 0, WASM_IMPORT = 2, WASM_FUNCTION = 3, WASM_EXPORT = 7,
                  WASM_LAST_ID = 13;

// DEX: "dex\n" and a three-digit version, then the header's counts, in the
// byte order its endian tag gives.
struct DexIds {  // a table's entry count and its offset
    Either32 size, offset;
};
static_assert(sizeof(DexIds) == 8);
struct DexHeader {
    char magic[8];  // "dex\n", three digits, NUL
    Either32 checksum;
    uint8_t signature[20];
    Either32 fileSize, headerSize, endianTag;
    DexIds links;
    Either32 mapOffset;
    DexIds strings, types, prototypes, fields, methods, classes, data;
};
static_assert(offsetof(DexHeader, fileSize) == 32 && offsetof(DexHeader, endianTag) == 40);
static_assert(offsetof(DexHeader, strings) == 56 && offsetof(DexHeader, methods) == 88);
static_assert(offsetof(DexHeader, classes) == 96 && sizeof(DexHeader) == 0x70);
constexpr uint64_t DEX_VERSION = 4, DEX_VERSION_DIGITS = 3;
constexpr uint32_t DEX_ENDIAN_CONSTANT = 0x12345678;

const char* PythonVersion(uint16_t magic) {
    for (const PythonRelease& release : PYTHON_RELEASES)
        if (magic >= release.first && magic <= release.last) return release.version;
    return nullptr;
}

// The header's size by release: 3.7 added a flags word, 3.3 the source size.
uint64_t PycHeaderSize(uint16_t magic) {
    if (magic >= PYC_FLAGS_FROM && magic < PYTHON_2_MAGIC_FROM) return PYC_HEADER_FLAGGED;
    if (magic >= PYC_SIZE_FROM && magic < PYTHON_2_MAGIC_FROM) return PYC_HEADER_SIZED;
    return PYC_HEADER_PLAIN;
}

bool IdentifyPyc(Reader& file, Report& report) {
    PycHeader plain;
    PycFlaggedHeader flaggedHeader;
    file.ReadZeroFilled(0, plain);
    file.ReadZeroFilled(0, flaggedHeader);
    uint16_t magic = plain.magic.Value();
    const char* version = PythonVersion(magic);
    if (!version || std::memcmp(plain.crlf, "\r\n", 2) != 0) return false;
    // Four bytes are a weak magic: what follows the header must be the
    // module's marshalled code object.
    uint64_t header = PycHeaderSize(magic);
    bool flagged = header == PYC_HEADER_FLAGGED;
    if (!file.Has(0, header + 1)) {
        report.Add(LineKind::Format,
                   std::string("likely compiled Python bytecode (.pyc), Python ") + version +
                       ", cut short");
        report.Problem(".pyc header truncated");
        return true;
    }
    uint8_t code = file.U8(header);
    if (code != MARSHAL_CODE && code != (MARSHAL_CODE | MARSHAL_REF)) return false;
    report.Add(LineKind::Format, std::string("compiled Python bytecode (.pyc), Python ") + version);
    uint32_t flags = flagged ? flaggedHeader.flags.Value() : 0;
    if (flags & PYC_HASH_BASED) {
        report.Add(LineKind::Detail, flags & PYC_CHECK_SOURCE
                                         ? "checked against its source by hash"
                                         : "hash-based, not checked against its source");
        return true;
    }
    uint64_t time = flagged ? flaggedHeader.sourceTime.Value() : plain.sourceTime.Value();
    std::string detail = "source modified " + UtcTime(time);
    if (flagged) detail += ", " + Plural(flaggedHeader.sourceSize.Value(), "byte");
    report.Add(LineKind::Detail, detail);
    return true;
}

std::string JavaRelease(uint16_t major) {
    if (major <= 48) return "1." + std::to_string(major - 44);  // 45: 1.1, 48: 1.4
    return std::to_string(major - 44);                          // 49: 5, 52: 8, 65: 21
}

// A class file's constant pool has at least its own class and name, and
// starts with an entry of a known tag.
bool IsConstantTag(uint8_t tag) {
    return (tag >= CONSTANT_UTF8 && tag <= CONSTANT_NAME_AND_TYPE && tag != 2) ||
           (tag >= CONSTANT_METHOD_HANDLE && tag <= CONSTANT_PACKAGE);
}

// Why a file with the class magic is no class file, or empty when it may be one.
std::string ClassHeaderFault(const ClassStart& start, size_t held) {
    uint16_t major = start.header.major.Value();
    if (major < CLASS_FIRST_MAJOR || major > CLASS_LAST_MAJOR)
        return "major version " + std::to_string(major);
    if (held < offsetof(ClassStart, firstTag)) return "";  // cut short: said below
    uint16_t count = start.poolCount.Value();
    if (count < CLASS_POOL_LEAST) return "constant pool of " + Plural(count, "entry");
    if (held == sizeof start && !IsConstantTag(start.firstTag))
        return "constant tag " + std::to_string(start.firstTag);
    return "";
}

bool IdentifyClass(Reader& file, Report& report) {
    ClassStart start;
    size_t held = file.ReadZeroFilled(0, start);
    if (start.header.magic.Value() != CLASS_MAGIC || held < sizeof start.header) return false;
    uint16_t minor = start.header.minor.Value(), major = start.header.major.Value();
    // The magic alone is four bytes, shared with universal binaries: junk
    // behind it is neither a class file nor text.
    if (std::string fault = ClassHeaderFault(start, held); !fault.empty()) {
        report.Add(LineKind::Format, "unknown binary data, " + Plural(file.Size(), "byte"));
        report.Problem("Java class magic without a class file header (" + fault + ")");
        return true;
    }
    std::string line = "Java class file, version " + std::to_string(major) + "." +
                       std::to_string(minor) + " (Java " + JavaRelease(major) + ")";
    if (minor == CLASS_PREVIEW_MINOR) line += ", uses preview features";
    report.Add(LineKind::Format, line);
    if (held < offsetof(ClassStart, firstTag))
        report.Problem("class file truncated after its header");
    return true;
}

// An unsigned LEB128 of at most five bytes, as WebAssembly's 32-bit
// numbers are; false when cut or too long.
bool Leb128(Reader& file, uint64_t& at, uint32_t& value) {
    constexpr size_t WASM_U32_BYTES = 5;
    uint64_t wide = 0;
    if (!DecodeVarint(file, at, wide, WASM_U32_BYTES)) return false;
    value = static_cast<uint32_t>(wide);
    return true;
}

struct WasmCounts {
    uint32_t sections = 0, imports = 0, functions = 0, exports = 0;
    std::vector<std::string> custom;
};

// A section's count of entries, each at least `shortest` bytes of what
// is left of the section; a count that does not fit is a problem, and 0.
uint32_t VectorCount(uint32_t count, uint64_t shortest, uint64_t left, const char* noun,
                     Report& report) {
    if (count <= left / shortest) return count;
    report.Problem(std::string("WebAssembly ") + noun + " count " + std::to_string(count) +
                   " does not fit its section of " + Plural(left, "byte"));
    return 0;
}

void WalkWasm(Reader& file, WasmCounts& counts, Report& report) {
    uint64_t at = sizeof(WasmHeader);
    while (at < file.Size() && counts.sections < WASM_SECTION_LIMIT) {
        uint8_t id = file.U8(at++);
        uint32_t size = 0;
        uint64_t body = at;
        if (id > WASM_LAST_ID || !Leb128(file, body, size)) {
            report.Problem("WebAssembly section header damaged at offset " +
                           std::to_string(at - 1));
            return;
        }
        if (!file.Has(body, size)) {
            report.Problem("WebAssembly section " + std::to_string(id) +
                           " extends past the end of the file");
            return;
        }
        uint64_t inner = body;
        uint32_t value = 0;
        ++counts.sections;
        if (id == WASM_CUSTOM && Leb128(file, inner, value) && inner + value <= body + size)
            counts.custom.push_back(
                FieldText(report.texts, file, inner, value < 40 ? value : 40, 40));
        else if (id == WASM_IMPORT && Leb128(file, inner, value))
            counts.imports =
                VectorCount(value, WASM_SHORTEST_IMPORT, body + size - inner, "import", report);
        else if (id == WASM_FUNCTION && Leb128(file, inner, value))
            counts.functions = VectorCount(value, 1, body + size - inner, "function", report);
        else if (id == WASM_EXPORT && Leb128(file, inner, value))
            counts.exports =
                VectorCount(value, WASM_SHORTEST_EXPORT, body + size - inner, "export", report);
        at = body + size;
    }
}

bool IdentifyWasm(Reader& file, Report& report) {
    WasmHeader header;
    if (!file.Matches(0, WASM_MAGIC, 4) || !file.Read(0, header)) return false;
    uint32_t version = header.version.Value();
    WasmCounts counts;
    WalkWasm(file, counts, report);
    report.Add(LineKind::Format, "WebAssembly binary module, version " + std::to_string(version) +
                                     ", " + Plural(counts.sections, "section"));
    report.Add(LineKind::Detail, Plural(counts.functions, "function") + ", " +
                                     Plural(counts.imports, "import") + ", " +
                                     Plural(counts.exports, "export"));
    if (!counts.custom.empty())
        report.Add(LineKind::CustomSections, JoinLimited(report.texts, counts.custom, 90));
    return true;
}

// One of the header's tables: its count and place, the size of an entry.
struct DexTable {
    DexIds DexHeader::*ids;
    uint64_t entrySize;
    const char* noun;
};
constexpr DexTable DEX_CLASS_TABLE{&DexHeader::classes, 32, "class"};
constexpr DexTable DEX_METHOD_TABLE{&DexHeader::methods, 8, "method"};
constexpr DexTable DEX_STRING_TABLE{&DexHeader::strings, 4, "string"};

// The count as a part of the line, or a problem when its entries cannot
// lie where the header says (behind the header, within the file).
std::string DexCount(Reader& file, const DexHeader& header, const DexTable& table, bool big,
                     Report& report) {
    const DexIds& ids = header.*table.ids;
    uint64_t count = ids.size.Value(big), offset = ids.offset.Value(big);
    if (count == 0 || (offset >= sizeof header && file.Holds(offset, count, table.entrySize)))
        return Plural(count, table.noun);
    report.Problem(std::string("DEX ") + table.noun + " count " + std::to_string(count) +
                   " does not fit the file (" + Plural(table.entrySize, "byte") +
                   " each from offset " + std::to_string(offset) + ")");
    return "";
}

bool IdentifyDex(Reader& file, Report& report) {
    DexHeader header;
    size_t held = file.ReadZeroFilled(0, header);
    if (!file.Matches(0, "dex\n")) return false;
    std::string version =
        FieldBytesText(report.texts, header.magic + DEX_VERSION, DEX_VERSION_DIGITS, 3);
    // As with the class magic: four bytes of mark before junk make neither
    // a DEX file nor text, and the reason is said.
    if (version.size() != 3 || version.find_first_not_of("0123456789") != std::string::npos ||
        header.magic[DEX_VERSION + DEX_VERSION_DIGITS] != 0) {
        std::string shown = Printable(report.texts, std::string(header.magic + DEX_VERSION, 3), 8);
        report.Add(LineKind::Format, "unknown binary data, " + Plural(file.Size(), "byte"));
        report.Problem("DEX magic with a version that is not three digits and a NUL (\"" + shown +
                       "\")");
        return true;
    }
    std::string line = "Dalvik executable (DEX), version " + version;
    if (held < sizeof header) {
        report.Add(LineKind::Format, line);
        report.Problem("DEX header truncated");
        return true;
    }
    bool big = header.endianTag.Value(false) != DEX_ENDIAN_CONSTANT;
    if (big && header.endianTag.Value(true) != DEX_ENDIAN_CONSTANT)
        report.Problem("DEX endian tag unknown");
    for (const DexTable* table : {&DEX_CLASS_TABLE, &DEX_METHOD_TABLE, &DEX_STRING_TABLE})
        if (std::string count = DexCount(file, header, *table, big, report); !count.empty())
            line += ", " + count;
    report.Add(LineKind::Format, line);
    if (header.headerSize.Value(big) != sizeof header) report.Problem("unusual DEX header size");
    uint32_t size = header.fileSize.Value(big);
    if (size > file.Size())
        report.Problem("DEX file is shorter than its stated " + Plural(size, "byte"));
    return true;
}

}  // namespace

bool IdentifyBytecode(Reader& file, Report& report) {
    return IdentifyClass(file, report) || IdentifyWasm(file, report) || IdentifyDex(file, report) ||
           IdentifyPyc(file, report);
}

}  // namespace qvrc

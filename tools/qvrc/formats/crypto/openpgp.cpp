// OpenPGP binary data (keys, signatures, messages): the packets walked from
// the first to the end of the file, every tag known and every length inside
// the file, which is the second sign that a first byte alone cannot give;
// the first packet says what the file is.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "fields/fields.h"
#include "fields/text.h"
#include "formats/crypto/crypto.h"
#include "formats/shared/der.h"
#include "read/layout.h"

namespace qvrc {
namespace {

// Packet numbers as they stand in the header byte. KnownTag accepts the same set and refuses 0, 15
// and 16.
enum Tag : uint8_t {
    PUBLIC_KEY_SESSION = 1,
    SIGNATURE = 2,
    PASSPHRASE_SESSION = 3,
    ONE_PASS_SIGNATURE = 4,
    SECRET_KEY = 5,
    PUBLIC_KEY = 6,
    SECRET_SUBKEY = 7,
    COMPRESSED = 8,
    ENCRYPTED = 9,
    MARKER = 10,
    LITERAL = 11,
    TRUST = 12,
    USER_ID = 13,
    PUBLIC_SUBKEY = 14,
    USER_ATTRIBUTE = 17,
    ENCRYPTED_PROTECTED = 18,
    MODIFICATION_CODE = 19,
    AEAD_ENCRYPTED = 20,
    PADDING = 21,
};
// The top bit is set in every packet header; the next one tells the new header layout from the
// old, which ReadPacket decodes differently.
constexpr uint8_t PACKET_BIT = 0x80, NEW_FORMAT_BIT = 0x40;
// Packet headers and partial-length chunks read at most; so many in order
// are sign enough, and the walk stops there.
constexpr uint64_t WALK_LIMIT = 1000000;
constexpr size_t USER_ID_LIMIT = 60;

// This and the structures below are read straight from file bytes, so their fields must follow
// each other without padding; the size assertions guard that.
struct KeyHeader {  // version 4
    uint8_t version;
    Be32 created;
    uint8_t algorithm;
};
static_assert(sizeof(KeyHeader) == 6);
// The two validDays bytes push the algorithm to offset 7, from offset 5 in KeyHeader. Version and
// creation time are at the same place in both.
struct KeyV3Header {
    uint8_t version;
    Be32 created;
    Be16 validDays;
    uint8_t algorithm;
};
static_assert(sizeof(KeyV3Header) == 8);
struct KeyV5Header {  // versions 5 and 6: the key material's length follows
    KeyHeader header;
    Be32 materialLength;
};
static_assert(sizeof(KeyV5Header) == 10);
struct SignatureHeader {  // version 4 and later
    uint8_t version, type, keyAlgorithm, hashAlgorithm;
};
static_assert(sizeof(SignatureHeader) == 4);
// The type is the third byte here but the second in SignatureHeader, so the version has to be
// known before either is believed. hashedLength covers type and created, 1 + 4 = 5 bytes.
struct SignatureV3Header {
    uint8_t version, hashedLength, type;
    Be32 created;
    uint8_t keyId[8];
    uint8_t keyAlgorithm, hashAlgorithm;
};
static_assert(sizeof(SignatureV3Header) == 17);

struct PublicKeySessionV3 {
    uint8_t version;
    uint8_t keyId[8];
    uint8_t algorithm;
};
static_assert(sizeof(PublicKeySessionV3) == 10);

// For a body sent in partial chunks, length is the span in the file and so includes the length
// bytes between the chunks.
struct Packet {
    uint8_t tag = 0;
    uint64_t body = 0, length = 0;  // where the body starts, and its length
};

// What one walk gathers for the Describe functions. The positions of the first user ID and
// recipient mean something only when the matching count is not zero.
struct Message {
    Packet first;
    uint64_t packets = 0, userIds = 0, subkeys = 0, recipients = 0, passphrases = 0;
    uint64_t firstUserId = 0, firstUserIdLength = 0;
    uint64_t firstRecipient = 0;  // the body of the first public-key session packet
};

bool KnownTag(uint8_t tag) { return (tag >= 1 && tag <= 14) || (tag >= 17 && tag <= 21); }

// A new-format length at `at`; false on a length that does not fit.
bool NewLength(Reader& file, uint64_t& at, uint64_t& length, bool& partial) {
    uint8_t first = file.U8(at);
    // First bytes 224 to 254 announce a chunk of a power of two, with another length after it:
    // 0xE9 is 1 << 9 = 512 bytes. For the two-byte form, C5 FB gives (197 - 192) * 256 + 251 + 192
    // = 1723.
    partial = first >= 224 && first < 255;
    if (first < 192)
        length = first, at += 1;
    else if (first < 224)
        length = (uint64_t(first - 192) << 8) + file.U8(at + 1) + 192, at += 2;
    else if (first == 255)
        length = file.U32(at + 1, true), at += 5;
    else
        length = uint64_t(1) << (first & 0x1F), at += 1;
    // This covers the length bytes alone; whether the body fits is for ReadPacket to check.
    return at <= file.Size();
}

// The packet at `at`, its body's chunks (partial lengths) followed to the end.
enum class Walked { Bad, Good, LimitReached };

// Reads one header and finds where the packet ends. packet and next may be used only after Good.
// steps is shared with WalkPackets, so packets and partial chunks draw on one limit and a long
// chain of tiny chunks cannot run on without end.
Walked ReadPacket(Reader& file, uint64_t at, Packet& packet, uint64_t& next, uint64_t& steps) {
    uint8_t header = file.U8(at);
    if (!(header & PACKET_BIT)) return Walked::Bad;
    bool partial = false;
    uint64_t length = 0;
    packet.body = at + 1;
    if (header & NEW_FORMAT_BIT) {
        packet.tag = header & 0x3F;
        if (!NewLength(file, packet.body, length, partial)) return Walked::Bad;
    } else {
        // The old header has four tag bits and two for the kind of length. 0x99 is tag 6, a public
        // key, with type 1, a two-byte length.
        packet.tag = (header >> 2) & 0x0F;
        uint8_t type = header & 3;
        // Type 3 gives no length: the body runs to the end of the file. The min keeps the
        // subtraction from wrapping.
        if (type == 3)
            length = file.Size() - std::min(file.Size(), packet.body);
        else
            length = type == 0   ? file.U8(packet.body)
                     : type == 1 ? file.U16(packet.body, true)
                                 : file.U32(packet.body, true);
        // Must follow the reading of the length, which sits where body pointed until now; body
        // then moves past its 1, 2 or 4 bytes.
        packet.body += type == 3 ? 0 : type == 0 ? 1 : type == 1 ? 2 : 4;
    }
    uint64_t end = packet.body + length;
    // Each partial chunk is followed by another length, and the first that is not partial ends the
    // body. NewLength moves end past the length bytes, then the chunk is added. With chunks of 2
    // and 3 bytes, end goes from body + 2 to body + 3 to body + 6.
    while (partial) {
        if (++steps > WALK_LIMIT) return Walked::LimitReached;
        if (end > file.Size() || !NewLength(file, end, length, partial)) return Walked::Bad;
        end += length;
    }
    packet.length = end - packet.body;
    next = end;
    // A packet may end exactly at the end of the file but not beyond it, and an unknown tag spoils
    // the whole walk.
    return KnownTag(packet.tag) && end <= file.Size() ? Walked::Good : Walked::Bad;
}

// Fills message from the start of the file onward. One bad packet rejects the file, while reaching
// the limit keeps what was counted so far, provided at least one packet was completed.
bool WalkPackets(Reader& file, Message& message) {
    uint64_t at = 0, next = 0, steps = 0;
    Packet packet;
    while (at < file.Size() && ++steps <= WALK_LIMIT) {
        Walked walked = ReadPacket(file, at, packet, next, steps);
        if (walked == Walked::Bad) return false;
        if (walked == Walked::LimitReached) break;
        // The first packet decides what the file is, but a marker packet says nothing, so it is
        // replaced by the one after it. The count goes up on every pass because it is on the left
        // of the ||.
        if (message.packets++ == 0 || message.first.tag == MARKER) message.first = packet;
        // The tag test stands first so that the count rises for user IDs alone; the position is
        // stored for the first of them.
        if (packet.tag == USER_ID && message.userIds++ == 0)
            message.firstUserId = packet.body, message.firstUserIdLength = packet.length;
        message.subkeys += packet.tag == PUBLIC_SUBKEY || packet.tag == SECRET_SUBKEY;
        if (packet.tag == PUBLIC_KEY_SESSION && message.recipients++ == 0)
            message.firstRecipient = packet.body;
        message.passphrases += packet.tag == PASSPHRASE_SESSION;
        at = next;
    }
    return message.packets > 0;
}

// The null result for an unlisted number also serves the Describe functions as a check that the
// bytes are really OpenPGP.
const char* KeyAlgorithm(uint8_t algorithm) {
    switch (algorithm) {
        case 1:
        case 2:
        case 3:
            return "RSA";
        case 16:
            return "Elgamal";
        case 17:
            return "DSA";
        case 18:
            return "ECDH";
        case 19:
            return "ECDSA";
        case 22:
            return "EdDSA";
        case 25:
            return "X25519";
        case 26:
            return "X448";
        case 27:
            return "Ed25519";
        case 28:
            return "Ed448";
        default:
            return nullptr;
    }
}

const char* HashAlgorithm(uint8_t algorithm) {
    switch (algorithm) {
        case 1:
            return "MD5";
        case 2:
            return "SHA-1";
        case 3:
            return "RIPEMD-160";
        case 8:
            return "SHA-256";
        case 9:
            return "SHA-384";
        case 10:
            return "SHA-512";
        case 11:
            return "SHA-224";
        case 12:
            return "SHA3-256";
        case 14:
            return "SHA3-512";
        default:
            return nullptr;
    }
}

// Curves by the object identifiers that keys carry (RFC 6637, RFC 9580).
std::string CurveName(const std::string& oid) {
    if (oid == "1.2.840.10045.3.1.7") return "P-256";
    if (oid == "1.3.132.0.34") return "P-384";
    if (oid == "1.3.132.0.35") return "P-521";
    if (oid == "1.3.6.1.4.1.11591.15.1") return "Ed25519";
    if (oid == "1.3.6.1.4.1.3029.1.5.1") return "Curve25519";
    return "curve " + oid;
}

// "RSA 3072-bit", "EdDSA Ed25519": the first number's size or the curve.
std::string KeySize(Reader& file, uint64_t material, uint8_t algorithm, uint64_t end) {
    // The algorithm must be one KeyAlgorithm knows, as a string cannot be built from null;
    // DescribeKey checks this before calling.
    std::string name = KeyAlgorithm(algorithm);
    // These keys begin with a number stored as a two-byte bit count and then its bytes. 3072 bits
    // need (3072 + 7) / 8 = 384 bytes, and the size is named only if they fit before the packet's
    // end.
    if (algorithm <= 3 || algorithm == 16 || algorithm == 17) {
        uint16_t bits = file.U16(material, true);
        if (material + 2 + (bits + 7) / 8 > end) return name;
        return name + " " + std::to_string(bits) + "-bit";
    }
    if (algorithm == 18 || algorithm == 19 || algorithm == 22) {
        uint8_t length = file.U8(material);
        std::vector<uint8_t> oid = file.Block(material + 1, length);
        // Lengths 0 and 0xFF are reserved and name no curve. A short block or one past the
        // packet's end leaves the plain algorithm name.
        if (length == 0 || length == 0xFF || material + 1 + length > end || oid.size() != length)
            return name;
        return name + " " + CurveName(Der(oid.data(), oid.size()).OidText());
    }
    // The remaining algorithms have a fixed curve, which their name already says.
    return name;
}

std::string DescribeKey(Reader& file, const Message& m, Report& report) {
    KeyHeader key;
    // Version 2, written by PGP 2.5 and before, is laid out as version 3.
    if (!file.Read(m.first.body, key) || key.version < 2 || key.version > 6) return "";
    KeyV3Header v3;
    // Old keys are read a second time from the same place under the longer layout, for the
    // algorithm and the start of the key material.
    bool old = key.version <= 3 && file.Read(m.first.body, v3);
    uint8_t algorithm = old ? v3.algorithm : key.algorithm;
    if (!KeyAlgorithm(algorithm)) return "";
    // The key material starts 8 bytes into the body for versions 2 and 3, 6 for version 4 and 10
    // for versions 5 and 6.
    uint64_t material = m.first.body + (old                ? sizeof(KeyV3Header)
                                        : key.version == 4 ? sizeof(KeyHeader)
                                                           : sizeof(KeyV5Header));
    std::string line =
        std::string(m.first.tag == SECRET_KEY ? "OpenPGP secret key" : "OpenPGP public key") +
        ", version " + std::to_string(key.version) + ", " +
        KeySize(file, material, algorithm, m.first.body + m.first.length) + ", " +
        Plural(m.userIds, "user ID") + ", " + Plural(m.subkeys, "subkey");
    if (m.userIds)
        report.Add(LineKind::Detail,
                   "user ID: " + Quoted(FieldText(report.texts, file, m.firstUserId,
                                                  m.firstUserIdLength, USER_ID_LIMIT)));
    report.Add(LineKind::Detail, "created " + UtcTime(key.created.Value()));
    return line;
}

std::string SignatureKind(uint8_t type) {
    switch (type) {
        case 0x00:
            return "of a binary document";
        case 0x01:
            return "of a text document";
        case 0x02:
            return "standalone";
        case 0x10:
        case 0x11:
        case 0x12:
        case 0x13:
            return "certifying a user ID";
        case 0x18:
            return "binding a subkey";
        case 0x20:
            return "revoking a key";
        case 0x28:
            return "revoking a subkey";
        default:
            return "of type " + Hex(type);
    }
}

// Reads the short header first to learn the version, then the older layout if that calls for it. A
// version 2 or 3 signature whose hashed length is not 5 falls through to the range test and is
// refused there.
std::string DescribeSignature(Reader& file, const Message& m) {
    SignatureHeader v4;
    SignatureV3Header v3;
    if (!file.Read(m.first.body, v4)) return "";
    uint8_t version = v4.version, type = v4.type, key = v4.keyAlgorithm, hash = v4.hashAlgorithm;
    if ((version == 2 || version == 3) && file.Read(m.first.body, v3) && v3.hashedLength == 5)
        type = v3.type, key = v3.keyAlgorithm, hash = v3.hashAlgorithm;
    else if (version < 4 || version > 6)
        return "";
    // Both numbers must be known; besides filtering chance matches, this keeps null out of the
    // line built below.
    if (!KeyAlgorithm(key) || !HashAlgorithm(hash)) return "";
    std::string line = "OpenPGP signature, version " + std::to_string(version) + ", " +
                       SignatureKind(type) + ", " + KeyAlgorithm(key) + " with " +
                       HashAlgorithm(hash);
    if (m.packets > 1) line += ", " + Plural(m.packets, "packet");
    return line;
}

// A compressed packet's body begins as its method's stream does: a
// deflate block type that exists, a zlib header whose check holds, "BZh",
// or, stored, another packet.
bool CompressedStreamStarts(Reader& file, uint64_t body, uint8_t method) {
    constexpr uint8_t DEFLATE_RESERVED_BLOCK = 3, ZLIB_DEFLATE = 8, ZLIB_CHECK = 31;
    // The body's first byte is the method, so the stream begins one byte later.
    uint8_t first = file.U8(body + 1), second = file.U8(body + 2);
    switch (method) {
        case 0:
            return (first & PACKET_BIT) != 0;
        case 1:
            // Bit 0 of a deflate block marks the last block and the next two bits are its type,
            // hence the shift by one.
            return ((first >> 1) & 3) != DEFLATE_RESERVED_BLOCK;
        case 2:
            // The two header bytes, read as one big-endian number, must divide by 31: 78 9C is
            // 30876 = 31 * 996.
            return (first & 0x0F) == ZLIB_DEFLATE && (first << 8 | second) % ZLIB_CHECK == 0;
        case 3:
            return file.Matches(body + 1, "BZh");
        default:
            return false;
    }
}

std::string DescribeEncrypted(Reader& file, const Message& m) {
    uint8_t version = file.U8(m.first.body);
    // The allowed versions depend on the packet: 3 or 6 for a public-key session, 4 to 6 for a
    // passphrase session.
    if (m.first.tag == PUBLIC_KEY_SESSION ? version != 3 && version != 6
                                          : version < 4 || version > 6)
        return "";
    std::string line = "OpenPGP encrypted message";
    if (m.recipients) {
        line += ", " + Plural(m.recipients, "recipient");
        PublicKeySessionV3 session;
        const char* algorithm =
            file.Read(m.firstRecipient, session) ? KeyAlgorithm(session.algorithm) : nullptr;
        // The algorithm's offset holds for version 3 only, so for other versions the count of
        // recipients stands alone. With several recipients the text says that it speaks of the
        // first.
        if (session.version == 3 && algorithm)
            line += (m.recipients == 1 ? " (" : " (the first ") + std::string(algorithm) + ")";
    }
    if (m.passphrases) line += ", " + Plural(m.passphrases, "passphrase");
    return line;
}

std::string DescribeMessage(Reader& file, const Message& m) {
    // Indexed by the method byte; the test for first > 3 in the COMPRESSED case must stay ahead of
    // that use.
    static const char* const METHODS[] = {"stored", "ZIP", "ZLIB", "BZip2"};
    uint8_t first = file.U8(m.first.body);
    switch (m.first.tag) {
        case PUBLIC_KEY_SESSION:
        case PASSPHRASE_SESSION:
            return DescribeEncrypted(file, m);
        case COMPRESSED:
            if (first > 3 || !CompressedStreamStarts(file, m.first.body, first)) return "";
            return std::string("OpenPGP compressed data, ") + METHODS[first];
        case ONE_PASS_SIGNATURE:
            return first == 3 || first == 6 ? "OpenPGP signed message" : "";
        case LITERAL:
            // A literal packet starts with a letter or digit for its data format. A zero byte is
            // not found, since the search does not include the string's terminator.
            return std::string("btu1ml").find(static_cast<char>(first)) != std::string::npos
                       ? "OpenPGP literal data"
                       : "";
        // Any other packet in front, such as a user ID or a subkey, does not begin a file of these
        // kinds.
        default:
            return "";
    }
}

}  // namespace

bool IdentifyOpenPgp(Reader& file, Report& report) {
    // A cheap look at one byte spares most other files the walk.
    if (!(file.U8(0) & PACKET_BIT)) return false;
    Message message;
    if (!WalkPackets(file, message)) return false;
    // Details are gathered apart, so that the format line can go into the report before them and a
    // refusal adds nothing.
    Report found(report.texts);
    std::string line;
    uint8_t tag = message.first.tag;
    if (tag == PUBLIC_KEY || tag == SECRET_KEY)
        line = DescribeKey(file, message, found);
    else if (tag == SIGNATURE)
        line = DescribeSignature(file, message);
    else
        line = DescribeMessage(file, message);
    if (line.empty()) return false;
    report.Add(LineKind::Format, line);
    report.Append(found);
    return true;
}

}  // namespace qvrc

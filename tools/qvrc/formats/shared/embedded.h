// What the search for other files inside a file asks of a family: whether
// the bytes from a place on are one whole object of its format, as that
// format's own structure proves it (a checksum that holds, a directory that
// agrees with its entries, a stream walked to its end), and what it is in a
// few words. A prover reads the object from its first byte, through a view
// of the file from there to the file's end, and reports nothing: bytes that
// are not of its format are no fault of the file's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "read/reader.h"

namespace qvrc {

struct ObjectProof {
    std::string format;      // how the holds: line names it: "ZIP", "PE32 DLL"
    std::string detail;      // "3 entries", "64 x 64"; empty when there is nothing to add
    bool sized = false;      // its structure gives its extent:
    uint64_t size = 0;       // its bytes from its first
    bool wholeFile = false;  // a reader of the format takes the whole file as this object
};

// Marks that end an object, gathered by the same search, so that a prover
// need not read forward through the file to find its end.
enum class EndMark { ZipEnd, PdfEnd };

class ProofContext {
public:
    ProofContext(uint64_t start, uint64_t fileSize, uint64_t dataLimit)
        : start(start), fileSize(fileSize), dataLimit(dataLimit) {}
    virtual ~ProofContext() = default;

    const uint64_t start;     // the object's first byte in the file
    const uint64_t fileSize;  // the file's size
    // Bytes of an object's data a proof may read whole (a stream decoded,
    // a payload's CRC): at most PROOF_WALK_LIMIT, none where the scan
    // reads no more than its parsers do.
    const uint64_t dataLimit;

    // The places of `kind`'s marks from `from` on (offsets in the object,
    // as the prover reads it), in order, at most `limit`.
    virtual std::vector<uint64_t> EndMarks(EndMark kind, uint64_t from, size_t limit) const = 0;
    // False once the time for proving is spent: a walk then stops, unproved.
    virtual bool TimeLeft() const = 0;
};

// True, with what it is, when `object` starts with a whole object of the
// prover's format.
using ProveFunction = bool (*)(Reader& object, const ProofContext& context, ObjectProof& proof);
// False when the `available` bytes from a mark's first (what the search has
// at hand) already show that no object of the format starts there; true
// when they do not, or do not reach far enough to tell.
using QuickCheck = bool (*)(const uint8_t* mark, size_t available);

// Bytes a walk goes through of one object at most: an object larger than
// this is not proved by walking it.
constexpr uint64_t PROOF_WALK_LIMIT = uint64_t(64) << 20;

}  // namespace qvrc

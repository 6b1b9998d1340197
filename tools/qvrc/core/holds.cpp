#include "core/holds.h"

#include <algorithm>

#include "measure/entropy.h"
#include "read/range_source.h"

namespace qvrc {
namespace {

using Clock = std::chrono::steady_clock;

class Context : public ProofContext {
public:
    Context(uint64_t start, uint64_t fileSize, uint64_t dataLimit, const EndMarkPlaces& ends,
            Clock::time_point deadline)
        : ProofContext(start, fileSize, dataLimit), ends_(ends), deadline_(deadline) {}

    std::vector<uint64_t> EndMarks(EndMark kind, uint64_t from, size_t limit) const override {
        const std::vector<uint64_t>& places = ends_.byKind[size_t(kind)];
        std::vector<uint64_t> found;
        for (auto at = std::lower_bound(places.begin(), places.end(), start + from);
             at != places.end() && found.size() < limit; ++at)
            found.push_back(*at - start);
        return found;
    }
    bool TimeLeft() const override { return Clock::now() < deadline_; }

private:
    const EndMarkPlaces& ends_;
    Clock::time_point deadline_;
};

bool MarkAt(Reader& file, const EmbeddedFormat& row, uint64_t start) {
    return file.Matches(start + row.distance, row.mark.data(), row.mark.size());
}

// A proof reads an object's header, not much more: a small window.
constexpr size_t PROOF_WINDOW = 4096;

// The object `row` proves at `start`, through a view from there to the end.
bool ProveAt(ByteSource& file, const EmbeddedFormat& row, uint64_t start, const Context& context,
             ObjectProof& proof) {
    RangeSource view(file, start, file.Size() - start);
    Reader object(view, PROOF_WINDOW);
    return row.prove(object, context, proof) && (!proof.sized || proof.size > 0);
}

// Where the first object whose mark lies at the file's start ends, if its
// structure says; the whole file when its end is not known, or when no mark
// lies there at all, or the time ran out: what a format keeps inside itself
// is its own. False when a mark lies there and no proof holds, perhaps for
// want of `ends`.
bool OwnEnd(ByteSource& file, uint64_t dataLimit, const EndMarkPlaces& ends,
            Clock::time_point deadline, uint64_t& own, bool& timedOut) {
    Reader reader(file, PROOF_WINDOW);
    own = file.Size();
    bool marked = false;
    for (size_t i = 0; i < EMBEDDED_FORMAT_COUNT; ++i) {
        const EmbeddedFormat& row = EMBEDDED_FORMATS[i];
        if (!MarkAt(reader, row, 0)) continue;
        marked = true;
        Context context(0, file.Size(), dataLimit, ends, deadline);
        ObjectProof proof;
        if (ProveAt(file, row, 0, context, proof)) {
            if (proof.sized) own = std::min(proof.size, file.Size());
            return true;
        }
        if (!context.TimeLeft()) return timedOut = true;
    }
    return !marked;
}

// The first line names the format already (a PDF after other bytes).
bool AlreadyNamed(const std::string& firstLine, const std::string& format) {
    return firstLine.rfind(format, 0) == 0;
}

EmbeddedObject ObjectOf(uint64_t start, const ObjectProof& proof) {
    EmbeddedObject object;
    object.offset = start;
    if (proof.sized) object.size = proof.size;
    object.format = proof.format;
    object.detail = proof.detail;
    object.also = proof.wholeFile;
    return object;
}

// "Also" claims first, then the objects in the order of their places.
void Order(std::vector<EmbeddedObject>& objects) {
    std::stable_sort(objects.begin(), objects.end(),
                     [](const EmbeddedObject& a, const EmbeddedObject& b) {
                         return a.also != b.also ? a.also : a.offset < b.offset;
                     });
}

}  // namespace

HoldsSearch::HoldsSearch(ByteSource& file, Contents contents, bool pass, uint32_t budgetMs)
    : size_(file.Size()),
      dataLimit_(pass || file.Size() <= WHOLE_READ_MAX ? PROOF_WALK_LIMIT : 0),
      ownProofMs_(std::min(HOLDS_OWN_PROOF_MS, budgetMs / 8)),
      proofMs_(std::min(HOLDS_PROOF_MS, budgetMs / 5)),
      passBudgetMs_(budgetMs - ownProofMs_ - proofMs_) {
    if (contents == Contents::Own) {
        EndMarkPlaces none;
        Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ownProofMs_);
        ownPending_ = !OwnEnd(file, dataLimit_, none, deadline, own_, ownTimedOut_);
        if (ownPending_) own_ = 0;  // searched whole, and proved again with the marks found
    }
    if (own_ < size_) search_ = std::make_unique<MarkSearch>(own_);
    // The pass begins now: what it leaves of its time, the proofs may take.
    if (pass) passEnds_ = Clock::now() + std::chrono::milliseconds(passBudgetMs_);
}

SpanVisitor* HoldsSearch::Visitor() { return search_.get(); }

void HoldsSearch::SearchKept(ByteCache& cache) {
    if (!search_) return;
    cache.KeepRest();  // a small file is searched whole
    cache.VisitKept(*search_, READ_BLOCK);
}

HeldObjects HoldsSearch::Prove(ByteSource& file, const std::string& firstLine, bool passTimedOut) {
    HeldObjects holds;
    holds.fileSize = size_;
    holds.own = own_;
    holds.timedOut = passTimedOut || ownTimedOut_;
    if (!search_) return holds;
    search_->SearchJoins();
    holds.searched = search_->Searched();
    EndMarkPlaces ends;
    for (size_t k = 0; k < END_MARK_COUNT; ++k)
        ends.byKind[k] = search_->EndMarks(END_MARKS[k].kind);
    Clock::time_point deadline =
        std::max(Clock::now(), passEnds_) + std::chrono::milliseconds(proofMs_);
    if (ownPending_) OwnEnd(file, dataLimit_, ends, deadline, own_, holds.timedOut);
    holds.own = own_;
    holds.overfull = search_->Overfull(own_);
    ProveHits(file, ends, deadline, firstLine, holds);
    Order(holds.objects);
    return holds;
}

// Each hit after the file's own object and outside every object kept
// before it, in the order of their places, while the time lasts.
void HoldsSearch::ProveHits(ByteSource& file, const EndMarkPlaces& ends,
                            std::chrono::steady_clock::time_point deadline,
                            const std::string& firstLine, HeldObjects& holds) const {
    uint64_t coveredTo = own_, lastStart = UINT64_MAX;
    for (const MarkHit& hit : search_->Hits()) {
        if (hit.start < coveredTo || hit.start == lastStart) continue;
        const EmbeddedFormat& row = EMBEDDED_FORMATS[hit.row];
        Context context(hit.start, size_, dataLimit_, ends, deadline);
        ObjectProof proof;
        if (!context.TimeLeft() || !ProveAt(file, row, hit.start, context, proof)) {
            if (context.TimeLeft()) continue;
            holds.timedOut = true;  // a walk cut short proves nothing; nor do the marks after it
            return;
        }
        if (proof.wholeFile && AlreadyNamed(firstLine, proof.format)) continue;
        lastStart = hit.start;
        holds.objects.push_back(ObjectOf(hit.start, proof));
        if (proof.sized && !proof.wholeFile)
            coveredTo = std::max(coveredTo, hit.start + proof.size);
    }
}

}  // namespace qvrc

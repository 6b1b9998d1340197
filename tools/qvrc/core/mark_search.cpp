/*
 * Finds where embedded objects might start, in one search for all marks at once, and gathers the
 * places for HoldsSearch to prove. Visit searches each span alone and keeps its edge bytes;
 * SearchJoins, called once after the last Visit, finds the marks cut by a span's end, and a second
 * call would add them again. Only then are Hits, EndMarks and Overfull complete. The searching
 * itself runs outside lock_, which guards the results the calls share.
 */
#include "core/mark_search.h"

#include <algorithm>

#include "read/multi_search.h"

namespace qvrc {
namespace {

// What a literal of the search stands for: a row's mark, or an end mark.
struct Target {
    bool end;
    uint32_t index;  // in EMBEDDED_FORMATS or END_MARKS
};

struct MarkTable {
    MultiSearch search;
    // Rows with the same bytes, as the three X.509 ones, can stand behind one literal and differ
    // only in distance.
    std::vector<std::vector<Target>> targets;  // by literal
    size_t longest = 0;
};

void AddMark(MarkTable& table, std::string_view mark, Target target) {
    size_t literal = table.search.Add(reinterpret_cast<const uint8_t*>(mark.data()), mark.size());
    if (literal >= table.targets.size()) table.targets.resize(literal + 1);
    table.targets[literal].push_back(target);
    table.longest = std::max(table.longest, mark.size());
}

// Built once, read by every thread at once.
const MarkTable& Table() {
    static const MarkTable table = [] {
        MarkTable built;
        for (uint32_t i = 0; i < EMBEDDED_FORMAT_COUNT; ++i)
            AddMark(built, EMBEDDED_FORMATS[i].mark, {false, i});
        for (uint32_t i = 0; i < END_MARK_COUNT; ++i) AddMark(built, END_MARKS[i].mark, {true, i});
        built.search.Finish();
        return built;
    }();
    return table;
}

}  // namespace

// A mark counts only if it begins ahead of `before` and ends past `after`, both file offsets.
// Visit passes 0 and UINT64_MAX to take all; SearchJoins passes the join twice, which leaves just
// the marks that straddle it.
MarkSearch::Found MarkSearch::Search(uint64_t offset, const uint8_t* bytes, size_t count,
                                     uint64_t after, uint64_t before) const {
    const MarkTable& table = Table();
    Found found;
    auto seen = [&](size_t literal, size_t at) {
        uint64_t place = offset + at;
        const std::vector<Target>& targets = table.targets[literal];
        const Target& first = targets.front();  // the targets of a literal share its bytes
        size_t length = first.end ? END_MARKS[first.index].mark.size()
                                  : EMBEDDED_FORMATS[first.index].mark.size();
        if (place >= before || place + length <= after) return true;
        for (const Target& target : targets) {
            if (target.end) {
                if (place >= ownEnd_) found.ends.push_back({END_MARKS[target.index].kind, place});
                continue;
            }
            const EmbeddedFormat& row = EMBEDDED_FORMATS[target.index];
            // The subtraction below would wrap: "ustar" at 100 has no room for the 257 bytes ahead
            // of it, while at 1257 it gives start 1000.
            if (place < row.distance) continue;
            uint64_t start = place - row.distance;
            // An object at 0 is the file itself, not one held in it, so it is dropped even when
            // ownEnd_ is 0.
            if (start == 0 || start < ownEnd_) continue;
            if (row.quick && !row.quick(bytes + at, count - at)) continue;
            found.hits.push_back({start, target.index});
        }
        return true;
    };
    table.search.Run(bytes, count, seen, [] { return true; });
    return found;
}

void MarkSearch::Keep(const Found& found, uint64_t spanEnd) {
    // Counted afresh for each call, while HITS_MAX bounds the whole search.
    std::vector<size_t> perRow(EMBEDDED_FORMAT_COUNT);
    bool overflow = false;
    std::lock_guard<std::mutex> guard(lock_);
    for (const MarkHit& hit : found.hits) {
        if (perRow[hit.row] >= HITS_PER_SPAN_ROW_MAX || hits_.size() >= HITS_MAX) {
            overflow = true;
            continue;
        }
        ++perRow[hit.row];
        hits_.push_back(hit);
    }
    for (const auto& [kind, place] : found.ends) {
        std::vector<uint64_t>& places = ends_[size_t(kind)];
        if (places.size() >= END_MARKS_MAX)
            overflow = true;
        else
            places.push_back(place);
    }
    // Remembers how far into the file marks were dropped, for Overfull to compare.
    if (overflow) overflowEnd_ = std::max(overflowEnd_, spanEnd);
}

void MarkSearch::Visit(uint64_t offset, const uint8_t* bytes, size_t count) {
    Found found = Search(offset, bytes, count, 0, UINT64_MAX);
    Keep(found, offset + count);
    // A mark across a join has at least one byte on each side, so one byte less than the longest
    // mark is enough: 15 for SQLite's 16. A shorter span is kept whole, as head and as tail.
    size_t reach = std::min(Table().longest - 1, count);
    Span span{offset, count, std::vector<uint8_t>(bytes, bytes + reach),
              std::vector<uint8_t>(bytes + count - reach, bytes + count)};
    std::lock_guard<std::mutex> guard(lock_);
    spans_.push_back(std::move(span));
}

// Each span was searched alone: a mark that begins in one and ends in the
// next is found here, in the bytes either side of their join.
void MarkSearch::SearchJoins() {
    std::vector<std::pair<Found, uint64_t>> joins;  // and where the bytes searched end
    {
        std::lock_guard<std::mutex> guard(lock_);
        std::sort(spans_.begin(), spans_.end(),
                  [](const Span& a, const Span& b) { return a.offset < b.offset; });
        for (size_t i = 1; i < spans_.size(); ++i) {
            const Span &before = spans_[i - 1], &after = spans_[i];
            uint64_t join = after.offset;
            // Bytes that do not meet in the file must not be put together, or a mark could appear
            // that is not there.
            if (before.offset + before.size != join) continue;
            std::vector<uint8_t> bytes = before.tail;
            bytes.insert(bytes.end(), after.head.begin(), after.head.end());
            // With a join at 4096 and a tail of 15 bytes this is 4081, so index 10 of the buffer
            // is place 4091.
            uint64_t from = join - before.tail.size();
            joins.push_back(
                {Search(from, bytes.data(), bytes.size(), join, join), from + bytes.size()});
        }
    }
    // Keep takes lock_ itself, and a std::mutex must not be locked twice by one thread, so this
    // waits until the block above has released it.
    for (const auto& [found, end] : joins) Keep(found, end);
}

std::vector<MarkHit> MarkSearch::Hits() const {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<MarkHit> hits = hits_;
    // At equal starts the table's order decides which row is proved first.
    std::sort(hits.begin(), hits.end(), [](const MarkHit& a, const MarkHit& b) {
        return a.start != b.start ? a.start < b.start : a.row < b.row;
    });
    return hits;
}

std::vector<uint64_t> MarkSearch::EndMarks(EndMark kind) const {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<uint64_t> places = ends_[size_t(kind)];
    // Sorted because the proofs' Context looks places up by binary search.
    std::sort(places.begin(), places.end());
    return places;
}

// Marks dropped from spans that end by `from` do not matter: the caller passes the end of the
// file's own object, inside which no hit is proved.
bool MarkSearch::Overfull(uint64_t from) const {
    std::lock_guard<std::mutex> guard(lock_);
    return overflowEnd_ > from;
}

uint64_t MarkSearch::Searched() const {
    std::lock_guard<std::mutex> guard(lock_);
    uint64_t bytes = 0;
    for (const Span& span : spans_) bytes += span.size;
    return bytes;
}

}  // namespace qvrc

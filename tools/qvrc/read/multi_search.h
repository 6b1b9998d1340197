// Many literals found in one pass over the bytes (Aho-Corasick): the time
// is linear in the bytes searched plus the occurrences reported, however
// many literals there are and however they overlap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "read/pair_set.h"

namespace qvrc {

class MultiSearch {
public:
    MultiSearch();

    // Adds a literal of at least one byte and returns its number; the same
    // bytes added again get the same number. Only before Finish.
    size_t Add(const uint8_t* bytes, size_t count);
    // Links the literals for searching; Run may follow.
    void Finish();
    size_t LiteralCount() const { return literals_; }

    // Calls `found(literal, start)` for every occurrence in `data`, in the
    // order in which the occurrences end (literals ending at the same byte
    // longest first), until it returns false. `goOn()` is asked after
    // every CHECK_EVERY bytes; the search ends when it says false.
    template <typename Found, typename GoOn>
    void Run(const uint8_t* data, size_t count, Found found, GoOn goOn) const {
        Part part;
        RunPart(part, data, count, found, goOn);
    }

    // Where a search over bytes that come in parts stands between them.
    class Part {
        friend class MultiSearch;
        uint32_t state = ROOT;
        size_t base = 0;  // where the next part starts, from the first byte of the first
    };

    // Searches the next part of the bytes, each occurrence's start counted
    // from the first byte of the first part, an occurrence that began in an
    // earlier part too; false when `found` or `goOn` ended the search.
    template <typename Found, typename GoOn>
    bool RunPart(Part& part, const uint8_t* data, size_t count, Found found, GoOn goOn) const {
        uint32_t state = part.state;
        RootSkip skip(*this, data, count);
        for (size_t chunk = 0; chunk < count; chunk += CHECK_EVERY) {
            if (chunk > 0 && !goOn()) return false;
            size_t end = count - chunk > CHECK_EVERY ? chunk + CHECK_EVERY : count;
            for (size_t i = chunk; i < end; ++i) {
                // At the root no literal is under way: the bytes that start
                // none are passed at the byte search's pace.
                if (state == ROOT && (i = skip.From(i, end)) == end) break;
                state = Next(state, data[i]);
                uint32_t s = states_[state].literal != NONE ? state : states_[state].outputLink;
                for (; s != NONE; s = states_[s].outputLink)
                    if (!found(size_t(states_[s].literal), part.base + i + 1 - states_[s].depth))
                        return false;
            }
        }
        part.state = state;
        part.base += count;
        return true;
    }

    static constexpr size_t CHECK_EVERY = 64 * 1024;

private:
    static constexpr uint32_t ROOT = 0, NONE = UINT32_MAX;
    // Up to this many bytes that start a literal are each found by the byte
    // search; more are passed over one by one, by the pair of bytes that
    // would start a literal when every literal has two (one bit for each of
    // the 65536 pairs), else by the root's table.
    static constexpr size_t SKIP_BYTES_MAX = 4;

    // Where the next byte that starts a literal lies, at or after a place.
    class RootSkip {
    public:
        RootSkip(const MultiSearch& search, const uint8_t* data, size_t count);
        size_t From(size_t at, size_t end);

    private:
        size_t Seek(size_t k, size_t at) const;
        size_t ByPairs(size_t at, size_t end) const;

        const MultiSearch& search_;
        const uint8_t* data_;
        size_t count_;
        static constexpr size_t NOT_SOUGHT = SIZE_MAX;
        size_t
            next_[SKIP_BYTES_MAX];  // each start byte's next place, or where it is not yet sought
    };

    struct Edge {
        uint8_t byte;
        uint32_t to;
    };
    struct State {
        uint32_t firstEdge = 0, edgeCount = 0;  // in edges_, sorted by byte, after Finish
        uint32_t fail = ROOT;                   // the longest proper suffix that is a state
        uint32_t outputLink = NONE;             // the nearest suffix state that ends a literal
        uint32_t literal = NONE;                // the literal this state ends
        uint32_t depth = 0;
    };

    uint32_t Child(uint32_t state, uint8_t byte) const;
    uint32_t Next(uint32_t state, uint8_t byte) const;
    uint32_t AddChild(uint32_t state, uint8_t byte);
    void FindPairs();

    std::vector<State> states_;
    std::vector<Edge> edges_;
    std::vector<std::vector<Edge>> building_;  // each state's edges until Finish
    uint32_t rootNext_[256] = {};              // the root's moves, dense: every byte passes it
    std::vector<uint8_t> rootBytes_;           // the bytes that start a literal, after Finish
    // Of each of those, the one byte that can follow it in a literal, or
    // -1 when several can or it ends one: then a start is sought as the
    // pair, which is far rarer than its first byte (0x55 starts "UPX!" and
    // fills x86 code).
    std::vector<int> rootSecond_;
    PairSet pairs_;  // the pairs that start one, when every literal has two
    bool byPairs_ = false;
    size_t literals_ = 0;
};

}  // namespace qvrc

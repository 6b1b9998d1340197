#include "read/multi_search.h"

#include <algorithm>

#include "read/byte_search.h"

namespace qvrc {

MultiSearch::MultiSearch() : states_(1), building_(1) {}

uint32_t MultiSearch::AddChild(uint32_t state, uint8_t byte) {
    for (const Edge& edge : building_[state])
        if (edge.byte == byte) return edge.to;
    uint32_t child = static_cast<uint32_t>(states_.size());
    states_.push_back({});
    states_.back().depth = states_[state].depth + 1;
    building_.emplace_back();
    building_[state].push_back({byte, child});
    return child;
}

size_t MultiSearch::Add(const uint8_t* bytes, size_t count) {
    uint32_t state = ROOT;
    for (size_t i = 0; i < count; ++i) state = AddChild(state, bytes[i]);
    if (states_[state].literal == NONE) states_[state].literal = static_cast<uint32_t>(literals_++);
    return states_[state].literal;
}

uint32_t MultiSearch::Child(uint32_t state, uint8_t byte) const {
    if (state == ROOT) return rootNext_[byte] != ROOT ? rootNext_[byte] : NONE;
    const Edge* begin = edges_.data() + states_[state].firstEdge;
    const Edge* end = begin + states_[state].edgeCount;
    const Edge* edge =
        std::lower_bound(begin, end, byte, [](const Edge& e, uint8_t b) { return e.byte < b; });
    return edge != end && edge->byte == byte ? edge->to : NONE;
}

// Each failed step goes to a shorter suffix, and each byte read adds at
// most one to the depth: the steps over a whole search are at most twice
// its bytes.
uint32_t MultiSearch::Next(uint32_t state, uint8_t byte) const {
    for (;;) {
        if (state == ROOT) return rootNext_[byte];
        uint32_t child = Child(state, byte);
        if (child != NONE) return child;
        state = states_[state].fail;
    }
}

// The first two bytes of every literal, unless one literal is a single
// byte: then a pair says nothing.
void MultiSearch::FindPairs() {
    for (const Edge& first : building_[ROOT])
        if (states_[first.to].literal != NONE) return;
    for (const Edge& first : building_[ROOT])
        for (const Edge& second : building_[first.to]) pairs_.Add(first.byte, second.byte);
    pairs_.Finish();
    byPairs_ = true;
}

// Breadth first, so that every shorter state's links are known when a
// longer one's are worked out.
void MultiSearch::Finish() {
    for (uint32_t s = 0; s < states_.size(); ++s) {
        std::vector<Edge>& edges = building_[s];
        std::sort(edges.begin(), edges.end(),
                  [](const Edge& a, const Edge& b) { return a.byte < b.byte; });
        states_[s].firstEdge = static_cast<uint32_t>(edges_.size());
        states_[s].edgeCount = static_cast<uint32_t>(edges.size());
        edges_.insert(edges_.end(), edges.begin(), edges.end());
    }
    for (const Edge& edge : building_[ROOT]) {
        rootNext_[edge.byte] = edge.to, rootBytes_.push_back(edge.byte);
        const std::vector<Edge>& next = building_[edge.to];
        bool one = next.size() == 1 && states_[edge.to].literal == NONE;
        rootSecond_.push_back(one ? next[0].byte : -1);
    }
    FindPairs();
    std::vector<uint32_t> queue;
    for (const Edge& edge : building_[ROOT]) queue.push_back(edge.to);
    for (size_t head = 0; head < queue.size(); ++head) {
        uint32_t state = queue[head];
        for (const Edge& edge : building_[state]) {
            State& child = states_[edge.to];
            child.fail = Next(states_[state].fail, edge.byte);
            const State& fail = states_[child.fail];
            child.outputLink = fail.literal != NONE ? child.fail : fail.outputLink;
            queue.push_back(edge.to);
        }
    }
    building_.clear();
    building_.shrink_to_fit();
}

MultiSearch::RootSkip::RootSkip(const MultiSearch& search, const uint8_t* data, size_t count)
    : search_(search), data_(data), count_(count) {
    for (size_t& next : next_) next = NOT_SOUGHT;
}

// The next place at or after `at` (and before `end`, else `end`) whose byte
// starts a literal. Each start byte's next place is sought once and kept
// until passed, so a frequent byte does not make the others search again.
size_t MultiSearch::RootSkip::From(size_t at, size_t end) {
    const std::vector<uint8_t>& bytes = search_.rootBytes_;
    if (bytes.size() > SKIP_BYTES_MAX && search_.byPairs_) return ByPairs(at, end);
    if (bytes.size() > SKIP_BYTES_MAX) {
        while (at < end && search_.rootNext_[data_[at]] == ROOT) ++at;
        return at;
    }
    size_t nearest = count_;
    for (size_t k = 0; k < bytes.size(); ++k) {
        if (next_[k] == NOT_SOUGHT || next_[k] < at) next_[k] = Seek(k, at);
        nearest = std::min(nearest, next_[k]);
    }
    return std::min(nearest, end);
}

// Where start byte `k` next starts a literal, at or after `at`: by the
// pair of it and the byte after it where only one byte can follow, a last
// byte of the data alone too (the next part of the data may go on with
// it).
size_t MultiSearch::RootSkip::Seek(size_t k, size_t at) const {
    uint8_t first = search_.rootBytes_[k];
    int second = search_.rootSecond_[k];
    if (second < 0) return static_cast<size_t>(FindByte(data_ + at, data_ + count_, first) - data_);
    const uint8_t pair[2] = {first, static_cast<uint8_t>(second)};
    size_t found = static_cast<size_t>(FindBytes(data_ + at, data_ + count_, pair, 2) - data_);
    if (found == count_ && count_ > at && data_[count_ - 1] == first) return count_ - 1;
    return found;
}

// The next place whose byte and the one after it start a literal. The
// last byte of the data is one when it starts one: the next part of the
// data may go on with it.
size_t MultiSearch::RootSkip::ByPairs(size_t at, size_t end) const {
    size_t stop = count_ == 0 ? 0 : std::min(end, count_ - 1);
    if (at < stop) {
        const uint8_t* found = search_.pairs_.Next(data_ + at, data_ + stop);
        if (found != data_ + stop) return static_cast<size_t>(found - data_);
        at = stop;
    }
    if (at < end && at + 1 == count_ && search_.rootNext_[data_[at]] != ROOT) return at;
    return end;
}

}  // namespace qvrc

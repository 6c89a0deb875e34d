#pragma once

#include "KochTree.h"
#include "TVector.h"

#include "PortableBitCast.h"
#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace frostelle::collapsed {

class WalkerPool;

// The effect of a subtree on one coordinate within one binade, in ulps of that binade: the sum
// of its rounded steps and the lowest and highest partial sum.
struct UlpRange {
    std::int32_t sum;
    std::int32_t low;
    std::int32_t high;
};
// Not worked out yet.
constexpr std::int32_t unknown = std::numeric_limits<std::int32_t>::min();
// A subtree that cannot be skipped in this binade (a halfway step, steps too long for it, too
// large for a pixel): it fails every interval test, since no count lies 2^30 from its interval.
constexpr UlpRange unusable { 0, -(1 << 30), 1 << 30 };
// Counts and sums beyond the binade's width never fit; bounding them keeps the sums in 32 bits.
constexpr std::int32_t ulpLimit = 1 << 24;

// 2^exponent, for exponents a double holds as a normal number.
inline double powerOfTwo(int exponent)
{
    return bit_cast<double>(static_cast<std::uint64_t>(exponent + 1023) << 52);
}

// The ulp ranges of every subtree for one coordinate in one binade, worked out on first use
// by whichever walk needs them first; parallel walks share them. Only the block level and the
// levels above it have entries: a walk that reaches a block runs its leaves, so no subtree
// below one is ever tested. Field 0 stands for the values that have no binade (zeros,
// subnormals, infinity, NaN): there only subtrees without a step on this axis have a range,
// and only +0 can use it.
class RangeTable {
public:
    // Only while no walk runs.
    void reset(const KochTree& tree, int axis, int biased);
    std::uint64_t generation() const { return generation_.load(std::memory_order_acquire); }
    bool complete() const { return complete_.load(std::memory_order_acquire); }

    // Works out every range, level by level from the blocks up, so that each node finds its
    // children's ranges ready: far cheaper than the same work node by node on first use.
    void fill(const KochTree& tree);

    UlpRange range(const KochTree& tree, std::uint32_t index, int level)
    {
        Entry& entry = ranges_[index];
        const std::int32_t low = entry.low.load(std::memory_order_acquire);
        if (low != unknown)
            return { entry.sum.load(std::memory_order_relaxed), low,
                entry.high.load(std::memory_order_relaxed) };
        // Two walks may work out the same range at once; both store the same values.
        const UlpRange range = compute(tree, index, level);
        entry.sum.store(range.sum, std::memory_order_relaxed);
        entry.high.store(range.high, std::memory_order_relaxed);
        entry.low.store(range.low, std::memory_order_release);
        return range;
    }

private:
    struct Entry {
        std::atomic<std::int32_t> sum { 0 };
        std::atomic<std::int32_t> low { unknown }; // stored last: the others are ready
        std::atomic<std::int32_t> high { 0 };
    };

    // Out of line: range, which the walk calls at every subtree it meets, then stays small
    // enough to be inlined there.
    [[gnu::noinline]] UlpRange compute(const KochTree& tree, std::uint32_t index, int level);
    // The range of a block node from its leaf steps, one after another: the same partial
    // sums as joining its subtrees' ranges, of which only the block's own must stay within
    // the binade. At most 16 leaves under 2^24 ulps each: the sums stay far inside 32 bits.
    UlpRange blockRange(const TVector* leaves, std::size_t count) const;
    // A subtree's range from those of its four children, part(0) to part(3), each asked for
    // only while the ones before leave the subtree usable.
    template <typename Part> static UlpRange join(Part part)
    {
        std::int32_t sum = 0, low = ulpLimit, high = -ulpLimit;
        for (std::size_t i = 0; i < 4; ++i) {
            const UlpRange child = part(i);
            if (child.low == unusable.low)
                return unusable;
            low = std::min(low, sum + child.low);
            high = std::max(high, sum + child.high);
            sum += child.sum;
            if (low <= -ulpLimit || high >= ulpLimit || sum <= -ulpLimit || sum >= ulpLimit)
                return unusable;
        }
        return { sum, low, high };
    }

    static constexpr float largestRange = 64; // pixels

    int axis_ = 0;
    int biased_ = 0;
    double scale_ = 1; // ulps of the binade per unit
    std::atomic<std::uint64_t> generation_ { 0 };
    std::atomic<bool> complete_ { false };
    std::size_t size_ = 0;
    std::unique_ptr<Entry[]> ranges_;
};

// The tables of both axes and every binade, made when first needed.
class RangeTables {
public:
    RangeTable& table(const KochTree& tree, int axis, int biased)
    {
        auto& slot = slots_[static_cast<std::size_t>(axis)][static_cast<std::size_t>(biased)];
        RangeTable* table = slot.load(std::memory_order_acquire);
        if (table && table->generation() == tree.generation())
            return *table;
        const std::lock_guard lock(mutex_);
        table = slot.load(std::memory_order_relaxed);
        if (!table) {
            owned_.push_back(std::make_unique<RangeTable>());
            table = owned_.back().get();
        }
        if (table->generation() != tree.generation())
            table->reset(tree, axis, biased);
        slot.store(table, std::memory_order_release);
        return *table;
    }

private:
    std::array<std::array<std::atomic<RangeTable*>, 256>, 2> slots_ {};
    std::vector<std::unique_ptr<RangeTable>> owned_;
    std::mutex mutex_;
};

// The binades of the values in [low, high], as exponent fields, the largest first, down to
// the one that holds least; the rest are left to be worked out when needed.
std::vector<int> binades(double low, double high, double least);

// Before a deep press, the ranges of every binade its points can reach, one table per thread,
// so that neither the dividing walk nor the parts wait for them one subtree at a time.
void fillRanges(const KochTree& tree, RangeTables& tables, WalkerPool& walkers, float PosX,
    float PosY, TVector Side);

} // namespace frostelle::collapsed

// The snowflake without its repeated points, exact by construction.
//
// Two facts make this fast.
//
// 1. The leaf steps do not depend on the position. A side of depth d is a tree whose nodes are
//    step vectors, and the same float vector turns up at very many nodes: at depth 12 the 16
//    million leaves of a side take only about nine thousand distinct values, the whole tree some
//    25 thousand distinct subtrees. We build each distinct subtree once (KochTree).
//
// 2. Walking the leaves is adding floats. PenPlus takes PosX + X in extended precision and stores
//    a float. Two floats whose exponents differ by at most 40 have an exact sum in a 64-bit
//    significand, so that sum rounded once to float is the correctly rounded float sum. If they
//    differ by more, the smaller is below 2^-40 of the larger, far under half a float ulp, and
//    both ways give the larger unchanged. So PenPlus equals a plain float addition.
//
// Within one binade [2^e, 2^(e+1)) the floats are the multiples of u = 2^(e-23), and so is
// 2^(e+1). Let x be such a multiple, s a step with s/u not exactly halfway between integers, and
// m = x + u * round(s/u); the true sum x + s lies less than u/2 from m. If 2^e < m < 2^(e+1), the
// floats within u of the true sum are all multiples of u, so fl(x + s) = m. If m = 2^(e+1), its
// neighbours 2^(e+1) - u and 2^(e+1) + 2u are both more than u/2 from the true sum: again
// fl(x + s) = m. But if m = 2^e, the floats below it lie u/2 apart and a true sum in
// (2^e - u/2, 2^e - u/4) rounds to 2^e - u/2, not to m. So while every partial position stays in
// (2^e, 2^(e+1)] (the bottom edge excluded, the top edge allowed; mirrored below zero), a whole
// subtree moves the point by an integer number of ulps, and its partial sums are integers that
// depend only on the subtree and on e (UlpRange). When a subtree stays so, contains no halfway
// step, and rounds to the same pixel as the start point in both coordinates, each of its LineTo
// calls repeats the previous point: the subtree is skipped and the point moved by its exact ulp
// sum. Everything else is walked leaf by leaf with the very additions of the reference.
//
// The walk keeps each coordinate as a signed count of ulps of its binade and, beside it, the
// interval of counts that are both allowed partial positions in that binade and on the current
// pixel. A subtree is skipped when its lowest and highest partial sums, added to the count, stay
// in that interval on both axes: four integer comparisons. The ulp ranges of a binade are worked
// out only for the subtrees that are tested in it, and only for subtrees small enough to fit on
// a pixel.

#include "CollapsedDrawing.h"
#include "FixedWindow.h"
#include "PixelRounding.h"
#include "PointList.h"

#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cassert>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

namespace frostelle {
namespace {

    // Subtrees of this many levels that cannot be skipped are walked from a flat list of their
    // leaf steps.
    constexpr int blockLevels = 2;
    constexpr std::size_t fullBlock = std::size_t { 1 } << (2 * blockLevels); // leaves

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

    std::uint64_t key(TVector v)
    {
        return (std::uint64_t { std::bit_cast<std::uint32_t>(v.X) } << 32)
            | std::bit_cast<std::uint32_t>(v.Y);
    }

    // 2^exponent, for exponents a double holds as a normal number.
    double powerOfTwo(int exponent)
    {
        return std::bit_cast<double>(static_cast<std::uint64_t>(exponent + 1023) << 52);
    }

    // The distinct subtrees of one drawing in one array, the top level first: a node's index is
    // its place there. Kept from press to press, so that a press allocates nothing once the
    // arrays have grown, and rebuilt only when the depth or the side vectors change (the hash
    // slots, needed only while building, are then made anew).
    class KochTree {
    public:
        // True when the tree had to be rebuilt.
        bool build(int depth, const std::array<TVector, 3>& sides)
        {
            if (complete_ && depth == depth_ && sides == sides_)
                return false;
            // A build cut short (out of memory) must not be taken for a finished one next time.
            complete_ = false;
            depth_ = depth;
            sides_ = sides;
            blockLevel_ = std::min(depth, blockLevels);
            steps_.clear();
            children_.clear();

            levelBegin_[static_cast<std::size_t>(depth)] = 0;
            startLevel();
            for (std::size_t side = 0; side < 3; ++side)
                sideNodes_[side] = intern(sides[side]);
            for (int level = depth; level > 0; --level) {
                const std::uint32_t begin = levelBegin_[static_cast<std::size_t>(level)];
                const auto end = static_cast<std::uint32_t>(steps_.size());
                levelBegin_[static_cast<std::size_t>(level - 1)] = end;
                startLevel();
                children_.resize(end);
                for (std::uint32_t index = begin; index < end; ++index) {
                    TVector step = Third(steps_[index]);
                    std::array<std::uint32_t, 4> children;
                    children[0] = intern(step);
                    step = Turn(step, false);
                    children[1] = intern(step);
                    step = Turn(step, true);
                    children[2] = intern(step);
                    step = Turn(step, false);
                    children[3] = intern(step);
                    children_[index] = children;
                }
            }

            blockLeaves_.clear();
            const std::uint32_t blockBegin = levelBegin_[static_cast<std::size_t>(blockLevel_)];
            const std::uint32_t blockEnd = blockLevel_ == 0
                ? static_cast<std::uint32_t>(steps_.size())
                : levelBegin_[static_cast<std::size_t>(blockLevel_ - 1)];
            blockLeaves_.reserve(std::size_t { blockEnd - blockBegin } << (2 * blockLevel_));
            for (std::uint32_t index = blockBegin; index < blockEnd; ++index)
                appendLeaves(blockLevel_, index);
            ++generation_;
            complete_ = true;
            // Half a megabyte at depth 12 that the walks never look at.
            std::vector<Slot>().swap(slots_);
            return true;
        }

        int depth() const { return depth_; }
        int blockLevel() const { return blockLevel_; }
        std::size_t size() const { return steps_.size(); }
        std::uint64_t generation() const { return generation_; }
        std::uint32_t side(std::size_t which) const { return sideNodes_[which]; }
        TVector step(std::uint32_t index) const { return steps_[index]; }
        const std::array<std::uint32_t, 4>& children(std::uint32_t index) const
        {
            return children_[index];
        }
        // The leaf steps below a node of the block level, in order.
        const TVector* blockLeaves(std::uint32_t index) const
        {
            const std::uint32_t first = index - levelBegin_[static_cast<std::size_t>(blockLevel_)];
            return &blockLeaves_[std::size_t { first } << (2 * blockLevel_)];
        }
        std::size_t blockSize() const { return std::size_t { 1 } << (2 * blockLevel_); }
        // The nodes of one level are the indices [levelBegin, levelEnd).
        std::uint32_t levelBegin(int level) const
        {
            return levelBegin_[static_cast<std::size_t>(level)];
        }
        std::uint32_t levelEnd(int level) const
        {
            return level == 0 ? static_cast<std::uint32_t>(steps_.size())
                              : levelBegin_[static_cast<std::size_t>(level - 1)];
        }

    private:
        // Open addressing over the steps of one level; a new level only bumps the stamp.
        struct Slot {
            std::uint64_t key;
            std::uint32_t index;
            std::uint32_t stamp;
        };

        void startLevel()
        {
            if (slots_.empty())
                slots_.assign(std::size_t { 1 } << 14, Slot { 0, 0, 0 });
            if (++stamp_ == 0) { // wrapped: forget every old level for real
                std::fill(slots_.begin(), slots_.end(), Slot { 0, 0, 0 });
                stamp_ = 1;
            }
            used_ = 0;
        }

        std::uint32_t intern(TVector step)
        {
            if (2 * (used_ + 1) > slots_.size())
                grow();
            const std::uint64_t k = key(step);
            const std::size_t mask = slots_.size() - 1;
            for (std::size_t at = (k * 0x9e3779b97f4a7c15ULL) >> 40 & mask;; at = (at + 1) & mask) {
                Slot& slot = slots_[at];
                if (slot.stamp != stamp_) {
                    slot = { k, static_cast<std::uint32_t>(steps_.size()), stamp_ };
                    steps_.push_back(step);
                    ++used_;
                    return slot.index;
                }
                if (slot.key == k)
                    return slot.index;
            }
        }

        // Doubles the slots, keeping this level's entries.
        void grow()
        {
            std::vector<Slot> old(slots_.size() * 2, Slot { 0, 0, 0 });
            old.swap(slots_);
            const std::size_t mask = slots_.size() - 1;
            for (const Slot& slot : old) {
                if (slot.stamp != stamp_)
                    continue;
                std::size_t at = (slot.key * 0x9e3779b97f4a7c15ULL) >> 40 & mask;
                while (slots_[at].stamp == stamp_)
                    at = (at + 1) & mask;
                slots_[at] = slot;
            }
        }

        void appendLeaves(int level, std::uint32_t index)
        {
            if (level == 0) {
                blockLeaves_.push_back(steps_[index]);
                return;
            }
            for (const std::uint32_t child : children_[index])
                appendLeaves(level - 1, child);
        }

        int depth_ = -1;
        bool complete_ = false;
        int blockLevel_ = 0;
        std::array<TVector, 3> sides_ {};
        std::vector<TVector> steps_; // the step that Move receives at each node
        std::vector<std::array<std::uint32_t, 4>> children_; // none at the leaves
        std::array<std::uint32_t, maxDepth + 1> levelBegin_ {};
        std::array<std::uint32_t, 3> sideNodes_ {};
        std::vector<TVector> blockLeaves_;
        std::vector<Slot> slots_;
        std::uint32_t stamp_ = 0;
        std::size_t used_ = 0;
        std::uint64_t generation_ = 0;
    };

    // The ulp ranges of every subtree for one coordinate in one binade, worked out on first use
    // by whichever walk needs them first; parallel walks share them. Only the block level and the
    // levels above it have entries: a walk that reaches a block runs its leaves, so no subtree
    // below one is ever tested. Field 0 stands for the values that have no binade (zeros,
    // subnormals, infinity, NaN): there only subtrees without a step on this axis have a range,
    // and only +0 can use it.
    class RangeTable {
    public:
        // Only while no walk runs.
        void reset(const KochTree& tree, int axis, int biased)
        {
            axis_ = axis;
            biased_ = biased;
            scale_ = powerOfTwo(150 - biased);
            const std::size_t size = tree.levelEnd(tree.blockLevel());
            if (size_ < size) {
                // The size only once the entries are there: a failed allocation keeps the old pair.
                ranges_ = std::make_unique<Entry[]>(size);
                size_ = size;
            }
            for (std::size_t index = 0; index < size; ++index)
                ranges_[index].low.store(unknown, std::memory_order_relaxed);
            complete_.store(false, std::memory_order_relaxed);
            generation_.store(tree.generation(), std::memory_order_release);
        }
        std::uint64_t generation() const { return generation_.load(std::memory_order_acquire); }
        bool complete() const { return complete_.load(std::memory_order_acquire); }

        // Works out every range, level by level from the blocks up, so that each node finds its
        // children's ranges ready: far cheaper than the same work node by node on first use.
        void fill(const KochTree& tree)
        {
            for (int level = tree.blockLevel(); level <= tree.depth(); ++level)
                for (std::uint32_t index = tree.levelBegin(level); index < tree.levelEnd(level);
                     ++index)
                    range(tree, index, level);
            complete_.store(true, std::memory_order_release);
        }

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
        [[gnu::noinline]] UlpRange compute(const KochTree& tree, std::uint32_t index, int level)
        {
            // Subtrees longer than this are neither skipped nor handed to a parallel walk.
            const TVector whole = tree.step(index);
            if (!(std::fabs(whole.X) < largestRange && std::fabs(whole.Y) < largestRange))
                return unusable;
            if (level == tree.blockLevel())
                return blockRange(tree.blockLeaves(index), tree.blockSize());
            const auto& children = tree.children(index);
            return join([&](std::size_t i) { return range(tree, children[i], level - 1); });
        }

        // The range of a block node from its leaf steps, one after another: the same partial
        // sums as joining its subtrees' ranges, of which only the block's own must stay within
        // the binade. At most 16 leaves under 2^24 ulps each: the sums stay far inside 32 bits.
        UlpRange blockRange(const TVector* leaves, std::size_t count) const
        {
            std::int32_t sum = 0, low = ulpLimit, high = -ulpLimit;
            for (std::size_t i = 0; i < count; ++i) {
                const float step = axis_ == 0 ? leaves[i].X : leaves[i].Y;
                std::int32_t rounded = 0;
                if (biased_ == 0) {
                    if (step != 0)
                        return unusable;
                } else {
                    // The step in ulps of the binade: exact, a float times a power of two.
                    const double ulps = double(step) * scale_;
                    if (!(std::fabs(ulps) < ulpLimit))
                        return unusable;
                    // Halfway between two counts when twice it is odd (exact, under 2^25).
                    const double twice = 2 * ulps;
                    const auto whole = static_cast<std::int64_t>(twice);
                    if (static_cast<double>(whole) == twice && whole % 2 != 0)
                        return unusable;
                    rounded = RoundToNearest(ulps);
                }
                sum += rounded;
                low = std::min(low, sum);
                high = std::max(high, sum);
            }
            if (low <= -ulpLimit || high >= ulpLimit)
                return unusable;
            return { sum, low, high };
        }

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

    // One coordinate of the walk: the float itself, and as a count of ulps of its binade with the
    // interval of counts that keep it on its pixel and inside that binade, and the wider one that
    // keeps it inside the binade, short of its upper edge.
    struct Axis {
        float value = 0;
        std::int32_t count = 0;
        std::int32_t low = 1; // an empty interval until the first point is kept
        std::int32_t high = 0;
        std::int32_t binadeLow = 1;
        std::int32_t binadeHigh = 0;
        double unit = 1; // an ulp of the binade: value == count * unit
        RangeTable* table = nullptr;
        int biased = -1; // the exponent field whose table that is
    };

    // A subtree handed to a parallel walk: it stays in one binade on both axes, so its end is
    // known from the ulp sums, and its points go to their own list, joined in order afterwards.
    struct Part {
        PointList before; // the points the dividing walk kept since the last part
        std::uint32_t index = 0;
        int level = 0;
        float x = 0;
        float y = 0;
        bool first = false; // its first point is the drawing's first: always kept
        PointList points;
        std::atomic<bool> done { false };
    };

    class CollapsedWalk {
    public:
        CollapsedWalk(const KochTree& tree, RangeTables& tables, PointList* points,
            float x, float y, bool first)
            : tree_(tree)
            , tables_(tables)
            , points_(points)
            , emitted_(!first)
        {
            lastX_ = RoundToPixel(x);
            lastY_ = RoundToPixel(y);
            place(axes_[0], 0, x, lastX_);
            place(axes_[1], 1, y, lastY_);
        }

        // From now on, hands each subtree of partLevel that stays in one binade to the next of
        // parts, publishing their number; the points between them go to the parts' before lists.
        void handOn(Part* parts, std::atomic<std::size_t>* published, int partLevel)
        {
            parts_ = parts;
            published_ = published;
            partLevel_ = partLevel;
            points_ = &parts_[0].before;
        }

        void walk(int level, std::uint32_t index)
        {
            if (emitted_ && trySkip(level, index))
                return;
            if (level == partLevel_ && tryHandOn(level, index))
                return;
            if (level == tree_.blockLevel()) {
                runBlock(index);
                return;
            }
            const int below = level - 1;
            if (below == tree_.blockLevel() && below != partLevel_) {
                // Most calls would be for these children: the last step is taken here.
                for (const std::uint32_t child : tree_.children(index))
                    if (!(emitted_ && trySkip(below, child)))
                        runBlock(child);
                return;
            }
            for (const std::uint32_t child : tree_.children(index))
                walk(below, child);
        }

        float x() const { return axes_[0].value; }
        float y() const { return axes_[1].value; }

    private:
        bool trySkip(int level, std::uint32_t index)
        {
            Axis& ax = axes_[0];
            Axis& ay = axes_[1];
            const UlpRange rx = ax.table->range(tree_, index, level);
            if (ax.count + rx.low < ax.low || ax.count + rx.high > ax.high)
                return false;
            const UlpRange ry = ay.table->range(tree_, index, level);
            if (ay.count + ry.low < ay.low || ay.count + ry.high > ay.high)
                return false;
            move(ax, rx.sum, 0);
            move(ay, ry.sum, 1);
            return true;
        }

        bool tryHandOn(int level, std::uint32_t index)
        {
            Axis& ax = axes_[0];
            Axis& ay = axes_[1];
            const UlpRange rx = ax.table->range(tree_, index, level);
            if (ax.count + rx.low < ax.binadeLow || ax.count + rx.high > ax.binadeHigh)
                return false;
            const UlpRange ry = ay.table->range(tree_, index, level);
            if (ay.count + ry.low < ay.binadeLow || ay.count + ry.high > ay.binadeHigh)
                return false;
            Part& part = parts_[count_];
            part.index = index;
            part.level = level;
            part.x = ax.value;
            part.y = ay.value;
            part.first = !emitted_;
            part.done.store(false, std::memory_order_relaxed);
            published_->store(++count_, std::memory_order_release);
            points_ = &parts_[count_].before;
            points_->clear();
            // Its last LineTo, kept or not, is at its end: the point the next one is compared with.
            ax.count += rx.sum;
            ay.count += ry.sum;
            ax.value = static_cast<float>(ax.count * ax.unit);
            ay.value = static_cast<float>(ay.count * ay.unit);
            lastX_ = RoundToPixel(ax.value);
            lastY_ = RoundToPixel(ay.value);
            emitted_ = true;
            place(ax, 0, ax.value, lastX_);
            place(ay, 1, ay.value, lastY_);
            return true;
        }

        void move(Axis& axis, std::int32_t sum, int which)
        {
            if (sum == 0)
                return;
            axis.count += sum;
            axis.value = static_cast<float>(axis.count * axis.unit); // exact
            if (axis.count == ulpLimit || axis.count == -ulpLimit) // onto the upper edge
                place(axis, which, axis.value, which == 0 ? lastX_ : lastY_);
        }

        void runBlock(std::uint32_t index)
        {
            const TVector* leaves = tree_.blockLeaves(index);
            const std::size_t count = tree_.blockSize();
            float x = axes_[0].value, y = axes_[1].value;
            if (!emitted_ || count != fullBlock) {
                for (std::size_t i = 0; i < count; ++i) {
                    x += leaves[i].X;
                    y += leaves[i].Y;
                    const std::int32_t px = RoundToPixel(x), py = RoundToPixel(y);
                    if (px != lastX_ || py != lastY_ || !emitted_) {
                        lastX_ = px;
                        lastY_ = py;
                        emitted_ = true;
                        points_->push_back({ px, py });
                    }
                }
            } else {
                // Without a branch per leaf, which goes the other way at every new pixel: each
                // leaf's point is written after the kept ones and is kept when it differs from
                // the one before. A point that does not differ equals the last, so the last is
                // always the leaf's own.
                PixelPoint* const out = points_->room(fullBlock);
                std::size_t added = 0;
                std::int32_t lastX = lastX_, lastY = lastY_;
#pragma GCC unroll 16
                for (std::size_t i = 0; i < fullBlock; ++i) {
                    x += leaves[i].X;
                    y += leaves[i].Y;
                    const std::int32_t px = RoundToPixel(x), py = RoundToPixel(y);
                    out[added] = { px, py };
                    added += static_cast<std::size_t>((px != lastX) | (py != lastY));
                    lastX = px;
                    lastY = py;
                }
                points_->keep(added);
                lastX_ = lastX;
                lastY_ = lastY;
            }
            place(axes_[0], 0, x, lastX_);
            place(axes_[1], 1, y, lastY_);
        }

        // Sets the coordinate to value, on the given pixel, and works out its count and intervals.
        void place(Axis& axis, int which, float value, std::int32_t pixel)
        {
            axis.value = value;
            const auto bits = std::bit_cast<std::uint32_t>(value);
            const int biased = static_cast<int>((bits >> 23) & 0xff);
            if (biased == 0 || biased == 255) {
                axis.count = 0;
                axis.unit = 1;
                axis.low = axis.binadeLow = bits == 0 ? 0 : 1; // only +0 can stay where it is
                axis.high = axis.binadeHigh = 0;
                axis.table = &tables_.table(tree_, which, 0);
                axis.biased = 0;
                return;
            }
            const bool negative = (bits >> 31) != 0;
            const auto magnitude = static_cast<std::int32_t>((bits & 0x7fffff) | 0x800000);
            axis.count = negative ? -magnitude : magnitude;
            const int shift = biased - 150;
            axis.unit = powerOfTwo(shift);
            if (biased != axis.biased) { // most places stay in their binade
                axis.table = &tables_.table(tree_, which, biased);
                axis.biased = biased;
            }
            // The partial positions allowed in the binade: the lower edge excluded, the upper
            // edge allowed for a skip; a parallel walk stays short of it, in one binade.
            std::int32_t low = negative ? -ulpLimit : ulpLimit / 2 + 1;
            std::int32_t high = negative ? -ulpLimit / 2 - 1 : ulpLimit;
            axis.binadeLow = negative ? low + 1 : low;
            axis.binadeHigh = negative ? high : high - 1;
            // And on the pixel. Below a quarter the whole binade rounds to pixel 0.
            if (shift <= -1 && shift + 24 > -2) {
                // pixel - 1/2 and pixel + 1/2 are whole counts; a half rounds to the even side.
                const std::int64_t scale = std::int64_t { 1 } << (-shift - 1);
                const std::int64_t odd = pixel % 2 != 0;
                const std::int64_t first = (2 * std::int64_t { pixel } - 1) * scale + odd;
                const std::int64_t last = (2 * std::int64_t { pixel } + 1) * scale - odd;
                low = static_cast<std::int32_t>(std::max<std::int64_t>(low, first));
                high = static_cast<std::int32_t>(std::min<std::int64_t>(high, last));
            } else if (shift >= 0 && shift + 23 < 31) {
                // Whole numbers, each its own pixel.
                low = high = axis.count;
            } // else beyond the 32-bit range, where every value rounds to the same INT32_MIN
            axis.low = low;
            axis.high = high;
        }

        const KochTree& tree_;
        RangeTables& tables_;
        PointList* points_;
        std::array<Axis, 2> axes_;
        std::int32_t lastX_ = 0;
        std::int32_t lastY_ = 0;
        bool emitted_;
        Part* parts_ = nullptr;
        std::atomic<std::size_t>* published_ = nullptr;
        std::size_t count_ = 0;
        int partLevel_ = -1;
    };

    // The cores this process may run on: fewer than the machine has under taskset or a cpuset,
    // and a walker more than there are cores only takes turns with the others.
    unsigned usableCores()
    {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
            return static_cast<unsigned>(std::max(1, CPU_COUNT(&allowed)));
        return std::max(1u, std::thread::hardware_concurrency());
    }

    // Threads that walk the parts of a press beside the thread that divides it; started on the
    // first press that has parts, one fewer than the processor has cores, at most seven.
    class PartWalkers {
    public:
        ~PartWalkers()
        {
            {
                const std::lock_guard lock(mutex_);
                stopping_ = true;
            }
            wake_.notify_all();
            for (std::thread& thread : threads_)
                thread.join();
        }

        // Runs work on every walker and on the calling thread, and returns when all are done;
        // rethrows what work threw on any of them.
        void run(const std::function<void()>& work)
        {
            start(work);
            std::exception_ptr failure;
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
            // Even after a failure here: the walkers still use work and what it refers to.
            const std::exception_ptr theirs = finish();
            if (failure)
                std::rethrow_exception(failure);
            if (theirs)
                std::rethrow_exception(theirs);
        }

        // Starts the walkers if they are not yet running.
        void begin()
        {
            if (threads_.empty()) {
                const unsigned cores = usableCores();
                for (unsigned i = 0; i + 1 < std::min(cores, 8u); ++i)
                    threads_.emplace_back([this] { serve(); });
            }
        }

        // Runs work on every walker; work must live until wait() returns.
        void start(const std::function<void()>& work)
        {
            begin();
            {
                const std::lock_guard lock(mutex_);
                work_ = &work;
                ++round_;
                busy_ = threads_.size();
            }
            wake_.notify_all();
        }

        // Returns when every walker is through with the work; rethrows what it threw on one.
        void wait()
        {
            if (const std::exception_ptr failure = finish())
                std::rethrow_exception(failure);
        }

        // The same, for a caller that has an exception of its own to pass on: returns what the
        // work threw on a walker, the first if several failed.
        std::exception_ptr finish()
        {
            std::unique_lock lock(mutex_);
            done_.wait(lock, [this] { return busy_ == 0; });
            work_ = nullptr;
            return std::exchange(failure_, nullptr);
        }

        // The walkers beside the calling thread (after the first start).
        std::size_t size() const { return threads_.size(); }

    private:
        void serve()
        {
            std::uint64_t seen = 0;
            std::unique_lock lock(mutex_);
            for (;;) {
                wake_.wait(lock, [&] { return stopping_ || round_ != seen; });
                if (stopping_)
                    return;
                seen = round_;
                const std::function<void()>* work = work_;
                lock.unlock();
                // An exception must not end the thread (std::terminate); wait() passes it on to
                // the thread that waits for the work.
                std::exception_ptr failure;
                try {
                    (*work)();
                } catch (...) {
                    failure = std::current_exception();
                }
                lock.lock();
                if (failure && !failure_)
                    failure_ = failure;
                if (--busy_ == 0)
                    done_.notify_one();
            }
        }

        std::vector<std::thread> threads_;
        std::mutex mutex_;
        std::condition_variable wake_;
        std::condition_variable done_;
        const std::function<void()>* work_ = nullptr;
        std::uint64_t round_ = 0;
        std::size_t busy_ = 0;
        std::exception_ptr failure_; // of this round
        bool stopping_ = false;
    };

    // Below this depth a press is walked on one thread; above it, subtrees this many levels below
    // the sides are handed on, up to 768 of them.
    constexpr int parallelDepth = 7;
    constexpr int partLevels = 4;

    // The binades of the values in [low, high], as exponent fields, the largest first, down to
    // the one that holds least; the rest are left to be worked out when needed.
    std::vector<int> binades(double low, double high, double least)
    {
        auto field = [](double magnitude) {
            return static_cast<int>(
                (std::bit_cast<std::uint32_t>(static_cast<float>(magnitude)) >> 23) & 0xff);
        };
        const double top = std::max(std::fabs(low), std::fabs(high));
        const double bottom = std::max(least, low > 0 ? low : high < 0 ? -high : 0);
        std::vector<int> fields;
        for (int biased = std::min(field(top), 254); biased >= std::max(field(bottom), 1); --biased)
            fields.push_back(biased);
        return fields;
    }

    // Before a deep press, the ranges of every binade its points can reach, one table per thread,
    // so that neither the dividing walk nor the parts wait for them one subtree at a time.
    void fillRanges(const KochTree& tree, RangeTables& tables, PartWalkers& walkers, float PosX,
        float PosY, TVector Side)
    {
        // A Koch curve lies within the triangle of its base and the apex of its first bump: the
        // triangle holds the four smaller triangles of the curve's four parts, and so on down.
        // So the figure lies within the box of the three corners and the three apexes; the
        // margin covers what the float walk strays from the exact curve. A binade left out is
        // still worked out when a walk gets there, only more slowly. Most of the points lie in
        // the binades of a sixteenth of a side and more.
        const TVector second = Turn(Side, true);
        const TVector sides[3] = { Side, second, Turn(second, true) };
        double points[6][2];
        double x = PosX, y = PosY;
        for (std::size_t k = 0; k < 3; ++k) {
            const TVector third = Third(sides[k]);
            const TVector up = Turn(third, false);
            points[2 * k][0] = x;
            points[2 * k][1] = y;
            points[2 * k + 1][0] = x + third.X + up.X;
            points[2 * k + 1][1] = y + third.Y + up.Y;
            x += sides[k].X;
            y += sides[k].Y;
        }
        const double side = std::max(std::fabs(Side.X), std::fabs(Side.Y));
        constexpr double margin = 2; // pixels
        std::vector<std::pair<int, int>> wanted; // axis, exponent field
        for (int axis = 0; axis < 2; ++axis) {
            double low = points[0][axis], high = low;
            for (const auto& point : points) {
                low = std::min(low, point[axis]);
                high = std::max(high, point[axis]);
            }
            for (const int biased : binades(low - margin, high + margin, side / 16))
                if (!tables.table(tree, axis, biased).complete())
                    wanted.emplace_back(axis, biased);
        }
        if (wanted.empty())
            return;
        std::atomic<std::size_t> next = 0;
        walkers.run([&] {
            for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < wanted.size();)
                tables.table(tree, wanted[i].first, wanted[i].second).fill(tree);
        });
    }

} // namespace

// What a drawing keeps from press to press: a press with the same depth and sides (the same
// window) reuses the tree and the ranges worked out so far, and none allocates once they have
// grown. Besides, the press in progress, from startSides to finishSides.
struct CollapsedDrawing::State {
    KochTree tree;
    RangeTables tables;
    PartWalkers walkers;
    std::unique_ptr<Part[]> parts; // one more than can be handed on: the points after the last
    PointList points; // of a press walked on this thread alone
    std::function<void()> work;
    // The walk of prepareSides. One asked for during a press waits at the gate until the
    // press has handed on its points; pressing is written on the drawing's own thread only.
    std::mutex gateMutex;
    std::condition_variable_any gate;
    bool pressing = false;
    bool preparedDuringPress = false;
    std::jthread preparing; // after what it uses, so that it goes first

    TVector third;
    bool parallel = false;
    std::atomic<std::size_t> published = 0;
    std::atomic<std::size_t> next = 0;
    std::atomic<bool> divided = false; // the dividing walk is through
    std::atomic<bool> dividerTaken = false;
    // A walk threw, or its points are no longer wanted: no part is taken any more.
    std::atomic<bool> stopped = false;
    float endX = 0;
    float endY = 0;

    // The part to walk next, or false when the dividing walk is through and all are taken.
    bool claim(std::size_t& which)
    {
        which = next.fetch_add(1, std::memory_order_relaxed);
        for (;;) {
            if (stopped.load(std::memory_order_relaxed))
                return false;
            if (which < published.load(std::memory_order_acquire))
                return true;
            if (divided.load(std::memory_order_acquire))
                return which < published.load(std::memory_order_acquire);
            std::this_thread::yield();
        }
    }

    void walkPart(std::size_t which)
    {
        Part& part = parts[which];
        part.points.clear();
        CollapsedWalk walk(tree, tables, &part.points, part.x, part.y, part.first);
        walk.walk(part.level, part.index);
        part.done.store(true, std::memory_order_release);
    }

    // What every walker thread does: one of them divides the sides into parts, all walk the
    // parts as they appear.
    void serve(int depth, float x, float y)
    {
        try {
            if (!dividerTaken.exchange(true, std::memory_order_relaxed)) {
                parts[0].before.clear();
                CollapsedWalk walk(tree, tables, nullptr, x, y, true);
                walk.handOn(parts.get(), &published, depth - partLevels);
                for (std::size_t side = 0; side < 3; ++side)
                    walk.walk(depth, tree.side(side));
                endX = walk.x();
                endY = walk.y();
                divided.store(true, std::memory_order_release);
            }
            for (std::size_t which; claim(which);)
                walkPart(which);
        } catch (...) {
            // Out of memory for a part's points: its part, or the rest of the division, never
            // comes, so nobody may wait for them. The walkers pass the exception on.
            stopped.store(true, std::memory_order_relaxed);
            throw;
        }
    }
};

namespace {

    // A canvas for the recursion that keeps the LineTo points the collapsed walk would hand on.
    struct KeptPoints {
        PointList& points;

        void Rectangle(std::int32_t, std::int32_t, std::int32_t, std::int32_t) { }
        void MoveTo(std::int32_t, std::int32_t) { }
        void LineTo(std::int32_t x, std::int32_t y)
        {
            const PixelPoint point { x, y };
            if (points.empty() || points.back() != point)
                points.push_back(point);
        }
    };

    void checkDepth(int depth)
    {
        if (depth < 0)
            throw std::invalid_argument("the snowflake has no depth below 0");
    }

    // Starts the walk of the three sides from (x, y), the first along side.
    void startWalk(CollapsedDrawing::State& p, int depth, float x, float y, TVector side)
    {
        if (depth > maxDepth) {
            // Deeper than the tree is made for: the recursion itself, on the drawing state that
            // it moves, which the press still needs as it is until the finish. Nobody waits for
            // a press this deep to be quick.
            p.parallel = false;
            p.points.clear();
            KeptPoints canvas { p.points };
            FixedWindow window({}, depth, canvas);
            const TVector first = Side;
            PosX = x;
            PosY = y;
            Side = side;
            DrawSides(window, depth);
            p.endX = PosX;
            p.endY = PosY;
            p.third = Side;
            PosX = x;
            PosY = y;
            Side = first;
            return;
        }
        const TVector second = Turn(side, true);
        p.third = Turn(second, true);
        p.tree.build(depth, { side, second, p.third });

        p.parallel = depth >= parallelDepth;
        if (p.parallel) {
            p.walkers.begin();
            fillRanges(p.tree, p.tables, p.walkers, x, y, side);
            p.parallel = p.walkers.size() > 0;
        }
        if (!p.parallel) {
            p.points.clear();
            CollapsedWalk walk(p.tree, p.tables, &p.points, x, y, true);
            for (std::size_t which = 0; which < 3; ++which)
                walk.walk(depth, p.tree.side(which));
            p.endX = walk.x();
            p.endY = walk.y();
            return;
        }

        if (!p.parts)
            p.parts = std::make_unique<Part[]>((std::size_t { 3 } << (2 * partLevels)) + 1);
        p.published.store(0, std::memory_order_relaxed);
        p.next.store(0, std::memory_order_relaxed);
        p.divided.store(false, std::memory_order_relaxed);
        p.dividerTaken.store(false, std::memory_order_relaxed);
        p.stopped.store(false, std::memory_order_relaxed);
        p.work = [&p, depth, x, y] { p.serve(depth, x, y); };
        p.walkers.start(p.work);
    }

    // Hands on the points of the walk in order; its end is in endX, endY.
    void finishWalk(CollapsedDrawing::State& p, PointSink sink)
    {
        auto deliver = [&](const PointList& points) {
            if (!points.empty() && sink.receive)
                sink.receive(sink.context, points.view());
        };
        if (!p.parallel) {
            deliver(p.points);
            return;
        }
        // Once a walker has thrown, what is missing never comes: the loops end and wait()
        // rethrows its exception.
        auto going = [&p] { return !p.stopped.load(std::memory_order_relaxed); };
        try {
            // In the order of the drawing, each as soon as it is ready; while this thread waits
            // it walks parts itself.
            for (std::size_t which = 0; going(); ++which) {
                while (which >= p.published.load(std::memory_order_acquire)
                    && !p.divided.load(std::memory_order_acquire) && going())
                    std::this_thread::yield();
                if (!going())
                    break;
                if (which >= p.published.load(std::memory_order_acquire)) {
                    deliver(p.parts[which].before); // the points after the last part
                    break;
                }
                deliver(p.parts[which].before);
                while (!p.parts[which].done.load(std::memory_order_acquire) && going()) {
                    std::size_t other = 0;
                    if (p.claim(other))
                        p.walkPart(other);
                    else
                        std::this_thread::yield();
                }
                if (going())
                    deliver(p.parts[which].points);
            }
        } catch (...) {
            // The receiver or a part walked here threw. The walkers would go on reading the tree
            // that the next press rebuilds: they take no more parts, and the one dividing the
            // sides ends its walk (it does not look out for this) before the exception leaves.
            // Theirs, if they threw as well, gives way to this one.
            p.stopped.store(true, std::memory_order_relaxed);
            p.walkers.finish();
            throw;
        }
        p.walkers.wait();
    }

    void awaitPreparation(CollapsedDrawing::State& p)
    {
        if (p.preparing.joinable())
            p.preparing.join();
    }

    // Ends the press that startSides began: a preparation asked for meanwhile may now walk, and
    // is through when this returns.
    void closePress(CollapsedDrawing::State& p)
    {
        {
            const std::lock_guard lock(p.gateMutex);
            p.pressing = false;
        }
        p.gate.notify_all();
        if (std::exchange(p.preparedDuringPress, false))
            awaitPreparation(p);
    }

} // namespace

CollapsedDrawing::CollapsedDrawing()
    : state_(std::make_unique<State>())
    , owner_(std::this_thread::get_id())
{
}

CollapsedDrawing::~CollapsedDrawing()
{
    checkThread();
    // A walk ahead stops taking parts; the walkers are joined with the state.
    state_->preparing.request_stop();
    awaitPreparation(*state_);
}

void CollapsedDrawing::checkThread() const
{
    assert(std::this_thread::get_id() == owner_ && "a drawing is used from the thread that made it");
}

void CollapsedDrawing::prepareSides(
    int depth, std::int32_t clientWidth, std::int32_t clientHeight, std::int32_t panelWidth)
{
    checkThread();
    checkDepth(depth);
    if (depth < parallelDepth || depth > maxDepth)
        return; // a shallower press is quick from the start, a deeper one never
    State& p = *state_;
    // One asked for earlier in this press has not begun: this one takes its place.
    if (p.pressing)
        p.preparing.request_stop();
    awaitPreparation(p);
    // The layout of that window, leaving the drawing state as the last press left it.
    const float length = SideLength, x = PosX, y = PosY;
    const TVector side = Side;
    LayOut(clientWidth, clientHeight, panelWidth);
    const float startX = PosX, startY = PosY;
    const TVector first = Side;
    SideLength = length;
    PosX = x;
    PosY = y;
    Side = side;
    // The whole walk, its points dropped: it builds the tree, works out the ranges of every
    // binade the walk meets, starts the walkers and grows every list to its size.
    p.preparing = std::jthread([&p, depth, startX, startY, first](std::stop_token stop) {
        {
            std::unique_lock lock(p.gateMutex);
            if (!p.gate.wait(lock, stop, [&p] { return !p.pressing; }))
                return;
        }
        try {
            startWalk(p, depth, startX, startY, first);
            // Stopped (the drawing goes), the walkers take no more parts.
            const std::stop_callback halt(
                stop, [&p] { p.stopped.store(true, std::memory_order_relaxed); });
            finishWalk(p, { nullptr, nullptr });
        } catch (...) {
            // Out of memory, say: only the head start is lost. The walkers are through, as both
            // halves wait for them even when failing, a tree cut short is built afresh, and the
            // press does all this itself, on its own thread, where a failure reaches its caller.
        }
    });
    p.preparedDuringPress = p.pressing;
}

void CollapsedDrawing::startSides(int depth)
{
    checkThread();
    checkDepth(depth);
    State& p = *state_;
    awaitPreparation(p);
    startWalk(p, depth, PosX, PosY, Side);
    const std::lock_guard lock(p.gateMutex);
    p.pressing = true;
}

void CollapsedDrawing::finishSides(PointSink sink)
{
    checkThread();
    State& p = *state_;
    try {
        finishWalk(p, sink);
    } catch (...) {
        closePress(p);
        throw;
    }
    // Read before a preparation waiting at the gate walks from the same state.
    const float endX = p.endX, endY = p.endY;
    const TVector third = p.third;
    closePress(p);
    PosX = endX;
    PosY = endY;
    Side = third;
}

void CollapsedDrawing::drawSides(int depth, PointSink sink)
{
    startSides(depth);
    finishSides(sink);
}

} // namespace frostelle

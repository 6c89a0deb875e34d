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

#include "CollapsedSnowflake.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace frostelle {
namespace {

    // Subtrees of this many levels that cannot be skipped are walked from a flat list of their
    // leaf steps.
    constexpr int blockLevels = 2;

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
    // arrays have grown, and rebuilt only when the depth or the side vectors change.
    class KochTree {
    public:
        // True when the tree had to be rebuilt.
        bool build(int depth, const std::array<TVector, 3>& sides)
        {
            if (!steps_.empty() && depth == depth_ && sides == sides_)
                return false;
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
            for (std::uint32_t index = blockBegin; index < blockEnd; ++index)
                appendLeaves(blockLevel_, index);
            ++generation_;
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
                slots_.assign(std::size_t { 1 } << 16, Slot { 0, 0, 0 });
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
        int blockLevel_ = 0;
        std::array<TVector, 3> sides_ {};
        std::vector<TVector> steps_; // the step that Move receives at each node
        std::vector<std::array<std::uint32_t, 4>> children_; // none at the leaves
        std::array<std::uint32_t, 13> levelBegin_ {};
        std::array<std::uint32_t, 3> sideNodes_ {};
        std::vector<TVector> blockLeaves_;
        std::vector<Slot> slots_;
        std::uint32_t stamp_ = 0;
        std::size_t used_ = 0;
        std::uint64_t generation_ = 0;
    };

    // The ulp ranges of every subtree for one coordinate in one binade, worked out on first use.
    // Field 0 stands for the values that have no binade (zeros, subnormals, infinity, NaN): there
    // only subtrees without a step on this axis have a range, and only +0 can use it.
    class RangeTable {
    public:
        void reset(const KochTree& tree, int axis, int biased)
        {
            axis_ = axis;
            biased_ = biased;
            scale_ = powerOfTwo(150 - biased);
            generation_ = tree.generation();
            ranges_.assign(tree.size(), UlpRange { 0, unknown, 0 });
        }
        std::uint64_t generation() const { return generation_; }

        const UlpRange& range(const KochTree& tree, std::uint32_t index, int level)
        {
            UlpRange& range = ranges_[index];
            if (range.low == unknown)
                range = compute(tree, index, level);
            return range;
        }

    private:
        UlpRange compute(const KochTree& tree, std::uint32_t index, int level)
        {
            // A subtree whose step is two pixels long or more never stays on one pixel.
            const TVector whole = tree.step(index);
            if (!(std::fabs(whole.X) < 2 && std::fabs(whole.Y) < 2))
                return unusable;
            if (level == 0) {
                const float step = axis_ == 0 ? whole.X : whole.Y;
                if (biased_ == 0)
                    return step == 0 ? UlpRange { 0, 0, 0 } : unusable;
                // The step in ulps of the binade: exact, a float times a power of two.
                const double ulps = double(step) * scale_;
                if (!(std::fabs(ulps) < ulpLimit) || ulps - std::floor(ulps) == 0.5)
                    return unusable;
                const auto rounded = static_cast<std::int32_t>(std::nearbyint(ulps));
                return { rounded, rounded, rounded };
            }
            std::int32_t sum = 0, low = ulpLimit, high = -ulpLimit;
            for (const std::uint32_t child : tree.children(index)) {
                const UlpRange& part = range(tree, child, level - 1);
                if (part.low == unusable.low)
                    return unusable;
                low = std::min(low, sum + part.low);
                high = std::max(high, sum + part.high);
                sum += part.sum;
                if (low <= -ulpLimit || high >= ulpLimit || sum <= -ulpLimit || sum >= ulpLimit)
                    return unusable;
            }
            return { sum, low, high };
        }

        int axis_ = 0;
        int biased_ = 0;
        double scale_ = 1; // ulps of the binade per unit
        std::uint64_t generation_ = 0;
        std::vector<UlpRange> ranges_;
    };

    // One coordinate of the walk: the float itself, and as a count of ulps of its binade with the
    // interval of counts that keep it on its pixel and inside that binade.
    struct Axis {
        float value = 0;
        std::int32_t count = 0;
        std::int32_t low = 1; // an empty interval until the first point is kept
        std::int32_t high = 0;
        double unit = 1; // an ulp of the binade: value == count * unit
        RangeTable* table = nullptr;
    };

    class CollapsedWalk {
    public:
        CollapsedWalk(KochTree& tree,
            std::array<std::array<std::unique_ptr<RangeTable>, 256>, 2>& tables, PointSink sink,
            float x, float y)
            : tree_(tree)
            , tables_(tables)
            , sink_(sink)
        {
            axes_[0].value = x;
            axes_[1].value = y;
        }

        void side(std::uint32_t index) { walk(tree_.depth(), index); }

        void finish()
        {
            if (used_ > 0)
                sink_.receive(sink_.context, std::span(buffer_.data(), used_));
            used_ = 0;
        }

        float x() const { return axes_[0].value; }
        float y() const { return axes_[1].value; }

    private:
        void walk(int level, std::uint32_t index)
        {
            if (emitted_ && trySkip(level, index))
                return;
            if (level == tree_.blockLevel()) {
                runBlock(index);
                return;
            }
            for (const std::uint32_t child : tree_.children(index))
                walk(level - 1, child);
        }

        bool trySkip(int level, std::uint32_t index)
        {
            Axis& ax = axes_[0];
            Axis& ay = axes_[1];
            const UlpRange& rx = ax.table->range(tree_, index, level);
            if (ax.count + rx.low < ax.low || ax.count + rx.high > ax.high)
                return false;
            const UlpRange& ry = ay.table->range(tree_, index, level);
            if (ay.count + ry.low < ay.low || ay.count + ry.high > ay.high)
                return false;
            move(ax, rx.sum, 0);
            move(ay, ry.sum, 1);
            return true;
        }

        void move(Axis& axis, std::int32_t sum, int which)
        {
            if (sum == 0)
                return;
            axis.count += sum;
            axis.value = static_cast<float>(axis.count * axis.unit); // exact
            if (axis.count == ulpLimit || axis.count == -ulpLimit) // onto the upper edge
                place(axis, which, which == 0 ? lastX_ : lastY_);
        }

        void runBlock(std::uint32_t index)
        {
            const TVector* leaves = tree_.blockLeaves(index);
            const std::size_t count = tree_.blockSize();
            float x = axes_[0].value, y = axes_[1].value;
            for (std::size_t i = 0; i < count; ++i) {
                x += leaves[i].X;
                y += leaves[i].Y;
                const std::int32_t px = RoundToPixel(x), py = RoundToPixel(y);
                if (px != lastX_ || py != lastY_ || !emitted_)
                    keep(px, py);
            }
            place(axes_[0], 0, x, lastX_);
            place(axes_[1], 1, y, lastY_);
        }

        void keep(std::int32_t px, std::int32_t py)
        {
            lastX_ = px;
            lastY_ = py;
            emitted_ = true;
            buffer_[used_++] = { px, py };
            if (used_ == buffer_.size())
                finish();
        }

        RangeTable& table(int which, int biased)
        {
            auto& slot = tables_[static_cast<std::size_t>(which)][static_cast<std::size_t>(biased)];
            if (!slot)
                slot = std::make_unique<RangeTable>();
            if (slot->generation() != tree_.generation())
                slot->reset(tree_, which, biased);
            return *slot;
        }

        void place(Axis& axis, int which, std::int32_t pixel)
        {
            place(axis, which, axis.value, pixel);
        }

        // Sets the coordinate to value, on the given pixel, and works out its count and interval.
        void place(Axis& axis, int which, float value, std::int32_t pixel)
        {
            axis.value = value;
            const auto bits = std::bit_cast<std::uint32_t>(value);
            const int biased = static_cast<int>((bits >> 23) & 0xff);
            if (biased == 0 || biased == 255) {
                axis.count = 0;
                axis.unit = 1;
                axis.low = bits == 0 ? 0 : 1; // only +0 can stay where it is
                axis.high = 0;
                axis.table = &table(which, 0);
                return;
            }
            const bool negative = (bits >> 31) != 0;
            const auto magnitude = static_cast<std::int32_t>((bits & 0x7fffff) | 0x800000);
            axis.count = negative ? -magnitude : magnitude;
            const int shift = biased - 150;
            axis.unit = powerOfTwo(shift);
            axis.table = &table(which, biased);
            // The partial positions allowed in the binade: the lower edge excluded, the upper
            // edge allowed.
            std::int32_t low = negative ? -ulpLimit : ulpLimit / 2 + 1;
            std::int32_t high = negative ? -ulpLimit / 2 - 1 : ulpLimit;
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

        KochTree& tree_;
        std::array<std::array<std::unique_ptr<RangeTable>, 256>, 2>& tables_;
        PointSink sink_;
        std::array<Axis, 2> axes_;
        std::int32_t lastX_ = 0;
        std::int32_t lastY_ = 0;
        bool emitted_ = false;
        std::array<PixelPoint, 1024> buffer_ {};
        std::size_t used_ = 0;
    };

} // namespace

void DrawSidesCollapsed(int depth, PointSink sink)
{
    // Kept between presses: a press with the same depth and sides (the same window) reuses the
    // tree and the ranges worked out so far, and none allocates once they have grown.
    static KochTree tree;
    static std::array<std::array<std::unique_ptr<RangeTable>, 256>, 2> tables;

    const TVector second = Turn(Side, true);
    const TVector third = Turn(second, true);
    tree.build(depth, { Side, second, third });

    CollapsedWalk walk(tree, tables, sink, PosX, PosY);
    for (std::size_t side = 0; side < 3; ++side)
        walk.side(tree.side(side));
    walk.finish();

    PosX = walk.x();
    PosY = walk.y();
    Side = third;
}

} // namespace frostelle

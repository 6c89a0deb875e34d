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
//    significand (or one that rounds to no midpoint of two floats, when a carry makes it 65
//    bits), so that sum rounded to float is the correctly rounded float sum. If they differ by
//    more, the smaller is below 2^-40 of the larger, far under half a float ulp, and both ways
//    give the larger unchanged. So PenPlus equals a plain float addition (DrawingState.h).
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

#pragma once

#include "KochTree.h"
#include "PixelRounding.h"
#include "PointList.h"
#include "UlpRanges.h"

#include "PortableBitCast.h"
#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace frostelle::collapsed {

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

// The walk of one or more subtrees from a start point: skips what stays on a pixel, walks the
// rest leaf by leaf, and keeps the points that differ from the one before.
class CollapsedWalk {
public:
    CollapsedWalk(
        const KochTree& tree, RangeTables& tables, PointList* points, float x, float y, bool first);

    // From now on, hands each subtree of partLevel that stays in one binade to the next of
    // parts, publishing their number; the points between them go to the parts' before lists.
    void handOn(Part* parts, std::atomic<std::size_t>* published, int partLevel);

    // The hot part of the walk is defined here, in the class, so that it is compiled as one:
    // the skip test, the moves and the blocks inlined into the recursion.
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
    // Whether the subtree's partial sums, added to the counts, stay in the interval that the two
    // members name on both axes (on the pixel, or in the binade); its ranges go to rx and ry.
    template <std::int32_t Axis::* low, std::int32_t Axis::* high>
    bool staysWithin(int level, std::uint32_t index, UlpRange& rx, UlpRange& ry) const
    {
        const Axis& ax = axes_[0];
        rx = ax.table->range(tree_, index, level);
        if (ax.count + rx.low < ax.*low || ax.count + rx.high > ax.*high)
            return false;
        const Axis& ay = axes_[1];
        ry = ay.table->range(tree_, index, level);
        return !(ay.count + ry.low < ay.*low || ay.count + ry.high > ay.*high);
    }

    bool trySkip(int level, std::uint32_t index)
    {
        UlpRange rx {}, ry {};
        if (!staysWithin<&Axis::low, &Axis::high>(level, index, rx, ry))
            return false;
        move(axes_[0], rx.sum, 0);
        move(axes_[1], ry.sum, 1);
        return true;
    }

    // Hands the subtree to the next part when it stays in one binade on both axes.
    bool tryHandOn(int level, std::uint32_t index)
    {
        UlpRange rx {}, ry {};
        if (!staysWithin<&Axis::binadeLow, &Axis::binadeHigh>(level, index, rx, ry))
            return false;
        Axis& ax = axes_[0];
        Axis& ay = axes_[1];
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
        lastX_ = roundToPixel(ax.value);
        lastY_ = roundToPixel(ay.value);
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
                const std::int32_t px = roundToPixel(x), py = roundToPixel(y);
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
                const std::int32_t px = roundToPixel(x), py = roundToPixel(y);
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
        const auto bits = bit_cast<std::uint32_t>(value);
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

} // namespace frostelle::collapsed

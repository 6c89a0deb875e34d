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

#include "CollapsedSnowflake.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace frostelle {
namespace {

    // Subtrees of this many levels are walked from a flat list of their leaf steps.
    constexpr int blockLevels = 3;

    struct Node {
        TVector step; // the step that Move receives at this node
        std::array<std::uint32_t, 4> children {};
        bool zeroX = false; // every leaf step below has X == 0 (so X stays exactly as it is)
        bool zeroY = false;
    };

    // A subtree's effect on one coordinate within one binade, in ulps of that binade: the sum of
    // its rounded steps and the lowest and highest partial sum. low > high marks a subtree that
    // cannot be skipped there (a halfway step, or steps too long for the binade).
    struct UlpRange {
        std::int32_t sum = 0;
        std::int32_t low = 1;
        std::int32_t high = 0;

        bool usable() const { return low <= high; }
    };

    // Partial sums beyond the binade's width (2^23 ulps) can never be skipped; keeping them below
    // 2^24 keeps the arithmetic in 32 bits.
    constexpr std::int64_t ulpLimit = std::int64_t { 1 } << 24;

    std::uint64_t key(TVector v)
    {
        return (std::uint64_t { std::bit_cast<std::uint32_t>(v.X) } << 32)
            | std::bit_cast<std::uint32_t>(v.Y);
    }

    // 2^exponent as a double, for exponents a double holds as a normal number.
    double powerOfTwo(int exponent)
    {
        return std::bit_cast<double>(std::uint64_t(exponent + 1023) << 52);
    }

    // The distinct subtrees of one drawing, level by level: level L holds the nodes with L levels
    // below them, level 0 the leaves.
    class KochTree {
    public:
        KochTree(int depth, const std::array<TVector, 3>& sides)
            : levels_(static_cast<std::size_t>(depth) + 1)
            , blockLevel_(std::min(depth, blockLevels))
        {
            std::unordered_map<std::uint64_t, std::uint32_t> seen;
            auto intern = [&](std::vector<Node>& level, TVector step) {
                const auto [where, added]
                    = seen.try_emplace(key(step), static_cast<std::uint32_t>(level.size()));
                if (added)
                    level.push_back({ step });
                return where->second;
            };

            for (std::size_t side = 0; side < 3; ++side)
                sideNodes_[side] = intern(levels_.back(), sides[side]);
            for (int level = depth; level > 0; --level) {
                seen.clear();
                std::vector<Node>& below = levels_[static_cast<std::size_t>(level - 1)];
                for (Node& node : levels_[static_cast<std::size_t>(level)]) {
                    TVector step = Third(node.step);
                    node.children[0] = intern(below, step);
                    step = Turn(step, false);
                    node.children[1] = intern(below, step);
                    step = Turn(step, true);
                    node.children[2] = intern(below, step);
                    step = Turn(step, false);
                    node.children[3] = intern(below, step);
                }
            }

            for (Node& leaf : levels_[0]) {
                leaf.zeroX = leaf.step.X == 0;
                leaf.zeroY = leaf.step.Y == 0;
            }
            for (std::size_t level = 1; level < levels_.size(); ++level) {
                for (Node& node : levels_[level]) {
                    node.zeroX = node.zeroY = true;
                    for (const std::uint32_t child : node.children) {
                        node.zeroX = node.zeroX && levels_[level - 1][child].zeroX;
                        node.zeroY = node.zeroY && levels_[level - 1][child].zeroY;
                    }
                }
            }

            const std::size_t blockNodes = levels_[static_cast<std::size_t>(blockLevel_)].size();
            blockLeaves_.reserve(blockNodes * blockSize());
            for (std::uint32_t index = 0; index < blockNodes; ++index)
                appendLeaves(blockLevel_, index);
        }

        int depth() const { return static_cast<int>(levels_.size()) - 1; }
        int blockLevel() const { return blockLevel_; }
        std::size_t blockSize() const { return std::size_t { 1 } << (2 * blockLevel_); }
        std::uint32_t side(std::size_t which) const { return sideNodes_[which]; }
        const Node& node(int level, std::uint32_t index) const
        {
            return levels_[static_cast<std::size_t>(level)][index];
        }
        const TVector* blockLeaves(std::uint32_t index) const
        {
            return &blockLeaves_[index * blockSize()];
        }

        // The ulp ranges of every subtree for one coordinate in the binade with this biased
        // exponent, level by level; made on first use.
        const std::vector<std::vector<UlpRange>>& ranges(int axis, int biasedExponent)
        {
            auto& table
                = ranges_[static_cast<std::size_t>(axis)][static_cast<std::size_t>(biasedExponent)];
            if (!table)
                table = std::make_unique<std::vector<std::vector<UlpRange>>>(
                    computeRanges(axis, biasedExponent));
            return *table;
        }

    private:
        void appendLeaves(int level, std::uint32_t index)
        {
            const Node& n = node(level, index);
            if (level == 0) {
                blockLeaves_.push_back(n.step);
                return;
            }
            for (const std::uint32_t child : n.children)
                appendLeaves(level - 1, child);
        }

        std::vector<std::vector<UlpRange>> computeRanges(int axis, int biasedExponent) const
        {
            const double ulp = powerOfTwo(biasedExponent - 127 - 23);
            std::vector<std::vector<UlpRange>> table(levels_.size());

            for (const Node& leaf : levels_[0]) {
                const double ulps = (axis == 0 ? leaf.step.X : leaf.step.Y) / ulp; // exact
                UlpRange range;
                if (std::fabs(ulps) < double(ulpLimit) && ulps - std::floor(ulps) != 0.5) {
                    const auto rounded = static_cast<std::int32_t>(std::lround(ulps));
                    range = { rounded, rounded, rounded };
                }
                table[0].push_back(range);
            }
            for (std::size_t level = 1; level < levels_.size(); ++level) {
                table[level].reserve(levels_[level].size());
                for (const Node& n : levels_[level]) {
                    std::int64_t sum = 0, low = ulpLimit, high = -ulpLimit;
                    bool usable = true;
                    for (const std::uint32_t child : n.children) {
                        const UlpRange& part = table[level - 1][child];
                        usable = usable && part.usable();
                        low = std::min(low, sum + part.low);
                        high = std::max(high, sum + part.high);
                        sum += part.sum;
                    }
                    usable
                        = usable && low > -ulpLimit && high < ulpLimit && std::abs(sum) < ulpLimit;
                    table[level].push_back(usable
                            ? UlpRange { static_cast<std::int32_t>(sum),
                                static_cast<std::int32_t>(low), static_cast<std::int32_t>(high) }
                            : UlpRange {});
                }
            }
            return table;
        }

        std::vector<std::vector<Node>> levels_;
        int blockLevel_;
        std::array<std::uint32_t, 3> sideNodes_ {};
        std::vector<TVector> blockLeaves_;
        std::array<std::array<std::unique_ptr<std::vector<std::vector<UlpRange>>>, 256>, 2> ranges_;
    };

    class CollapsedWalk {
    public:
        CollapsedWalk(KochTree& tree, PointSink sink, float x, float y)
            : tree_(tree)
            , sink_(sink)
            , x_(x)
            , y_(y)
        {
        }

        void side(std::uint32_t index) { walk(tree_.depth(), index); }

        void finish()
        {
            if (used_ > 0)
                sink_.receive(sink_.context, std::span(buffer_.data(), used_));
            used_ = 0;
        }

        float x() const { return x_; }
        float y() const { return y_; }

    private:
        void walk(int level, std::uint32_t index)
        {
            if (emitted_ && trySkip(level, index))
                return;
            if (level == tree_.blockLevel()) {
                runBlock(index);
                return;
            }
            for (const std::uint32_t child : tree_.node(level, index).children)
                walk(level - 1, child);
        }

        void runBlock(std::uint32_t index)
        {
            const TVector* leaves = tree_.blockLeaves(index);
            const std::size_t count = tree_.blockSize();
            float x = x_, y = y_;
            for (std::size_t i = 0; i < count; ++i) {
                x += leaves[i].X;
                y += leaves[i].Y;
                const std::int32_t px = RoundToPixel(x), py = RoundToPixel(y);
                if (px != lastX_ || py != lastY_ || !emitted_)
                    keep(px, py);
            }
            x_ = x;
            y_ = y;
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

        bool trySkip(int level, std::uint32_t index)
        {
            const Node& n = tree_.node(level, index);
            float x = 0, y = 0;
            if (!skipAxis(0, level, index, n.zeroX, x_, x)
                || !skipAxis(1, level, index, n.zeroY, y_, y))
                return false;
            x_ = x;
            y_ = y;
            return true;
        }

        // Where a skipped subtree leaves this coordinate, or false when it cannot be skipped.
        //
        // Values whose exponent field names no binade need no test of their own. Zero, and the
        // subnormals below 2^-127, fall below the bottom edge of the binade [2^-127, 2^-126) that
        // field 0 stands for here (u = 2^-150). A subtree kept inside that one moves by less than
        // its width per step, so each of its steps is subnormal too, a multiple of 2^-149 = 2u:
        // the float sums are exact and equal the ulp sums. Infinity and NaN fail the comparisons
        // of the inside test.
        bool skipAxis(int axis, int level, std::uint32_t index, bool zero, float value, float& end)
        {
            if (zero && !(value == 0 && std::signbit(value))) {
                end = value; // v + 0 and v + -0 are v, for any v but -0 (-0 + 0 is +0)
                return true;
            }
            const int biased = static_cast<int>((std::bit_cast<std::uint32_t>(value) >> 23) & 0xff);
            const UlpRange& range
                = tree_.ranges(axis, biased)[static_cast<std::size_t>(level)][index];
            if (!range.usable())
                return false;

            const double ulp = powerOfTwo(biased - 127 - 23);
            const double bottom = powerOfTwo(biased - 127) + ulp; // above the binade's lower edge
            const double top = powerOfTwo(biased - 126); // the upper edge itself is safe
            const double start = value;
            // The start point counts too: for the pixel test, and a start on the lower edge is
            // not worth a case of its own.
            const double low = start + ulp * std::min(0, range.low); // exact: at most 26 bits
            const double high = start + ulp * std::max(0, range.high);
            const bool inside
                = value > 0 ? (low >= bottom && high <= top) : (-high >= bottom && -low <= top);
            if (!inside
                || RoundToPixel(static_cast<float>(low)) != RoundToPixel(static_cast<float>(high)))
                return false;
            end = static_cast<float>(start + ulp * range.sum);
            return true;
        }

        KochTree& tree_;
        PointSink sink_;
        float x_;
        float y_;
        std::int32_t lastX_ = 0;
        std::int32_t lastY_ = 0;
        bool emitted_ = false;
        std::array<PixelPoint, 1024> buffer_ {};
        std::size_t used_ = 0;
    };

} // namespace

void DrawSidesCollapsed(int depth, PointSink sink)
{
    const TVector second = Turn(Side, true);
    const TVector third = Turn(second, true);
    KochTree tree(depth, { Side, second, third });

    CollapsedWalk walk(tree, sink, PosX, PosY);
    for (std::size_t side = 0; side < 3; ++side)
        walk.side(tree.side(side));
    walk.finish();

    PosX = walk.x();
    PosY = walk.y();
    Side = third;
}

} // namespace frostelle

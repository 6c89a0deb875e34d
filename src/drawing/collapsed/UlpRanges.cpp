#include "UlpRanges.h"

#include "PixelRounding.h"
#include "WalkerPool.h"

#include "PortableBitCast.h"
#include <algorithm>
#include <cmath>
#include <utility>

namespace frostelle::collapsed {

void RangeTable::reset(const KochTree& tree, int axis, int biased)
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

void RangeTable::fill(const KochTree& tree)
{
    for (int level = tree.blockLevel(); level <= tree.depth(); ++level)
        for (std::uint32_t index = tree.levelBegin(level); index < tree.levelEnd(level); ++index)
            range(tree, index, level);
    complete_.store(true, std::memory_order_release);
}

UlpRange RangeTable::compute(const KochTree& tree, std::uint32_t index, int level)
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

UlpRange RangeTable::blockRange(const TVector* leaves, std::size_t count) const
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
            rounded = roundToNearest(ulps);
        }
        sum += rounded;
        low = std::min(low, sum);
        high = std::max(high, sum);
    }
    if (low <= -ulpLimit || high >= ulpLimit)
        return unusable;
    return { sum, low, high };
}

std::vector<int> binades(double low, double high, double least)
{
    auto field = [](double magnitude) {
        return static_cast<int>(
            (bit_cast<std::uint32_t>(static_cast<float>(magnitude)) >> 23) & 0xff);
    };
    const double top = std::max(std::fabs(low), std::fabs(high));
    const double bottom = std::max(least, low > 0 ? low : high < 0 ? -high : 0);
    std::vector<int> fields;
    for (int biased = std::min(field(top), 254); biased >= std::max(field(bottom), 1); --biased)
        fields.push_back(biased);
    return fields;
}

void fillRanges(const KochTree& tree, RangeTables& tables, WalkerPool& walkers, float PosX,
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

} // namespace frostelle::collapsed

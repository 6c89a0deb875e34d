/*
 * Builds the figure's subtrees level by level from the three sides down, storing equal steps of
 * one level once, so that repeated shapes share a node. Each level's nodes fill a contiguous run
 * of steps_, and intern finds duplicates through a hash table that startLevel empties between
 * levels. Once the leaves are in place, the leaf steps below each block node are laid out flat.
 */
#include "KochTree.h"

#include "PortableBitCast.h"
#include <algorithm>

namespace frostelle::collapsed {
namespace {

    std::uint64_t key(TVector v)
    {
        // Compares bits, not values: +0 and -0 give different keys, and a NaN matches itself.
        return (std::uint64_t { bit_cast<std::uint32_t>(v.X) } << 32)
            | bit_cast<std::uint32_t>(v.Y);
    }

    // Where a key's probe starts among slots of mask + 1. The mask is taken in 64 bits, so that
    // the same slot comes out where size_t has 32.
    std::size_t firstSlot(std::uint64_t key, std::size_t mask)
    {
        return static_cast<std::size_t>((key * 0x9e3779b97f4a7c15ULL) >> 40 & mask);
    }

} // namespace

bool KochTree::build(int depth, const std::array<TVector, 3>& sides)
{
    if (complete_ && depth == depth_ && sides == sides_)
        return false;
    // A build cut short (out of memory) must not be taken for a finished one next time.
    complete_ = false;
    depth_ = depth;
    sides_ = sides;
    // A shallow tree has smaller blocks: depth 1 gives four leaves each, depth 0 just one.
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
        // The bounds are fixed beforehand because intern appends the next level to steps_ from end
        // on.
        for (std::uint32_t index = begin; index < end; ++index) {
            TVector step = Third(steps_[index]);
            std::array<std::uint32_t, 4> children;
            children[0] = intern(step);
            // Each turn works on the previous result, so rounding can leave children[3] with other
            // bits than children[0] and hence its own node.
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
    // Range tables stamped with the old number are now stale and get reset.
    ++generation_;
    complete_ = true;
    // Half a megabyte at depth 12 that the walks never look at.
    std::vector<Slot>().swap(slots_);
    return true;
}

void KochTree::startLevel()
{
    if (slots_.empty())
        slots_.assign(std::size_t { 1 } << 14, Slot { 0, 0, 0 });
    // Stamp 0 marks a slot never used, so no level may carry it.
    if (++stamp_ == 0) { // wrapped: forget every old level for real
        std::fill(slots_.begin(), slots_.end(), Slot { 0, 0, 0 });
        stamp_ = 1;
    }
    used_ = 0;
}

std::uint32_t KochTree::intern(TVector step)
{
    // At least half the slots stay free, which ends every probe: with 16384 slots, the call after
    // 8192 entries doubles them first.
    if (2 * (used_ + 1) > slots_.size())
        grow();
    const std::uint64_t k = key(step);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = firstSlot(k, mask);; at = (at + 1) & mask) {
        Slot& slot = slots_[at];
        // A slot from an earlier level counts as free.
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

void KochTree::grow()
{
    std::vector<Slot> old(slots_.size() * 2, Slot { 0, 0, 0 });
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.stamp != stamp_)
            continue;
        std::size_t at = firstSlot(slot.key, mask);
        // The keys are already distinct, so only a free slot is sought.
        while (slots_[at].stamp == stamp_)
            at = (at + 1) & mask;
        slots_[at] = slot;
    }
}

void KochTree::appendLeaves(int level, std::uint32_t index)
{
    if (level == 0) {
        blockLeaves_.push_back(steps_[index]);
        return;
    }
    // Depth first, to keep the leaves in drawing order.
    for (const std::uint32_t child : children_[index])
        appendLeaves(level - 1, child);
}

} // namespace frostelle::collapsed

#pragma once

#include "Snowflake.h"
#include "TVector.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace frostelle::collapsed {

// Subtrees of this many levels that cannot be skipped are walked from a flat list of their
// leaf steps.
constexpr int blockLevels = 2;
constexpr std::size_t fullBlock = std::size_t { 1 } << (2 * blockLevels); // leaves

// The distinct subtrees of one drawing in one array, the top level first: a node's index is
// its place there. Kept from press to press, so that a press allocates nothing once the
// arrays have grown, and rebuilt only when the depth or the side vectors change (the hash
// slots, needed only while building, are then made anew).
class KochTree {
public:
    // True when the tree had to be rebuilt.
    bool build(int depth, const std::array<TVector, 3>& sides);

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

    void startLevel();
    std::uint32_t intern(TVector step);
    // Doubles the slots, keeping this level's entries.
    void grow();
    void appendLeaves(int level, std::uint32_t index);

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

} // namespace frostelle::collapsed

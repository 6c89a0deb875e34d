#pragma once

#include "TVector.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace frostelle {

// Every step vector that Third and Turn make for a drawing of the given depth, hashed: the three
// sides, then level by level the four steps that Move makes from each distinct step of the level
// above, in the order of their first appearance (64-bit FNV-1a over the bits of X then Y). A
// step that differs by one bit changes it, whether or not a pixel changes with it.
struct StepHash {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    std::size_t distinct = 0; // distinct steps over all levels
};

inline StepHash hashSteps(TVector side, int depth)
{
    StepHash result;
    auto add = [&result](TVector v) {
        for (const float f : { v.X, v.Y }) {
            auto bits = std::bit_cast<std::uint32_t>(f);
            for (int i = 0; i < 4; ++i, bits >>= 8) {
                result.hash ^= bits & 0xff;
                result.hash *= 0x100000001b3ULL;
            }
        }
    };
    const TVector second = Turn(side, true);
    std::vector<TVector> level { side, second, Turn(second, true) };
    for (const TVector v : level)
        add(v);
    result.distinct = level.size();
    std::vector<TVector> below;
    std::unordered_set<std::uint64_t> seen;
    for (int d = depth; d > 0; --d) {
        below.clear();
        seen.clear();
        for (const TVector v : level) {
            TVector step = Third(v);
            for (int k = 0; k < 4; ++k) {
                if (k > 0)
                    step = Turn(step, k == 2);
                add(step);
                const std::uint64_t key
                    = (std::uint64_t { std::bit_cast<std::uint32_t>(step.X) } << 32)
                    | std::bit_cast<std::uint32_t>(step.Y);
                if (seen.insert(key).second)
                    below.push_back(step);
            }
        }
        result.distinct += below.size();
        level.swap(below);
    }
    return result;
}

} // namespace frostelle

#pragma once

#include "PixelPoint.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace frostelle {

// The points a walk keeps, in room that only grows and is kept from one use to the next: a block
// of the walk writes the points of all its leaves straight after the kept ones, then keeps as
// many of them as differ, without a resize per block.
class PointList {
public:
    void clear() { size_ = 0; }
    bool empty() const { return size_ == 0; }
    PixelPoint back() const { return storage_[size_ - 1]; }
    void push_back(PixelPoint point)
    {
        *room(1) = point;
        ++size_;
    }
    // Room for count more points after the kept ones, valid until the next call; keep(n) then
    // keeps the first n written there.
    PixelPoint* room(std::size_t count)
    {
        if (storage_.size() - size_ < count)
            storage_.resize(std::max(2 * storage_.size(), size_ + count));
        return storage_.data() + size_;
    }
    void keep(std::size_t count) { size_ += count; }
    std::span<const PixelPoint> view() const { return { storage_.data(), size_ }; }

private:
    std::vector<PixelPoint> storage_;
    std::size_t size_ = 0;
};

} // namespace frostelle

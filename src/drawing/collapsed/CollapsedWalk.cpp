/*
 * Sets where a walk starts and which list its points go to.
 */
#include "CollapsedWalk.h"

namespace frostelle::collapsed {

CollapsedWalk::CollapsedWalk(
    const KochTree& tree, RangeTables& tables, PointList* points, float x, float y, bool first)
    : tree_(tree)
    , tables_(tables)
    , points_(points)
    , emitted_(!first)
{
    // Rounded first, because place bounds the counts by these pixels.
    lastX_ = roundToPixel(x);
    lastY_ = roundToPixel(y);
    place(axes_[0], 0, x, lastX_);
    place(axes_[1], 1, y, lastY_);
}

void CollapsedWalk::handOn(Part* parts, std::atomic<std::size_t>* published, int partLevel)
{
    // parts needs one element beyond the subtrees handed on, for the points after the last.
    parts_ = parts;
    published_ = published;
    partLevel_ = partLevel;
    points_ = &parts_[0].before;
}

} // namespace frostelle::collapsed

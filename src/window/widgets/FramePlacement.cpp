/*
 * Tries a few places and lengths in order of preference and takes the first whose whole frame, in
 * screen pixels, fits.
 */
#include "FramePlacement.h"

#include <algorithm>

namespace frostelle {

ClientSpan clientSpan(int outerEdge, int longest, int frameBefore, int frameAfter, int screenStart,
    int screenEnd, qreal ratio)
{
    const auto toDevice = [ratio](int logical) { return qRound(logical * ratio); };
    const int nearest = outerEdge + qRound(frameBefore / ratio);
    if (screenStart >= screenEnd) // no screen to keep to
        return { nearest, longest };
    // Moving is tried before shortening: at ratio 2, frames of 1, screen 0 to 100, outer edge 0
    // and longest 49, no place fits, but 48 does at edge 1.
    for (const int length : { longest, std::max(1, longest - 1) }) {
        for (const int edge : { nearest, nearest - 1, nearest + 1 }) {
            const int start = toDevice(edge) - frameBefore;
            if (start >= screenStart
                && start + frameBefore + toDevice(length) + frameAfter <= screenEnd)
                return { edge, length };
        }
    }
    // Nothing fits, so the frame may overhang the screen.
    return { nearest, longest };
}

} // namespace frostelle

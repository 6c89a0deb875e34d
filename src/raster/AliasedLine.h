#pragma once

#include "Pixels.h"

#include <cstdint>

namespace frostelle {

// The pixels of the line from (x1, y1) to (x2, y2) that lie in clip (which the caller has cut to
// the surface), set to colour. The rule, and why it is this one, is in AliasedLine.cpp.
void drawAliasedLine(PixelView surface, const PixelRect& clip, Pixel colour, std::int32_t x1,
    std::int32_t y1, std::int32_t x2, std::int32_t y2);

} // namespace frostelle

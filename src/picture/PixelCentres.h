#pragma once

#include "DrawingArea.h"

#include <cstdint>
#include <string>

namespace frostelle {

// What the SVG and the PDF write alike: a point stands for its pixel, so it is written as the
// pixel's centre, x + 0.5 and y + 0.5, exactly and in as few characters as that takes.

void appendInteger(std::string& out, std::int64_t value);
void appendCentre(std::string& out, std::int64_t value);
// "x.5 y.5"
void appendPoint(std::string& out, AreaPoint point);

} // namespace frostelle

/*
 * Builds pixel-centre coordinates as text from integers alone, so nothing is rounded.
 */
#include "PixelCentres.h"

#include <charconv>

namespace frostelle {

void appendInteger(std::string& out, std::int64_t value)
{
    // An int64_t needs at most 20, sign included.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

void appendCentre(std::string& out, std::int64_t value)
{
    if (value < 0) {
        // Written separately because -1 becomes 0 below, yet must read -0.5.
        out += '-';
        value = -value - 1; // -3 + 0.5 is -(2 + 0.5)
    }
    appendInteger(out, value);
    out += ".5";
}

void appendPoint(std::string& out, AreaPoint point)
{
    appendCentre(out, point.x);
    out += ' ';
    appendCentre(out, point.y);
}

} // namespace frostelle

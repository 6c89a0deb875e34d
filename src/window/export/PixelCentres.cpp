/*
 * Writes whole pixel coordinates as decimal text half a pixel further on, at the pixels' centres,
 * and works out the clearing outline's corners as whole pixels.
 */
#include "PixelCentres.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace frostelle {

void appendInteger(std::string& out, std::int64_t value)
{
    // The longest 64-bit value takes 20 characters with its sign, so to_chars cannot run out of
    // room.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

void appendCentre(std::string& out, std::int64_t value)
{
    if (value < 0) {
        out += '-';
        value = -value - 1; // -3 + 0.5 is -(2 + 0.5)
    }
    appendInteger(out, value);
    out += ".5";
}

void appendPoint(std::string& out, std::int64_t x, std::int64_t y)
{
    appendCentre(out, x);
    out += ' ';
    appendCentre(out, y);
}

ClearingOutline clearingOutline(const PressPicture& press)
{
    // The canvas's Rectangle(0, 0, Width, Height) on the outer size, which may be anything a
    // 32-bit size holds.
    constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    // The clamp keeps right at or above the 32-bit minimum. A width of 0 gives -1, which the min
    // and max below order as -1, 0.
    const std::int64_t right = std::max<std::int64_t>(press.geometry.outer.width, lowest + 1) - 1;
    const std::int64_t bottom = std::max<std::int64_t>(press.geometry.outer.height, lowest + 1) - 1;
    const std::int64_t panel = press.geometry.panel;
    return { std::min<std::int64_t>(0, right) - panel, std::min<std::int64_t>(0, bottom),
        std::max<std::int64_t>(0, right) - panel, std::max<std::int64_t>(0, bottom) };
}

} // namespace frostelle

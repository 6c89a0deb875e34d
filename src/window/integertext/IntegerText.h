#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace frostelle {

// Reads a text as a signed 32-bit integer the way the depth control does: leading blanks, at
// most one sign, then decimal digits or hexadecimal digits after "$" or "0x", and nothing else.
// Empty, malformed and out-of-range texts give no value. Free of Qt so it can be fuzzed alone.
std::optional<std::int32_t> readInteger(std::u16string_view text);

// The rest of the depth control's rules, shared by the window and the page: the range it holds
// its value to, and what it makes of a text.
struct IntegerRange {
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
};

// The control's value: what the text reads as, the minimum when it is not an integer. It may lie
// outside the range until the control lets go of the text.
std::int32_t integerValue(std::u16string_view text, IntegerRange range);

// The value after steps presses of an arrow (negative ones down), from the text's value, held
// to the range.
std::int32_t steppedValue(std::u16string_view text, std::int32_t steps, IntegerRange range);

// The value to put in place of an integer text outside the range when the control loses the
// focus: the nearest bound. None when the text stays as it is (in range, or no integer).
std::optional<std::int32_t> heldInRange(std::u16string_view text, IntegerRange range);

// Whether typed text may go in: digits, signs, the decimal separator and control characters
// (editing keys), nothing else; hexadecimal comes in only by pasting.
bool admitsTyped(std::u16string_view typed, std::u16string_view decimalSeparator);

} // namespace frostelle

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace frostelle {

// Reads a text as a signed 32-bit integer the way the depth control does: leading blanks, at
// most one sign, then decimal digits or hexadecimal digits after "$" or "0x", and nothing else.
// Empty, malformed and out-of-range texts give no value. Free of Qt so it can be fuzzed alone.
std::optional<std::int32_t> readInteger(std::u16string_view text);

} // namespace frostelle

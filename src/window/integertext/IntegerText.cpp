/*
 * Reads integers from UTF-16 text and applies a range to them, keeping no state between calls.
 * readInteger does the parsing for the value, stepping and range functions, which differ in what
 * they make of a text that gives no value. admitsTyped stands apart: it looks at single
 * characters, not at whether they form a number.
 */
#include "IntegerText.h"

#include <algorithm>

namespace frostelle {
namespace {

    int digitValue(char16_t c, int base)
    {
        // 16 lies outside both bases, so a character that is no digit gives -1, as does "a" in
        // base 10.
        int value = 16;
        if (c >= u'0' && c <= u'9')
            value = c - u'0';
        else if (c >= u'a' && c <= u'f')
            value = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            value = c - u'A' + 10;
        return value < base ? value : -1;
    }

} // namespace

std::optional<std::int32_t> readInteger(std::u16string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;

    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }

    int base = 10;
    if (i < text.size() && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == u'0'
        && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }

    // Refuses an empty text, and also blanks, a sign or a prefix with no digits after it, such as
    // "-" or "0x".
    if (i == text.size())
        return std::nullopt;

    // The magnitude may reach 2^31 for the most negative value; beyond that it cannot come back.
    constexpr std::int64_t limit = std::int64_t { 1 } << 31;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = digitValue(text[i], base);
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * base + digit;
        // Checked after each digit, so the next multiplication starts from at most 2^31 and cannot
        // overflow 64 bits, however long the text.
        if (magnitude > limit)
            return std::nullopt;
    }

    const std::int64_t value = negative ? -magnitude : magnitude;
    // Only the negative side may use the full 2^31: "-2147483648" is read, "2147483648" and
    // "$80000000" are not.
    if (value >= limit)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::int32_t integerValue(std::u16string_view text, IntegerRange range)
{
    return readInteger(text).value_or(range.minimum);
}

std::int32_t steppedValue(std::u16string_view text, std::int32_t steps, IntegerRange range)
{
    // In 64 bits, so that stepping up from the largest 32-bit integer cannot overflow.
    const std::int64_t stepped = std::int64_t { integerValue(text, range) } + steps;
    // With a range of 0 to 20, "19" stepped by 5 gives 20, and "abc" stepped by 1 gives 1.
    // std::clamp needs minimum <= maximum.
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(stepped, range.minimum, range.maximum));
}

std::optional<std::int32_t> heldInRange(std::u16string_view text, IntegerRange range)
{
    const auto value = readInteger(text);
    if (value && (*value < range.minimum || *value > range.maximum))
        return std::clamp(*value, range.minimum, range.maximum);
    return std::nullopt;
}

bool admitsTyped(std::u16string_view typed, std::u16string_view decimalSeparator)
{
    return std::all_of(typed.begin(), typed.end(), [&](char16_t c) {
        return c < 0x20 || c == 0x7f || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-'
            || decimalSeparator.find(c) != std::u16string_view::npos;
    });
}

} // namespace frostelle

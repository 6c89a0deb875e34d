// Fuzzes the depth control's reading of its text against a plain reference reading.

#include "IntegerText.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The rule spelled out the slow way: blanks, one sign, "$" or "0x" then hex digits, or decimal
// digits, the whole value within 32 bits.
std::optional<std::int32_t> reference(const std::u16string& text)
{
    std::size_t i = text.find_first_not_of(u" \t");
    if (i == std::u16string::npos)
        return std::nullopt;
    std::string rest;
    for (std::size_t j = i; j < text.size(); ++j) {
        if (text[j] > 0x7f)
            return std::nullopt;
        rest += static_cast<char>(text[j]);
    }
    bool negative = false;
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
        negative = rest[0] == '-';
        rest.erase(0, 1);
    }
    int base = 10;
    if (rest.starts_with("$")) {
        base = 16;
        rest.erase(0, 1);
    } else if (rest.starts_with("0x") || rest.starts_with("0X")) {
        base = 16;
        rest.erase(0, 2);
    }
    if (rest.empty() || rest[0] == '+' || rest[0] == '-')
        return std::nullopt;
    if (base == 10) {
        // from_chars is the reference for decimal text; it takes the sign itself.
        const std::string decimal = (negative ? "-" : "") + rest;
        std::int32_t value = 0;
        const auto [end, status]
            = std::from_chars(decimal.data(), decimal.data() + decimal.size(), value);
        if (status != std::errc() || end != decimal.data() + decimal.size())
            return std::nullopt;
        return value;
    }
    long long magnitude = 0;
    for (const char c : rest) {
        const char lower = static_cast<char>(c | 0x20);
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (lower >= 'a' && lower <= 'f')
            digit = lower - 'a' + 10;
        else
            return std::nullopt;
        magnitude = magnitude * 16 + digit;
        if (magnitude > (1LL << 31))
            return std::nullopt;
    }
    const long long value = negative ? -magnitude : magnitude;
    if (value > 2147483647LL)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Bytes as UTF-16 code units: ASCII text stays readable in the corpus, anything else is
    // exercised too.
    std::u16string text;
    for (std::size_t i = 0; i < size; ++i)
        text += data[i] == 0xff && i + 1 < size ? static_cast<char16_t>(0x100 + data[++i])
                                                : static_cast<char16_t>(data[i]);
    if (frostelle::readInteger(text) != reference(text))
        std::abort();
    return 0;
}

#pragma once

// x87's 80-bit extended arithmetic in software, for the processors that have no such hardware:
// a 64-bit significand, each operation rounded once to the nearest, halves to even, and the
// rounding to float on a store done on that rounded result, as x87 does (two roundings, not one
// from the exact value). The exponent is an int and never overflows: every value of the
// geometry is a float or one or two operations away from floats and the decimal constants, far
// inside x87's range, where that is what x87 computes. Zeros keep their sign, infinities and
// NaNs follow x87's rules (a NaN operand comes back quieted, the larger significand of two;
// an invalid operation gives the "real indefinite", a negative quiet NaN).
//
// The 128-bit steps (a product of two significands, a sum with its guard bits, a quotient with
// its remainder) are done by a policy: unsigned __int128 where the compiler has it, two 64-bit
// halves where it has not (32-bit ARM). The x86 unit tests run both against long double.

#include "PortableBitCast.h"
#include <bit>
#include <cstdint>

namespace frostelle {

// 128/64 and 64x64 with the compiler's 128-bit integer.
#if defined(__SIZEOF_INT128__)
struct Int128Steps {
    static constexpr void multiply(
        std::uint64_t a, std::uint64_t b, std::uint64_t& high, std::uint64_t& low)
    {
        __extension__ using Wide = unsigned __int128;
        const Wide product = Wide { a } * b;
        high = static_cast<std::uint64_t>(product >> 64);
        low = static_cast<std::uint64_t>(product);
    }
    // (high:low) / divisor with high < divisor, so that the quotient fits in 64 bits.
    static constexpr std::uint64_t divide(
        std::uint64_t high, std::uint64_t low, std::uint64_t divisor, std::uint64_t& remainder)
    {
        __extension__ using Wide = unsigned __int128;
        const Wide dividend = (Wide { high } << 64) | low;
        remainder = static_cast<std::uint64_t>(dividend % divisor);
        return static_cast<std::uint64_t>(dividend / divisor);
    }
};
#endif

// The same from 32-bit pieces, for compilers without a 128-bit integer.
struct PairSteps {
    static constexpr void multiply(
        std::uint64_t a, std::uint64_t b, std::uint64_t& high, std::uint64_t& low)
    {
        const std::uint64_t a0 = a & 0xffffffffU, a1 = a >> 32;
        const std::uint64_t b0 = b & 0xffffffffU, b1 = b >> 32;
        const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
        // The middle column with the carries of the low one; each sum stays below 2^64.
        const std::uint64_t middle = (p00 >> 32) + (p01 & 0xffffffffU) + (p10 & 0xffffffffU);
        low = (middle << 32) | (p00 & 0xffffffffU);
        high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
    }
    // Bit by bit: only the layout's one division per press and the tests come here.
    static constexpr std::uint64_t divide(
        std::uint64_t high, std::uint64_t low, std::uint64_t divisor, std::uint64_t& remainder)
    {
        std::uint64_t quotient = 0;
        for (int bit = 63; bit >= 0; --bit) {
            // The remainder before this step is below the divisor; shifted, it may need 65
            // bits, whose top one means it exceeds the divisor for sure.
            const bool carry = (high >> 63) != 0;
            high = (high << 1) | (low >> 63);
            low <<= 1;
            quotient <<= 1;
            if (carry || high >= divisor) {
                high -= divisor;
                quotient |= 1;
            }
        }
        remainder = high;
        return quotient;
    }
};

template <class Steps> class BasicSoftExtended {
public:
    enum class Kind : std::uint8_t { finite, infinite, nan };

    constexpr BasicSoftExtended() = default; // +0

    // Exact, as x87's loads are (a signalling NaN comes in quieted), and implicit, as long
    // double's conversions are: the geometry is written once for both.
    constexpr BasicSoftExtended(float value)
    {
        const auto bits = bit_cast<std::uint32_t>(value);
        negative_ = (bits >> 31) != 0;
        const std::uint32_t field = (bits >> 23) & 0xff;
        const std::uint64_t fraction = bits & 0x7fffff;
        if (field == 255) {
            kind_ = fraction == 0 ? Kind::infinite : Kind::nan;
            significand_ = fraction == 0 ? topBit : topBit | quietBit | (fraction << 40);
        } else if (field == 0) {
            setMagnitude(fraction, -149);
        } else {
            significand_ = (fraction | 0x800000) << 40;
            exponent_ = static_cast<int>(field) - 150 - 40;
        }
    }
    constexpr BasicSoftExtended(std::uint32_t value) { setMagnitude(value, 0); }
    constexpr BasicSoftExtended(std::int32_t value)
    {
        negative_ = value < 0;
        const auto bits = static_cast<std::uint64_t>(value);
        setMagnitude((negative_ ? std::uint64_t { 0 } - bits : bits) & 0xffffffffU, 0);
    }

    // significand * 2^exponent, the significand's top bit set: for x87's constants bit for bit.
    static constexpr BasicSoftExtended finite(
        bool negative, std::uint64_t significand, int exponent)
    {
        BasicSoftExtended value;
        value.negative_ = negative;
        value.setMagnitude(significand, exponent);
        return value;
    }

    constexpr Kind kind() const { return kind_; }
    constexpr bool negative() const { return negative_; }
    constexpr std::uint64_t significand() const { return significand_; }
    constexpr int exponent() const { return exponent_; }

    // The store to a float: the nearest, halves to even, from the 64-bit value.
    explicit constexpr operator float() const
    {
        const std::uint32_t sign = negative_ ? 0x80000000U : 0;
        if (kind_ == Kind::nan)
            return bit_cast<float>(
                sign | 0x7f800000U | static_cast<std::uint32_t>((significand_ >> 40) & 0x7fffff));
        if (kind_ == Kind::infinite)
            return bit_cast<float>(sign | 0x7f800000U);
        if (significand_ == 0)
            return bit_cast<float>(sign);
        const int leading = exponent_ + 63; // the value is in [2^leading, 2^(leading+1))
        if (leading >= 128)
            return bit_cast<float>(sign | 0x7f800000U);
        // How many low bits of the significand fall below the float's last place: 40 for a
        // normal float, more for a subnormal one, whose last place is 2^-149.
        const int shift = leading >= -126 ? 40 : -149 - exponent_;
        if (shift > 64) // below half the least subnormal
            return bit_cast<float>(sign);
        std::uint64_t kept = shift == 64 ? 0 : significand_ >> shift;
        const std::uint64_t rest = shift == 64 ? significand_ : significand_ << (64 - shift);
        if (rest > halfBit || (rest == halfBit && (kept & 1) != 0))
            ++kept;
        if (shift != 40) // subnormal, or rounded up to the least normal: the bits are the count
            return bit_cast<float>(sign | static_cast<std::uint32_t>(kept));
        // kept is in [2^23, 2^24]; at 2^24 the carry moves into the exponent field by itself.
        const std::uint32_t bits
            = (static_cast<std::uint32_t>(leading + 126) << 23) + static_cast<std::uint32_t>(kept);
        return bit_cast<float>(sign | (bits >= 0x7f800000U ? 0x7f800000U : bits));
    }

    friend constexpr BasicSoftExtended operator-(BasicSoftExtended value)
    {
        value.negative_ = !value.negative_;
        return value;
    }

    friend constexpr BasicSoftExtended operator+(BasicSoftExtended a, BasicSoftExtended b)
    {
        return add(a, b, b.negative_);
    }
    friend constexpr BasicSoftExtended operator-(BasicSoftExtended a, BasicSoftExtended b)
    {
        return add(a, b, !b.negative_);
    }

    friend constexpr BasicSoftExtended operator*(BasicSoftExtended a, BasicSoftExtended b)
    {
        const bool negative = a.negative_ != b.negative_;
        if (a.kind_ == Kind::nan || b.kind_ == Kind::nan)
            return propagate(a, b);
        if (a.kind_ == Kind::infinite || b.kind_ == Kind::infinite) {
            if (a.isZero() || b.isZero())
                return indefinite();
            return infinity(negative);
        }
        if (a.isZero() || b.isZero())
            return zero(negative);
        std::uint64_t high = 0, low = 0;
        Steps::multiply(a.significand_, b.significand_, high, low);
        return round(negative, high, low, false, a.exponent_ + b.exponent_ + 64);
    }

    friend constexpr BasicSoftExtended operator/(BasicSoftExtended a, BasicSoftExtended b)
    {
        const bool negative = a.negative_ != b.negative_;
        if (a.kind_ == Kind::nan || b.kind_ == Kind::nan)
            return propagate(a, b);
        if (a.kind_ == Kind::infinite)
            return b.kind_ == Kind::infinite ? indefinite() : infinity(negative);
        if (b.kind_ == Kind::infinite)
            return zero(negative);
        if (b.isZero())
            return a.isZero() ? indefinite() : infinity(negative);
        if (a.isZero())
            return zero(negative);
        // Two 64-bit digits of the quotient of a's significand times 2^128 (2^127 when it is
        // the larger, to keep the first digit in 64 bits), the last remainder as sticky bit.
        const std::uint64_t divisor = b.significand_;
        const bool larger = a.significand_ >= divisor;
        const std::uint64_t high = larger ? a.significand_ >> 1 : a.significand_;
        const std::uint64_t low = larger ? (a.significand_ & 1) << 63 : 0;
        std::uint64_t remainder = 0;
        const std::uint64_t first = Steps::divide(high, low, divisor, remainder);
        const std::uint64_t second = Steps::divide(remainder, 0, divisor, remainder);
        return round(negative, first, second, remainder != 0,
            a.exponent_ - b.exponent_ - (larger ? 127 : 128) + 64);
    }

private:
    static constexpr std::uint64_t topBit = std::uint64_t { 1 } << 63;
    static constexpr std::uint64_t quietBit = std::uint64_t { 1 } << 62;
    static constexpr std::uint64_t halfBit = topBit;

    constexpr bool isZero() const { return kind_ == Kind::finite && significand_ == 0; }

    static constexpr BasicSoftExtended zero(bool negative)
    {
        BasicSoftExtended value;
        value.negative_ = negative;
        return value;
    }
    static constexpr BasicSoftExtended infinity(bool negative)
    {
        BasicSoftExtended value;
        value.kind_ = Kind::infinite;
        value.negative_ = negative;
        value.significand_ = topBit;
        return value;
    }
    static constexpr BasicSoftExtended indefinite()
    {
        BasicSoftExtended value;
        value.kind_ = Kind::nan;
        value.negative_ = true;
        value.significand_ = topBit | quietBit;
        return value;
    }
    // At least one is a NaN: that one, or of two the one with the larger significand; of two
    // that differ in their sign alone, x87 gives the positive one, in either order.
    static constexpr BasicSoftExtended propagate(BasicSoftExtended a, BasicSoftExtended b)
    {
        BasicSoftExtended nan = a;
        if (a.kind_ != Kind::nan)
            nan = b;
        else if (b.kind_ == Kind::nan
            && (b.significand_ > a.significand_
                || (b.significand_ == a.significand_ && !b.negative_)))
            nan = b;
        nan.significand_ |= quietBit;
        return nan;
    }

    // magnitude * 2^exponent, normalised; a zero magnitude is a zero of the sign already set.
    constexpr void setMagnitude(std::uint64_t magnitude, int exponent)
    {
        if (magnitude == 0) {
            significand_ = 0;
            exponent_ = 0;
            return;
        }
        const int shift = std::countl_zero(magnitude);
        significand_ = magnitude << shift;
        exponent_ = exponent - shift;
    }

    // (high:low) * 2^(exponent - 64) plus less than one unit of low when sticky, rounded to 64
    // bits, halves to even. The 128 bits need not be normalised; they are not all zero.
    static constexpr BasicSoftExtended round(
        bool negative, std::uint64_t high, std::uint64_t low, bool sticky, int exponent)
    {
        if (high == 0) {
            high = low;
            low = 0;
            exponent -= 64;
        }
        const int shift = std::countl_zero(high);
        if (shift != 0) {
            high = (high << shift) | (low >> (64 - shift));
            low <<= shift;
            exponent -= shift;
        }
        if (low > halfBit || (low == halfBit && (sticky || (high & 1) != 0))) {
            if (++high == 0) {
                high = topBit;
                ++exponent;
            }
        }
        BasicSoftExtended value;
        value.negative_ = negative;
        value.significand_ = high;
        value.exponent_ = exponent;
        return value;
    }

    // a + b with b's sign replaced by bNegative: the sum, or the difference for a subtraction.
    static constexpr BasicSoftExtended add(BasicSoftExtended a, BasicSoftExtended b, bool bNegative)
    {
        if (a.kind_ == Kind::nan || b.kind_ == Kind::nan)
            return propagate(a, b);
        if (a.kind_ == Kind::infinite || b.kind_ == Kind::infinite) {
            if (a.kind_ == Kind::infinite && b.kind_ == Kind::infinite)
                return a.negative_ == bNegative ? a : indefinite();
            return a.kind_ == Kind::infinite ? a : infinity(bNegative);
        }
        if (b.isZero()) // -0 + -0 is -0; x + 0 is x, and +0 for a zero x of the other sign
            return a.isZero() ? zero(a.negative_ && bNegative) : a;
        if (a.isZero()) {
            b.negative_ = bNegative;
            return b;
        }
        b.negative_ = bNegative;
        // The larger magnitude first.
        if (a.exponent_ < b.exponent_
            || (a.exponent_ == b.exponent_ && a.significand_ < b.significand_)) {
            const BasicSoftExtended larger = b;
            b = a;
            a = larger;
        }
        // Both as 128-bit numbers in units of 2^(a.exponent - 64): a's significand in the high
        // half, b's shifted right by the difference; bits shifted out of b set the sticky bit.
        const auto distance = static_cast<unsigned>(a.exponent_ - b.exponent_);
        std::uint64_t bHigh = 0, bLow = 0;
        bool sticky = false;
        if (distance == 0) {
            bHigh = b.significand_;
        } else if (distance < 64) {
            bHigh = b.significand_ >> distance;
            bLow = b.significand_ << (64 - distance);
        } else if (distance == 64) {
            bLow = b.significand_;
        } else if (distance < 128) {
            bLow = b.significand_ >> (distance - 64);
            sticky = (b.significand_ << (128 - distance)) != 0;
        } else {
            sticky = true; // b is not zero
        }
        std::uint64_t high = a.significand_, low = 0;
        if (a.negative_ == b.negative_) {
            low = bLow;
            high += bHigh;
            if (high < bHigh) { // a carry out of 128 bits: one bit to the right
                sticky = sticky || (low & 1) != 0;
                low = (low >> 1) | (high << 63);
                high = (high >> 1) | topBit;
                return round(a.negative_, high, low, sticky, a.exponent_ + 1);
            }
            return round(a.negative_, high, low, sticky, a.exponent_);
        }
        // The part of b below the 128 bits makes the difference one unit less plus a fraction.
        const std::uint64_t borrowLow = bLow + (sticky ? 1 : 0);
        const bool borrowCarry = sticky && borrowLow == 0;
        high -= bHigh + (borrowCarry ? 1 : 0);
        if (low < borrowLow)
            --high;
        low -= borrowLow;
        if (high == 0 && low == 0 && !sticky)
            return zero(false); // an exact cancellation is +0 when rounding to the nearest
        return round(a.negative_, high, low, sticky, a.exponent_);
    }

    std::uint64_t significand_ = 0;
    int exponent_ = 0; // the value is significand * 2^exponent
    bool negative_ = false;
    Kind kind_ = Kind::finite;
};

#if defined(__SIZEOF_INT128__)
using SoftExtended = BasicSoftExtended<Int128Steps>;
#else
using SoftExtended = BasicSoftExtended<PairSteps>;
#endif

} // namespace frostelle

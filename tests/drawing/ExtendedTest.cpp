// The software extended arithmetic against x87's long double, chain by chain as the geometry
// uses it, over millions of operands of the kinds that break a careless port: random bits, values
// like the drawing's, ties (exact midpoints of two floats after the extended rounding), subnormal
// and huge values, cancellation. Both of its 128-bit policies are compared, and the float
// shortcuts that stand in for it. Off x86 there is no x87 to compare with: there the two policies
// are compared with each other where both exist, and the stored table of drawings checks the rest.

#include "Extended.h"
#include "DrawingState.h"
#include "SoftExtended.h"
#include "TVector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <utility>

namespace frostelle {
namespace {

#if defined(__x86_64__) || defined(__i386__)
    using Reference = long double; // x87 itself
    constexpr bool referenceIsX87 = true;
    constexpr bool haveReference = true;
#elif defined(__SIZEOF_INT128__)
    using Reference = BasicSoftExtended<Int128Steps>;
    constexpr bool referenceIsX87 = false;
    constexpr bool haveReference = true;
#else
    using Reference = BasicSoftExtended<PairSteps>; // nothing to compare it with
    constexpr bool referenceIsX87 = false;
    constexpr bool haveReference = false;
#endif

    // Operands per family and chain; six families.
    constexpr std::size_t perFamily = 400'000;

    std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }
    float fromBits(std::uint32_t b) { return std::bit_cast<float>(b); }

    enum class Family { randomBits, drawingLike, ties, subnormal, huge, cancellation };
    constexpr Family families[] = { Family::randomBits, Family::drawingLike, Family::ties,
        Family::subnormal, Family::huge, Family::cancellation };
    const char* name(Family family)
    {
        switch (family) {
        case Family::randomBits:
            return "random bits";
        case Family::drawingLike:
            return "drawing-like";
        case Family::ties:
            return "ties";
        case Family::subnormal:
            return "subnormal";
        case Family::huge:
            return "huge";
        case Family::cancellation:
            return "cancellation";
        }
        return "?";
    }

    // Operand pairs of one family, drawn the same way on every run.
    class Operands {
    public:
        explicit Operands(Family family)
            : family_(family)
            , random_(0x5eed0000U + static_cast<unsigned>(family))
        {
        }

        TVector next()
        {
            switch (family_) {
            case Family::randomBits:
                return { fromBits(word()), fromBits(word()) };
            case Family::drawingLike:
                return { drawingLike(), drawingLike() };
            case Family::ties:
                return tie();
            case Family::subnormal:
                return { withField(word() % 12), withField(word() % 12) };
            case Family::huge:
                return { withField(236 + word() % 20), withField(236 + word() % 20) };
            case Family::cancellation:
                return cancelling();
            }
            return {};
        }

    private:
        std::uint32_t word() { return static_cast<std::uint32_t>(random_()); }
        float sign(float f) { return (word() & 1) != 0 ? -f : f; }

        // Steps and positions of windows up to 8K: 2^-12 to 2^13, at times whole or halves.
        float drawingLike()
        {
            const std::uint32_t kind = word() % 4;
            if (kind == 0)
                return sign(static_cast<float>(word() % 8192));
            if (kind == 1)
                return sign(static_cast<float>(word() % 16384) / 2);
            const std::uint32_t field = 115 + word() % 26;
            return sign(fromBits((field << 23) | (word() & 0x7fffff)));
        }

        // The exponent field given (0 is the subnormals, 255 infinity), any sign and fraction;
        // 255 with a fraction only now and then, which makes a NaN.
        float withField(std::uint32_t field)
        {
            std::uint32_t fraction = word() & 0x7fffff;
            if (field == 255 && word() % 8 != 0)
                fraction = 0;
            return fromBits((word() & 0x80000000U) | (field << 23) | fraction);
        }

        // 0.866 is 433/500: a multiple of 125 times it is a short binary fraction, which the
        // extended product hits exactly, and so, with a short x, often a midpoint of two floats
        // (0.866 * 4843875 = 4194795.75).
        TVector tie()
        {
            const int scale = static_cast<int>(word() % 40) - 20;
            const float y = std::ldexp(static_cast<float>(125 * (1 + word() % 130000)), scale);
            const float x = std::ldexp(static_cast<float>(word() % 4096), scale + int(word() % 12));
            return (word() & 1) != 0 ? TVector { sign(x), sign(y) } : TVector { sign(y), sign(x) };
        }

        // One product nearly cancelling the other: x near -2 * 0.866 * y, or y near 2 * 0.866
        // * x, a few floats either way, each sign.
        TVector cancelling()
        {
            const float free = drawingLike();
            const auto near = static_cast<float>(2 * 0.866 * double(free));
            float other = near;
            const int steps = static_cast<int>(word() % 9) - 4;
            for (int i = 0; i < std::abs(steps); ++i)
                other = std::nextafter(other, steps < 0 ? -INFINITY : INFINITY);
            switch (word() % 4) {
            case 0:
                return { -other, free };
            case 1:
                return { other, free }; // the sharp turn's X
            case 2:
                return { free, other };
            default:
                return { free, -other };
            }
        }

        Family family_;
        std::mt19937_64 random_;
    };

    // The float rounding of an extended value r is a tie when r lies exactly between two floats.
    template <class E> bool isTie(E r)
    {
        if constexpr (std::is_same_v<E, long double>) {
            if (!std::isfinite(r))
                return false;
            const auto f = static_cast<float>(r);
            if (static_cast<long double>(f) == r || !std::isfinite(f))
                return false;
            const float other = std::nextafter(f, r < f ? -INFINITY : INFINITY);
            return (static_cast<long double>(f) + other) / 2 == r;
        } else {
            return false;
        }
    }

    // Counts mismatches of one chain and keeps the first few for the failure message.
    class Tally {
    public:
        explicit Tally(std::string chain)
            : chain_(std::move(chain))
        {
        }
        // what describes the case, only asked for when it fails.
        template <class What> void check(bool same, What what)
        {
            ++cases_;
            if (!same && ++mismatches_ <= 5)
                ADD_FAILURE() << chain_ << ": " << what();
        }
        void tie() { ++ties_; }
        std::size_t cases() const { return cases_; }
        std::size_t ties() const { return ties_; }
        ~Tally()
        {
            EXPECT_EQ(mismatches_, 0U)
                << chain_ << " differs in " << mismatches_ << " of " << cases_;
            std::printf("%s: %zu cases, %zu ties, %zu differ\n", chain_.c_str(), cases_, ties_,
                mismatches_);
        }

    private:
        std::string chain_;
        std::size_t cases_ = 0;
        std::size_t ties_ = 0;
        std::size_t mismatches_ = 0;
    };

    std::string show(TVector v)
    {
        char text[96];
        std::snprintf(text, sizeof text, "(%a, %a) [%08x %08x]", double(v.X), double(v.Y),
            bits(v.X), bits(v.Y));
        return text;
    }
    bool same(float a, float b) { return bits(a) == bits(b); }

    // x87's own operations. From a float divided by 3, or the sum of two floats, rounded to a
    // float, the compiler may make a float division or addition (the same, NaN payloads aside):
    // operands it cannot see through keep the x87 instructions.
    TVector referenceThird(TVector v)
    {
        if constexpr (std::is_same_v<Reference, long double>) {
            const volatile long double x = v.X, y = v.Y;
            return { static_cast<float>(x / 3), static_cast<float>(y / 3) };
        } else {
            return thirdIn<Reference>(v);
        }
    }
    TVector referencePenPlus(TVector position, TVector step)
    {
        if constexpr (std::is_same_v<Reference, long double>) {
            const volatile long double x = position.X, y = position.Y;
            return { static_cast<float>(x + step.X), static_cast<float>(y + step.Y) };
        } else {
            return penPlusIn<Reference>(position.X, position.Y, step);
        }
    }

    template <class Turner> void compareTurns(Turner turn)
    {
        if constexpr (!haveReference) {
            GTEST_SKIP() << "neither x87 nor a second 128-bit policy to compare with";
        } else {
            Tally tallies[4] = { Tally("Turn gentle X"), Tally("Turn gentle Y"),
                Tally("Turn sharp X"), Tally("Turn sharp Y") };
            for (const Family family : families) {
                Operands operands(family);
                for (std::size_t i = 0; i < perFamily; ++i) {
                    const TVector v = operands.next();
                    for (const bool sharp : { false, true }) {
                        const TVector want = turnIn<Reference>(v, sharp);
                        const TVector got = turn(v, sharp);
                        const auto what = [&] {
                            return std::string(name(family)) + " " + show(v) + " gives " + show(got)
                                + ", not " + show(want);
                        };
                        Tally& tx = tallies[sharp ? 2 : 0];
                        Tally& ty = tallies[sharp ? 3 : 1];
                        tx.check(same(got.X, want.X), what);
                        ty.check(same(got.Y, want.Y), what);
                        if constexpr (std::is_same_v<Reference, long double>) {
                            const long double x = v.X, y = v.Y, c = 0.866L;
                            if (isTie(sharp ? -0.5L * x - c * y : 0.5L * x + c * y))
                                tx.tie();
                            if (isTie(sharp ? c * x - 0.5L * y : -c * x + 0.5L * y))
                                ty.tie();
                        }
                    }
                }
            }
            if constexpr (referenceIsX87) {
                for (const Tally& tally : tallies)
                    EXPECT_GT(tally.ties(), 10'000U) << "too few ties to show their rounding";
            }
        }
    }

    // x87, SSE and ARM give back a NaN operand's payload, quieted; RISC-V's float arithmetic
    // gives its canonical NaN instead, and there the float division's NaNs can only be NaNs.
    // The geometry makes no NaN, and every NaN gives the same pixel.
    bool divisionKeepsNaNPayloads()
    {
        const volatile float payload = fromBits(0x7fc12345U);
        return bits(payload / 3.0f) == 0x7fc12345U;
    }

    template <class Soft> void compareThirds()
    {
        if constexpr (!haveReference) {
            GTEST_SKIP() << "neither x87 nor a second 128-bit policy to compare with";
        } else {
            Tally soft("Third"), shortcut("Third as a float division");
            for (const Family family : families) {
                Operands operands(family);
                for (std::size_t i = 0; i < perFamily; ++i) {
                    const TVector v = operands.next();
                    const TVector want = referenceThird(v);
                    const TVector got = thirdIn<Soft>(v);
                    soft.check(same(got.X, want.X) && same(got.Y, want.Y), [&] {
                        return std::string(name(family)) + " " + show(v) + " gives " + show(got);
                    });
                    const TVector quick { v.X / 3.0f, v.Y / 3.0f };
                    const auto sameThird = [](float of, float mine, float x87) {
                        return same(mine, x87)
                            || (!divisionKeepsNaNPayloads() && std::isnan(of) && std::isnan(mine)
                                && std::isnan(x87));
                    };
                    shortcut.check(
                        sameThird(v.X, quick.X, want.X) && sameThird(v.Y, quick.Y, want.Y), [&] {
                            return std::string(name(family)) + " " + show(v) + " gives "
                                + show(quick);
                        });
                }
            }
        }
    }

    template <class Soft> void comparePenSums()
    {
        if constexpr (!haveReference) {
            GTEST_SKIP() << "neither x87 nor a second 128-bit policy to compare with";
        } else {
            Tally soft("PenPlus"), shortcut("PenPlus as a float addition");
            for (const Family family : families) {
                Operands operands(family);
                for (std::size_t i = 0; i < perFamily; ++i) {
                    const TVector position = operands.next();
                    const TVector step = operands.next();
                    const TVector want = referencePenPlus(position, step);
                    const TVector got = penPlusIn<Soft>(position.X, position.Y, step);
                    const auto what = [&] {
                        return std::string(name(family)) + " " + show(position) + " + " + show(step)
                            + " gives " + show(got) + ", not " + show(want);
                    };
                    // Which of two NaNs comes back depends on which one the compiler loads
                    // into a register (a load quiets a signalling NaN; one read from memory
                    // gives way to a quiet one), and the compiler makes the native PenPlus an
                    // SSE addition, which returns the first; ARM's prefers a signalling one.
                    // The geometry makes no NaN, and every NaN gives the same pixel.
                    const auto sameOrTwoNaNs = [](float a, float b, float mine, float x87) {
                        return same(mine, x87)
                            || (std::isnan(a) && std::isnan(b) && std::isnan(mine)
                                && std::isnan(x87));
                    };
                    soft.check(sameOrTwoNaNs(position.X, step.X, got.X, want.X)
                            && sameOrTwoNaNs(position.Y, step.Y, got.Y, want.Y),
                        what);
                    const TVector quick = penPlusQuickly(position.X, position.Y, step);
                    shortcut.check(sameOrTwoNaNs(position.X, step.X, quick.X, want.X)
                            && sameOrTwoNaNs(position.Y, step.Y, quick.Y, want.Y),
                        [&] {
                            return std::string(name(family)) + " " + show(position) + " + "
                                + show(step) + " gives " + show(quick) + ", not " + show(want);
                        });
                    if constexpr (std::is_same_v<Reference, long double>) {
                        if (isTie(static_cast<long double>(position.X) + step.X))
                            soft.tie();
                    }
                }
            }
            if constexpr (referenceIsX87) {
                EXPECT_GT(soft.ties(), 10'000U);
            }
        }
    }

    // Client sizes and panel widths: random ones, windows, widths a multiple of 5 from the
    // height (0.85 is 17/20, so A * 0.85 is then a short fraction, often a tie), and the ends of
    // the 32-bit range, narrower than the panel among them.
    template <class Soft> void compareLayouts()
    {
        if constexpr (!haveReference) {
            GTEST_SKIP() << "neither x87 nor a second 128-bit policy to compare with";
        } else {
            Tally tally("layoutFor");
            std::mt19937_64 random(0x1a7001);
            auto word = [&random] { return static_cast<std::uint32_t>(random()); };
            for (std::size_t i = 0; i < 4 * perFamily; ++i) {
                std::int32_t w = 0, h = 0, panel = 65;
                switch (i % 4) {
                case 0:
                    w = static_cast<std::int32_t>(word());
                    h = static_cast<std::int32_t>(word());
                    panel = static_cast<std::int32_t>(word());
                    break;
                case 1:
                    w = static_cast<std::int32_t>(word() % 8000);
                    h = static_cast<std::int32_t>(word() % 8000);
                    panel = static_cast<std::int32_t>(word() % 400);
                    break;
                case 2:
                    h = static_cast<std::int32_t>(5 * (word() % 400'000'000));
                    w = h + panel + static_cast<std::int32_t>(word() % 64);
                    break;
                default:
                    w = static_cast<std::int32_t>(0x7fffff00U + word() % 0x200);
                    h = static_cast<std::int32_t>(0x7fffff00U + word() % 0x200);
                    panel = static_cast<std::int32_t>(word() % 0x400) - 0x200;
                    break;
                }
                const FigureLayout want = layoutIn<Reference>(w, h, panel);
                const FigureLayout got = layoutIn<Soft>(w, h, panel);
                tally.check(same(got.sideLength, want.sideLength) && same(got.posX, want.posX)
                        && same(got.posY, want.posY) && got.side == want.side,
                    [&] {
                        char what[160];
                        std::snprintf(what, sizeof what,
                            "%d x %d, panel %d: %a %a %a, not %a %a %a", w, h, panel,
                            double(got.sideLength), double(got.posX), double(got.posY),
                            double(want.sideLength), double(want.posX), double(want.posY));
                        return std::string(what);
                    });
                if constexpr (std::is_same_v<Reference, long double>) {
                    const auto side
                        = static_cast<std::uint32_t>(std::min(static_cast<std::uint32_t>(h),
                            static_cast<std::uint32_t>(w) - static_cast<std::uint32_t>(panel)));
                    if (isTie(static_cast<long double>(side) * 0.85L))
                        tally.tie();
                }
            }
        }
    }

    TEST(ExtendedTest, TurnsAreX87s)
    {
        compareTurns([](TVector v, bool sharp) { return turnIn<SoftExtended>(v, sharp); });
    }
    TEST(ExtendedTest, TurnsAreX87sWithoutInt128)
    {
        compareTurns(
            [](TVector v, bool sharp) { return turnIn<BasicSoftExtended<PairSteps>>(v, sharp); });
    }
    // The turn the software arithmetic's builds use: double arithmetic where it is certain.
    TEST(ExtendedTest, QuickTurnsAreX87s) { compareTurns(turnQuickly); }
    TEST(ExtendedTest, ThirdsAreX87s) { compareThirds<SoftExtended>(); }
    TEST(ExtendedTest, ThirdsAreX87sWithoutInt128)
    {
        compareThirds<BasicSoftExtended<PairSteps>>();
    }
    TEST(ExtendedTest, PenSumsAreX87s) { comparePenSums<SoftExtended>(); }
    TEST(ExtendedTest, PenSumsAreX87sWithoutInt128)
    {
        comparePenSums<BasicSoftExtended<PairSteps>>();
    }
    TEST(ExtendedTest, LayoutsAreX87s) { compareLayouts<SoftExtended>(); }
    TEST(ExtendedTest, LayoutsAreX87sWithoutInt128)
    {
        compareLayouts<BasicSoftExtended<PairSteps>>();
    }

    // The operations on their own, with any 64-bit significands (the chains only make those
    // of products with 0.866): exponents apart by 0 to 140, significands with runs of ones and
    // zeros, powers of two. Rare in the geometry, these are where the guard and sticky bits of
    // a sum or difference decide.
    template <class Soft> void compareOperations()
    {
        if constexpr (!referenceIsX87) {
            GTEST_SKIP() << "no x87 here";
        } else {
            std::mt19937_64 random(0x0b5);
            auto significand = [&random]() -> std::uint64_t {
                const std::uint64_t top = std::uint64_t { 1 } << 63;
                switch (random() % 6) {
                case 0:
                    return top; // a power of two
                case 1:
                    return ~std::uint64_t { 0 }; // all ones
                case 2:
                    return top | 1;
                case 3: // a run of ones or zeros at the end
                    return (top | random()) & ~((std::uint64_t { 1 } << (random() % 63)) - 1);
                case 4:
                    return top | random() | ((std::uint64_t { 1 } << (random() % 63)) - 1);
                default:
                    return top | random();
                }
            };
            Tally sums("sum and difference"), products("product"), quotients("quotient");
            auto x87 = [](long double v) {
                long double r = v;
                asm volatile("" : "+t"(r)); // no folding into a narrower operation
                return r;
            };
            auto showBoth = [](const Soft& value, long double native) {
                char text[128];
                std::snprintf(text, sizeof text, "%d %016llx %d, x87 %La", value.negative(),
                    static_cast<unsigned long long>(value.significand()), value.exponent(), native);
                return std::string(text);
            };
            auto same = [](const Soft& value, long double native) {
                if (native == 0)
                    return value.significand() == 0 && value.negative() == std::signbit(native);
                return value.negative() == std::signbit(native)
                    && std::ldexp(static_cast<long double>(value.significand()), value.exponent())
                    == std::fabs(native);
            };
            for (std::size_t i = 0; i < perFamily; ++i) {
                const std::uint64_t sa = significand(), sb = significand();
                const int ea = static_cast<int>(random() % 64) - 96;
                const int eb = ea - static_cast<int>(random() % 141);
                const bool na = (random() & 1) != 0, nb = (random() & 1) != 0;
                const Soft a = Soft::finite(na, sa, ea), b = Soft::finite(nb, sb, eb);
                const long double xa
                    = x87(std::copysign(std::ldexp((long double)sa, ea), na ? -1.0L : 1.0L));
                const long double xb
                    = x87(std::copysign(std::ldexp((long double)sb, eb), nb ? -1.0L : 1.0L));
                const auto what = [&](const Soft& got, long double want) {
                    return [&, got, want] { return showBoth(got, want); };
                };
                const Soft sum = a + b, difference = a - b, reverse = b - a;
                sums.check(same(sum, x87(xa + xb)), what(sum, xa + xb));
                sums.check(same(difference, x87(xa - xb)), what(difference, xa - xb));
                sums.check(same(reverse, x87(xb - xa)), what(reverse, xb - xa));
                const Soft product = a * b, quotient = a / b, inverse = b / a;
                products.check(same(product, x87(xa * xb)), what(product, xa * xb));
                quotients.check(same(quotient, x87(xa / xb)), what(quotient, xa / xb));
                quotients.check(same(inverse, x87(xb / xa)), what(inverse, xb / xa));
            }
        }
    }

    TEST(ExtendedTest, OperationsAreX87s) { compareOperations<SoftExtended>(); }
    TEST(ExtendedTest, OperationsAreX87sWithoutInt128)
    {
        compareOperations<BasicSoftExtended<PairSteps>>();
    }

    // Two NaNs that differ in their sign alone: x87 keeps the positive one whichever comes
    // first, where taking the first operand would give the negative one half the time.
    TEST(ExtendedTest, OfNaNsDifferingInSignThePositiveComesBack)
    {
        if constexpr (!referenceIsX87) {
            GTEST_SKIP() << "no x87 here";
        } else {
            const float negative = std::bit_cast<float>(0xffc00001U);
            const float positive = std::bit_cast<float>(0x7fc00001U);
            for (const auto& [a, b] :
                { std::pair { negative, positive }, std::pair { positive, negative } }) {
                const volatile long double x = a, y = b;
                EXPECT_EQ(bits(static_cast<float>(SoftExtended(a) + SoftExtended(b))),
                    bits(static_cast<float>(x + y)));
                EXPECT_EQ(bits(static_cast<float>(SoftExtended(a) * SoftExtended(b))),
                    bits(static_cast<float>(x * y)));
                EXPECT_EQ(bits(static_cast<float>(
                              BasicSoftExtended<PairSteps>(a) - BasicSoftExtended<PairSteps>(b))),
                    bits(static_cast<float>(x - y)));
            }
        }
    }

    // x87's constants, bit for bit.
    TEST(ExtendedTest, ConstantsAreX87s)
    {
        if constexpr (!referenceIsX87) {
            GTEST_SKIP() << "no x87 here";
        } else {
            const auto check = [](SoftExtended soft, long double native) {
                const auto r = static_cast<float>(soft * SoftExtended(1.0f));
                EXPECT_EQ(bits(r), bits(static_cast<float>(native)));
                // All 64 bits: the difference to the native value, taken exactly.
                const long double back
                    = std::ldexp(static_cast<long double>(soft.significand()), soft.exponent());
                EXPECT_EQ(back, native);
            };
            check(DecimalConstants<SoftExtended>::cos30, 0.866L);
            check(DecimalConstants<SoftExtended>::sideShare, 0.85L);
            check(DecimalConstants<SoftExtended>::heightShare, 4.8L);
        }
    }

} // namespace
} // namespace frostelle

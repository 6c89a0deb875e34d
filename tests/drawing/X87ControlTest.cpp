#include "Extended.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

namespace frostelle {
namespace {

#if FROSTELLE_NATIVE_EXTENDED
    // The x87 control word's precision field (bits 8 and 9): 0 rounds every result to a 24-bit
    // significand, 2 to 53 bits, 3 keeps 64.
    unsigned precisionControl()
    {
        std::uint16_t word = 0;
        __asm__ volatile("fnstcw %0" : "=m"(word));
        return (word >> 8) & 3U;
    }
#endif

    // long double is extended only while the x87 is set to 64-bit significands, as Linux starts
    // every process and thread. A library or a system that set it to 53 bits (as Windows does)
    // would round each step like a double, and the figure would draw other pixels. Read on the
    // test's thread and on a new one, as the drawing's walkers are.
    TEST(X87ControlTest, PrecisionIsExtended)
    {
#if FROSTELLE_NATIVE_EXTENDED
        constexpr unsigned extended = 3;
        EXPECT_EQ(precisionControl(), extended) << "on the test's thread";
        unsigned onNewThread = 0;
        std::thread([&onNewThread] { onNewThread = precisionControl(); }).join();
        EXPECT_EQ(onNewThread, extended) << "on a new thread";
#else
        GTEST_SKIP() << "the software extended arithmetic does not use the x87";
#endif
    }

} // namespace
} // namespace frostelle

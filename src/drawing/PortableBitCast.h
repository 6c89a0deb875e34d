#pragma once

// std::bit_cast where the standard library has it; a stand-in on the compiler's own built-in
// where it does not (the libc++ of emscripten 3.1.6, which the page is built with).

#include <version>

#if defined(__cpp_lib_bit_cast)
#include <bit>
#else
#include <type_traits>
#endif

namespace frostelle {

#if defined(__cpp_lib_bit_cast)
using std::bit_cast;
#else
template <class To, class From>
    requires(sizeof(To) == sizeof(From)
        && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept
{
    return __builtin_bit_cast(To, from);
}
#endif

} // namespace frostelle

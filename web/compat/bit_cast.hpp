// Emscripten 3.1.6's C++ library lacks std::bit_cast, which its compiler
// offers as a builtin; the library's web build takes it from here.
#pragma once
#include <bit>
#include <version>

#ifndef __cpp_lib_bit_cast
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept
{
    return __builtin_bit_cast(To, from);
}
} // namespace std
#endif

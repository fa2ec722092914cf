// Finds the stops among the 64 characters of a window of the input: its
// at-signs, and its Ctrl-Z characters, which end the text. This is the one
// part of the sweep written for each kind of host: SSE2 on x86, NEON on
// 64-bit ARM, and eight characters to a 64-bit word on any other.
#pragma once

#include "format.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// AT2ANSI_PORTABLE builds the portable form, which hosts without SSE2 or
// NEON take, on any host.
#if !defined(AT2ANSI_PORTABLE) && defined(__SSE2__)
#define AT2ANSI_SSE2
#include <emmintrin.h>
#elif !defined(AT2ANSI_PORTABLE) && defined(__ARM_NEON) && defined(__aarch64__)
#define AT2ANSI_NEON
#include <arm_neon.h>
#endif

namespace at2ansi {

// A window's stops are the bits of one 64-bit mask.
inline constexpr std::size_t Window = 64;

// The vector loads take sixteen characters each.
inline constexpr std::size_t VectorWidth = 16;

// Each host finds, among the 64 characters of a window, those that are `c`,
// one bit per character (MatchesIn), and tells whether any is `a` or `b`
// (AnyOf), which is quicker.
#if defined(AT2ANSI_SSE2)
inline __m128i Load16(const char* chars)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars));
}

inline std::uint64_t MatchesIn(const char* window, char c)
{
    const __m128i wanted = _mm_set1_epi8(c);
    std::uint64_t matches = 0;
    for (unsigned step = 0; step < Window / VectorWidth; ++step) {
        auto bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(Load16(window + step * VectorWidth), wanted)));
        matches |= std::uint64_t{bits} << (step * VectorWidth);
    }
    return matches;
}

inline bool AnyOf(const char* window, char a, char b)
{
    const __m128i first = _mm_set1_epi8(a), second = _mm_set1_epi8(b);
    __m128i any = _mm_setzero_si128();
    for (unsigned step = 0; step < Window / VectorWidth; ++step) {
        __m128i chars = Load16(window + step * VectorWidth);
        any = _mm_or_si128(any, _mm_or_si128(_mm_cmpeq_epi8(chars, first), _mm_cmpeq_epi8(chars, second)));
    }
    return _mm_movemask_epi8(any) != 0;
}
#elif defined(AT2ANSI_NEON)
inline uint8x16_t Load16(const char* chars)
{
    return vld1q_u8(reinterpret_cast<const std::uint8_t*>(chars));
}

// Each match keeps the one bit of its place among eight; adding neighbours
// in pairs three times over then gathers character i into bit i % 8 of
// byte i / 8.
inline std::uint64_t MatchesIn(const char* window, char c)
{
    const uint8x16_t wanted = vdupq_n_u8(static_cast<std::uint8_t>(c));
    const uint8x16_t places = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    uint8x16_t bits[Window / VectorWidth];
    for (unsigned step = 0; step < Window / VectorWidth; ++step)
        bits[step] = vandq_u8(vceqq_u8(Load16(window + step * VectorWidth), wanted), places);
    uint8x16_t sums = vpaddq_u8(vpaddq_u8(bits[0], bits[1]), vpaddq_u8(bits[2], bits[3]));
    return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(sums, sums)), 0);
}

inline bool AnyOf(const char* window, char a, char b)
{
    const uint8x16_t first = vdupq_n_u8(static_cast<std::uint8_t>(a));
    const uint8x16_t second = vdupq_n_u8(static_cast<std::uint8_t>(b));
    uint8x16_t any = vdupq_n_u8(0);
    for (unsigned step = 0; step < Window / VectorWidth; ++step) {
        uint8x16_t chars = Load16(window + step * VectorWidth);
        any = vorrq_u8(any, vorrq_u8(vceqq_u8(chars, first), vceqq_u8(chars, second)));
    }
    return vmaxvq_u8(any) != 0;
}
#else
// Without vector instructions, eight characters at a time in a 64-bit word,
// character i in byte i.
constexpr std::size_t WordSize = 8;

constexpr std::uint64_t EachByte(unsigned char c)
{
    return 0x0101010101010101u * c;
}

constexpr std::uint64_t Low7Bits = EachByte(0x7F), TopBits = EachByte(0x80);

// 0x80 in each byte of `word` that is `c`, 0 in every other bit. Adding 0x7F
// to the low seven bits sets a byte's top bit unless they are all 0, and no
// carry crosses into the next byte, so no match is ever false.
constexpr std::uint64_t BytesEqual(std::uint64_t word, char c)
{
    std::uint64_t differ = word ^ EachByte(static_cast<unsigned char>(c));
    return ~(((differ & Low7Bits) + Low7Bits) | differ | Low7Bits);
}

// Whether any byte of `word` is `c`, with fewer steps: a borrow may mark a
// byte above a match too, but never a word without one.
constexpr bool HasByte(std::uint64_t word, char c)
{
    std::uint64_t differ = word ^ EachByte(static_cast<unsigned char>(c));
    return ((differ - EachByte(1)) & ~differ & TopBits) != 0;
}

// The top bits of the eight bytes in the low eight bits, byte i's in bit i:
// the multiplier moves each to its place in the top byte, and no two of the
// products meet or carry.
constexpr std::uint64_t GatherTopBits(std::uint64_t bytes)
{
    return (bytes >> 7) * 0x0102040810204080u >> 56;
}
static_assert(GatherTopBits(BytesEqual(0x401A'00C0'0000'4000, AtSign)) == 0b1000'0010);
static_assert(GatherTopBits(BytesEqual(0x401A'C09A'411A'4000, CtrlZ)) == 0b0100'0100);
static_assert(HasByte(0x0000'9A00'0000'1A00, CtrlZ) && !HasByte(0x9A9A'1B19'3A5A'0000, CtrlZ));

constexpr std::uint64_t ReverseBytes(std::uint64_t word)
{
    std::uint64_t reversed = 0;
    for (unsigned i = 0; i < WordSize; ++i, word >>= 8)
        reversed = reversed << 8 | (word & 0xFF);
    return reversed;
}
static_assert(ReverseBytes(0x0102'0304'0506'0708) == 0x0807'0605'0403'0201);

// Character i in byte i, whichever way round the host keeps a word.
inline std::uint64_t LoadWord(const char* chars)
{
    std::uint64_t word;
    std::memcpy(&word, chars, sizeof word);
    if constexpr (std::endian::native == std::endian::big)
        word = ReverseBytes(word);
    return word;
}

inline std::uint64_t MatchesIn(const char* window, char c)
{
    std::uint64_t matches = 0;
    for (unsigned word = 0; word < Window / WordSize; ++word)
        matches |= GatherTopBits(BytesEqual(LoadWord(window + word * WordSize), c)) << (word * WordSize);
    return matches;
}

inline bool AnyOf(const char* window, char a, char b)
{
    bool any = false;
    for (unsigned word = 0; word < Window / WordSize; ++word) {
        std::uint64_t chars = LoadWord(window + word * WordSize);
        any |= HasByte(chars, a);
        any |= HasByte(chars, b);
    }
    return any;
}
#endif

// The stops among the 64 characters of a window, one bit per character:
// at-signs, and Ctrl-Z characters, which end the text. As a text reaches
// one Ctrl-Z at most, their places are worked out only in a window that
// holds one.
struct WindowStops {
    std::uint64_t AtSigns;
    std::uint64_t CtrlZs;
};

// The compiler left this out of line; inline, code-dense text converts a
// fifth faster.
[[gnu::always_inline]] inline WindowStops StopsIn(const char* window)
{
    WindowStops stops{MatchesIn(window, AtSign), 0};
    if (AnyOf(window, CtrlZ, CtrlZ)) [[unlikely]]
        stops.CtrlZs = MatchesIn(window, CtrlZ);
    return stops;
}

// Whether a window holds any stop, without telling where.
inline bool AnyStopIn(const char* window)
{
    return AnyOf(window, AtSign, CtrlZ);
}

} // namespace at2ansi

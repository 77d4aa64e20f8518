#pragma once

#include <cstdint>

// The free constants of the data-file cipher. They are part of the file
// format: files scrambled with one set open only with the same set, so these
// values must never change.

namespace TrevCryptography::Constants
{

inline constexpr std::uint32_t kMask1 = 0x5A3C96E1u;
inline constexpr std::uint32_t kMask2 = 0xC3A5F00Fu;
inline constexpr std::uint32_t kMask3 = 0x9E3779B9u;
inline constexpr std::uint32_t kMask4 = 0x6D2B79F5u;
// Odd, and so are its low 16 and low 8 bits.
inline constexpr std::uint32_t kMultiplier = 0x2545F491u;
inline constexpr std::uint32_t kAddend32 = 0x3C6EF372u;
inline constexpr std::uint16_t kAddend16 = 0x7F4Au;
inline constexpr std::uint8_t kAddend8 = 0x5Bu;

inline constexpr std::uint32_t kKeyGenInitialKey = 0x8F1BBCDCu;
// Low byte 0: the first character lands there.
inline constexpr std::uint32_t kKeyGenInitialMix = 0xCA62C100u;

static_assert((kMultiplier & 1u) == 1u, "the multiplier must be odd");
static_assert((kKeyGenInitialMix & 0xFFu) == 0u, "the mixing register starts with a zero low byte");

} // namespace TrevCryptography::Constants

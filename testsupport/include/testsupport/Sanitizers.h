#pragma once
// Which sanitizer a test binary was built with, for checks that cannot run under one (GCC and clang alike).

namespace TrevTest
{

/// True in AddressSanitizer builds (GCC or clang), whose shadow memory cannot live under an address-space
/// limit: there checks of bounded memory run unlimited, and the sanitizer watches every access instead.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

/// True in ThreadSanitizer builds.
#if defined(__SANITIZE_THREAD__)
inline constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool kThreadSanitizer = true;
#else
inline constexpr bool kThreadSanitizer = false;
#endif
#else
inline constexpr bool kThreadSanitizer = false;
#endif

} // namespace TrevTest

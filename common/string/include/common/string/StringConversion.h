#pragma once

#include <string>

/// Text conversions between the platform's native multi-byte encoding, UTF-8,
/// UTF-16 and the SDK's string form (TrevString). On this platform the native
/// form and TrevString are both UTF-8 held in a std::string, so every
/// conversion except the one to UTF-16 is a copy. The functions keep no state
/// and may be called from any thread.
namespace StringConversion
{

/// Length value that makes the C-string forms read up to the terminating zero.
inline constexpr unsigned long NullTerminated = static_cast<unsigned long>(-1);

/// Copies `length` bytes of `text` (up to the terminator when length is
/// NullTerminated). A null `text` gives an empty string.
std::string ConvertNativeToUTF8(char const* text, unsigned long length);

/// Returns a copy of `text`.
std::string ConvertNativeToUTF8(std::string const& text);

/// Decodes `length` bytes of `text` (up to the terminator when length is
/// NullTerminated) as UTF-8 and encodes them as UTF-16 in machine byte order,
/// without a byte-order mark. Any decoding error (invalid or truncated
/// sequence, overlong form, surrogate code point, code point above 0x10FFFF)
/// gives an empty result; nothing is thrown.
std::u16string ConvertNativeToUTF16(char const* text, unsigned long length);

/// As above for the whole of `text`.
std::u16string ConvertNativeToUTF16(std::string const& text);

/// Decodes the UTF-8 `text` and encodes it as UTF-16 in machine byte order,
/// leaving out every ill-formed or incomplete sequence (invalid or stray byte,
/// truncated or overlong form, surrogate code point, code point above
/// 0x10FFFF) and keeping the rest. Code points above 0xFFFF become surrogate
/// pairs.
std::u16string ConvertUTF8ToUTF16DroppingInvalid(std::string const& text);

/// Returns the UTF-8 `text` without its ill-formed or incomplete sequences, as
/// ConvertUTF8ToUTF16DroppingInvalid decides them.
std::string DropInvalidUTF8(std::string const& text);

/// Copies `length` bytes of the UTF-8 `text` (up to the terminator when length
/// is NullTerminated) into the native form. A null `text` gives an empty string.
std::string ConvertUTF8ToNativeString(char const* text, unsigned long length);

/// Returns a copy of `text`.
std::string ConvertUTF8ToNativeString(std::string const& text);

/// Copies `length` bytes of the UTF-8 `text` (up to the terminator when length
/// is NullTerminated) into the TrevString form; the same as
/// ConvertUTF8ToNativeString.
std::string ConvertUTF8ToTrevString(char const* text, unsigned long length);

/// Returns a copy of `text`.
std::string ConvertUTF8ToTrevString(std::string const& text);

/// Returns a copy of the native multi-byte `text` in the TrevString form.
std::string ConvertMultiByteStringToTrevString(std::string const& text);

/// Returns a copy of the TrevString `text` in the native multi-byte form.
std::string ConvertTrevStringToMultiByteString(std::string const& text);

} // namespace StringConversion

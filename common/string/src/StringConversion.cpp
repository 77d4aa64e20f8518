/*
 * The copying conversions pass bytes on unchecked, the pointer forms through _Bytes; only the
 * UTF-16 and the dropping conversions decode. Decoding rests on the checked utf8::next, used under
 * two policies: _ToUTF16 gives up the whole result at the first exception, while _ForEachValid
 * skips one byte and tries again. Both dropping functions hand a callback to _ForEachValid, so
 * they agree on which sequences survive.
 */
#include "common/string/StringConversion.h"

#include <cstring>

#include <utf8cpp/utf8.h>

namespace StringConversion
{
namespace
{

// The bytes a (text, length) pair names; a null text names nothing.
std::string _Bytes(char const* text, unsigned long length)
{
    if (text == nullptr)
        return {};
    // This has to come before the counted constructor: NullTerminated is the largest unsigned
    // long, far beyond any length std::string accepts.
    if (length == NullTerminated)
        return std::string(text);
    return std::string(text, length);
}

std::u16string _ToUTF16(char const* begin, char const* end)
{
    std::u16string result;
    // One unit per byte is always enough: a one-byte sequence gives one unit and a four-byte
    // sequence gives two.
    result.reserve(static_cast<std::size_t>(end - begin));
    try
    {
        char const* it = begin;
        while (it != end)
        {
            // utf8::next is the checked decoder: it throws on every invalid form.
            uint32_t const c = utf8::next(it, end);
            if (c < 0x10000)
            {
                result.push_back(static_cast<char16_t>(c));
            }
            else
            {
                // 0xD7C0 is 0xD800 - (0x10000 >> 10), so the usual subtraction of 0x10000 is
                // folded into the constant. For 0x1F600 the high unit is 0x7D + 0xD7C0 = 0xD83D
                // and the low one 0x200 | 0xDC00 = 0xDE00.
                result.push_back(static_cast<char16_t>((c >> 10) + 0xD7C0));
                result.push_back(static_cast<char16_t>((c & 0x3FF) | 0xDC00));
            }
        }
    }
    catch (utf8::exception const&)
    {
        // The units decoded so far are discarded, so a caller cannot tell refused input from empty
        // input.
        return {};
    }
    return result;
}

void _AppendUTF16(std::u16string& out, uint32_t c)
{
    if (c < 0x10000)
    {
        out.push_back(static_cast<char16_t>(c));
        return;
    }
    out.push_back(static_cast<char16_t>((c >> 10) + 0xD7C0));
    out.push_back(static_cast<char16_t>((c & 0x3FF) | 0xDC00));
}

// Calls each(first, last, codePoint) for every well-formed sequence of [begin, end). A byte that does not
// start one is dropped alone, so the continuation bytes of a broken sequence are dropped one by one too.
template <typename Each> void _ForEachValid(char const* begin, char const* end, Each&& each)
{
    char const* it = begin;
    while (it != end)
    {
        // Decoding moves a copy, so `it` still marks the first byte of the sequence, both for the
        // callback and for the one-byte step after a failure.
        char const* next = it;
        try
        {
            uint32_t const c = utf8::next(next, end);
            each(it, next, c);
            it = next;
        }
        catch (utf8::exception const&)
        {
            // For E2 82 41 the decoder refuses E2, then 82 on its own, and then accepts 41, so the
            // letter after a truncated sequence is kept.
            ++it;
        }
    }
}

} // namespace

std::u16string ConvertUTF8ToUTF16DroppingInvalid(std::string const& text)
{
    std::u16string result;
    result.reserve(text.size());
    _ForEachValid(text.data(), text.data() + text.size(),
                  [&](char const*, char const*, uint32_t c) { _AppendUTF16(result, c); });
    return result;
}

std::string DropInvalidUTF8(std::string const& text)
{
    std::string result;
    result.reserve(text.size());
    _ForEachValid(text.data(), text.data() + text.size(),
                  [&](char const* first, char const* last, uint32_t) { result.append(first, last); });
    return result;
}

std::string ConvertNativeToUTF8(char const* text, unsigned long length)
{
    return _Bytes(text, length);
}

std::string ConvertNativeToUTF8(std::string const& text)
{
    return text;
}

std::u16string ConvertNativeToUTF16(char const* text, unsigned long length)
{
    // Null is turned away before strlen, which must not be given a null pointer.
    if (text == nullptr)
        return {};
    std::size_t const n = length == NullTerminated ? std::strlen(text) : length;
    return _ToUTF16(text, text + n);
}

std::u16string ConvertNativeToUTF16(std::string const& text)
{
    return _ToUTF16(text.data(), text.data() + text.size());
}

std::string ConvertUTF8ToNativeString(char const* text, unsigned long length)
{
    return _Bytes(text, length);
}

std::string ConvertUTF8ToNativeString(std::string const& text)
{
    return text;
}

std::string ConvertUTF8ToTrevString(char const* text, unsigned long length)
{
    return _Bytes(text, length);
}

std::string ConvertUTF8ToTrevString(std::string const& text)
{
    return text;
}

std::string ConvertMultiByteStringToTrevString(std::string const& text)
{
    return text;
}

std::string ConvertTrevStringToMultiByteString(std::string const& text)
{
    return text;
}

} // namespace StringConversion

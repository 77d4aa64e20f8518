#include "Base64.h"

namespace Base64
{
namespace
{

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of an alphabet character, -2 for "=", -1 for any other character.
int _Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    if (c == '=')
        return -2;
    return -1;
}

} // namespace

std::string Encode(std::string const& bytes)
{
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3)
    {
        unsigned const v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        text += kAlphabet[(v >> 18) & 63];
        text += kAlphabet[(v >> 12) & 63];
        text += kAlphabet[(v >> 6) & 63];
        text += kAlphabet[v & 63];
    }
    auto const rest = bytes.size() - i;
    if (rest > 0)
    {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2)
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        text += kAlphabet[(v >> 18) & 63];
        text += kAlphabet[(v >> 12) & 63];
        text += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

std::string Decode(std::string const& text)
{
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    int group[4] = {0, 0, 0, 0};
    int filled = 0;
    for (char const c : text)
    {
        int const value = _Value(c);
        if (value == -1)
            continue;
        if (value == -2)
        {
            // Padding ends the text; a third-place "=" leaves one byte of the group, a fourth-place two.
            unsigned const v = (static_cast<unsigned>(group[0]) << 18) | (static_cast<unsigned>(group[1]) << 12) |
                               (filled == 3 ? static_cast<unsigned>(group[2]) << 6 : 0u);
            if (filled >= 2)
                bytes += static_cast<char>((v >> 16) & 0xff);
            if (filled == 3)
                bytes += static_cast<char>((v >> 8) & 0xff);
            return bytes;
        }
        group[filled++] = value;
        if (filled == 4)
        {
            unsigned const v = (static_cast<unsigned>(group[0]) << 18) | (static_cast<unsigned>(group[1]) << 12) |
                               (static_cast<unsigned>(group[2]) << 6) | static_cast<unsigned>(group[3]);
            bytes += static_cast<char>((v >> 16) & 0xff);
            bytes += static_cast<char>((v >> 8) & 0xff);
            bytes += static_cast<char>(v & 0xff);
            filled = 0;
        }
    }
    return bytes;
}

} // namespace Base64

#include "JsonText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace TrevSDK::IPC::Json
{
namespace
{
/// True when one of the eight bytes at `bytes` is a control byte, '"' or '\\' (those a string escapes).
/// The word tricks are exact about whether such a byte exists, which is all the callers ask.
bool WordNeedsEscape(char const* bytes)
{
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    std::uint64_t const quote = word ^ (ones * '"');
    std::uint64_t const backslash = word ^ (ones * '\\');
    std::uint64_t const control = (word - ones * 0x20) & ~word;
    return ((control | ((quote - ones) & ~quote) | ((backslash - ones) & ~backslash)) & highs) != 0;
}

/// The first position from `from` on where `c` stands in `text`, or its size.
std::size_t Next(std::string_view text, std::size_t from, char c)
{
    void const* found = from < text.size() ? std::memchr(text.data() + from, c, text.size() - from) : nullptr;
    return found != nullptr ? static_cast<std::size_t>(static_cast<char const*>(found) - text.data()) : text.size();
}
} // namespace

void AppendString(std::string& text, std::string_view bytes)
{
    static char const hex[] = "0123456789abcdef";
    text.reserve(text.size() + bytes.size() + 2);
    text += '"';
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        // Runs of bytes that go out as they stand are skipped a word at a time.
        while (i + 8 <= bytes.size() && !WordNeedsEscape(bytes.data() + i))
            i += 8;
        if (i >= bytes.size())
            break;
        unsigned char const c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        text.append(bytes.data() + runStart, i - runStart);
        runStart = i + 1;
        if (c == '"' || c == '\\')
        {
            text += '\\';
            text += static_cast<char>(c);
        }
        else
        {
            char const escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xf]};
            text.append(escape, sizeof escape);
        }
    }
    text.append(bytes.data() + runStart, bytes.size() - runStart);
    text += '"';
}

void AppendObject(std::string& text, IMessageParameterSet const& set)
{
    text += '{';
    std::size_t const count = set.GetNumberOfParameters();
    for (std::size_t i = 0; i < count; ++i)
    {
        IMessageParameter const* parameter = set.GetParameterAtIndex(i);
        if (i > 0)
            text += ',';
        // Keys are the catalogue's own (letters, digits, '.', '_') and go out as they stand.
        text += '"';
        text += parameter->GetName();
        text += "\":";
        parameter->AppendValue(text);
    }
    text += '}';
}

yajl_val FindMember(yajl_val object, std::string const& key)
{
    if (!YAJL_IS_OBJECT(object))
        return nullptr;
    for (std::size_t i = 0; i < object->u.object.len; ++i)
        if (std::strcmp(object->u.object.keys[i], key.c_str()) == 0)
            return object->u.object.values[i];
    return nullptr;
}

void ParseObject(IMessageParameterSet const& set, yajl_val object)
{
    std::size_t const count = set.GetNumberOfParameters();
    for (std::size_t i = 0; i < count; ++i)
    {
        auto* parameter = dynamic_cast<IMessageParameterBaseType*>(set.GetParameterAtIndex(i));
        if (parameter != nullptr)
            parameter->ParseYajlValue(FindMember(object, parameter->GetName()));
    }
}

bool FitsParser(std::string_view text, int depth)
{
    if (text.find('\0') != std::string_view::npos)
        return false;
    int level = 0;
    bool inString = false;
    // Inside a string only quotes and backslashes count; the next of each is searched for with memchr
    // and kept until passed, so long strings cost one scan.
    std::size_t nextQuote = 0;
    std::size_t nextBackslash = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (inString)
        {
            if (nextQuote < i)
                nextQuote = Next(text, i, '"');
            if (nextBackslash < i)
                nextBackslash = Next(text, i, '\\');
            i = std::min(nextQuote, nextBackslash);
            if (i >= text.size())
                break;
            if (text[i] == '\\')
                ++i;
            else
                inString = false;
            continue;
        }
        char const c = text[i];
        if (c == '"')
            inString = true;
        else if (c == '/')
            return false;
        else if (c == '[' || c == '{')
        {
            if (++level > depth)
                return false;
        }
        else if (c == ']' || c == '}')
            --level;
    }
    return true;
}

} // namespace TrevSDK::IPC::Json

#pragma once

#include "am/sliceio/M2DLFSectionIO.h"

#include <cstdint>
#include <string>
#include <vector>

// Hand-made sectioned inputs: LF numbers, sections and little-endian values as byte strings.
inline std::string LF(unsigned long long v, bool forced = false)
{
    unsigned char bytes[8];
    int const n = M2DLFSectionIO::_SetEncodedValue(v, bytes, 8, forced);
    return std::string(reinterpret_cast<char*>(bytes), static_cast<std::size_t>(n));
}

inline std::string Section(unsigned long long id, std::string const& content, bool forced = false)
{
    return LF(id) + LF(content.size(), forced) + content;
}

inline std::string U32(std::uint32_t v)
{
    return std::string(reinterpret_cast<char const*>(&v), 4);
}

inline std::string F32s(std::vector<float> const& v)
{
    return std::string(reinterpret_cast<char const*>(v.data()), 4 * v.size());
}

// One section found in a byte string.
struct ParsedSection
{
    long long id = -1;
    long long size = 0;
    std::size_t content = 0; // offset of the content
    bool forced = false;     // the size took the 8-byte form
};

// The sections that follow each other in bytes[from, to); stops at the first that does not fit.
inline std::vector<ParsedSection> ParseSections(std::string const& bytes, std::size_t from, std::size_t to)
{
    auto number = [&](std::size_t& at, long long& v, int& length) {
        if (at >= to)
            return false;
        unsigned char const first = static_cast<unsigned char>(bytes[at]);
        int const n = first >> 5;
        if (at + 1 + n > to)
            return false;
        unsigned long long value = first & 0x1F;
        for (int i = 1; i <= n; ++i)
            value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
        v = static_cast<long long>(value);
        length = 1 + n;
        at += 1 + n;
        return true;
    };
    std::vector<ParsedSection> out;
    std::size_t at = from;
    while (at < to)
    {
        ParsedSection s;
        int l1 = 0, l2 = 0;
        if (!number(at, s.id, l1) || !number(at, s.size, l2) || at + s.size > to)
            break;
        s.forced = l2 == 8;
        s.content = at;
        at += static_cast<std::size_t>(s.size);
        out.push_back(s);
    }
    return out;
}

inline std::vector<ParsedSection> Children(std::string const& bytes, ParsedSection const& s)
{
    return ParseSections(bytes, s.content, s.content + static_cast<std::size_t>(s.size));
}

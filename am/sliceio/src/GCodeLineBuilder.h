#pragma once

#include "GCodeNumbers.h"

#include <charconv>
#include <cstddef>
#include <cstring>

// Builds one G-code line in a fixed buffer with the number forms of the C locale: general (6 significant
// digits, as printf's %g), fixed (6 decimals, as %f) and plain integers. No allocation per line. Floats,
// what the lines mostly hold, take the integer forms of GCodeNumbers.h; the same characters.
class GCodeLineBuilder
{
public:
    GCodeLineBuilder& Text(char const* text)
    {
        std::size_t const n = std::strlen(text);
        std::memcpy(m_end, text, n);
        m_end += n;
        return *this;
    }
    GCodeLineBuilder& General(double value)
    {
        char* end = GCodeNumbers::General6(m_end, value);
        m_end = end != nullptr
                    ? end
                    : std::to_chars(m_end, m_buffer + Capacity, value, std::chars_format::general, 6).ptr;
        return *this;
    }
    GCodeLineBuilder& Fixed(double value)
    {
        char* end = GCodeNumbers::Fixed6(m_end, value);
        m_end = end != nullptr
                    ? end
                    : std::to_chars(m_end, m_buffer + Capacity, value, std::chars_format::fixed, 6).ptr;
        return *this;
    }
    GCodeLineBuilder& Integer(long long value)
    {
        m_end = std::to_chars(m_end, m_buffer + Capacity, value).ptr;
        return *this;
    }
    GCodeLineBuilder& Unsigned(unsigned long long value)
    {
        m_end = std::to_chars(m_end, m_buffer + Capacity, value).ptr;
        return *this;
    }
    // Ends the line with a line feed.
    GCodeLineBuilder& End()
    {
        *m_end++ = '\n';
        return *this;
    }
    char const* Data() const { return m_buffer; }
    std::size_t Size() const { return std::size_t(m_end - m_buffer); }

private:
    // Four numbers of at most 330 characters (a fixed double near its largest value) and the texts fit.
    static constexpr std::size_t Capacity = 1536;
    char m_buffer[Capacity];
    char* m_end = m_buffer;
};

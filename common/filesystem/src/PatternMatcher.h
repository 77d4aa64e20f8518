#pragma once

#include <cstddef>
#include <vector>

/// Finds a pattern in bytes fed one at a time, by the Knuth-Morris-Pratt
/// method: a match that starts inside a failed partial match is still found,
/// and no byte is looked at twice. Without exact case, letters compare in
/// lower case (C library tolower).
class PatternMatcher
{
public:
    /// A matcher for the `length` (at least 1) bytes at `pattern`.
    PatternMatcher(char const* pattern, std::size_t length, bool exactCase);

    /// Feeds the next byte; true when it completes a match of the pattern.
    bool Feed(unsigned char byte);

private:
    unsigned char _Fold(unsigned char byte) const;

    bool _exactCase;
    std::vector<unsigned char> _pattern; // folded
    std::vector<std::size_t> _border;    // _border[i]: longest proper border of _pattern[0..i]
    std::size_t _matched = 0;            // bytes of the pattern matched so far
};

/*
 * Builds the border table of a folded pattern once, then lets Feed move _matched through it byte
 * by byte.
 */
#include "PatternMatcher.h"

#include <cctype>

PatternMatcher::PatternMatcher(char const* pattern, std::size_t length, bool exactCase)
    : _exactCase(exactCase), _pattern(length), _border(length, 0)
{
    for (std::size_t i = 0; i < length; ++i)
        _pattern[i] = _Fold(static_cast<unsigned char>(pattern[i]));
    // For "abab" the borders are 0, 0, 1, 2; after a full match _matched falls back to 2, so
    // "ababab" matches twice.
    for (std::size_t i = 1, k = 0; i < length; ++i)
    {
        while (k > 0 && _pattern[i] != _pattern[k])
            k = _border[k - 1];
        if (_pattern[i] == _pattern[k])
            ++k;
        _border[i] = k;
    }
}

bool PatternMatcher::Feed(unsigned char byte)
{
    unsigned char const c = _Fold(byte);
    // _matched stays below the pattern size between calls, which keeps this index in range.
    while (_matched > 0 && _pattern[_matched] != c)
        _matched = _border[_matched - 1];
    if (_pattern[_matched] == c)
        ++_matched;
    if (_matched < _pattern.size())
        return false;
    // Go on as after a mismatch, so that overlapping matches are found too.
    _matched = _border[_matched - 1];
    return true;
}

unsigned char PatternMatcher::_Fold(unsigned char byte) const
{
    return _exactCase ? byte : static_cast<unsigned char>(std::tolower(byte));
}

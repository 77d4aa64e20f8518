/*
 * Edits, searches, converts and compares the text of an MString. CROP, REPLACE and RESERVE keep
 * the current array when _mode is not 1 and it is large enough; otherwise they pass a new one to
 * _Adopt. Pattern searches and REPLACE share FindPattern, which feeds the text to a
 * PatternMatcher. RESERVE and RELEASE form a pair: the caller writes into the returned array in
 * between, and _length is not up to date until RELEASE recomputes it.
 */
#include "common/filesystem/MString.h"

#include "PatternMatcher.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>

// Editing, searching, number conversion and comparison of MString.

namespace
{

/// First position of pattern[0, m) (m >= 1) in text[0, n), or n when absent.
unsigned long FindPattern(char const* text, unsigned long n, char const* pattern, unsigned long m,
                          bool exactCase)
{
    // A match is known at its last byte i, so its start is i + 1 - m: "ca" in "abcab" completes at
    // i = 3 and starts at 2. No match can start at n, which leaves n free to mean absent.
    PatternMatcher matcher(pattern, m, exactCase);
    for (unsigned long i = 0; i < n; ++i)
    {
        if (matcher.Feed(static_cast<unsigned char>(text[i])))
            return i + 1 - m;
    }
    return n;
}

// Text without a number gives 0, and a number too large for T gives T's maximum, so "70000" read
// as short gives 32767.
template <typename T> T Extract(char const* text)
{
    std::istringstream in(text);
    T value{};
    in >> value;
    return value;
}

} // namespace

void MString::TOUPPER()
{
    for (unsigned long i = 0; _data != nullptr && i < _length; ++i)
        _data[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(_data[i])));
}

void MString::TOLOWER()
{
    for (unsigned long i = 0; _data != nullptr && i < _length; ++i)
        _data[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(_data[i])));
}

char* MString::TRUNCATE(unsigned long n)
{
    if (_data != nullptr && _length > n)
    {
        _data[n] = '\0';
        _length = n;
    }
    return _data;
}

// Both ends are inclusive: first = 2 and last = 4 keep "cde" of "abcdef". A range that holds
// nothing frees the array, so _data is null afterwards and not an empty text.
void MString::CROP(unsigned long first, unsigned long last)
{
    if (_data == nullptr || _length == 0 || first >= _length)
    {
        _Free();
        return;
    }
    last = std::min(last, _length - 1);
    if (last < first)
    {
        _Free();
        return;
    }
    unsigned long const kept = last - first + 1;
    if (_mode != 1 && _capacity >= kept + 1)
    {
        std::memmove(_data, _data + first, kept);
        _data[kept] = '\0';
        _length = kept;
        return;
    }
    char* fresh = new char[kept + 1]();
    std::memcpy(fresh, _data + first, kept);
    _Adopt(fresh, kept, kept + 1);
}

MString MString::SUBSTRING(unsigned long first, unsigned long last) const
{
    MString result(*this);
    // Mode 1 makes CROP allocate an array of just the kept size instead of leaving a short text in
    // the full-size copy.
    result._mode = 1;
    result.CROP(first, last);
    return result;
}

void MString::TRIM_NOISE(bool front, bool back, int (*isNoise)(int))
{
    if (_data == nullptr || isNoise == nullptr)
        return;
    unsigned long begin = 0;
    unsigned long end = _length;
    if (front)
    {
        while (begin < end && isNoise(static_cast<unsigned char>(_data[begin])) != 0)
            ++begin;
    }
    // The back scan stops at `begin`, so a text of nothing but noise ends up empty. With spaces as
    // noise, "  ab " gives begin 2 and end 4, and two bytes move to the front.
    if (back)
    {
        while (end > begin && isNoise(static_cast<unsigned char>(_data[end - 1])) != 0)
            --end;
    }
    // One shift instead of one per removed character.
    std::memmove(_data, _data + begin, end - begin);
    _data[end - begin] = '\0';
    _length = std::strlen(_data);
}

// Replaces only the first match; a null replacement deletes it. "a-b-c" with "-" and "+" becomes
// "a+b-c".
bool MString::REPLACE(char const* find, char const* replacement, bool exactCase)
{
    if (_data == nullptr || find == nullptr || *find == '\0')
        return false;
    unsigned long const findLength = std::strlen(find);
    if (findLength > _length)
        return false;
    unsigned long const at = FindPattern(_data, _length, find, findLength, exactCase);
    if (at == _length)
        return false;
    // Built aside first: replacement may point into our own array.
    std::string rebuilt(_data, at);
    rebuilt += replacement != nullptr ? replacement : "";
    rebuilt.append(_data + at + findLength, _length - at - findLength);
    if (_mode != 1 && _capacity > rebuilt.size())
    {
        std::memcpy(_data, rebuilt.c_str(), rebuilt.size() + 1);
        _length = rebuilt.size();
        return true;
    }
    char* fresh = new char[rebuilt.size() + 1]();
    std::memcpy(fresh, rebuilt.c_str(), rebuilt.size());
    _Adopt(fresh, rebuilt.size(), rebuilt.size() + 1);
    return true;
}

// Returns room for n characters plus a terminator. The old text survives only if the array is
// reused and `clear` is false; mode 1 allocates every time. A `mode` of 0 leaves _mode alone.
char* MString::RESERVE(unsigned long n, bool clear, unsigned long mode)
{
    if (mode != 0)
        _mode = mode;
    if (_mode != 1 && _data != nullptr && _capacity >= n + 1)
    {
        if (clear)
        {
            std::memset(_data, 0, _capacity);
            _length = 0;
        }
        return _data;
    }
    // The old text is not kept; a zeroed array keeps the object consistent
    // until the caller has written and released it.
    _Adopt(new char[n + 1](), 0, n + 1);
    return _data;
}

// Must follow the writing into the RESERVE array, since it finds the new length by strlen; the
// zero forced into the last byte stops that scan if the caller wrote no terminator. After
// RESERVE(100) and writing "abc", mode 1 shrinks the array from 101 bytes to 4, and the pointer
// that RESERVE returned is then invalid.
void MString::RELEASE(unsigned long mode)
{
    if (_data == nullptr || _capacity == 0)
        return;
    _data[_capacity - 1] = '\0';
    _length = std::strlen(_data);
    if (mode != 0)
        _mode = mode;
    if (_mode == 1 && _capacity != _length + 1)
    {
        char* fresh = new char[_length + 1]();
        std::memcpy(fresh, _data, _length);
        _Adopt(fresh, _length, _length + 1);
    }
}

unsigned long MString::FIND(char c) const
{
    for (unsigned long i = 0; _data != nullptr && i < _length; ++i)
    {
        if (_data[i] == c)
            return i;
    }
    return NotFound;
}

unsigned long MString::RFIND(char c) const
{
    // i runs one above the index, because an unsigned index could not drop below 0 to end the
    // loop.
    for (unsigned long i = _data != nullptr ? _length : 0; i > 0; --i)
    {
        if (_data[i - 1] == c)
            return i - 1;
    }
    return NotFound;
}

// A `patternLength` of NotFound takes the whole pattern, and a length past its terminator is cut:
// 10 with "abc" searches for 3 characters. An empty pattern is never found.
unsigned long MString::FIND(char const* pattern, unsigned long patternLength, bool exactCase) const
{
    if (pattern == nullptr || _data == nullptr)
        return NotFound;
    // Never read past the pattern's terminator.
    unsigned long const length =
        patternLength == NotFound ? std::strlen(pattern)
                                  : std::min<unsigned long>(patternLength, strnlen(pattern, patternLength));
    if (length == 0 || length > _length)
        return NotFound;
    unsigned long const at = FindPattern(_data, _length, pattern, length, exactCase);
    return at == _length ? NotFound : at;
}

int MString::INT() const
{
    // The clamp matters where long is wider than int: "99999999999" gives INT_MAX there, not a
    // truncated value.
    long const value = std::strtol(_Text(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

long MString::LONG() const
{
    return std::strtol(_Text(), nullptr, 10);
}

short MString::SHORT() const
{
    return Extract<short>(_Text());
}

unsigned short MString::USHORT() const
{
    return Extract<unsigned short>(_Text());
}

unsigned long MString::ULONG() const
{
    return Extract<unsigned long>(_Text());
}

double MString::DOUBLE() const
{
    return std::atof(_Text());
}

float MString::FLOAT() const
{
    return static_cast<float>(std::atof(_Text()));
}

// The twelve comparison operators rest on this strcmp, so order goes by byte value, case counts,
// and a null `other` compares as an empty text.
int MString::_Compare(char const* other) const
{
    return std::strcmp(_Text(), other != nullptr ? other : "");
}

bool MString::operator==(MString const& other) const
{
    return _Compare(other._data) == 0;
}

bool MString::operator!=(MString const& other) const
{
    return _Compare(other._data) != 0;
}

bool MString::operator<(MString const& other) const
{
    return _Compare(other._data) < 0;
}

bool MString::operator>(MString const& other) const
{
    return _Compare(other._data) > 0;
}

bool MString::operator<=(MString const& other) const
{
    return _Compare(other._data) <= 0;
}

bool MString::operator>=(MString const& other) const
{
    return _Compare(other._data) >= 0;
}

bool MString::operator==(char const* other) const
{
    return _Compare(other) == 0;
}

bool MString::operator!=(char const* other) const
{
    return _Compare(other) != 0;
}

bool MString::operator<(char const* other) const
{
    return _Compare(other) < 0;
}

bool MString::operator>(char const* other) const
{
    return _Compare(other) > 0;
}

bool MString::operator<=(char const* other) const
{
    return _Compare(other) <= 0;
}

bool MString::operator>=(char const* other) const
{
    return _Compare(other) >= 0;
}

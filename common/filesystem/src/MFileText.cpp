/*
 * Builds string records, line reading, searching, printing and copying on top of _ReadByte, _READ
 * and _WRITE, all working from the current position. Strings are stored behind a length of 16 bits
 * (the _DATA calls) or 64 bits (the _RAW calls), and a record must be read with the form that
 * wrote it. VFPRINTF is the exception that prints directly to _stream, so it has to bring buffer
 * and stream into step before and after.
 */
#include "common/filesystem/MFile.h"

#include "PatternMatcher.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

// Strings, text helpers, formatted printing and copying of MFile.

namespace
{

// Long strings are read in pieces of this size, so that a damaged length costs
// no more memory than the data that is really there.
constexpr unsigned long StringPieceBytes = 1 << 20;

constexpr unsigned long MaxShortStringLength = 0xFFFF;

bool IsLineEnd(unsigned char c)
{
    return c == '\n' || c == '\r';
}

} // namespace

// The fast path needs no mode check: in write and append mode _position equals _fill, so the call
// falls through to _READ, which refuses.
bool MFile::_ReadByte(unsigned char& byte)
{
    // Fast path for the disk file; a memory file keeps no bytes in this buffer.
    if (_position < _fill)
    {
        byte = _buffer[_position++];
        return true;
    }
    return _READ(&byte, 1, 1) == 1;
}

unsigned long MFile::WRITE_STRING(char const* text)
{
    if (text == nullptr)
        return 0;
    return _WRITE(reinterpret_cast<unsigned char const*>(text), std::strlen(text), 1);
}

// Writes embedded zero bytes too, whereas the overload for char const* stops at the first one.
unsigned long MFile::WRITE_STRING(std::string const& text)
{
    return _WRITE(reinterpret_cast<unsigned char const*>(text.data()), text.size(), 1);
}

// The ending is written in text mode only and is not counted: "abc" with "\n" writes 4 bytes and
// returns 3.
unsigned long MFile::WRITE_STRING_COMPLETED(char const* text, char const* ending)
{
    unsigned long const written = WRITE_STRING(text);
    if ((_mode & MODE_TEXT) != 0 && ending != nullptr)
        WRITE_STRING(ending);
    return written;
}

unsigned long MFile::WRITE_STRING_DATA(std::string const& text)
{
    return WRITE_STRING_DATA(text.c_str());
}

// The returned count leaves out the length prefix: "abc" writes 5 bytes and returns 3. An empty or
// null text writes just the prefix and returns 0, so 0 alone does not mean failure.
unsigned long MFile::WRITE_STRING_DATA(char const* text)
{
    unsigned long const length = text == nullptr ? 0 : std::strlen(text);
    // Cutting the length to 16 bits would write a record that reads back as
    // different text and leaves the reader out of step; refuse it instead.
    if (length > MaxShortStringLength)
    {
        _SetResult(RESULT_INVALID_PARAMETER);
        return 0;
    }
    unsigned short const stored = static_cast<unsigned short>(length);
    if (WriteInt16(&stored, 1) != 2)
        return 0;
    if (length == 0)
        return 0;
    return _WRITE(reinterpret_cast<unsigned char const*>(text), length, 1);
}

// text changes only when the whole record was read; a cut-off record returns the shorter count. An
// empty record returns 0 as well, but empties text.
unsigned long MFile::READ_STRING_DATA(std::string& text)
{
    unsigned short length = 0;
    if (ReadInt16(&length, 1) != 2)
        return 0;
    std::string read(length, '\0');
    unsigned long const got = _READ(reinterpret_cast<unsigned char*>(read.data()), length, 1);
    if (got == length)
        text.swap(read);
    return got;
}

unsigned long MFile::WRITE_STRING_RAW(char const* text)
{
    unsigned long long const length = text == nullptr ? 0 : std::strlen(text);
    if (WriteInt64(&length, 1) != 8)
        return 0;
    if (length == 0)
        return 0;
    return _WRITE(reinterpret_cast<unsigned char const*>(text), length, 1);
}

unsigned long MFile::READ_STRING_RAW(std::string& text)
{
    unsigned long long length = 0;
    if (ReadInt64(&length, 1) != 8)
        return 0;
    std::string read;
    while (read.size() < length)
    {
        // A text of 2.5 MiB is read as 1, 1 and 0.5 MiB. If the length claims far more than the
        // 100 bytes that remain, one piece is allocated, shrunk to 100 and the loop ends with text
        // untouched.
        unsigned long const step = std::min<unsigned long long>(StringPieceBytes, length - read.size());
        std::size_t const old = read.size();
        read.resize(old + step);
        unsigned long const got = _READ(reinterpret_cast<unsigned char*>(read.data() + old), step, 1);
        read.resize(old + got);
        if (got < step)
            break;
    }
    unsigned long const got = read.size();
    if (got == length)
        text.swap(read);
    return got;
}

// Does not stop at line ends. Bytes from 0x80 up are dropped but still count towards n - 1: with n
// = 5, the bytes 'a', 0xE9, 'b', 'c' store "abc". The result points at the terminator, not at the
// start, so it equals buffer when nothing was stored.
char* MFile::FGETS(char* buffer, int n)
{
    if (buffer == nullptr)
        return nullptr;
    if (n < 1)
        return buffer;
    int stored = 0;
    for (int i = 0; i < n - 1; ++i)
    {
        unsigned char byte = 0;
        if (!_ReadByte(byte))
            break;
        if (byte < 0x80)
            buffer[stored++] = static_cast<char>(byte);
    }
    buffer[stored] = '\0';
    return buffer + stored;
}

char* MFile::FGETS_STOP_ENDL(char* buffer, int const& n, bool const& stripEnd)
{
    if (buffer == nullptr)
        return nullptr;
    if (n < 1)
        return buffer;
    int stored = 0;
    bool lineEnd = false;
    while (stored < n - 1)
    {
        unsigned char byte = 0;
        if (!_ReadByte(byte))
            break;
        if (IsLineEnd(byte))
        {
            lineEnd = true;
            unsigned char next = 0;
            // A second line-end byte belongs to the same ending, as in "\r\n"; any other byte is
            // the start of the next line and is put back.
            if (_ReadByte(next) && !IsLineEnd(next))
                SEEK(-1, 1);
            break;
        }
        buffer[stored++] = static_cast<char>(byte);
    }
    // Whatever bytes ended the line, one '\n' is stored: "ab\r\ncd" gives "ab\n", and the next
    // call starts at 'c'.
    if (lineEnd && !stripEnd && stored < n - 1)
        buffer[stored++] = '\n';
    buffer[stored] = '\0';
    return buffer + stored;
}

// The buffer needs room for max + 1 bytes. On failure it receives an empty string along with the
// -1.
long MFile::READ_STRING_UNTIL(char* buffer, char const* delimiters, unsigned long max)
{
    if (buffer == nullptr)
        return -1;
    std::string text;
    long const stored = READ_STRING_UNTIL(text, delimiters, max);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return stored;
}

// The delimiter, or a zero byte, is consumed but not stored: "key=val" with "=" gives "key" and
// leaves the position at 4. A second call meets the end of the file first, so it returns -1 and
// goes back to 4. When max is reached, the following delimiter stays unread.
long MFile::READ_STRING_UNTIL(std::string& text, char const* delimiters, unsigned long max)
{
    long long const start = TELL();
    text.clear();
    while (text.size() < max)
    {
        unsigned char byte = 0;
        if (!_ReadByte(byte))
        {
            text.clear();
            SEEK(start, 0);
            return -1;
        }
        if (byte == 0 || (delimiters != nullptr && std::strchr(delimiters, byte) != nullptr))
            break;
        text.push_back(static_cast<char>(byte));
    }
    return static_cast<long>(text.size());
}

bool MFile::SEARCH_STRING(char const* pattern, long long limit, bool exactCase)
{
    if (pattern == nullptr)
        return false;
    long long const length = static_cast<long long>(std::strlen(pattern));
    // With limit 10 and a pattern of 3 bytes at most 7 bytes are read; -1 means practically no
    // limit.
    long long const maxRead = limit == -1 ? LLONG_MAX - length : limit - length;
    if (maxRead < 1)
        return false;
    if (length == 0)
        return true;

    // The matcher carries its state from byte to byte, so the file is never sought backwards.
    // After a failed search the position stays where reading stopped.
    PatternMatcher matcher(pattern, static_cast<std::size_t>(length), exactCase);
    for (long long read = 0; read < maxRead; ++read)
    {
        unsigned char byte = 0;
        if (!_ReadByte(byte))
            return false;
        if (matcher.Feed(byte))
            return true;
    }
    return false;
}

bool MFile::FPRINTF(char const* format, ...)
{
    va_list args;
    va_start(args, format);
    bool const printed = VFPRINTF(format, args);
    va_end(args);
    return printed;
}

bool MFile::VFPRINTF(char const* format, va_list args)
{
    if (_stream == nullptr || !IS_OPEN_WRITE() || format == nullptr)
        return false;
    // Buffered bytes must reach the file ahead of the printed text. With _bufferStart 100 and
    // _position 20, "abc" is printed at 120 and the buffer restarts at 123.
    long long const logical = _bufferStart + static_cast<long long>(_position);
    _WriteBack();
    if (!_PositionStream(logical))
    {
        _RestartBufferAt(logical);
        return false;
    }
    int const printed = std::vfprintf(_stream, format, args);
    // An empty text is no failure; only an error of the print is recorded.
    if (printed < 0)
    {
        _SetResultFromErrno(errno);
        std::clearerr(_stream);
    }
    // The stream is asked because in append mode the text lands at the end of the file, wherever
    // logical was.
    long long now = ftello(_stream);
    if (now < 0)
        now = logical + std::max(printed, 0);
    _RestartBufferAt(now);
    // An empty text returns false too, though without recording an error.
    return printed > 0;
}

bool MFile::COPY(MFile& source)
{
    constexpr unsigned long ChunkBytes = 65536;
    std::vector<unsigned char> chunk(ChunkBytes);
    for (;;)
    {
        unsigned long const got = source._READ(chunk.data(), ChunkBytes, 1);
        if (got > 0 && _WRITE(chunk.data(), got, 1) < got)
            return false;
        // A short chunk is taken as the end of the source. A source of exactly 131072 bytes takes
        // two full chunks and a third read that returns 0.
        if (got < ChunkBytes)
            return true;
    }
}

// Returns fewer than n bytes if the source ends early, and -1 for a negative n or an incomplete
// write.
long long MFile::COPY(MFile& source, long long n)
{
    if (n < 0)
        return -1;
    if (n == 0)
        return 0;
    // For n = 10000 and a buffer of 4096 the steps are 4096, 4096 and 1808. The loop needs a
    // nonzero chunk to advance, so _bufferSize must not be 0.
    unsigned long const chunkBytes =
        std::min<unsigned long long>(_bufferSize, static_cast<unsigned long long>(n));
    std::vector<unsigned char> chunk(chunkBytes);
    long long copied = 0;
    while (copied < n)
    {
        unsigned long const step =
            std::min<unsigned long long>(chunkBytes, static_cast<unsigned long long>(n - copied));
        unsigned long const got = source._READ(chunk.data(), step, 1);
        if (got > 0)
        {
            if (_WRITE(chunk.data(), got, 1) < got)
                return -1;
            copied += static_cast<long long>(got);
        }
        if (got < step)
            break;
    }
    return copied;
}

#pragma once

// Typed, checked transfers of the native mesh file's body. Writers put values in the file's little-endian
// encodings; readers take them back and throw NativeFormatError (carrying the code that Load reports) on a
// short read, a wrong tag, or a count or length that does not fit in what remains of the input before its
// limit (the file's end, or a plugin frame's end). Nothing read from the file is allocated before it has
// been checked against that limit.

#include "common/filesystem/MFile.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace TrevSDK::Triangles::IO::Native
{

/// A body record that cannot be read; `code` is the error code of MStlFileIO.
struct NativeFormatError
{
    int code;
};

constexpr int CodeIncorrectFormat = 7;

class Writer
{
public:
    explicit Writer(MFile& file) : _file(file) {}

    void Tag(unsigned char tag) { _file.WRITE(&tag, 1); }
    void Bool(bool value) { _file.WRITE(&value, 1); }
    void U8(unsigned char value) { _file.WRITE(&value, 1); }
    void U16(std::uint16_t value) { _file.WriteInt16(&value, 1); }
    void U32(std::uint32_t value)
    {
        unsigned int const v = value;
        _file.WriteInt32(&v, 1);
    }
    void U64(std::uint64_t value)
    {
        unsigned long long const v = value;
        _file.WriteInt64(&v, 1);
    }
    void I64(std::int64_t value)
    {
        long long const v = value;
        _file.WriteInt64(&v, 1);
    }
    void F32(float value) { _file.WRITE(&value, 1); }
    void F64(double value) { _file.WRITE(&value, 1); }
    void LongString(std::string const& text) { _file.WRITE_STRING_RAW(text.c_str()); }
    void Bytes(void const* data, std::size_t n) { _file.WRITE(static_cast<unsigned char const*>(data), n); }
    MFile& File() { return _file; }

private:
    MFile& _file;
};

/// Packed unsigned values of one width, gathered and written in large blocks.
class PackedOut
{
public:
    PackedOut(Writer& writer, unsigned width) : _writer(writer), _width(width) { _buffer.reserve(BlockBytes); }
    ~PackedOut() { Flush(); }
    PackedOut(PackedOut const&) = delete;
    PackedOut& operator=(PackedOut const&) = delete;

    void Put(std::uint64_t value)
    {
        for (unsigned i = 0; i < _width; ++i)
            _buffer.push_back(static_cast<unsigned char>(value >> (8 * i)));
        if (_buffer.size() >= BlockBytes)
            Flush();
    }
    void Flush()
    {
        if (!_buffer.empty())
            _writer.Bytes(_buffer.data(), _buffer.size());
        _buffer.clear();
    }

private:
    static constexpr std::size_t BlockBytes = 1 << 16;
    Writer& _writer;
    unsigned _width;
    std::vector<unsigned char> _buffer;
};

class Reader
{
public:
    /// Reads `file` up to the absolute position `limit`.
    Reader(MFile& file, long long limit) : _file(file), _limit(limit) {}

    /// Bytes left before the limit.
    std::uint64_t Remaining()
    {
        long long const left = _limit - _file.TELL();
        return left > 0 ? static_cast<std::uint64_t>(left) : 0;
    }
    [[noreturn]] static void Fail(int code = CodeIncorrectFormat) { throw NativeFormatError{code}; }

    void Bytes(void* data, std::size_t n)
    {
        if (n > Remaining() || _file.READ(static_cast<unsigned char*>(data), n) != n)
            Fail();
    }
    void Tag(unsigned char expected)
    {
        if (U8() != expected)
            Fail();
    }
    unsigned char U8()
    {
        unsigned char v = 0;
        Bytes(&v, 1);
        return v;
    }
    bool Bool() { return U8() != 0; }
    std::uint16_t U16() { return Little<std::uint16_t>(); }
    std::uint32_t U32() { return Little<std::uint32_t>(); }
    std::uint64_t U64() { return Little<std::uint64_t>(); }
    std::int64_t I64() { return static_cast<std::int64_t>(Little<std::uint64_t>()); }
    float F32()
    {
        std::uint32_t const bits = U32();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    double F64()
    {
        std::uint64_t const bits = U64();
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    /// A u64 length and that many bytes; a length beyond the limit is a format error.
    std::string LongString()
    {
        std::uint64_t const length = U64();
        if (length > Remaining())
            Fail();
        std::string text(static_cast<std::size_t>(length), '\0');
        if (length > 0)
            Bytes(text.data(), text.size());
        // The text ends at its first zero byte, as the writer's C string did.
        text.resize(std::strlen(text.c_str()));
        return text;
    }
    /// A u64 count of records of at least `recordBytes` bytes each, checked against what remains.
    std::uint64_t Count(std::uint64_t recordBytes)
    {
        std::uint64_t const count = U64();
        if (recordBytes > 0 && count > Remaining() / recordBytes)
            Fail();
        return count;
    }
    MFile& File() { return _file; }
    long long Limit() const { return _limit; }

private:
    template <class T> T Little()
    {
        unsigned char bytes[sizeof(T)];
        Bytes(bytes, sizeof(T));
        T v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            v |= static_cast<T>(static_cast<T>(bytes[i]) << (8 * i));
        return v;
    }

    MFile& _file;
    long long _limit;
};

/// Packed unsigned values of one width, read in large blocks; the total was checked by the caller's Count.
class PackedIn
{
public:
    PackedIn(Reader& reader, unsigned width, std::uint64_t values)
        : _reader(reader), _width(width), _left(values * width)
    {
    }
    std::uint64_t Next()
    {
        if (_position + _width > _buffer.size())
            _Refill();
        std::uint64_t v = 0;
        for (unsigned i = 0; i < _width; ++i)
            v |= static_cast<std::uint64_t>(_buffer[_position + i]) << (8 * i);
        _position += _width;
        return v;
    }

private:
    void _Refill()
    {
        std::size_t const keep = _buffer.size() - _position;
        std::vector<unsigned char> next(_buffer.begin() + static_cast<long>(_position), _buffer.end());
        std::size_t const step = static_cast<std::size_t>(std::min<std::uint64_t>(_left, BlockBytes));
        next.resize(keep + step);
        if (step > 0)
            _reader.Bytes(next.data() + keep, step);
        _left -= step;
        _buffer.swap(next);
        _position = 0;
        if (_buffer.size() < _width)
            Reader::Fail();
    }

    static constexpr std::size_t BlockBytes = 1 << 16;
    Reader& _reader;
    unsigned _width;
    std::uint64_t _left;
    std::vector<unsigned char> _buffer;
    std::size_t _position = 0;
};

} // namespace TrevSDK::Triangles::IO::Native

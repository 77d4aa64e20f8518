#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

static_assert(std::endian::native == std::endian::little,
              "blob streams store values in machine order, little-endian");

namespace TrevSAX
{

/// Collects the bits of a binary output stream in groups of 32 (first bit in
/// the lowest bit). A full group is stored as one 8-byte little-endian word.
class MSAXWriterBitSet
{
public:
    /// Begins bit mode: empty group, nothing to flush.
    void StartWriting();
    /// Adds one bit. Throws std::out_of_range "bitset set argument out of
    /// range" outside bit mode.
    void WriteBit(bool bit);
    /// Ends bit mode; a started group is marked to be flushed.
    void StopWriting();
    /// True when a group waits to be stored.
    bool ShouldBeFlushed() const { return m_should_be_flushed; }
    /// The waiting group as the 8-byte word to store; clears the mark and bits.
    std::uint64_t FlushPackedBits();

private:
    std::uint64_t m_bits = 0;
    std::int32_t m_count = 32; // 32: not in bit mode
    bool m_should_be_flushed = false;
};

/// Hands out the bits of 8-byte words read from a binary input stream.
class MSAXReaderBitSet
{
public:
    /// Begins bit mode at the first bit of the next word.
    void StartReading();
    /// Takes one bit. Throws std::out_of_range "bitset test argument out of
    /// range" outside bit mode.
    bool ReadBit();
    /// Ends bit mode; unread bits of the current word are dropped.
    void StopReading();
    /// True when the next ReadBit needs a new word.
    bool ShouldBeFilled() const { return m_should_be_filled; }
    /// Supplies the next word; clears the mark.
    void FillPackedBits(std::uint64_t word);
    /// True between StartReading and StopReading.
    bool IsActive() const { return m_index != 32; }

private:
    std::uint64_t m_bits = 0;
    std::int32_t m_index = 32; // 32: not in bit mode
    bool m_should_be_filled = true;
};

} // namespace TrevSAX

/// A stream of blob bytes being written. Values are stored as their bytes in
/// memory (little-endian, IEEE 754), without separators; bits are packed 32 to
/// an 8-byte word between StartWritingBits and StopWritingBits.
class MSAXStreamBinaryOut
{
public:
    virtual ~MSAXStreamBinaryOut() = default;
    /// Writes `size` bytes; returns the number written (fewer on failure).
    virtual int WriteBuffer(char const* data, int size) = 0;
    /// Begins bit mode.
    virtual void StartWritingBits() = 0;
    /// Ends bit mode, storing a started group with its missing bits zero.
    virtual void StopWritingBits() = 0;
    /// Writes one bit; std::out_of_range outside bit mode.
    virtual void WriteBit(bool bit) = 0;

    /// Array forms: write `count` elements, return whole elements written.
    int WriteBuffer(unsigned char const* data, int count) { return _WriteArray(data, count); }
    int WriteBuffer(short const* data, int count) { return _WriteArray(data, count); }
    int WriteBuffer(unsigned short const* data, int count) { return _WriteArray(data, count); }
    int WriteBuffer(long const* data, int count) { return _WriteArray(data, count); }
    int WriteBuffer(unsigned long const* data, int count) { return _WriteArray(data, count); }

private:
    template <class T> int _WriteArray(T const* data, int count)
    {
        if (count <= 0 || count > static_cast<int>(0x7FFFFFFF / sizeof(T)))
            return 0;
        return WriteBuffer(reinterpret_cast<char const*>(data), count * static_cast<int>(sizeof(T))) /
               static_cast<int>(sizeof(T));
    }
};

/// A stream of blob bytes being read, the mirror of MSAXStreamBinaryOut.
class MSAXStreamBinaryIn
{
public:
    virtual ~MSAXStreamBinaryIn() = default;
    /// Reads up to `size` bytes; returns the number read (fewer at the end).
    virtual int ReadBuffer(char* data, int size) = 0;
    /// Begins bit mode.
    virtual void StartReadingBits() = 0;
    /// Ends bit mode; unread bits of the current word are dropped.
    virtual void StopReadingBits() = 0;
    /// Reads one bit; std::out_of_range outside bit mode.
    virtual bool ReadBit() = 0;
    /// Size of the blob in bytes.
    virtual int GetBlobSize() = 0;
    /// Offset of the blob (or the current position, for plain files).
    virtual int GetBlobOffset() = 0;

    /// Array forms: read up to `count` elements, return whole elements read.
    int ReadBuffer(unsigned char* data, int count) { return _ReadArray(data, count); }
    int ReadBuffer(short* data, int count) { return _ReadArray(data, count); }
    int ReadBuffer(unsigned short* data, int count) { return _ReadArray(data, count); }
    int ReadBuffer(long* data, int count) { return _ReadArray(data, count); }
    int ReadBuffer(unsigned long* data, int count) { return _ReadArray(data, count); }

private:
    template <class T> int _ReadArray(T* data, int count)
    {
        if (count <= 0 || count > static_cast<int>(0x7FFFFFFF / sizeof(T)))
            return 0;
        return ReadBuffer(reinterpret_cast<char*>(data), count * static_cast<int>(sizeof(T))) /
               static_cast<int>(sizeof(T));
    }
};

/// A value of fixed width on a blob stream, whatever the platform. It holds a
/// copy of the value and points at the variable it stands for: built from a
/// modifiable variable it points there (so `in >> serInt32_t(x)` fills x),
/// built from a constant or temporary it points at its own copy.
template <class T> class MSerValue
{
public:
    MSerValue(T& target) : m_value(target), m_target(&target) {}
    MSerValue(T const& value) : m_value(value), m_target(&m_value) {}
    MSerValue(MSerValue const& other)
        : m_value(other.m_value), m_target(other.m_target == &other.m_value ? &m_value : other.m_target)
    {
    }
    MSerValue& operator=(MSerValue const&) = delete;

    /// The value the wrapper stands for.
    T const& Get() const { return *m_target; }
    /// Stores a value read into the variable the wrapper stands for.
    void Set(T const& value) const { *m_target = value; }

private:
    T m_value;
    T* m_target;
};

using serInt8_t = MSerValue<std::int8_t>;
using serUint8_t = MSerValue<std::uint8_t>;
using serBool_t = MSerValue<bool>;
using serInt16_t = MSerValue<std::int16_t>;
using serUint16_t = MSerValue<std::uint16_t>;
using serInt32_t = MSerValue<std::int32_t>;
using serUint32_t = MSerValue<std::uint32_t>;
using serFloat_t = MSerValue<float>;
using serInt64_t = MSerValue<std::int64_t>;
using serUint64_t = MSerValue<std::uint64_t>;
using serDouble_t = MSerValue<double>;

namespace TrevSAX::Detail
{
template <class T> inline void WriteRaw(MSAXStreamBinaryOut& out, T value)
{
    if constexpr (std::is_same_v<T, bool>)
    {
        char const byte = value ? 1 : 0;
        out.WriteBuffer(&byte, 1);
    }
    else
    {
        char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        out.WriteBuffer(bytes, static_cast<int>(sizeof(T)));
    }
}

// A short read leaves the target zero, never indeterminate.
template <class T> inline T ReadRaw(MSAXStreamBinaryIn& in)
{
    char bytes[sizeof(T)] = {};
    if (in.ReadBuffer(bytes, static_cast<int>(sizeof(T))) != static_cast<int>(sizeof(T)))
        return T{};
    if constexpr (std::is_same_v<T, bool>)
        return bytes[0] != 0;
    else
        return std::bit_cast<T>(bytes);
}
} // namespace TrevSAX::Detail

/// Writes one value as its bytes in memory (bool as 0 or 1). The byte count
/// is not reported here; the stream records a short write.
template <class T>
requires std::is_arithmetic_v<T>
inline MSAXStreamBinaryOut& operator<<(MSAXStreamBinaryOut& out, T value)
{
    TrevSAX::Detail::WriteRaw(out, value);
    return out;
}

/// Reads one value (bool: any non-zero byte is true). After a short read the
/// target is 0.
template <class T>
requires std::is_arithmetic_v<T>
inline MSAXStreamBinaryIn& operator>>(MSAXStreamBinaryIn& in, T& target)
{
    target = TrevSAX::Detail::ReadRaw<T>(in);
    return in;
}

/// Writes the value the wrapper stands for.
template <class T> inline MSAXStreamBinaryOut& operator<<(MSAXStreamBinaryOut& out, MSerValue<T> const& value)
{
    TrevSAX::Detail::WriteRaw(out, value.Get());
    return out;
}

/// Reads into the variable the wrapper stands for.
template <class T> inline MSAXStreamBinaryIn& operator>>(MSAXStreamBinaryIn& in, MSerValue<T> value)
{
    value.Set(TrevSAX::Detail::ReadRaw<T>(in));
    return in;
}

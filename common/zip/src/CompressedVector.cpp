/*
 * Compresses and inflates signed char buffers with zlib's one-call functions, in two forms.
 * Compress and Decompress use a leading kind byte: 0 before plain bytes, 1 before a four-byte
 * length, lowest byte first, and a zlib stream. Compress2 and Decompress2 handle the bare stream,
 * so there the caller has to know the inflated size from elsewhere. The forms cannot be mixed,
 * since nothing in a bare stream gives that size.
 */
#include "common/zip/CompressedVector.h"

#include "CompressionTools.h"

namespace TrevSDK::FileIO::Zip
{
namespace
{

constexpr std::size_t kHeaderSize = 5;

Bytef* _Bytes(signed char* p)
{
    return reinterpret_cast<Bytef*>(p);
}

Bytef const* _Bytes(signed char const* p)
{
    return reinterpret_cast<Bytef const*>(p);
}

void _Release(std::vector<signed char>& v)
{
    std::vector<signed char>().swap(v);
}

// One-call inflate of `n` bytes into exactly `outSize` bytes at `out`.
bool _InflateExactly(signed char* out, unsigned long outSize, signed char const* in, unsigned long n)
{
    uLongf produced = outSize;
    uLong consumed = n;
    int const result = uncompress2(_Bytes(out), &produced, _Bytes(in), &consumed);
    // `produced` must match as well, because a stream that ends early still gives Z_OK. `consumed`
    // is not looked at, so bytes after the end of the stream do not fail the call.
    return result == Z_OK && produced == outSize;
}

} // namespace

bool Compress(std::vector<signed char>& out, std::vector<signed char> const& in, int level)
{
    if (TrevZip::Tools::FitsInUInt(in.size()))
    {
        uLongf length = compressBound(in.size());
        // `out` is overwritten before `in` is read, so the two must be different vectors.
        out.assign(kHeaderSize + length, 0);
        if (compress2(_Bytes(out.data() + kHeaderSize), &length, _Bytes(in.data()), in.size(), level) == Z_OK)
        {
            out[0] = 1;
            for (std::size_t i = 0; i < 4; ++i)
                out[1 + i] = static_cast<signed char>((in.size() >> (8 * i)) & 0xFF);
            out.resize(kHeaderSize + length);
            out.shrink_to_fit();
            return true;
        }
    }
    // Reached when the size does not fit the four length bytes or zlib fails, for instance on a
    // level it does not know. False therefore means "stored", not "failed": three bytes become a
    // block of four that Decompress accepts.
    out.assign(1, 0);
    out.insert(out.end(), in.begin(), in.end());
    return false;
}

bool Compress2(std::vector<signed char>& out, std::vector<signed char> const& in, int level)
{
    return Compress2(out, in.data(), in.size(), level);
}

bool Compress2(std::vector<signed char>& out, signed char const* data, unsigned long n, int level)
{
    if (data == nullptr && n > 0)
    {
        _Release(out);
        return false;
    }
    uLongf length = compressBound(n);
    out.assign(length, 0);
    if (compress2(_Bytes(out.data()), &length, _Bytes(data), n, level) != Z_OK)
    {
        _Release(out);
        return false;
    }
    out.resize(length);
    out.shrink_to_fit();
    return true;
}

bool Decompress(std::vector<signed char>& out, std::vector<signed char> const& in)
{
    if (in.empty() || static_cast<unsigned char>(in[0]) > 1)
    {
        out.clear();
        return false;
    }
    if (in[0] == 0)
    {
        out.assign(in.begin() + 1, in.end());
        return true;
    }
    if (in.size() <= kHeaderSize)
    {
        out.clear();
        return false;
    }
    // Each byte goes through unsigned char first, or one of 0x80 and above would be sign-extended
    // and set the higher bits. E8 03 00 00 gives 232 + 3 * 256 = 1000.
    unsigned long length = 0;
    for (std::size_t i = 0; i < 4; ++i)
        length |= static_cast<unsigned long>(static_cast<unsigned char>(in[1 + i])) << (8 * i);
    // A damaged length must not make us allocate more than the data can hold.
    if (length > TrevZip::Tools::MaxInflatedSize(in.size() - kHeaderSize))
    {
        out.clear();
        return false;
    }
    out.assign(length, 0);
    if (!_InflateExactly(out.data(), length, in.data() + kHeaderSize, in.size() - kHeaderSize))
    {
        out.clear();
        return false;
    }
    return true;
}

bool Decompress2(std::vector<signed char>& out, std::vector<signed char> const& in)
{
    if (in.empty())
        return false;
    // The size `out` has on entry is the expected length; it is not resized, and after a failure
    // it may hold partly inflated data.
    return _InflateExactly(out.data(), out.size(), in.data(), in.size());
}

bool Decompress2(signed char* out, unsigned long outSize, signed char const* in, unsigned long n)
{
    if (n == 0 || in == nullptr || (out == nullptr && outSize > 0))
        return false;
    return _InflateExactly(out, outSize, in, n);
}

} // namespace TrevSDK::FileIO::Zip

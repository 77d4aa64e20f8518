/*
 * Reads the two sizes and the local-header offset of a central directory header, first from its
 * 32-bit fields and then, where a field holds 0xFFFFFFFF, from the Zip64 extra field. Read returns
 * early when nothing is deferred; otherwise it walks the extra-field records until it meets tag
 * 0x0001. Numbers are put together byte by byte, low byte first, so alignment and host byte order
 * do not matter.
 */
#include "Zip64Fields.h"

namespace Zip64Fields
{
namespace
{

constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::uint32_t kInExtraField = 0xFFFFFFFFu;
constexpr std::uint16_t kZip64Tag = 0x0001;

std::uint16_t _Get16(unsigned char const* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t _Get32(unsigned char const* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint64_t _Get64(unsigned char const* p)
{
    return static_cast<std::uint64_t>(_Get32(p)) | (static_cast<std::uint64_t>(_Get32(p + 4)) << 32);
}

Field _Fixed(unsigned char const* header, std::size_t at)
{
    std::uint32_t const value = _Get32(header + at);
    return Field{at, value, value == kInExtraField};
}

[[noreturn]] void _Truncated()
{
    throw ZipRecordSites::Zip64Error("zip archive: Zip64 extra field missing or truncated");
}

} // namespace

Values Read(unsigned char const* header, std::size_t nameLength, std::size_t extraLength)
{
    Values values;
    values.compressedSize = _Fixed(header, 20);
    values.uncompressedSize = _Fixed(header, 24);
    values.localHeaderOffset = _Fixed(header, 42);
    if (!values.AnyDeferred())
        return values;

    unsigned char const* extra = header + kCentralHeaderSize + nameLength;
    std::size_t at = 0;
    while (at + 4 <= extraLength)
    {
        std::uint16_t const tag = _Get16(extra + at);
        std::size_t const size = _Get16(extra + at + 2);
        // The loop condition keeps at + 4 within extraLength, so this subtraction cannot wrap.
        if (size > extraLength - at - 4)
            _Truncated();
        if (tag != kZip64Tag)
        {
            at += 4 + size;
            continue;
        }
        // The deferred values follow in this order, each present only when its field defers to it.
        unsigned char const* data = extra + at + 4;
        std::size_t used = 0;
        for (Field* field : {&values.uncompressedSize, &values.compressedSize, &values.localHeaderOffset})
        {
            if (!field->deferred)
                continue;
            // used grows by 8 only after this check, so it never passes size. With size 8 and both
            // sizes deferred, the uncompressed size takes the 8 bytes and the compressed size
            // finds 0 left and throws.
            if (size - used < 8)
                _Truncated();
            field->value = _Get64(data + used);
            used += 8;
        }
        return values;
    }
    _Truncated();
}

} // namespace Zip64Fields

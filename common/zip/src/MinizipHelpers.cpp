/*
 * Supplies stdio seek and tell callbacks in the form minizip uses, with 64-bit offsets and in
 * long-sized variants, and an fopen that takes wide strings. The long variants call the 64-bit
 * ones, and the tell adds a range check.
 */
#include "common/zip/MinizipHelpers.h"

#include <cerrno>
#include <climits>
#include <string>
#include <sys/types.h>

#include <utf8cpp/utf8.h>

namespace MinizipHelpers
{

std::uint64_t trev_ftell64_file_func(void* /*opaque*/, void* stream)
{
    off_t const position = ::ftello(static_cast<std::FILE*>(stream));
    return position < 0 ? static_cast<std::uint64_t>(-1) : static_cast<std::uint64_t>(position);
}

long trev_fseek64_file_func(void* /*opaque*/, void* stream, std::uint64_t offset, int origin)
{
    int whence = 0;
    switch (origin)
    {
    case 0:
        whence = SEEK_SET;
        break;
    case 1:
        whence = SEEK_CUR;
        break;
    case 2:
        whence = SEEK_END;
        break;
    default:
        return -1;
    }
    // The unsigned offset becomes a signed off_t, so with origin 1 a value of 2^64 - 10 moves back
    // 10 bytes.
    if (::fseeko(static_cast<std::FILE*>(stream), static_cast<off_t>(offset), whence) != 0)
        return -1;
    return 0;
}

long trev_ftell_file_func(void* opaque, void* stream)
{
    std::uint64_t const position = trev_ftell64_file_func(opaque, stream);
    // The failure value of the 64-bit call is the largest uint64_t, so this one test turns both
    // errors and positions too large for long into -1.
    if (position > static_cast<std::uint64_t>(LONG_MAX))
        return -1;
    return static_cast<long>(position);
}

long trev_fseek_file_func(void* opaque, void* stream, unsigned long offset, int origin)
{
    return trev_fseek64_file_func(opaque, stream, offset, origin);
}

// Failures give null with errno set, to EINVAL for null arguments, invalid code points or a
// non-ASCII mode; otherwise the caller owns the FILE.
std::FILE* _wfopen(wchar_t const* path, wchar_t const* mode)
{
    if (path == nullptr || mode == nullptr)
    {
        errno = EINVAL;
        return nullptr;
    }
    std::string narrowPath;
    try
    {
        std::wstring const wide(path);
        static_assert(sizeof(wchar_t) == 4, "wide strings hold UTF-32 on this platform");
        utf8::utf32to8(wide.begin(), wide.end(), std::back_inserter(narrowPath));
    }
    catch (utf8::exception const&)
    {
        errno = EINVAL;
        return nullptr;
    }
    std::string narrowMode;
    for (wchar_t const* m = mode; *m != L'\0'; ++m)
    {
        // Without the check the cast would cut 0x172 down to 0x72 and let it pass as 'r'.
        if (*m < 0 || *m > 0x7F)
        {
            errno = EINVAL;
            return nullptr;
        }
        narrowMode.push_back(static_cast<char>(*m));
    }
    return std::fopen(narrowPath.c_str(), narrowMode.c_str());
}

} // namespace MinizipHelpers

#include "FileCrc32.h"

#include "Crc32.h"

#include "common/filesystem/MFile.h"
#include "common/threads/AllowedThreads.h"
#include "common/threads/RunParts.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <zlib.h>

namespace
{
constexpr long long MinRangeBytes = 2ll << 20; // smaller ranges cost more in threads than they save
constexpr unsigned MaxRanges = 8;
constexpr unsigned long ReadBytes = 64ul << 10; // a piece stays in the cache between its read and its sum
constexpr std::size_t PageBytes = 4096;

struct RangeSum
{
    bool ok = false;
    std::uint32_t crc = 0;
};

RangeSum SumRange(char const* path, long long from, long long length, MFile::FileIdentity const& identity)
{
    RangeSum sum;
    MFile file;
    if (!file.OPEN_READ(path) || (identity != MFile::FileIdentity() && file.GET_IDENTITY() != identity))
        return sum;
    if (!file.SEEK(from, 0))
    {
        file.CLOSE();
        return sum;
    }
    // The pieces bypass the file's buffer. They land at the offset in a page that they have in the file:
    // the kernel copies file pages into memory a few bytes further on in its page several times slower,
    // and a page boundary plus 16 bytes is where an allocation of this size starts.
    std::size_t const room = static_cast<std::size_t>(std::min<long long>(ReadBytes, std::max(length, 1ll)));
    std::vector<unsigned char> bytes(room + 2 * PageBytes);
    std::uintptr_t const start = reinterpret_cast<std::uintptr_t>(bytes.data());
    unsigned char* const chunk = bytes.data() + (PageBytes - start % PageBytes) % PageBytes +
                                 static_cast<std::size_t>(from) % PageBytes;
    long long done = 0;
    while (done < length)
    {
        unsigned long const want = static_cast<unsigned long>(std::min<long long>(ReadBytes, length - done));
        if (file.READ(chunk, want) != want)
            break;
        sum.crc = Crc32(sum.crc, chunk, want);
        done += want;
    }
    file.CLOSE();
    sum.ok = done == length;
    return sum;
}
} // namespace

bool FileCrc32(char const* path, long long length, std::uint32_t& crc, MFile::FileIdentity const& identity)
{
    if (path == nullptr || length < 0)
        return false;
    unsigned const ranges = TrevSDK::Common::Threads::AllowedThreads(
        static_cast<std::size_t>(length / MinRangeBytes), 1, MaxRanges);
    long long const step = length / ranges;
    auto sizeOf = [&](unsigned r) { return r + 1 == ranges ? length - r * step : step; };
    std::vector<RangeSum> sums(ranges);
    TrevSDK::Common::Threads::RunParts(
        ranges, [&](unsigned r) { sums[r] = SumRange(path, r * step, sizeOf(r), identity); });
    bool ok = sums[0].ok;
    uLong value = sums[0].crc;
    for (unsigned r = 1; r < ranges; ++r)
    {
        ok = ok && sums[r].ok;
        value = ::crc32_combine(value, sums[r].crc, static_cast<z_off_t>(sizeOf(r)));
    }
    crc = static_cast<std::uint32_t>(value);
    return ok;
}

/*
 * Starts the write-out of freshly written file data early, handing over only the range added since
 * the last call; Start resets that mark and sets m_on if the target exists.
 */
#include "common/filesystem/WriteBack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TrevSDK::FileIO::FileSystem
{
void WriteBehind::Start(std::string const& target)
{
    struct stat status
    {
    };
    m_on = !target.empty() && ::lstat(target.c_str(), &status) == 0;
    m_handedOver = 0;
}

void WriteBehind::HandOver(int descriptor, long long written)
{
#ifdef __linux__
    // With 4096 bytes handed over, a call with 10000 covers 5904 bytes from offset 4096. An empty
    // range is skipped, as length 0 would mean up to the end of the file.
    if (descriptor >= 0 && written > m_handedOver)
        ::sync_file_range(descriptor, m_handedOver, written - m_handedOver, SYNC_FILE_RANGE_WRITE);
#else
    (void)descriptor;
#endif
    m_handedOver = written;
}

void WriteBehind::HandOver(std::string const& path, long long written)
{
    int const fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    HandOver(fd, written);
    if (fd >= 0)
        ::close(fd);
}
} // namespace TrevSDK::FileIO::FileSystem

#include "common/filesystem/WriteBack.h"

#include <fcntl.h>

namespace TrevSDK::FileIO::FileSystem
{
void StartWriteBack(int descriptor, long long from, long long to)
{
#ifdef __linux__
    if (descriptor >= 0 && from >= 0 && to > from)
        ::sync_file_range(descriptor, from, to - from, SYNC_FILE_RANGE_WRITE);
#else
    (void)descriptor;
    (void)from;
    (void)to;
#endif
}
} // namespace TrevSDK::FileIO::FileSystem

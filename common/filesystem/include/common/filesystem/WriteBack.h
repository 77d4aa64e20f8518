#pragma once

#include <string>

namespace TrevSDK::FileIO::FileSystem
{
// How much a save that replaces a file writes between two hands-over of its bytes to the disk.
constexpr long long WriteBackStep = 8ll << 20;

// Writing behind for a save that is renamed over its target. A rename over an existing file makes file
// systems such as ext4 push all of the new file's data to disk at the rename; handed to the disk every
// WriteBackStep while the file is still being written, that work runs alongside the writing instead of
// being waited for at the end. Each hand-over only starts the write-back and is only a hint: where it cannot
// be given, nothing happens. A save that replaces nothing hands nothing over.
class WriteBehind
{
public:
    // A new save whose file will be renamed over `target`: on when something stands there.
    void Start(std::string const& target);
    // Off: nothing is handed over.
    void Stop() { *this = WriteBehind(); }
    // Whether `written` bytes of the file call for handing those since the last hand-over to the disk.
    bool IsDue(long long written) const { return m_on && written - m_handedOver >= WriteBackStep; }
    // Hands bytes up to `written` of the open file `descriptor`, or of the file at `path`, to the disk. The
    // caller has flushed its own buffers up to there.
    void HandOver(int descriptor, long long written);
    void HandOver(std::string const& path, long long written);

private:
    bool m_on = false;
    long long m_handedOver = 0; // the bytes handed to the disk so far
};
} // namespace TrevSDK::FileIO::FileSystem

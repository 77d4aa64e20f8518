#pragma once

namespace TrevSDK::FileIO::FileSystem
{
// How much a save that replaces a file writes between two hands-over of its bytes to the disk.
constexpr long long WriteBackStep = 8ll << 20;

// Starts writing bytes [from, to) of the open file `descriptor` back to its disk and returns without
// waiting. A rename over an existing file makes file systems such as ext4 push all of the new file's data
// to disk at the rename; begun while the file is still being written, that work runs alongside the writing
// instead of being waited for at the end. Only a hint: where it cannot be given, nothing happens.
void StartWriteBack(int descriptor, long long from, long long to);
} // namespace TrevSDK::FileIO::FileSystem

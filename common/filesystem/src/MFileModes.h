#pragma once

#include "common/filesystem/MFile.h"

namespace MFileModes
{

/// The open mode without its text flag.
inline unsigned short BaseMode(unsigned short mode)
{
    return static_cast<unsigned short>(mode & ~MFile::MODE_TEXT);
}

} // namespace MFileModes

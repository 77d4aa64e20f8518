#include "ArchiveOpenRead.h"

#include "fileio/sax/MSAXError.h"

#include <fstream>

namespace TrevSAX
{

void ThrowArchiveOpenRead(std::string const& path)
{
    if (!std::ifstream(path, std::ios::binary).is_open())
        throw TrevSDK::FileIO::MSAXError::MFileOpenRead(path);
    throw TrevSDK::FileIO::MSAXError::MGenericRead(
        "The file is damaged or is no project: it cannot be read as a zip archive.", 527);
}

} // namespace TrevSAX

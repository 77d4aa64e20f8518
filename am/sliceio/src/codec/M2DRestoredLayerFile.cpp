/*
 * Decompresses a container into a temporary file and owns that file until Remove, the next Restore
 * or destruction deletes it. The path is kept only after full success; a failed Restore deletes
 * its own partial file.
 */
#include "am/sliceio/M2DSliceIODecompressor.h"

#include "common/filesystem/TemporaryDirectory.h"

#include <cstdio>
#include <exception>

M2DRestoredLayerFile::~M2DRestoredLayerFile()
{
    Remove();
}

void M2DRestoredLayerFile::Remove()
{
    if (!m_path.empty())
        std::remove(m_path.c_str());
    m_path.clear();
}

bool M2DRestoredLayerFile::Restore(MFile& container, unsigned long long maxRestoredSize)
{
    Remove();
    std::string path;
    try
    {
        path = TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetTemporaryFilePath();
    }
    catch (std::exception const&)
    {
        return false;
    }
    MFile output;
    if (!output.OPEN_UPDATE(path.c_str()))
    {
        std::remove(path.c_str());
        return false;
    }
    bool ok = container.SEEK(0, 0);
    if (ok)
    {
        M2DSliceIODecompressor decompressor;
        MFile* out = &output;
        decompressor.SetInputFile(&container);
        decompressor.SetOutputFile(out);
        decompressor.SetMaxRestoredSize(maxRestoredSize);
        ok = decompressor.StartDecompress();
    }
    // StartDecompress closes the output itself, except when it returns early. CLOSE stands before
    // ok so that the file is closed after a failure too.
    if (output.IS_OPEN())
        ok = output.CLOSE() && ok;
    if (!ok)
    {
        std::remove(path.c_str());
        return false;
    }
    m_path = path;
    return true;
}

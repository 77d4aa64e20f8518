#pragma once

// Saving a mesh to a native file and loading one, with the codes the file reader reports, and the
// file's number encoding.
#include "common/filesystem/MFile.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/native/MStlFileIO.h"

#include <gtest/gtest.h>

#include <string>

namespace NativeTest
{

/// Saves the mesh to the path, the switches set by `configure` (defaults without it); returns Save's code.
inline int SaveMesh(std::string const& path, MStlBase& mesh, void (*configure)(MStlFileIO&) = nullptr)
{
    MStlFileIO io;
    if (configure != nullptr)
        configure(io);
    MFile file;
    EXPECT_TRUE(file.OPEN_WRITE(path.c_str()));
    io.SetFile(file);
    io.SetStl(&mesh);
    int const code = io.Save(nullptr);
    file.CLOSE();
    return code;
}

/// Loads the file at the path into the mesh; returns Load's code.
inline int LoadMesh(std::string const& path, MStlBase& mesh)
{
    MStlFileIO io;
    MFile file;
    EXPECT_TRUE(file.OPEN_READ(path.c_str()));
    io.SetFile(file);
    io.SetStl(&mesh);
    int const code = io.Load(nullptr);
    file.CLOSE();
    return code;
}

/// The eight little-endian bytes of an unsigned 64-bit value, as the file stores it.
inline std::string U64Bytes(unsigned long long v)
{
    return std::string(reinterpret_cast<char const*>(&v), 8);
}

/// The eight little-endian bytes of a signed 64-bit value.
inline std::string I64Bytes(long long v)
{
    return std::string(reinterpret_cast<char const*>(&v), 8);
}

/// History, triangle marks and visibility on besides the default switches.
inline void AllSwitchesOn(MStlFileIO& io)
{
    io.SetSaveStlHistory(true);
    io.SetSaveTriangleMarks(true);
    io.SetSaveTriangleVisibilities(true);
}

} // namespace NativeTest

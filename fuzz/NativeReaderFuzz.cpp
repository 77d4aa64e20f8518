// Reads the input as a native mesh file (MStlFileIO::Load: header, switches, properties, the body
// sections and the plugin frames) into a fresh mesh; the file names the storage the mesh is read into.
#include "FuzzSupport.h"

#include "common/filesystem/MFile.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/native/MStlFileIO.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    static FuzzScratch const scratch;
    std::string const path = scratch.WriteInput(data, size, "input.native");
    MFile file;
    if (!file.OPEN_READ(path.c_str()))
        std::abort();
    MStlBase mesh;
    MStlFileIO io;
    io.SetFile(file);
    io.SetStl(&mesh);
    int const code = io.Load(nullptr);
    if (code != io.GetLastError())
        __builtin_trap(); // the code returned is the code kept
    file.CLOSE();
    return 0;
}

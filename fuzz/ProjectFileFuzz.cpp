// Reads the input as a SAX project file (plain XML or archive) through TrevSaxProjectReader with its
// built-in object kinds, then asks for every mesh, its transformation, the points, lines and planes; the
// meshes read are taken over and deleted.
#include "FuzzSupport.h"

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/project/TrevSaxProject.h"

namespace
{
FuzzScratch const gScratch;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string const path = gScratch.WriteInput(data, size, "input.project");
    TrevSaxProjectReader reader(true, false);
    bool const read = reader.Read(path);
    if (read != (reader.GetResult() == 0))
        __builtin_trap(); // the result code agrees with the answer
    std::vector<MStlBaseHandle> const meshes = reader.GetStls();
    double matrix[16];
    for (MStlBaseHandle const& mesh : meshes)
        reader.GetTransformation(mesh).ConvertToDouble16(matrix);
    std::size_t const others = reader.GetPoints().size() + reader.GetLines().size() + reader.GetPlanes().size();
    (void)others;
    for (MStlBaseHandle const& mesh : meshes)
        delete mesh.GetObject();
    return 0;
}

// Reads the input as a 3MF package into placed meshes (`Format_3MF::PackageRead` with a mesh-list
// model part): content types, relationships, model parts in XML or binary form, objects, components
// and build items. Extraction runs under a low limit; the reader's temporary files go with it.
#include "FuzzSupport.h"
#include "am/3mf/ModelFileStlBase.h"
#include "am/3mf/Package.h"
#include "common/zip/MZipArchive.h"
#include "triangles/data/mesh/MStlBase.h"

#include <memory>

namespace
{

FuzzScratch const gScratch;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    static bool const limited = [] {
        MZipArchive::SetExtractionLimit(4 << 20);
        return true;
    }();
    (void)limited;
    std::string const path = gScratch.WriteInput(data, size, "input.3mf");
    Format_3MF::ModelFileStlBase model;
    {
        Format_3MF::PackageRead reader(&model, {});
        reader.Read(path);
    }
    // Meshes handed out belong to the caller.
    for (MStlBase* mesh : model.TakeStls())
        std::unique_ptr<MStlBase> owned(mesh);
    return 0;
}

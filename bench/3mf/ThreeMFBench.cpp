// Times one 3MF operation per process, so that the peak memory printed is that operation's own:
//
//   TrevSDK.AM.3mf.Bench write xml|binary STL OUT   reads the binary STL, then times writing it as a package
//   TrevSDK.AM.3mf.Bench read PACKAGE               times reading the package's build into meshes
//
// Prints "ms X peak_kib Y triangles Z". run_bench.py drives it beside lib3mf-peer.

#include "am/3mf/ModelFileStlBase.h"
#include "am/3mf/Package.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/MStlBaseFileUtilities.h"
#include "triangles/io/MStlReadResults.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

void Report(Clock::time_point start, std::size_t triangles)
{
    double const ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("ms %.1f peak_kib %ld triangles %zu\n", ms, usage.ru_maxrss, triangles);
}

int Write(bool binary, std::string const& stl, std::string const& out)
{
    MStlBase mesh;
    MStlReadResults results;
    if (!TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(&mesh, stl, &results))
    {
        std::fprintf(stderr, "cannot read %s: %s\n", stl.c_str(), results.error.c_str());
        return 1;
    }
    auto const start = Clock::now();
    Format_3MF::ModelFileStlBase model;
    model.AddStl(&mesh);
    Format_3MF::PackageWriteOptions options;
    options.unofficial.binaryMesh = binary;
    Format_3MF::PackageWrite writer(&model, options);
    if (!writer.Write(out))
    {
        for (auto const& error : writer.GetErrors())
            std::fprintf(stderr, "%s\n", error.text.c_str());
        return 1;
    }
    Report(start, mesh.GetHybrid().GetNumTriangles());
    return 0;
}

int Read(std::string const& path)
{
    auto const start = Clock::now();
    Format_3MF::ModelFileStlBase model;
    Format_3MF::PackageRead reader(&model, {});
    if (!reader.Read(path))
    {
        for (auto const& error : reader.GetContext().errors)
            std::fprintf(stderr, "%s\n", error.text.c_str());
        return 1;
    }
    // The meshes are freed after the clock stops: the peer's figure does not count freeing either.
    std::vector<MStlBase*> const meshes = model.TakeStls();
    std::size_t triangles = 0;
    for (MStlBase* mesh : meshes)
        triangles += mesh->GetHybrid().GetNumTriangles();
    Report(start, triangles);
    for (MStlBase* mesh : meshes)
        delete mesh;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string const command = argc > 1 ? argv[1] : "";
    if (command == "write" && argc == 5)
        return Write(std::string(argv[2]) == "binary", argv[3], argv[4]);
    if (command == "read" && argc == 3)
        return Read(argv[2]);
    std::fprintf(stderr, "usage: %s write xml|binary STL OUT | read PACKAGE\n", argv[0]);
    return 2;
}

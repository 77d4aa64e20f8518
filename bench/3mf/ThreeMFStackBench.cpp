// Times slice stacks and platforms of the build database through 3MF packages, one operation per process:
//
//   TrevSDK.AM.QRXFileIO.3mfBench writestack inline|binary OUT   slices the 200,000-facet torus at 0.2 mm (not
//                                                                timed), then times writing it as a package
//   TrevSDK.AM.QRXFileIO.3mfBench readstack PACKAGE              times reading the package into a database
//   TrevSDK.AM.QRXFileIO.3mfBench platform 3mf|3mfbinary|qrx OUT a platform of the two tori (200,000 and
//                                                                1,000,000 facets, 4 instances each): times
//                                                                saving it and opening it again
//   TrevSDK.AM.QRXFileIO.3mfBench export STL OUT                 writes the STL moved by (10, 20, 5) mm with
//                                                                format3mf::Export (prusa_info.py)
//   TrevSDK.AM.QRXFileIO.3mfBench platformpackage STL OUT        writes a database of the STL with Write3MF
//
// Prints "ms X" (or "write_ms X read_ms Y"), "peak_kib Y" and the slice or instance count.

#include "../triangles/BenchTorus.h"

#include "am/3mf/Export.h"
#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "am/qrxfileio/FileIO.h"
#include "am/qrxfileio/FileIO3MF.h"
#include "common/filesystem/TemporaryDirectory.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicer/MOperatorCreateSliceStack.h"
#include "slices/slicer/MSliceableStlBase.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace
{

using Clock = std::chrono::steady_clock;
// Lengths passed to the database and the slicer here are in steps of 1/10000 mm, so a shift of
// 850000 further down is 85 mm.
constexpr std::int64_t kLayer = 2000; // 0.2 mm

double Ms(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The high-water mark of the whole process: it never falls, so memory used before a clock starts,
// such as for slicing the torus, counts in it too.
long PeakKib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The torus of the STL-to-G-code bench: R 30 mm, r 10 mm, standing on z = 0 (n x m x 2 facets).
std::unique_ptr<MStlBase> Torus(int n, int m)
{
    std::string const path = TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetTemporaryFilePath() + ".stl";
    auto mesh = std::make_unique<MStlBase>();
    // The read is tried only when the file was written. A failure of either step gives null, which
    // the callers turn into exit code 1, and the file is removed in both cases.
    if (!TrevBench::WriteTorusStl(path, n, m, 30.0, 10.0, 10.0) ||
        !TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(mesh.get(), path))
        mesh.reset();
    std::remove(path.c_str());
    return mesh;
}

int WriteStack(bool binary, std::string const& out)
{
    // 500 x 200 x 2 makes the 200,000 facets.
    auto torus = Torus(500, 200);
    if (!torus)
        return 1;
    auto* stack = new M2DSliceStack();
    stack->SetSliceThickness(kLayer);
    MSliceableStlBase sliceable(torus.get(), nullptr);
    MOperatorCreateSliceStack slicer;
    // The slicer gets the same layer thickness as the stack it fills, so the two must be changed
    // together.
    slicer.zAreaTypeInfo.Thickness = kLayer;
    slicer.sliceable = &sliceable;
    slicer.SetTarget(stack);
    if (!slicer.Operate(nullptr))
        return 1;
    TrevAM::Database database;
    auto part = database.AddUniquePart();
    // The part is given no mesh, only the slice stack set next, so the time is that of writing
    // slices.
    part->SetStl(nullptr, false);
    part->SetSliceStack(stack, true);
    Format_3MF::PackageWriteOptions options;
    options.unofficial.binaryMesh = binary;
    // Starting here keeps the making of the torus, the slicing and the filling of the database out
    // of the time.
    auto const start = Clock::now();
    if (!TrevAM::FileIO::Write3MF(out, database, options))
        return 1;
    std::printf("ms %.1f peak_kib %ld slices %lu\n", Ms(start), PeakKib(), stack->GetNumSlices());
    return 0;
}

int ReadStack(std::string const& path)
{
    // The clock starts before the database and the reader are constructed, so that work is timed.
    // It is read again before the slices are counted, which is not.
    auto const start = Clock::now();
    TrevAM::Database database;
    TrevAM::FileIO::Reader3MF reader;
    if (!reader.Read(path, database))
        return 1;
    double const ms = Ms(start);
    std::vector<std::shared_ptr<TrevAM::UniquePart>> parts;
    database.GetAllUniqueParts(parts);
    // Parts without a stack are passed over, so a package that holds meshes alone prints 0 slices.
    unsigned long slices = 0;
    for (auto const& part : parts)
        if (part->GetSliceStack() != nullptr)
            slices += part->GetSliceStack()->GetNumSlices();
    std::printf("ms %.1f peak_kib %ld slices %lu\n", ms, PeakKib(), slices);
    return 0;
}

int PlatformRoundTrip(std::string const& form, std::string const& out)
{
    TrevAM::Database database;
    auto platform = database.AddPlatform();
    int column = 0;
    // 500 x 200 x 2 is 200,000 facets and 1000 x 500 x 2 is 1,000,000.
    for (auto const& [n, m] : {std::pair{500, 200}, std::pair{1000, 500}})
    {
        auto torus = Torus(n, m);
        if (!torus)
            return 1;
        // release() ends the unique_ptr's hold on the mesh. Without it the mesh would be deleted
        // at the end of this pass of the loop, while the part still refers to it.
        auto part = database.AddUniquePart(torus.release(), true);
        // The column runs on from the first torus to the second, 0 to 7, so no two instances share
        // a place. A torus is 2 x (30 + 10) = 80 mm wide and the step is 85 mm, which leaves 5 mm
        // between neighbours; the last one stands at 595 mm.
        for (int i = 0; i < 4; ++i, ++column)
            platform->AddPartInstance(part)->Translate(850000 * column, 0, 0);
    }
    bool const qrx = form == "qrx";
    Format_3MF::PackageWriteOptions options;
    // Any form other than qrx and 3mfbinary is written as 3MF without the binary mesh option.
    options.unofficial.binaryMesh = form == "3mfbinary";
    auto const start = Clock::now();
    bool const saved = qrx ? TrevAM::FileIO::WriteTrevQRX(out, database) : TrevAM::FileIO::Write3MF(out, database, options);
    double const writeMs = Ms(start);
    auto const opened = Clock::now();
    // Reading goes into a second database while the first is still alive, so the peak memory
    // covers both copies of the platform.
    TrevAM::Database back;
    bool read = false;
    if (qrx)
        read = TrevAM::FileIO::ReadTrevQRX(out, back);
    else
    {
        // The reader lives only in this block, so its destruction falls before the clock is read
        // and counts in the read time.
        TrevAM::FileIO::Reader3MF reader;
        read = reader.Read(out, back);
    }
    double const readMs = Ms(opened);
    // Failures of saving and of reading are both dealt with here, after the timing. The test for
    // an empty list must precede front() below, which needs at least one platform.
    if (!saved || !read || back.m_platforms.empty())
        return 1;
    std::printf("write_ms %.1f read_ms %.1f peak_kib %ld instances %zu\n", writeMs, readMs, PeakKib(),
                back.m_platforms.front()->GetNumPartInstances());
    return 0;
}

std::unique_ptr<MStlBase> ReadStl(std::string const& path)
{
    auto mesh = std::make_unique<MStlBase>();
    if (!TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(mesh.get(), path))
        mesh.reset();
    return mesh;
}

int ExportPlaced(std::string const& stl, std::string const& out)
{
    auto mesh = ReadStl(stl);
    if (!mesh)
        return 1;
    MMTransformMatrix moved;
    // 100000 steps are 10 mm.
    moved.MakeTranslation(MMPoint3d<double>(100000.0, 200000.0, 50000.0));
    format3mf::Export exporter;
    // The exporter gets a plain pointer and the unique_ptr keeps the mesh, so the mesh must stay
    // alive until Operate has returned.
    exporter.SetStl(mesh.get(), moved);
    exporter.SetFilePath(out);
    // Here 0 means success, unlike the slicer's Operate above, where a true result does.
    return exporter.Operate() == 0 ? 0 : 1;
}

int PlatformPackage(std::string const& stl, std::string const& out)
{
    auto mesh = ReadStl(stl);
    if (!mesh)
        return 1;
    TrevAM::Database database;
    // Just the unique part is added; no platform or instance is made for it.
    database.AddUniquePart(mesh.release(), true);
    return TrevAM::FileIO::Write3MF(out, database, Format_3MF::PackageWriteOptions()) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::string const command = argc > 1 ? argv[1] : "";
    // argc counts the program's name and the command too. A known command with the wrong number of
    // arguments falls through to the usage text and exit code 2, while an operation that fails
    // gives 1.
    if (command == "writestack" && argc == 4)
        return WriteStack(std::string(argv[2]) == "binary", argv[3]);
    if (command == "readstack" && argc == 3)
        return ReadStack(argv[2]);
    if (command == "platform" && argc == 4)
        return PlatformRoundTrip(argv[2], argv[3]);
    if (command == "export" && argc == 4)
        return ExportPlaced(argv[2], argv[3]);
    if (command == "platformpackage" && argc == 4)
        return PlatformPackage(argv[2], argv[3]);
    std::fprintf(stderr, "usage: %s writestack inline|binary OUT | readstack PACKAGE | platform 3mf|3mfbinary|qrx OUT | export STL OUT | "
                 "platformpackage STL OUT\n",
                 argv[0]);
    return 2;
}

// The subnester and VirazEziru3D on 50 mixed OpenSCAD parts (ten each of five solids rendered once).
// One case per process, so that the peak resident memory belongs to that case alone:
//   TrevSDK.AM.Nesting.SubnestBench box|sphere|viraz [ramSizeMiB]
// prints "case seconds density peakMiB baseMiB": wall time of Operate, packing density (for VirazEziru3D
// over the box of the placed vertices), peak resident memory of the process and the
// resident memory just before Operate. run_subnest_bench.sh runs every case on one core and on all.

#include "analysis/nesting/MUserOperatorSubnester.h"
#include "analysis/nesting/MUserOperatorVirazEziru3D.h"
#include "analysis/nesting/UserOperatorUtils.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Internal length units per millimetre: the 40 mm grid pitch is 400000 units, and dividing a
// coordinate by this gives millimetres.
constexpr long kMm = 10000;

// Part i uses solid i % 5, which gives ten of each among 50 parts. In the last solid the pocket
// starts at z = 2 and is 7 high, so it ends at 9, above the top face at 8; the cut therefore
// leaves an open cup and no face lying exactly on the top.
char const* const kSolids[] = {
    "cube([12, 8, 6]);",
    "cylinder(h = 14, r = 4, $fn = 32);",
    "sphere(r = 5, $fn = 32);",
    "rotate_extrude($fn = 48) translate([7, 0, 0]) circle(r = 2.5, $fn = 24);",
    "difference() { cube([16, 16, 8]); translate([4, 4, 2]) cube([8, 8, 7]); }",
};

// Scans the kernel's status text for the line that starts with "VmRSS:". The number follows those
// six characters; atof skips the blanks before it and stops at the unit, so 204800 kB gives 200.
// Without such a line the result is 0.
double ResidentMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0.0;
}

double PeakMiB()
{
    // Linux gives ru_maxrss in kilobytes. It is a high-water mark that never falls, so it also
    // covers loading the meshes, while RUSAGE_SELF leaves out the openscad child processes.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Appends one mesh per entry of kSolids, in that order, which the i % meshes.size() lookups in
// main rely on. Returns false at the first step that fails, when meshes may hold only some of the
// solids.
bool Render(std::vector<std::unique_ptr<MStlBase>>& meshes)
{
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/subnest-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return false;
    for (std::size_t i = 0; i < std::size(kSolids); ++i)
    {
        std::string const scad = std::string(folder) + "/s" + std::to_string(i) + ".scad";
        std::string const stl = std::string(folder) + "/s" + std::to_string(i) + ".stl";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before openscad opens it.
        std::ofstream(scad) << kSolids[i] << "\n";
        // The shell also returns a nonzero status when openscad is not installed, so a missing
        // program and a failed rendering end the same way.
        if (std::system(("openscad -o '" + stl + "' '" + scad + "' >/dev/null 2>&1").c_str()) != 0)
            return false;
        meshes.push_back(std::make_unique<MStlBase>());
        if (!TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(meshes.back().get(), stl))
            return false;
        std::remove(scad.c_str());
        std::remove(stl.c_str());
    }
    // A directory can be removed only when it is empty, hence the removal of both files in each
    // turn of the loop.
    std::remove(folder);
    return true;
}

// Start position of part i on a grid of ten columns with a 40 mm pitch: part 23 goes to x = 120
// mm, y = 80 mm. The widest solid, the ring, measures 2 * (7 + 2.5) = 19 mm, so no two parts
// overlap at the start. The density calculation calls this again and needs the same matrix that
// was used when the part was added.
MMTransformMatrix Apart(std::size_t i)
{
    MMTransformMatrix m;
    m.MakeTranslation(MMPoint3d<double>(static_cast<double>(i % 10) * 40.0 * kMm, static_cast<double>(i / 10) * 40.0 * kMm, 0));
    return m;
}

// Keeps the most recent solution reported during the run and asks the operator to stop once the
// given seconds have passed. The clock starts when the object is constructed, not when Operate is
// called, so the setup in between uses up part of the time.
class Quiet : public MUserOperatorVirazEziru3D::ProgressController
{
public:
    explicit Quiet(double seconds) : m_seconds(seconds) {}
    // Each update replaces the one before; if none arrives, last.parts stays empty and the density
    // is reported as 0.
    void OnSolutionUpdated(MUserOperatorVirazEziru3D::Solution const& s) override { last = s; }
    void OnProgress(double) override {}
    bool IsStopped() override
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count() > m_seconds;
    }
    void OnInterlockingCheckProgress(double) override {}
    void OnFixedPartsIntersect(std::vector<std::size_t> const&) override {}
    MUserOperatorVirazEziru3D::Solution last;

private:
    double m_seconds;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};
} // namespace

int main(int argc, char** argv)
{
    // Only "viraz" and "sphere" are compared by name; other values run the subnester with a box.
    // The RAM size is used by the viraz case alone.
    std::string const which = argc > 1 ? argv[1] : "box";
    unsigned long const ramMiB = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 64;
    std::vector<std::unique_ptr<MStlBase>> meshes;
    if (!Render(meshes))
    {
        std::fprintf(stderr, "openscad missing or failed\n");
        return 2;
    }
    double volume = 0.0;
    for (std::size_t i = 0; i < 50; ++i)
        volume += meshes[i % meshes.size()]->Volume();

    double density = 0.0;
    double base = 0.0;
    auto start = std::chrono::steady_clock::now();
    int rc = 0;
    if (which == "viraz")
    {
        MUserOperatorVirazEziru3D op;
        for (std::size_t i = 0; i < 50; ++i)
        {
            MUserOperatorVirazEziru3D::InputPart p(0, 2.0 * kMm, MUserOperatorVirazEziru3D::AnyOrientation,
                                                   MUserOperatorVirazEziru3D::NoSafety);
            p.AddStl(*meshes[i % meshes.size()], Apart(i));
            op.AddPart(p);
        }
        Quiet controller(20.0);
        op.SetProgressController(controller);
        op.SetContainerParams(MUserOperatorVirazEziru3D::ContainerParams(MMPoint3d<double>(120.0 * kMm, 120.0 * kMm, 120.0 * kMm),
                                                                         false, MMPoint3d<double>(0, 0, 0)));
        MUserOperatorVirazEziru3D::NestingParams n;
        n.solutionMode = MUserOperatorVirazEziru3D::SliceDistribution;
        // The argument counts MiB; the default of 64 becomes 67108864.
        n.ramSize = ramMiB * 1024UL * 1024UL;
        n.workingMode = 1;
        n.voxelSize = 1.0 * kMm;
        op.SetNestingParams(n);
        op.IsRamEnoughForCurWorkingMode();
        base = ResidentMiB();
        start = std::chrono::steady_clock::now();
        rc = op.Operate();
        // Density: mesh volume of the placed parts over the box of their placed vertices.
        double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300}, placedVolume = 0.0;
        // partIndex follows the order of the AddPart calls, so the mesh and the start position are
        // found with the same formulas: index 7 is mesh 2, the sphere, started at x = 280 mm.
        for (auto const& info : controller.last.parts)
        {
            MStlBase const& mesh = *meshes[info.partIndex % meshes.size()];
            placedVolume += mesh.Volume();
            UserOperatorUtils::InputPartBase part(0);
            part.AddStl(mesh, Apart(info.partIndex));
            std::vector<MMPoint3dIntegerTypes<long>> points;
            UserOperatorUtils::GetPartPoints(points, part);
            for (auto const& p : points)
            {
                // The solution's transform applies to the part as it was handed in, start position
                // included, so the points must already carry the Apart translation.
                auto const q = info.transform(MMPoint3d<double>(static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z)), false);
                for (int a = 0; a < 3; ++a)
                {
                    lo[a] = std::min(lo[a], q[a] / kMm);
                    hi[a] = std::max(hi[a], q[a] / kMm);
                }
            }
        }
        double const box = (hi[0] - lo[0]) * (hi[1] - lo[1]) * (hi[2] - lo[2]);
        // With nothing placed, lo and hi still hold their start values and box is meaningless, so
        // the empty test comes first. The ratio is free of units only if Volume() is in cubic
        // millimetres, as box is.
        density = controller.last.parts.empty() || box <= 0 ? 0.0 : placedVolume / box;
        std::printf("voxel %d threads %d placed %zu\n", op.GetPerformanceParams().voxelSize, op.GetPerformanceParams().numThreads,
                    controller.last.parts.size());
    }
    else
    {
        MUserOperatorSubnester op;
        for (std::size_t i = 0; i < 50; ++i)
        {
            MUserOperatorSubnester::InputPart p(0, MUserOperatorSubnester::AnyOrientation);
            p.AddStl(*meshes[i % meshes.size()], Apart(i));
            op.AddPart(p);
        }
        op.SetParams(MUserOperatorSubnester::InputParams(which == "sphere" ? MUserOperatorSubnester::Sphere : MUserOperatorSubnester::Box));
        base = ResidentMiB();
        start = std::chrono::steady_clock::now();
        rc = op.Operate();
        MUserOperatorSubnester::Solution s;
        // Without a solution the density keeps its initial 0 and no "placed" line is printed.
        if (op.GetSolution(s))
        {
            density = s.packingDensity;
            std::printf("placed %zu\n", s.parts.size());
        }
    }
    double const seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s rc %d seconds %.2f density %.3f peakMiB %.1f baseMiB %.1f\n", which.c_str(), rc, seconds, density, PeakMiB(), base);
    // Exit status 1 means that Operate returned nonzero; 2 is kept for a failed rendering.
    return rc == 0 ? 0 : 1;
}

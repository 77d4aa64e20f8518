/*
 * Builds a closed slab with known slivers, repairs it, and has admesh judge the mesh from STL
 * files written before and after. The text admesh prints is reduced by regular expressions to a
 * facet count and a volume. The first measurement must come before the repair, which changes the
 * mesh in place.
 */
#include "testsupport/Command.h"
#include "editing/SliverSlab.h"

#include "triangles/data/editing/MZeroTriangleRemover.h"
#include "triangles/data/mesh/MStlBase.h"

#include "common/shared/MInternalUnits.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <unistd.h>

namespace
{
std::string Output(std::string const& command)
{
    return TrevTest::CommandOutput(command);
}

// Writes the mesh as an ASCII STL in millimetres.
void WriteStl(MStlBase& mesh, std::string const& path)
{
    double const f = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    std::ofstream out(path);
    // Ten significant digits; a shared corner gives the same text in each of its facets, which the
    // exact edge matching in Admesh relies on.
    out.precision(10);
    out << "solid slab\n";
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        MStlTriangle const& t = node->element;
        out << " facet normal " << t.GetNormal()[0] << ' ' << t.GetNormal()[1] << ' ' << t.GetNormal()[2]
            << "\n  outer loop\n";
        for (int k = 0; k < 3; ++k)
            out << "   vertex " << t.GetPoint(k)->GetX() / f << ' ' << t.GetPoint(k)->GetY() / f << ' '
                << t.GetPoint(k)->GetZ() / f << '\n';
        out << "  endloop\n endfacet\n";
    });
    out << "endsolid slab\n";
}

// A disconnected count of 0 means something only when ran is true, since it is also the starting
// value.
struct Report
{
    unsigned long disconnected = 0; // facets with 1, 2 or 3 disconnected edges
    double volume = 0;
    bool ran = false;
};

Report Admesh(std::string const& path)
{
    Report r;
    // With -e admesh only matches edges that agree exactly, so gaps are counted rather than
    // closed.
    std::string const text = Output("admesh -e '" + path + "' 2>&1");
    std::smatch m;
    for (char const* k : {"1 disconnected edge", "2 disconnected edges", "3 disconnected edges"})
        if (std::regex_search(text, m, std::regex(std::string("Facets with ") + k + " *: *([0-9]+)")))
            r.disconnected += std::stoul(m[1]);
    if (std::regex_search(text, m, std::regex("Volume *: *([-0-9.e+]+)")))
    {
        r.volume = std::stod(m[1]);
        // Set only once a volume was read, so output without one, such as an error message, leaves
        // it false.
        r.ran = true;
    }
    return r;
}

unsigned long CountCollapsed(MStlBase& mesh)
{
    unsigned long n = 0;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        n += MZeroTriangleRemover::_IsCollapsed(node->element) ? 1 : 0;
    });
    return n;
}

// admesh, an outside tool, sees the repaired slab closed, with the volume it had with its slivers.
TEST(SliverRepair, AdmeshFindsTheRepairedMeshClosedWithItsVolume)
{
    if (std::system("command -v admesh > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "admesh is not installed";
    MStlBase mesh;
    // 144 top squares / 30 slivers gives every 4th square; 4 * 144 + 8 * 12 + 2 * 30 = 732
    // triangles.
    SliverSlab::Build(mesh, 12, 20000, 30);
    ASSERT_EQ(CountCollapsed(mesh), 30u);
    // The process id keeps test processes running at the same time from sharing files.
    std::string const base = ::testing::TempDir() + "slab_" + std::to_string(::getpid());
    WriteStl(mesh, base + "_before.stl");
    Report const before = Admesh(base + "_before.stl");
    ASSERT_TRUE(before.ran);
    unsigned long const triangles = mesh.GetNumTriangles();
    // This call does the repair, as the counts around it show.
    mesh.RecalculateNormals(true);
    EXPECT_EQ(CountCollapsed(mesh), 0u);
    EXPECT_EQ(mesh.GetNumTriangles(), triangles); // each sliver gone, its neighbour split in two
    WriteStl(mesh, base + "_after.stl");
    Report const after = Admesh(base + "_after.stl");
    ASSERT_TRUE(after.ran);
    EXPECT_EQ(after.disconnected, 0u);
    // The tolerance is relative, so the volume must be positive, which needs outward facets.
    EXPECT_NEAR(after.volume, before.volume, 1e-6 * before.volume);
    EXPECT_NEAR(after.volume, mesh.Volume(), 1e-6 * before.volume);
    std::remove((base + "_before.stl").c_str());
    std::remove((base + "_after.stl").c_str());
}
} // namespace

// Orientation repair checked against admesh (Debian's admesh, an independent STL repair tool).
#include "FixingTestSupport.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlShellManager.h"
#include "triangles/fixing/MStlBaseOperatorFixNormals.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include "testsupport/Admesh.h"
#include "testsupport/Command.h"

using IO = TrevSDK::Triangles::IO::MStlBaseFileUtilities;
using Fix = MStlBaseOperatorFixNormals;
namespace fs = std::filesystem;

namespace
{
fs::path ScratchDir()
{
    // TEST_TMPDIR wins over the system's temporary directory when it is set. A directory left by
    // an earlier run is reused, since create_directories accepts one that exists.
    char const* env = std::getenv("TEST_TMPDIR");
    fs::path dir = env != nullptr ? fs::path(env) : fs::temp_directory_path();
    dir /= "fixing-admesh";
    fs::create_directories(dir);
    return dir;
}

// The shell's "command -v" exits with 0 only if it finds the program, so a machine without admesh
// skips the test instead of failing it.
bool HaveAdmesh() { return std::system("command -v admesh > /dev/null 2>&1") == 0; }

std::string RunCommand(std::string const& command)
{
    return TrevTest::CommandOutput(command);
}

long Figure(std::string const& report, std::string const& label)
{
    return TrevTest::AdmeshFigure(report, label);
}

// Each triangle by its corner set (rounded to 0.01 mm) with the parity of its corner order.
using Corners = std::array<std::array<long, 3>, 3>;
// Keying by corners makes the comparison independent of the order in which a file lists its
// triangles and of the corner each one starts with. Triangles with the same three corners share
// one entry, and the last one's parity stays.
std::map<Corners, int> Orientations(std::vector<std::array<std::array<double, 3>, 3>> const& triangles)
{
    std::map<Corners, int> result;
    for (auto const& t : triangles)
    {
        Corners c;
        for (int k = 0; k < 3; ++k)
            for (int a = 0; a < 3; ++a)
                c[k][a] = std::lround(t[k][a] * 100.0);
        // Counts the out-of-order corner pairs modulo 2. Rotating the corners keeps the parity and
        // swapping two changes it: ranks 1, 2, 0 have two such pairs and give 0, like 0, 1, 2,
        // while 0, 2, 1 has one and gives 1. This must come before the sort, which destroys the
        // order.
        int parity = 0;
        for (int i = 0; i < 3; ++i)
            for (int j = i + 1; j < 3; ++j)
                parity ^= c[j] < c[i] ? 1 : 0;
        std::sort(c.begin(), c.end());
        result[c] = parity;
    }
    return result;
}

std::vector<std::array<std::array<double, 3>, 3>> ReadAsciiStl(fs::path const& path)
{
    std::vector<std::array<std::array<double, 3>, 3>> out;
    std::ifstream in(path);
    std::string word;
    std::array<std::array<double, 3>, 3> t{};
    int k = 0;
    // Only the numbers after the word "vertex" are used; facet normals and the other keywords are
    // read past. Every third vertex completes a triangle.
    while (in >> word)
        if (word == "vertex")
        {
            in >> t[k][0] >> t[k][1] >> t[k][2];
            if (++k == 3)
            {
                out.push_back(t);
                k = 0;
            }
        }
    return out;
}

std::vector<std::array<std::array<double, 3>, 3>> TrianglesMm(MStlBase& mesh)
{
    std::vector<std::array<std::array<double, 3>, 3>> out;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* n) {
        std::array<std::array<double, 3>, 3> t;
        for (int k = 0; k < 3; ++k)
        {
            auto v = n->element.GetVertex(k);
            // Brings mesh coordinates to the unit of the STL file, so 25000 becomes 2.5 and both
            // sides round alike in Orientations.
            t[k] = {v.x / 10000.0, v.y / 10000.0, v.z / 10000.0};
        }
        out.push_back(t);
    });
    return out;
}

unsigned long RunRepair(MStlBase& mesh, bool countOnly)
{
    // A new operator for each call keeps the counting run and the repairing run from sharing
    // state.
    Fix fix;
    fix.SetStl(&mesh);
    fix.AddMode(Fix::EdgeBased | Fix::ShellPositiveVolume, countOnly);
    fix.SetEdgeTolerances(10, 10, 30.0, 1);
    fix.SetNumberfTrianglesToTest(1);
    fix.Operate(nullptr);
    return fix.GetNumberOfFlippedTriangles();
}

class AdmeshOrientation : public ::testing::TestWithParam<char const*>
{
};
} // namespace

TEST_P(AdmeshOrientation, RepairAgreesWithAdmesh)
{
    if (!HaveAdmesh())
        GTEST_SKIP() << "admesh is not installed (scripts/setup installs it)";
    fs::path const source = fs::path(TREV_TESTDATA_DIR) / "stl" / GetParam();
    fs::path const dir = ScratchDir();
    std::string const stem = fs::path(GetParam()).stem().string();
    fs::path const flipped = dir / (stem + "_flipped.stl");
    fs::path const ours = dir / (stem + "_ours.stl");
    fs::path const theirs = dir / (stem + "_admesh.stl");

    MStlBase original;
    ASSERT_TRUE(IO::ReadStlMM(&original, source.string()));
    unsigned long const made = FixingTest::FlipPatches(original, 0.05, 12, 17);
    // Without a flipped triangle the comparisons below would pass without testing any repair.
    ASSERT_GT(made, 0u);
    ASSERT_TRUE(IO::WriteStlMM(&original, flipped.string()));

    // Both meshes are read from the same file, so the count and the repair start from equal data.
    MStlBase analysed, repaired;
    ASSERT_TRUE(IO::ReadStlMM(&analysed, flipped.string()));
    ASSERT_TRUE(IO::ReadStlMM(&repaired, flipped.string()));
    unsigned long const counted = RunRepair(analysed, true);
    unsigned long const inverted = RunRepair(repaired, false);
    EXPECT_EQ(counted, inverted);
    // Equal numbers do not show that the right triangles were turned; the comparison by corners
    // further down does that.
    EXPECT_EQ(inverted, made);
    ASSERT_TRUE(IO::WriteStlMM(&repaired, ours.string()));

    std::string const check = RunCommand("admesh -e '" + ours.string() + "' 2>&1");
    EXPECT_EQ(Figure(check, "Backwards edges"), 0) << check;
    // admesh repairs the flipped file itself, not our result: -d fixes the normal directions and
    // -a writes ASCII, the form ReadAsciiStl understands. Its messages go into the report through
    // 2>&1 and are printed if a check fails.
    std::string const fix = RunCommand("admesh -e -d -a '" + theirs.string() + "' '" + flipped.string() + "' 2>&1");
    long const parts = Figure(fix, "Number of parts");
    EXPECT_EQ(static_cast<long>(MStlShellManager::GetDependency(&repaired, true)->GetNumberShells()), parts) << fix;

    auto const mine = Orientations(TrianglesMm(repaired));
    auto const admesh = Orientations(ReadAsciiStl(theirs));
    // With equal sizes, finding each of our corner sets in admesh's map means the two sets are the
    // same, so one direction of lookup is enough.
    ASSERT_EQ(mine.size(), admesh.size());
    unsigned long differ = 0, missing = 0;
    for (auto const& [corners, parity] : mine)
    {
        auto it = admesh.find(corners);
        if (it == admesh.end())
            ++missing;
        else if (it->second != parity)
            ++differ;
    }
    EXPECT_EQ(missing, 0u);
    EXPECT_EQ(differ, 0u);
}

INSTANTIATE_TEST_SUITE_P(OpenScadModels, AdmeshOrientation,
                         ::testing::Values("openscad_csg_ascii.stl", "openscad_example002_ascii.stl",
                                           "openscad_example004_binary.stl", "sphere_binary.stl"));

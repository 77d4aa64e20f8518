/*
 * Checks how a triangle mesh is split into shells and how those shells are sorted, grouped,
 * merged, marked, copied and removed. Most tests build a small mesh, put a shell manager on it and
 * query the manager again after a change, which makes it bring its shells up to date. Setting
 * m_keep_collections holds grouped or merged shells in place of the plain split until it is
 * cleared. Expected values come from box arithmetic, from the admesh tool or from a second, fresh
 * manager. The sort settings and the user unit are shared by the whole process, so tests that
 * alter them set them again before they end.
 */
#include "MeshBuilding.h"

#include "common/shared/MInternalUnits.h"
#include "common/shared/MUnit.h"
#include "triangles/data/topology/MStlShellManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <vector>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include "testsupport/Admesh.h"

namespace
{
// Reads the facets of an ASCII STL file into the mesh (coordinates scaled by 1000 and rounded).
bool LoadAsciiStl(MStlBase& mesh, std::string const& path)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string word;
    MStlPoint* corners[3];
    int k = 0;
    while (in >> word)
    {
        // Every other word is skipped, including the facet normals, so orientation comes from the
        // vertex order alone.
        if (word != "vertex")
            continue;
        double x, y, z;
        if (!(in >> x >> y >> z))
            return false;
        // Rounding to whole thousandths brings corners written with slightly different digits to
        // the same coordinates: 1.2346 and 1.2351 both become 1235.
        corners[k++] = mesh.GetPointList().AddPoint(std::lround(x * 1000), std::lround(y * 1000),
                                                    std::lround(z * 1000), false);
        if (k == 3)
        {
            mesh.AddTriangle(corners[0], corners[1], corners[2]);
            k = 0;
        }
    }
    // A file that ends inside a triangle fails: four vertices leave k at 1. A file without any
    // vertex succeeds and leaves the mesh as it was.
    return k == 0;
}

// admesh's part count for the file; -1 when admesh cannot be run.
int AdmeshParts(std::string const& path)
{
    std::string report;
    if (TrevTest::RunCommand("admesh '" + path + "' 2>/dev/null", &report) == -1)
        return -1;
    return static_cast<int>(TrevTest::AdmeshFigure(report, "Number of parts"));
}

std::string Fixture(char const* name)
{
    return std::string(TREV_TESTDATA_DIR) + "/stl/" + name;
}

struct FileCase
{
    char const* file;
    // Expected for each shell of the file, not just for one of them.
    bool closed;
};

class ShellsOfFixture : public ::testing::TestWithParam<FileCase>
{
};

TEST_P(ShellsOfFixture, AgreeWithAdmesh)
{
    std::string const path = Fixture(GetParam().file);
    MStlBase mesh;
    ASSERT_TRUE(LoadAsciiStl(mesh, path));
    int const parts = AdmeshParts(path);
    // The skip comes after the load, so a fixture that cannot be read still fails on a machine
    // without admesh.
    if (parts < 0)
        GTEST_SKIP() << "admesh is not available";
    // With true the manager is created when the mesh has none; with false it is only looked up,
    // which is why the next check gets the same pointer and the one after DeleteDependency gets
    // null.
    MStlShellManager* shells = MStlShellManager::GetDependency(&mesh, true);
    ASSERT_NE(shells, nullptr);
    EXPECT_EQ(MStlShellManager::GetDependency(&mesh, false), shells);
    EXPECT_EQ(shells->GetNumberShells(), static_cast<std::uint64_t>(parts));
    std::uint64_t triangles = 0;
    for (std::uint64_t i = 0; i < shells->GetNumberShells(); ++i)
    {
        MMShell* shell = shells->GetShell(i);
        EXPECT_EQ(shell->GetIndex(), i);
        EXPECT_EQ(shell->IsClosed(), GetParam().closed);
        triangles += shell->GetNumberTriangles();
        if (i > 0)
        {
            // Shells are sorted by falling surface, and a shell's index is its place in that
            // order.
            EXPECT_GE(shells->GetShell(i - 1)->GetSurface(), shell->GetSurface());
        }
    }
    // The sum fits only if the shells together hold as many triangles as the mesh, with none left
    // out or counted twice.
    EXPECT_EQ(triangles, mesh.GetNumTriangles());
    mesh.ForEachTriangle([](DLIST_ELEMENT<MStlTriangle>* node) { EXPECT_EQ(node->element.GetStatus(), 2); });
    MStlShellManager::DeleteDependency(&mesh);
    EXPECT_EQ(MStlShellManager::GetDependency(&mesh, false), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Files, ShellsOfFixture,
                         ::testing::Values(FileCase{"two_shells.stl", true}, FileCase{"cube_ascii.stl", true},
                                           FileCase{"open_box.stl", false}));

// A cube of edge 10 has 6 * 100 = 600 of surface in 12 triangles. Taking one triangle away opens
// its three edges but leaves the other eleven connected, so there is still one shell.
TEST(Shells, ClosedCubeThenOneTriangleLess)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    MStlShellManager shells(&mesh);
    ASSERT_EQ(shells.GetNumberShells(), 1u);
    // The suffix makes the argument an index; GetShell also takes a triangle pointer, to which a
    // plain 0 would convert as well.
    EXPECT_TRUE(shells.GetShell(0ul)->IsClosed());
    EXPECT_EQ(shells.GetShell(0ul)->GetNumberTriangles(), 12u);
    EXPECT_DOUBLE_EQ(shells.GetShell(0ul)->GetSurface(), 600.0);
    MStlTriangle* first = &mesh.GetSurface(0)->GetBeginTriangle()->element;
    EXPECT_EQ(shells.GetShell(first), shells.GetShell(0ul));
    // The manager is not told about the removal. Its next query has to notice the change, and the
    // test fetches the shell again rather than reusing an earlier pointer.
    mesh.RemoveTriangle(first);
    ASSERT_EQ(shells.GetNumberShells(), 1u);
    EXPECT_FALSE(shells.GetShell(0ul)->IsClosed());
    EXPECT_EQ(shells.GetShell(0ul)->GetNumOpenEdges(), 3u);
}

// The second box has edge 20 and so 6 * 400 = 2400 of surface, which puts it before the first with
// 600, although it was added later.
TEST(Shells, LargerFirstAndEqualOnesLaterFoundFirst)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    MeshBuild::AddBox(mesh, 100, 0, 0, 120, 20, 20);
    MStlShellManager shells(&mesh);
    ASSERT_EQ(shells.GetNumberShells(), 2u);
    EXPECT_DOUBLE_EQ(shells.GetShell(0ul)->GetSurface(), 2400.0);
    MStlBase twins;
    MeshBuild::AddBox(twins, 0, 0, 0, 10, 10, 10);
    MeshBuild::AddBox(twins, 100, 0, 0, 110, 10, 10);
    MStlShellManager equal(&twins);
    ASSERT_EQ(equal.GetNumberShells(), 2u);
    // The second box's triangles come later in the mesh, so its shell is found second and sorts first.
    MStlTriangle* secondBox = equal.GetShell(0ul)->FindTriangle(0);
    ASSERT_NE(secondBox, nullptr);
    EXPECT_GE(secondBox->GetPoint(0)->GetX(), 100);
    // Twelve triangles have the indices 0 to 11, and an index past the end gives null.
    EXPECT_EQ(equal.GetShell(0ul)->FindTriangle(12), nullptr);
}

// Two triangles are neighbours across an edge when they run along it in opposite directions. Here
// both run a -> b, so each stays a shell of its own with all three edges open, although they share
// two points.
TEST(Shells, SameDirectionEdgeIsNotCrossed)
{
    MStlBase mesh;
    MStlPointList& list = mesh.GetPointList();
    MStlPoint* a = list.AddPoint(0, 0, 0, false);
    MStlPoint* b = list.AddPoint(10, 0, 0, false);
    MStlPoint* c = list.AddPoint(0, 10, 0, false);
    MStlPoint* d = list.AddPoint(0, -10, 0, false);
    mesh.AddTriangle(a, b, c);
    mesh.AddTriangle(a, b, d); // holds a -> b like the first
    MStlShellManager shells(&mesh);
    ASSERT_EQ(shells.GetNumberShells(), 2u);
    for (std::uint64_t i = 0; i < 2; ++i)
        EXPECT_EQ(shells.GetShell(i)->GetNumOpenEdges(), 3u);
}

// The map sends a shell index to a super shell index, and a shell without an entry goes to 0.
// Before grouping, shell 0 is the large box and shell 1 the small one. With {0 -> 1} the large box
// becomes number 1 and the small one number 0, so super shells follow the map and not the surface.
TEST(Shells, SuperShells)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    MeshBuild::AddBox(mesh, 100, 0, 0, 120, 20, 20);
    MStlShellManager shells(&mesh);
    ASSERT_EQ(shells.GetNumberShells(), 2u);
    // Must be set before the shells are queried again, or the manager would return to the plain
    // split, as the end of this test shows.
    shells.m_keep_collections = true;
    std::map<int, int> map{{0, 1}};
    shells.GotoSuperShells(map);
    ASSERT_EQ(shells.GetNumberShells(), 2u);
    EXPECT_DOUBLE_EQ(shells.GetShell(1ul)->GetSurface(), 2400.0);
    EXPECT_DOUBLE_EQ(shells.GetShell(0ul)->GetSurface(), 600.0);
    std::map<int, int> none;
    // With no entries both boxes fall into super shell 0: 12 + 12 triangles, and no open edge
    // since both boxes are closed.
    shells.GotoSuperShells(none);
    ASSERT_EQ(shells.GetNumberShells(), 1u);
    EXPECT_EQ(shells.GetShell(0ul)->GetNumberTriangles(), 24u);
    EXPECT_EQ(shells.GetShell(0ul)->GetNumOpenEdges(), 0u);
    // A negative target makes no super shell of its own; the count stays at 1.
    std::map<int, int> negative{{0, -5}};
    shells.GotoSuperShells(negative);
    EXPECT_EQ(shells.GetNumberShells(), 1u);
    shells.m_keep_collections = false;
    EXPECT_EQ(shells.GetNumberShells(), 2u);
}

// After super shells, the shells come back as a rebuild would make them: put aside on an unchanged mesh,
// rebuilt after a change of the triangles or of the points.
struct SuperShellReturnCase
{
    // Becomes part of the test name, so it may contain only letters and digits.
    char const* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*change)(MStlBase& mesh);
};

class ShellsAfterSuperShells : public ::testing::TestWithParam<SuperShellReturnCase>
{
};

TEST_P(ShellsAfterSuperShells, MatchAFreshSplit)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    MeshBuild::AddBox(mesh, 100, 0, 0, 120, 20, 20);
    MStlShellManager shells(&mesh);
    ASSERT_EQ(shells.GetNumberShells(), 2u);
    // Hides the large shell before grouping. The check for GetVisible further down expects this to
    // be gone when the shells return, as it would be after a rebuild.
    shells.GetShell(0ul)->SetVisible(false);
    shells.m_keep_collections = true;
    std::map<int, int> map{{0, 0}, {1, 0}};
    shells.GotoSuperShells(map);
    ASSERT_EQ(shells.GetNumberShells(), 1u);
    // Grouping a second time, while the super shells are in place, must not lose the way back to
    // the plain shells.
    shells.GotoSuperShells(map);
    ASSERT_EQ(shells.GetNumberShells(), 1u);
    shells.m_keep_collections = false;
    // The mesh changes after the flag is cleared but before the next query, so that query alone
    // has to decide between the shells put aside and a rebuild.
    GetParam().change(mesh);
    MStlShellManager fresh(&mesh);
    ASSERT_EQ(shells.GetNumberShells(), fresh.GetNumberShells());
    for (std::uint64_t i = 0; i < fresh.GetNumberShells(); ++i)
    {
        MMShell* a = shells.GetShell(i);
        MMShell* b = fresh.GetShell(i);
        EXPECT_EQ(a->GetIndex(), i);
        EXPECT_EQ(a->GetNumberTriangles(), b->GetNumberTriangles());
        EXPECT_DOUBLE_EQ(a->GetSurface(), b->GetSurface());
        EXPECT_DOUBLE_EQ(a->GetVolume(), b->GetVolume());
        EXPECT_EQ(a->GetNumOpenEdges(), b->GetNumOpenEdges());
        EXPECT_TRUE(a->GetVisible());
        // Equal figures could still hide a different split, so each triangle of the fresh shell
        // must also lead to the shell with the same index.
        for (auto it = b->BeginTriangle(); !it.AtEnd(); ++it)
            EXPECT_EQ(shells.GetShell(*it), a);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shells, ShellsAfterSuperShells,
    ::testing::Values(SuperShellReturnCase{"Unchanged", [](MStlBase&) {}},
                      SuperShellReturnCase{"TriangleAdded",
                                           [](MStlBase& mesh) { MeshBuild::AddBox(mesh, 300, 0, 0, 305, 5, 5); }},
                      SuperShellReturnCase{"TriangleInverted",
                                           [](MStlBase& mesh) {
                                               // Turning one triangle round makes it run along its
                                               // edges in the same direction as its neighbours, so
                                               // it can no longer belong to the shell of its box.
                                               mesh.GetSurface(0)->GetBeginTriangle()->element.Invert(0);
                                           }},
                      SuperShellReturnCase{"PointMoved",
                                           [](MStlBase& mesh) {
                                               MStlPoint* p = mesh.GetSurface(0)->GetBeginTriangle()->element.GetPoint(0);
                                               // Moving a point leaves every triangle and its links
                                               // alone but alters surface and volume, so watching
                                               // the triangles for changes would not be enough.
                                               p->Set(p->GetX() - 500, p->GetY(), p->GetZ());
                                           }}),
    [](auto const& info) { return std::string(info.param.name); });

// Both triangles run a -> b, so neither has the reverse of an open edge of the other and the
// overlap is 0. Merging then just adds them up: 2 triangles, 3 + 3 = 6 open edges and no merged
// edge.
TEST(Shells, MergeShellsPairsReversedOpenEdges)
{
    MStlBase mesh;
    MStlPointList& list = mesh.GetPointList();
    MStlPoint* a = list.AddPoint(0, 0, 0, false);
    MStlPoint* b = list.AddPoint(10, 0, 0, false);
    MStlPoint* c = list.AddPoint(0, 10, 0, false);
    MStlPoint* d = list.AddPoint(0, -10, 0, false);
    mesh.AddTriangle(a, b, c);
    mesh.AddTriangle(a, b, d);
    MStlShellManager shells(&mesh);
    ASSERT_EQ(shells.GetNumberShells(), 2u);
    MMShell* s0 = shells.GetShell(0ul);
    MMShell* s1 = shells.GetShell(1ul);
    EXPECT_EQ(s0->_CalculateOverlappingEdges(s1), 0u);
    // Without this flag the next query would split the mesh again and undo the merge.
    shells.m_keep_collections = true;
    shells._MergeShells(s0, s1, true, true);
    EXPECT_EQ(s0->GetNumberTriangles(), 2u);
    EXPECT_EQ(s0->GetNumOpenEdges(), 6u);
    EXPECT_EQ(s0->GetMergedEdges().size(), 0u); // a -> b runs the same way in both
    EXPECT_EQ(shells.GetShell(&mesh.GetSurface(0)->GetBeginTriangle()->next->element), s0);
}

TEST(Shells, ExtractPropertyAndSort)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    MStlShellManager shells(&mesh);
    MMShell* shell = shells.GetShell(0ul);
    EXPECT_EQ(MMShell::ExtractProperty(*shell, MMShell::Closed), "1");
    EXPECT_EQ(MMShell::ExtractProperty(*shell, MMShell::Visible), "1");
    EXPECT_EQ(MMShell::ExtractProperty(*shell, MMShell::NumTriangles), "12");
    // A value without a property text gives an empty string, and so does Closed for a shell that
    // holds no triangles.
    EXPECT_EQ(MMShell::ExtractProperty(*shell, static_cast<MMShell::EProperty>(3)), "");
    MMShell empty(&shells, false);
    EXPECT_EQ(MMShell::ExtractProperty(empty, MMShell::Closed), "");
    MMShell::SortCriterium() = MMShell::NumTriangles;
    MMShell::SortAscending() = false;
    // With the ascending flag off, the shell with fewer triangles comes first; turning the flag on
    // reverses that.
    EXPECT_TRUE(MMShell::SortFunc(&empty, shell));
    MMShell::SortAscending() = true;
    EXPECT_FALSE(MMShell::SortFunc(&empty, shell));
    // The criterion and the direction are static settings reached by reference, so a value left
    // here would carry over into later tests.
    MMShell::SortCriterium() = MMShell::Visible;
    MMShell::SortAscending() = false;
}

// Sets the millimetres per user unit for one test and puts the factor back.
struct UserUnit
{
    explicit UserUnit(double mmPerUnit)
    {
        // The member initialiser of saved has already run at this point, although saved is
        // declared last, so it holds the factor from before this call.
        TrevSDK::Common::MInternalUnits::GetInstance()->SetConversionFactor(mmPerUnit);
    }
    // Runs at the end of the scope even when a failed assertion leaves the test early.
    ~UserUnit() { TrevSDK::Common::MInternalUnits::GetInstance()->SetConversionFactor(saved); }
    double saved = TrevSDK::Common::MInternalUnits::GetInstance()->GetConversionFactor();
};

// Surface and volume are given in the user unit, whole numbers for millimetres and four decimals for
// inches; sorting by a property compares its text as a whole number (a decimal text counts as 0), visible
// ones in the other direction from the rest.
TEST(Shells, SurfaceAndVolumeInTheUserUnitAndSortingByTheirText)
{
    long const mm = 10000;
    // The box sizes and expected texts below depend on 10000 internal units to the millimetre, so
    // the test stops if that differs.
    ASSERT_EQ(MUnit::GetIE(), mm);
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10 * mm, 10 * mm, 10 * mm);
    MeshBuild::AddBox(mesh, 50 * mm, 0, 0, 70 * mm, 20 * mm, 20 * mm);
    MStlShellManager shells(&mesh);
    ASSERT_EQ(shells.GetNumberShells(), 2u);
    MMShell* large = shells.GetShell(0ul);
    MMShell* small = shells.GetShell(1ul);
    struct Case
    {
        // Surface is divided by the square of this factor and volume by its cube. For 25.4 the
        // large box gives 2400 / 645.16 = 3.7200 and 8000 / 16387.064 = 0.4882; for 2.0 its
        // surface is 2400 / 4 = 600.
        double mmPerUnit;
        MMShell::EProperty property;
        char const* large;
        char const* small;
    } const cases[] = {
        {1.0, MMShell::Surface, "2400", "600"},       {1.0, MMShell::Volume, "8000", "1000"},
        {25.4, MMShell::Surface, "3.7200", "0.9300"}, {25.4, MMShell::Volume, "0.4882", "0.0610"},
        {2.0, MMShell::Surface, "600", "150"},
    };
    for (auto const& c : cases)
    {
        // Lives for one turn of the loop, so every case starts from the original factor.
        UserUnit const unit(c.mmPerUnit);
        EXPECT_EQ(MMShell::ExtractProperty(*large, c.property), c.large) << c.mmPerUnit << " " << c.property;
        EXPECT_EQ(MMShell::ExtractProperty(*small, c.property), c.small) << c.mmPerUnit << " " << c.property;
        // In inches both texts are decimals and count as 0, which makes the shells equal: SortFunc
        // must then be false both ways and in both directions. In the other cases 600 against 2400
        // decides.
        bool const whole = c.mmPerUnit != 25.4;
        MMShell::SortCriterium() = c.property;
        MMShell::SortAscending() = false;
        EXPECT_EQ(MMShell::SortFunc(small, large), whole) << c.mmPerUnit << " " << c.property;
        EXPECT_FALSE(MMShell::SortFunc(large, small)) << c.mmPerUnit << " " << c.property;
        MMShell::SortAscending() = true;
        EXPECT_EQ(MMShell::SortFunc(large, small), whole) << c.mmPerUnit << " " << c.property;
        EXPECT_FALSE(MMShell::SortFunc(small, large)) << c.mmPerUnit << " " << c.property;
    }

    small->SetVisible(false);
    EXPECT_EQ(MMShell::ExtractProperty(*small, MMShell::Visible), "0");
    MMShell::SortCriterium() = MMShell::Visible;
    MMShell::SortAscending() = false;
    EXPECT_TRUE(MMShell::SortFunc(large, small)) << "visible first when descending";
    EXPECT_FALSE(MMShell::SortFunc(small, large));
    MMShell::SortAscending() = true;
    EXPECT_TRUE(MMShell::SortFunc(small, large));
    // For a value that is no known property neither shell comes before the other, so sorting by it
    // still has a consistent order.
    MMShell::SortCriterium() = static_cast<MMShell::EProperty>(3);
    EXPECT_FALSE(MMShell::SortFunc(small, large));
    EXPECT_FALSE(MMShell::SortFunc(large, small));
    MMShell::SortCriterium() = MMShell::Visible;
    MMShell::SortAscending() = false;
}

// Index 0 is the large box, since shells are sorted by surface. Copying leaves the source mesh
// alone, while moving takes the triangles out of it: the target goes from 12 to 24 and the source
// from 24 to 12.
TEST(Shells, RemoveAndCopyShell)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    MeshBuild::AddBox(mesh, 100, 0, 0, 120, 20, 20);
    MStlShellManager shells(&mesh);
    MStlBase target;
    shells.CopyShell(0, &target);
    EXPECT_EQ(target.GetNumTriangles(), 12u);
    // Eight points for twelve triangles show that the copied triangles share their corners instead
    // of bringing three points each.
    EXPECT_EQ(target.GetPointList().GetNumberOfPoints(), 8u);
    shells.MoveShell(1, &target);
    EXPECT_EQ(target.GetNumTriangles(), 24u);
    EXPECT_EQ(mesh.GetNumTriangles(), 12u);
    ASSERT_EQ(shells.GetNumberShells(), 1u);
    // The small box was moved, so the large one is what remains at index 0.
    EXPECT_DOUBLE_EQ(shells.GetShell(0ul)->GetSurface(), 2400.0);
    shells.RemoveShell(5); // out of range: nothing
    shells.RemoveShell(0);
    EXPECT_EQ(mesh.GetNumTriangles(), 0u);
    EXPECT_EQ(shells.GetNumberShells(), 0u);
}

TEST(Shells, ComparatorsOrderTriangles)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    std::vector<MStlTriangle*> triangles;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { triangles.push_back(&node->element); });
    StlTriangleComparatorByCoordinates byCoordinates;
    // std::sort needs a strict order, in which an element does not come before itself.
    EXPECT_FALSE(byCoordinates(triangles[0], triangles[0]));
    std::sort(triangles.begin(), triangles.end(), byCoordinates);
    for (std::size_t i = 1; i < triangles.size(); ++i)
        EXPECT_FALSE(byCoordinates(triangles[i], triangles[i - 1]));
    std::sort(triangles.begin(), triangles.end(), StlTriangleComparatorByMaskIndex());
    // Strictly less, so no two triangles of the mesh may have the same mask index.
    for (std::size_t i = 1; i < triangles.size(); ++i)
        EXPECT_LT(triangles[i - 1]->GetMaskIndex(), triangles[i]->GetMaskIndex());
}
} // namespace

namespace
{
int CountMarked(MStlBase& mesh)
{
    int n = 0;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { n += node->element.IsMarked() ? 1 : 0; });
    return n;
}

TEST(TriangleCollections, MarkGrowsOnlyOverVisibleTrianglesOfTheSameCollection)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    // A second shell touching the cube at one corner point only.
    MStlPointList& list = mesh.GetPointList();
    // Fetches the existing cube corner by its coordinates, so the new triangle shares that point
    // with the cube but no edge, and becomes a second shell.
    MStlPoint* corner = list.GetPoint(10, 10, 10);
    MStlTriangle* other =
        mesh.AddTriangle(corner, list.AddPoint(20, 10, 10, false), list.AddPoint(10, 20, 10, false));
    MStlShellManager shells(&mesh);
    ASSERT_EQ(shells.GetNumberShells(), 2u);
    MStlTriangle* start = shells.GetShell(0ul)->FindTriangle(0);
    MStlTriangle* hidden = shells.GetShell(0ul)->FindTriangle(11);
    hidden->SetVisibleFlag(false);
    // Marks 12 - 1 = 11 triangles. The hidden one is left out, and so is the triangle at the
    // shared corner, because it belongs to another shell. The second argument decides whether the
    // shell itself becomes selected.
    shells.MarkTriangleCollection(start, false);
    EXPECT_EQ(CountMarked(mesh), 11);
    EXPECT_FALSE(other->IsMarked());
    EXPECT_FALSE(hidden->IsMarked());
    EXPECT_FALSE(shells.GetShell(0ul)->IsSelected());
    shells.UnmarkTriangleCollection(start, false);
    EXPECT_EQ(CountMarked(mesh), 0);
    shells.MarkTriangleCollection(other, true);
    EXPECT_TRUE(other->IsMarked());
    EXPECT_TRUE(shells.GetShell(1ul)->IsSelected());
    shells.SetSelected(1, 0, false, false); // last below first: nothing
    EXPECT_TRUE(other->IsMarked());
    // Both ends of the range are included, so this unmarks the triangles of shells 0 and 1.
    shells.SetSelected(0, 1, false, false);
    EXPECT_EQ(CountMarked(mesh), 0);
    // Unmarking a whole collection clears its selected flag too.
    shells.MarkTriangleCollection(other, true);
    shells.UnmarkTriangleCollection(other, true);
    EXPECT_FALSE(other->IsMarked());
    EXPECT_FALSE(shells.GetShell(1ul)->IsSelected());
    // A null start triangle must be accepted.
    shells.MarkTriangleCollection(nullptr, true);
}

// The growth goes through all three corners: with the two triangles between them hidden, the far triangle
// of a fan is reached through the shared centre alone, the third corner of the start triangle.
TEST(TriangleCollections, MarkGrowsThroughEveryCorner)
{
    MStlBase mesh;
    MStlPoint* a = mesh.AddPoint(0, 0, 0, false);
    MStlPoint* b = mesh.AddPoint(10, 0, 0, false);
    MStlPoint* d = mesh.AddPoint(10, 10, 0, false);
    MStlPoint* e = mesh.AddPoint(0, 10, 0, false);
    MStlPoint* c = mesh.AddPoint(5, 5, 0, false);
    MStlTriangle* first = mesh.AddTriangle(a, b, c);
    MStlTriangle* right = mesh.AddTriangle(b, d, c);
    MStlTriangle* far = mesh.AddTriangle(d, e, c);
    MStlTriangle* left = mesh.AddTriangle(e, a, c);
    // The test rests on c being the third corner: a and b lead only to the hidden triangles, so a
    // growth that used just the first two corners would stop at the start triangle.
    ASSERT_EQ(first->GetPoint(2), c);
    MStlShellManager shells(&mesh);
    ASSERT_EQ(shells.GetNumberShells(), 1u);
    right->SetVisibleFlag(false);
    left->SetVisibleFlag(false);
    shells.MarkTriangleCollection(first, false);
    EXPECT_TRUE(first->IsMarked());
    EXPECT_TRUE(far->IsMarked());
    EXPECT_EQ(CountMarked(mesh), 2);
}

TEST(TriangleCollections, VisibilityAndInversion)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    MStlShellManager shells(&mesh);
    MMShell* shell = shells.GetShell(0ul);
    // Hiding a shell acts on its triangles, which is why the count over the mesh below has to be
    // 0.
    shell->SetVisible(false);
    EXPECT_FALSE(shell->GetVisible());
    int visible = 0;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { visible += node->element.IsVisible() ? 1 : 0; });
    EXPECT_EQ(visible, 0);
    EXPECT_EQ(MMShell::ExtractProperty(*shell, MMShell::Visible), "0");
    double const volume = MeshBuild::Volume(mesh);
    shell->InvertTriangles();
    // The volume is signed by the direction of the triangles, so turning all of them round changes
    // its sign and not its size.
    EXPECT_DOUBLE_EQ(MeshBuild::Volume(mesh), -volume);
}

TEST(MarkedTriangles, MarkInvertAndExtract)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    mesh.Mark();
    EXPECT_EQ(CountMarked(mesh), 12);
    mesh.UnMark();
    EXPECT_EQ(CountMarked(mesh), 0);
    MStlShellManager shells(&mesh);
    shells.GetShell(0ul)->_SetMarked(true);
    // The argument chooses between copying (false) and moving the marked triangles out of the mesh
    // (true). The caller owns the mesh it gets back.
    std::unique_ptr<MStlBase> copy(mesh.CreateStlOfMarkedTriangles(false));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetNumTriangles(), 12u);
    EXPECT_EQ(copy->GetPointList().GetNumberOfPoints(), 8u);
    EXPECT_EQ(mesh.GetNumTriangles(), 12u);
    double const volume = MeshBuild::Volume(mesh);
    // The copy left the marks in place, so all twelve triangles are turned here. They are still
    // marked afterwards, or the move below would not find them.
    mesh.InvertMarkedTriangles();
    EXPECT_DOUBLE_EQ(MeshBuild::Volume(mesh), -volume);
    std::unique_ptr<MStlBase> moved(mesh.CreateStlOfMarkedTriangles(true));
    EXPECT_EQ(moved->GetNumTriangles(), 12u);
    EXPECT_EQ(mesh.GetNumTriangles(), 0u);
}
} // namespace

namespace
{
using Corner = std::array<long, 3>;
using Facet = std::array<Corner, 3>;

// How the same mesh is put together: which point is made first, and what the point pool went through
// before, so that the points land at other places in memory.
struct BuildHistory
{
    char const* name;
    bool reversePoints;
    int churn; // points made and removed again before the mesh's own points
};

// The facets' corners become points in first-use order (or its reverse), then the facets become
// triangles in their order.
void BuildMesh(MStlBase& mesh, std::vector<Facet> const& facets, BuildHistory const& history)
{
    MStlPointList& list = mesh.GetPointList();
    std::vector<MStlPoint*> scratch;
    // The scratch points lie at x <= -1000, away from the meshes in these tests, so none of them
    // coincides with a real corner.
    for (int i = 0; i < history.churn; ++i)
        scratch.push_back(list.AddPoint(-1000 - i, -1000, -1000, false));
    // Collects each distinct corner once, in the order of first use, so the point order depends on
    // the facets and the reverse flag alone.
    std::vector<Corner> corners;
    for (Facet const& f : facets)
        for (Corner const& c : f)
            if (std::find(corners.begin(), corners.end(), c) == corners.end())
                corners.push_back(c);
    if (history.reversePoints)
        std::reverse(corners.begin(), corners.end());
    std::map<Corner, MStlPoint*> points;
    for (Corner const& c : corners)
        points[c] = list.AddPoint(c[0], c[1], c[2], false);
    // The scratch points are removed after the mesh's own points exist, so those cannot take over
    // the places the scratch points held.
    for (MStlPoint* p : scratch)
        list.RemovePoint(p);
    for (Facet const& f : facets)
        mesh.AddTriangle(points[f[0]], points[f[1]], points[f[2]]);
}

// Replaces the point pointers by coordinates and keeps the order of the set, so that edge lists
// from different meshes can be compared.
std::vector<std::array<long, 6>> EdgeCoordinates(MMShell::MEdgeSet const& edges)
{
    std::vector<std::array<long, 6>> out;
    for (MMShell::MEdge const& e : edges)
        out.push_back({e.first->GetX(), e.first->GetY(), e.first->GetZ(), e.second->GetX(), e.second->GetY(),
                       e.second->GetZ()});
    return out;
}

class ShellEdgeOrder : public ::testing::TestWithParam<BuildHistory>
{
};

// Edge p-q and edge q-r of triangle (p, q, r) are each held by three triangles, so every triangle is a
// shell of its own. Shells 1 and 2 merged pair up q-p, then shell 3 adds r-q: the count of overlapping
// edges of the first shell stops at p-q, which its walk meets before q-r, whatever the point addresses.
TEST_P(ShellEdgeOrder, OverlapCountDoesNotDependOnPointAddresses)
{
    Corner const p{0, 0, 0}, q{10, 0, 0}, r{0, 10, 0}, s{5, -10, 1}, u{5, -10, -1}, v{10, 10, 1}, w{10, 10, -1};
    std::vector<Facet> const facets{{p, q, r}, {q, p, s}, {p, q, u}, {r, q, v}, {r, q, w}};
    MStlBase mesh;
    BuildMesh(mesh, facets, GetParam());
    std::vector<MStlTriangle*> triangles;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { triangles.push_back(&node->element); });
    ASSERT_EQ(triangles.size(), 5u);
    MStlShellManager shells(&mesh);
    ASSERT_EQ(shells.GetNumberShells(), 5u);
    MMShell* a = shells.GetShell(triangles[0]);
    MMShell* b = shells.GetShell(triangles[1]);
    MMShell* c = shells.GetShell(triangles[2]);
    MMShell* d = shells.GetShell(triangles[3]);
    // The open edges come in the corner order of the triangle: p-q, q-r, r-p.
    EXPECT_EQ(EdgeCoordinates(a->GetOpenEdges()),
              (std::vector<std::array<long, 6>>{{0, 0, 0, 10, 0, 0}, {10, 0, 0, 0, 10, 0}, {0, 10, 0, 0, 0, 0}}));
    shells.m_keep_collections = true;
    shells._MergeShells(b, c, true, true);
    shells._MergeShells(b, d, true, true);
    // Three triangles have nine directed edges. p-q and q-p found each other and count as two
    // merged ones, which leaves 7 open, r-q among them.
    EXPECT_EQ(b->GetMergedEdges().size(), 2u);
    EXPECT_EQ(b->GetOpenEdges().size(), 7u);
    // The result is 0 although r-q is open in b and would match q-r: the partner of p-q is already
    // merged, and the count ends there.
    EXPECT_EQ(a->_CalculateOverlappingEdges(b), 0u);
    shells.m_keep_collections = false;
}

// A grid with a scattering of flipped triangles has many open edges: every shell lists them in the
// same order however the mesh was put together.
TEST(ShellEdgeOrder, OpenEdgeOrderIsTheSameForEveryBuildHistory)
{
    std::vector<Facet> facets;
    int const n = 12;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            // The heights are computed from the grid position of each corner, so cells next to
            // each other agree on the corners they share.
            Corner const a{i * 10L, j * 10L, (i * j) % 3L}, b{i * 10L + 10, j * 10L, ((i + 1) * j) % 3L},
                c{i * 10L + 10, j * 10L + 10, ((i + 1) * (j + 1)) % 3L}, d{i * 10L, j * 10L + 10, (i * (j + 1)) % 3L};
            // Flips the first triangle in about one cell of five, for example (0, 0), (1, 1) and
            // (0, 5). Its diagonal then runs a -> c like that of the second triangle, so the two
            // are not neighbours there.
            bool const flip = (i * 7 + j * 3) % 5 == 0;
            facets.push_back(flip ? Facet{a, c, b} : Facet{a, b, c});
            facets.push_back(Facet{a, c, d});
        }
    std::vector<std::vector<std::array<long, 6>>> reference;
    for (BuildHistory const& history : {BuildHistory{"Forward", false, 0}, BuildHistory{"Reversed", true, 0},
                                        BuildHistory{"Churned", false, 997}, BuildHistory{"Both", true, 331}})
    {
        MStlBase mesh;
        BuildMesh(mesh, facets, history);
        MStlShellManager shells(&mesh);
        std::vector<std::vector<std::array<long, 6>>> lists;
        std::vector<MMShell*> all;
        shells.GetShells(all);
        for (MMShell* shell : all)
            lists.push_back(EdgeCoordinates(shell->GetOpenEdges()));
        // The first build sets the reference. The later ones must match it in the order of the
        // shells as well as in the order of the edges inside each shell.
        if (reference.empty())
        {
            reference = lists;
            // With a single shell the comparison would say nothing about the order of the shells.
            ASSERT_GT(reference.size(), 1u);
        }
        else
            EXPECT_EQ(lists, reference) << history.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Shells, ShellEdgeOrder,
                         ::testing::Values(BuildHistory{"Forward", false, 0}, BuildHistory{"Reversed", true, 0},
                                           BuildHistory{"Churned", false, 997},
                                           BuildHistory{"ReversedChurned", true, 331}),
                         [](auto const& info) { return std::string(info.param.name); });
} // namespace

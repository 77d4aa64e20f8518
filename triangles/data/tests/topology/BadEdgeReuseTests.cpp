#include "TopologyTestSupport.h"

#include "triangles/data/editing/MZeroTriangleRemover.h"
#include "triangles/data/topology/MStlSurfaceList.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

// The bad-edge border traced with the verdicts of the trace before reused against a full retrace: two
// copies of a damaged mesh take the same edits, one keeping its verdicts, and after every edit both
// borders list the same contours, point for point, in the same order.

using namespace TopologyTest;

namespace
{

// A border as the coordinates of its contours' points, in order, each contour ending with its closed flag.
using Trace = std::vector<std::vector<long>>;

Trace TraceOf(MStlBase& mesh)
{
    Trace out;
    MStlSurfaceBorder* border = mesh.GetBorderBadEdges(true);
    for (auto* c = border->GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        std::vector<long> contour;
        for (MStlPoint* p : ContourPoints(c))
            contour.insert(contour.end(), {p->GetX(), p->GetY(), p->GetZ()});
        contour.push_back(c->IsClosed() ? 1 : 0);
        out.push_back(contour);
    }
    return out;
}

MStlTriangle* TriangleAt(MStlBase& mesh, std::size_t k)
{
    std::vector<MStlTriangle*> all;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { all.push_back(&node->element); });
    return k < all.size() ? all[k] : nullptr;
}

// One mesh and the points it was made of, by index; edits address both through these.
struct Shape
{
    MStlBase mesh;
    std::vector<MStlPoint*> points;
};

using Edit = std::function<void(Shape&)>;

Edit RemoveTriangle(std::size_t k)
{
    return [k](Shape& s) { s.mesh.RemoveTriangle(TriangleAt(s.mesh, k)); };
}
Edit AddTriangle(int a, int b, int c)
{
    return [a, b, c](Shape& s) { s.mesh.AddTriangle(s.points[a], s.points[b], s.points[c], 0ul); };
}
Edit Flip(std::size_t k)
{
    return [k](Shape& s) { TriangleAt(s.mesh, k)->Invert(0); };
}
Edit Replace(int replaced, int kept)
{
    return [replaced, kept](Shape& s) { s.mesh.ReplacePointByPoint(s.points[replaced], s.points[kept]); };
}
// A new point (listed last) halfway between points a and b, put into the edges between them.
Edit Insert(int a, int b)
{
    return [a, b](Shape& s) {
        MStlPoint* n = s.mesh.GetPointList().AddPoint((s.points[a]->GetX() + s.points[b]->GetX()) / 2,
                                                      (s.points[a]->GetY() + s.points[b]->GetY()) / 2,
                                                      (s.points[a]->GetZ() + s.points[b]->GetZ()) / 2, true);
        s.points.push_back(n);
        s.mesh.InsertPointBetweenPoints(n, s.points[a], s.points[b]);
    };
}
// The mesh's neighbour information switched off for the edits given, then on again.
Edit WithoutNeighbourInfo(std::vector<Edit> edits)
{
    return [edits](Shape& s) {
        s.mesh.SetKeepNeighbourInfo(false);
        for (Edit const& e : edits)
            e(s);
        s.mesh.SetKeepNeighbourInfo(true);
    };
}
Edit RemoveCollapsed()
{
    return [](Shape& s) { s.mesh.RecalculateNormals(true); };
}

constexpr long A = 10000;

// The cube of AddCube with extra points: 8 (a copy of corner 6), 9 (between corners 0 and 1), 10 (off
// the cube, above face 4 5 6 7).
void MakeCube(Shape& s)
{
    s.points = AddCube(s.mesh, A);
    s.points.push_back(s.mesh.GetPointList().AddPoint(A, A, A, true));
    s.points.push_back(s.mesh.GetPointList().AddPoint(A / 2, 0, 0, true));
    s.points.push_back(s.mesh.GetPointList().AddPoint(A / 2, A / 2, 2 * A, true));
}

struct ReuseCase
{
    char const* name;
    std::vector<Edit> edits;
};

void PrintTo(ReuseCase const& c, std::ostream* out) { *out << c.name; }

class BadEdgeReuse : public ::testing::TestWithParam<ReuseCase>
{
};

TEST_P(BadEdgeReuse, EveryTraceEqualsAFullRetrace)
{
    Shape reused;
    Shape full;
    MakeCube(reused);
    MakeCube(full);
    reused.mesh.GetMainFeature()->SetBadEdgesReusingVerdicts(true);
    ASSERT_EQ(TraceOf(reused.mesh), TraceOf(full.mesh));
    for (std::size_t k = 0; k < GetParam().edits.size(); ++k)
    {
        GetParam().edits[k](reused);
        GetParam().edits[k](full);
        ASSERT_EQ(reused.mesh.GetNumTriangles(), full.mesh.GetNumTriangles()) << "edit " << k;
        EXPECT_EQ(TraceOf(reused.mesh), TraceOf(full.mesh)) << "after edit " << k;
    }
    EXPECT_TRUE(reused.mesh.GetMainFeature()->GetBorderBadEdges(false) != nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, BadEdgeReuse,
    ::testing::Values(
        ReuseCase{"holeOpenedAndClosed", {RemoveTriangle(2), RemoveTriangle(5), AddTriangle(4, 5, 6)}},
        ReuseCase{"flippedAndBack", {Flip(7), Flip(3), Flip(7)}},
        ReuseCase{"flippedBesideAHole", {RemoveTriangle(0), Flip(0), Flip(5)}},
        // Triangles 2 and 3 (4 5 6, 4 6 7) and 6 7 (1 2 6, 1 6 5) are moved onto the copy of corner 6, then
        // stitched back.
        ReuseCase{"crackStitched",
                  {RemoveTriangle(2), AddTriangle(4, 5, 8), RemoveTriangle(2), AddTriangle(4, 8, 7),
                   Replace(8, 6)}},
        ReuseCase{"pointInsertedIntoAHole", {RemoveTriangle(4), Insert(0, 1), Insert(5, 1)}},
        ReuseCase{"finAddedAndRemoved", {AddTriangle(4, 5, 10), AddTriangle(5, 4, 10), RemoveTriangle(12)}},
        ReuseCase{"collapsedTriangleRemoved", {RemoveTriangle(4), AddTriangle(0, 9, 1), RemoveCollapsed()}},
        ReuseCase{"triangleReplacedInPlace", {RemoveTriangle(8), AddTriangle(2, 3, 10), RemoveTriangle(11),
                                               AddTriangle(2, 10, 7)}},
        ReuseCase{"pointMergedIntoItsNeighbour", {Replace(6, 5)}},
        ReuseCase{"editedWithoutNeighbourInfo",
                  {RemoveTriangle(1), WithoutNeighbourInfo({AddTriangle(0, 3, 2), Flip(4), RemoveTriangle(6)})}}),
    [](auto const& info) { return std::string(info.param.name); });

// The reuse is real: a change the points do not record keeps the verdicts of the trace before it.
TEST(BadEdgeReuseBasis, AnUnrecordedChangeKeepsTheOldVerdicts)
{
    Shape s;
    Shape full;
    MakeCube(s);
    MakeCube(full);
    s.mesh.GetMainFeature()->SetBadEdgesReusingVerdicts(true);
    EXPECT_TRUE(TraceOf(s.mesh).empty());
    Flip(7)(s);
    Flip(7)(full);
    for (MStlPoint* p : s.points)
        p->_SetNeighbourhoodChanged(false);
    Trace const expected = TraceOf(full.mesh);
    ASSERT_FALSE(expected.empty());
    EXPECT_NE(TraceOf(s.mesh), expected);
    // Switched off, the trace starts afresh.
    s.mesh.GetMainFeature()->SetBadEdgesReusingVerdicts(false);
    s.mesh.InvalidateField(MStlValidity::Topology);
    EXPECT_EQ(TraceOf(s.mesh), expected);
}

} // namespace

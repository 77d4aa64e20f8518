// Feature and surface handle views over a cube.
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/wrappers/FeatureConst.h"
#include "triangles/wrappers/SurfaceConst.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <vector>

using namespace TrevMesh::StlBase::Handle;

namespace
{

// A closed cube of edge 10; with splitTop its two top triangles lie in a second surface, made after
// emptyBefore empty surfaces.
struct Cube
{
    MStlBase mesh;
    // Corners 0 to 3 go round the bottom at z = 0, and corner i + 4 lies straight above corner i.
    MStlPoint* v[8];
    // Without a split this is the main surface, so a view of it then covers the whole cube.
    MStlSurface* top = nullptr;

    explicit Cube(bool splitTop, int emptyBefore = 0)
    {
        long const c[8][3] = {{0, 0, 0},  {10, 0, 0},  {10, 10, 0},  {0, 10, 0},
                              {0, 0, 10}, {10, 0, 10}, {10, 10, 10}, {0, 10, 10}};
        for (int i = 0; i < 8; ++i)
            v[i] = mesh.AddPoint(c[i][0], c[i][1], c[i][2], false);
        // Two triangles per side: bottom, y = 0, x = 10, y = 10, x = 0, then the top in rows 10
        // and 11. The diagonals are 0-2, 0-5, 1-6, 2-7, 3-4 and 4-6, and the expected edge and
        // neighbour counts in the tests depend on them.
        int const f[12][3] = {{0, 2, 1}, {0, 3, 2}, {0, 1, 5}, {0, 5, 4}, {1, 2, 6}, {1, 6, 5},
                              {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}, {4, 5, 6}, {4, 6, 7}};
        MStlSurface* main = mesh.GetMainSurface();
        // Added before the top surface, so the empty ones lie between the two that hold triangles.
        for (int i = 0; i < emptyBefore; ++i)
            mesh.AddNewSurface();
        top = splitTop ? mesh.AddNewSurface() : main;
        for (int i = 0; i < 12; ++i)
            mesh.AddTriangle(v[f[i][0]], v[f[i][1]], v[f[i][2]], i >= 10 ? top : main);
    }
};

// The cap of 1000, far above the largest expected count of 18, turns a walk that misses its end
// into a failed comparison instead of an endless loop.
template <class I> std::size_t Count(I begin, I end)
{
    std::size_t n = 0;
    for (; begin != end && n < 1000; ++begin)
        ++n;
    return n;
}

// Collects the edges regardless of direction. Comparing the size of this set with the length of
// the walk shows whether an edge was visited twice, even if the second visit had its ends swapped.
template <class View>
std::set<std::pair<MStlPoint const*, MStlPoint const*>> UndirectedEdges(View const& view)
{
    std::set<std::pair<MStlPoint const*, MStlPoint const*>> out;
    for (auto it = view.BeginEdge(); it != view.EndEdge(); ++it)
    {
        // A named copy is needed: std::minmax returns references to its arguments, which must live
        // until insert has copied the pointers.
        Edge const e = *it;
        out.insert(std::minmax(e.first, e.second));
    }
    return out;
}

// Forward and reverse walks meet the same positions in opposite orders.
template <class I, class R> void ExpectReverseMatches(I begin, I end, R rbegin, R rend)
{
    std::vector<typename I::value_type> forward, backward;
    for (; begin != end && forward.size() < 1000; ++begin)
        forward.push_back(*begin);
    for (; rbegin != rend && backward.size() < 1000; ++rbegin)
        backward.push_back(*rbegin);
    // After the reversal one comparison checks length, membership and order together, so a
    // position skipped or repeated in either direction fails.
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(forward, backward);
}

// Postfix steps hand back the position before the step and move like the prefix ones.
template <class I> void ExpectPostfixSteps(I begin, I end)
{
    // Checked at compile time: an iterator type lacking default construction, equality or a proper
    // postfix step stops the build.
    static_assert(std::bidirectional_iterator<I>);
    // An empty range has no position to step from, so the helper returns here instead of moving
    // past the end.
    ASSERT_TRUE(begin != end);
    I it = begin;
    I const before = it++;
    EXPECT_TRUE(before == begin);
    I next = begin;
    ++next;
    EXPECT_TRUE(it == next);
    I const after = it--;
    EXPECT_TRUE(after == next);
    EXPECT_TRUE(it == begin);
}

} // namespace

TEST(HandleViews, EmptyFeatureAndSurfaceHaveNothing)
{
    MStlBase mesh;
    // The mesh has surfaces but no triangles, so a walk must find its end without meeting an
    // element.
    MStlSurface* empty = mesh.AddNewSurface();
    FeatureConst feature(mesh.GetMainFeature());
    SurfaceConst surface(empty);
    EXPECT_EQ(0u, feature.GetNumberOfTriangles());
    EXPECT_EQ(0u, feature.GetNumberOfVertices());
    EXPECT_TRUE(feature.BeginEdge() == feature.EndEdge());
    EXPECT_TRUE(feature.BeginTriangle() == feature.EndTriangle());
    EXPECT_EQ(0u, surface.GetNumberOfVertices());
    EXPECT_TRUE(surface.BeginEdge() == surface.EndEdge());
    EXPECT_TRUE(surface.BeginTriangle() == surface.EndTriangle());
    EXPECT_EQ(&mesh, TrevMesh::Utils::GetStl(surface));
    EXPECT_EQ(&mesh, TrevMesh::Utils::GetStl(feature));
    EXPECT_TRUE(FeatureConst() == FeatureConst());
    EXPECT_EQ(0u, FeatureConst().GetNumberOfTriangles()); // a view of no feature
    // Equality goes by the feature viewed and not by its contents: both views are empty here, yet
    // only one has a feature.
    EXPECT_FALSE(feature == FeatureConst());
}

TEST(HandleViews, ClosedCubeCountsEachVertexAndEdgeOnce)
{
    Cube cube(false);
    SurfaceConst surface(cube.top);
    FeatureConst feature(cube.mesh.GetMainFeature());
    EXPECT_EQ(8u, surface.GetNumberOfVertices());
    EXPECT_EQ(8u, feature.GetNumberOfVertices());
    EXPECT_EQ(12u, feature.GetNumberOfTriangles());
    // Twelve triangles have 36 sides, and on a closed cube two triangles share each edge, which
    // gives 18 edges: 12 cube edges and 6 diagonals.
    EXPECT_EQ(18u, Count(surface.BeginEdge(), surface.EndEdge()));
    EXPECT_EQ(18u, UndirectedEdges(surface).size());
    EXPECT_EQ(18u, Count(feature.BeginEdge(), feature.EndEdge()));
    EXPECT_EQ(12u, Count(feature.BeginTriangle(), feature.EndTriangle()));
    ExpectReverseMatches(feature.BeginVertex(), feature.EndVertex(), feature.RBeginVertex(),
                         feature.REndVertex());
    ExpectReverseMatches(surface.BeginEdge(), surface.EndEdge(), surface.RBeginEdge(), surface.REndEdge());
    ExpectReverseMatches(feature.BeginTriangle(), feature.EndTriangle(), feature.RBeginTriangle(),
                         feature.REndTriangle());
    ExpectReverseMatches(surface.BeginTriangle(), surface.EndTriangle(), surface.RBeginTriangle(),
                         surface.REndTriangle());
    ExpectPostfixSteps(surface.BeginVertex(), surface.EndVertex());
    ExpectPostfixSteps(feature.BeginEdge(), feature.EndEdge());
    ExpectPostfixSteps(feature.BeginTriangle(), feature.EndTriangle());
    // Corner v0 touches five triangles and has five edges, to v1, v2, v3, v4 and v5, so neither
    // walk around it is empty.
    Vertex const corner{cube.v[0]};
    ExpectPostfixSteps(surface.BeginVertex2Triangle(corner), surface.EndVertex2Triangle(corner));
    ExpectPostfixSteps(feature.BeginVertex2Edge(corner), feature.EndVertex2Edge(corner));
}

TEST(HandleViews, SplitSurfacesShareTheirBorderEdges)
{
    Cube cube(true);
    FeatureConst feature(cube.mesh.GetMainFeature());
    SurfaceConst main(cube.mesh.GetSurface(0));
    SurfaceConst top(cube.top);
    EXPECT_EQ(18u, Count(feature.BeginEdge(), feature.EndEdge()));
    // The ten triangles left have 30 sides. The four along the open top rim belong to one triangle
    // each and the other 26 pair up, so 4 + 13 = 17 edges. The top has 4 rim edges and a diagonal,
    // 5 in all. The sum is 22, and the feature counts the 4 shared rim edges once: 18.
    EXPECT_EQ(17u, Count(main.BeginEdge(), main.EndEdge()));
    EXPECT_EQ(5u, Count(top.BeginEdge(), top.EndEdge()));
    EXPECT_EQ(8u, feature.GetNumberOfVertices());
    // The side triangles reach up to the top corners, so the main surface still touches all eight
    // points.
    EXPECT_EQ(8u, main.GetNumberOfVertices());
    EXPECT_EQ(4u, top.GetNumberOfVertices());
    EXPECT_EQ(2u, top.GetNumberOfTriangles());
    EXPECT_EQ(12u, feature.GetNumberOfTriangles());
    ExpectReverseMatches(top.BeginVertex(), top.EndVertex(), top.RBeginVertex(), top.REndVertex());
    ExpectReverseMatches(feature.BeginEdge(), feature.EndEdge(), feature.RBeginEdge(), feature.REndEdge());
}

TEST(HandleViews, AFeatureWalkStepsOverEveryEmptySurface)
{
    Cube cube(true, 2); // main, two empty surfaces, top
    FeatureConst feature(cube.mesh.GetMainFeature());
    // After the tenth triangle of the first surface, Next raises _surface from 0 through 1 and 2
    // to 3 within one step. Backwards, Previous starts at 4, reads the top's tail at 3 and later
    // passes 2 and 1 to reach surface 0.
    EXPECT_EQ(12u, Count(feature.BeginTriangle(), feature.EndTriangle()));
    ExpectReverseMatches(feature.BeginTriangle(), feature.EndTriangle(), feature.RBeginTriangle(),
                         feature.REndTriangle());
}

// The ends of two surface views differ, as do their walks over corners and sides; a feature view's
// positions are told apart by the triangle alone.
TEST(HandleViews, SurfacePositionsBelongToTheirSurface)
{
    Cube cube(true);
    MStlSurface* empty = cube.mesh.AddNewSurface();
    SurfaceConst main(cube.mesh.GetSurface(0));
    SurfaceConst top(cube.top);
    SurfaceConst none(empty);
    // An end position has no triangle to tell it apart, so a surface iterator must also compare
    // its surface; ends of different views would otherwise be equal.
    EXPECT_FALSE(main.EndTriangle() == top.EndTriangle());
    EXPECT_FALSE(main.EndVertex() == top.EndVertex());
    EXPECT_FALSE(main.EndEdge() == none.EndEdge());
    // An empty surface begins at its own end, which is still not the end of another surface.
    EXPECT_FALSE(none.BeginTriangle() == top.EndTriangle());
    EXPECT_TRUE(top.EndTriangle() == SurfaceConst(cube.top).EndTriangle());
    EXPECT_TRUE(none.BeginEdge() == none.EndEdge());
    FeatureConst feature(cube.mesh.GetMainFeature());
    // Each feature view collects its own list of surfaces, so two separately made views agree only
    // because that list takes no part in the comparison.
    EXPECT_TRUE(feature.EndTriangle() == FeatureConst(cube.mesh.GetMainFeature()).EndTriangle());
    EXPECT_TRUE(feature.BeginVertex() == FeatureConst(cube.mesh.GetMainFeature()).BeginVertex());
}

TEST(HandleViews, AroundVertexAndEdge)
{
    Cube cube(true);
    FeatureConst feature(cube.mesh.GetMainFeature());
    SurfaceConst top(cube.top);
    Vertex const corner{cube.v[4]};
    // Corner v4 touches five triangles: two on the top, one on the y = 0 side and two on the x = 0
    // side.
    EXPECT_EQ(cube.v[4]->GetNumTriangles(),
              Count(feature.BeginVertex2Triangle(corner), feature.EndVertex2Triangle(corner)));
    EXPECT_EQ(2u, Count(top.BeginVertex2Triangle(corner), top.EndVertex2Triangle(corner)));
    Vertex const bottom{cube.v[0]};
    // A corner that the surface does not touch gives an empty range, although the mesh has
    // triangles around it.
    EXPECT_TRUE(top.BeginVertex2Triangle(bottom) == top.EndVertex2Triangle(bottom));
    ExpectReverseMatches(feature.BeginVertex2Triangle(corner), feature.EndVertex2Triangle(corner),
                         feature.RBeginVertex2Triangle(corner), feature.REndVertex2Triangle(corner));

    // Edges from v4: to v0, v3, v5, v6, v7 in the cube; within the top only v5, v6, v7.
    std::set<MStlPoint const*> ends;
    for (auto it = feature.BeginVertex2Edge(corner); it != feature.EndVertex2Edge(corner); ++it)
    {
        Edge const e = *it;
        // The corner asked about comes first in each edge, whichever way the triangle's side runs,
        // so the neighbour can be read from second.
        EXPECT_EQ(cube.v[4], e.first);
        // The insertion fails for a neighbour met before, which catches an edge reported once for
        // each of its two triangles.
        EXPECT_TRUE(ends.insert(e.second).second);
    }
    // v3 is a neighbour through the diagonal 3-4 of the x = 0 side. v1 is not, since the y = 0
    // side is cut along 0-5.
    EXPECT_EQ((std::set<MStlPoint const*>{cube.v[0], cube.v[3], cube.v[5], cube.v[6], cube.v[7]}), ends);
    EXPECT_EQ(3u, Count(top.BeginVertex2Edge(corner), top.EndVertex2Edge(corner)));
    ExpectReverseMatches(feature.BeginVertex2Edge(corner), feature.EndVertex2Edge(corner),
                         feature.RBeginVertex2Edge(corner), feature.REndVertex2Edge(corner));

    Edge const shared{cube.v[4], cube.v[5]}; // between the top and a side
    EXPECT_EQ(2u, Count(feature.BeginEdge2Triangle(shared), feature.EndEdge2Triangle(shared)));
    EXPECT_EQ(1u, Count(top.BeginEdge2Triangle(shared), top.EndEdge2Triangle(shared)));
    // A diagonal through the inside of the cube: both points exist, but no triangle has them both,
    // so the range is empty.
    Edge const none{cube.v[0], cube.v[6]};
    EXPECT_TRUE(feature.BeginEdge2Triangle(none) == feature.EndEdge2Triangle(none));
}

TEST(HandleViews, AFeatureViewHoldsItsSubFeaturesAndNothingAboveOrBeside)
{
    // The cube's top lies in a surface of a sub-feature, its front side in a surface of a sub-feature of
    // that; a sibling feature holds nothing of the cube.
    MStlBase mesh;
    long const c[8][3] = {{0, 0, 0},  {10, 0, 0},  {10, 10, 0},  {0, 10, 0},
                          {0, 0, 10}, {10, 0, 10}, {10, 10, 10}, {0, 10, 10}};
    MStlPoint* v[8];
    for (int i = 0; i < 8; ++i)
        v[i] = mesh.AddPoint(c[i][0], c[i][1], c[i][2], false);
    MStlFeature* upper = mesh.GetMainFeature()->AddNewFeature();
    // A grandchild of the main feature, so a view of upper finds these triangles only if it
    // descends more than its own surfaces.
    MStlFeature* front = upper->AddNewFeature();
    MStlFeature* sibling = mesh.GetMainFeature()->AddNewFeature();
    MStlSurface* top = upper->AddNewSurface();
    MStlSurface* side = front->AddNewSurface();
    int const f[12][3] = {{0, 2, 1}, {0, 3, 2}, {0, 1, 5}, {0, 5, 4}, {1, 2, 6}, {1, 6, 5},
                          {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}, {4, 5, 6}, {4, 6, 7}};
    // Rows 10 and 11 go to the top, rows 2 and 3 to the front, and the other eight stay in the
    // main surface, outside upper.
    for (int i = 0; i < 12; ++i)
        mesh.AddTriangle(v[f[i][0]], v[f[i][1]], v[f[i][2]],
                         i >= 10            ? top
                         : i == 2 || i == 3 ? side
                                            : mesh.GetMainSurface());
    // Expected counts for a view rooted at one feature; what names the row in a failure message.
    struct Row
    {
        char const* what;
        MStlFeature const* feature;
        std::size_t triangles, vertices, edges;
    };
    // For the top and front, 4 triangles have 12 sides, of which the two diagonals and v4-v5 are
    // shared, so 12 - 3 = 9 edges. The two squares have 8 corners less the 2 they share, which
    // leaves 6.
    Row const rows[] = {
        {"whole tree", mesh.GetMainFeature(), 12, 8, 18},
        {"top and front", upper, 4, 6, 9}, // two squares sharing the edge v4-v5
        {"front only", front, 2, 4, 5},
        {"sibling", sibling, 0, 0, 0},
    };
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.what);
        FeatureConst const view(row.feature);
        EXPECT_EQ(row.triangles, view.GetNumberOfTriangles());
        // The count recurses through the features while the walk uses the collected surfaces, so
        // the two results check each other.
        EXPECT_EQ(row.triangles, Count(view.BeginTriangle(), view.EndTriangle()));
        EXPECT_EQ(row.vertices, view.GetNumberOfVertices());
        EXPECT_EQ(row.edges, Count(view.BeginEdge(), view.EndEdge()));
        EXPECT_EQ(row.edges, UndirectedEdges(view).size());
        ExpectReverseMatches(view.BeginEdge(), view.EndEdge(), view.RBeginEdge(), view.REndEdge());
        ExpectReverseMatches(view.BeginVertex(), view.EndVertex(), view.RBeginVertex(), view.REndVertex());
    }
    // Around v4 within the upper feature: the two top triangles and the front one that holds v4.
    FeatureConst const view(upper);
    Vertex const corner{v[4]};
    // The two triangles of the x = 0 side touch v4 as well, but they lie in the main surface above
    // upper and must be left out.
    EXPECT_EQ(3u, Count(view.BeginVertex2Triangle(corner), view.EndVertex2Triangle(corner)));
    // v3 is missing because only those x = 0 triangles join it to v4.
    EXPECT_EQ(4u, Count(view.BeginVertex2Edge(corner), view.EndVertex2Edge(corner))); // to v0, v5, v6, v7
    upper->SetName("lid");
    // The view was made before the name was set, so it has to read the name from the feature at
    // the time of the call.
    EXPECT_EQ(view.GetName(), "lid");
    EXPECT_EQ(SurfaceConst(top).GetName(), std::string(top->GetName()));
    EXPECT_EQ(SurfaceConst().GetName(), "");
}

TEST(HandleViews, DependencySlotsArePerTypeAndProcessWide)
{
    // Empty local types are enough, because the slot is keyed by type alone and nothing is stored
    // in it here.
    struct A
    {
    };
    struct B
    {
    };
    MStlBase one, two;
    // The numbers are compared with each other and not with fixed values, so other types that
    // already hold slots in the process do not matter.
    EXPECT_EQ(GetDepTypeIndex<A>(&one), GetDepTypeIndex<A>(&two));
    EXPECT_NE(GetDepTypeIndex<A>(&one), GetDepTypeIndex<B>(&one));
    EXPECT_EQ(nullptr, ConstantsInvalid<>::INVALID_VERTEX.point);
}

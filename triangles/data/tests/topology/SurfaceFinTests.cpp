/*
 * Checks how stretches of a surface border are measured, widened, compared and split into fins,
 * where a fin is a run of border facing one and the same neighbour, or none. Points go into a mesh
 * first, then into contours built by hand or derived from the triangles of a surface. A stretch is
 * a begin and an end position, each a border point with a stepped flag, and the end lies one point
 * past the last point covered. Lengths are sums of whole-number segments, so the expected values
 * are exact.
 */
#include "TopologyTestSupport.h"

#include "triangles/data/topology/MStlSurfaceFin.h"

using namespace TopologyTest;

TEST(ContourLength, SumsTruncatedSegments)
{
    MStlBase mesh;
    MStlSurfaceBorderContour c(&mesh);
    for (Corner const& p : std::vector<Corner>{{0, 0, 0}, {3, 4, 0}, {3, 4, 12}})
        c.InsertPointAtEnd(mesh.GetPointList().AddPoint(p[0], p[1], p[2], true));
    // Open, the sides are 5 and 12; closing adds the way back from (3,4,12) to the origin, which
    // is 13 and gives 30.
    c.SetIsClosed(false);
    EXPECT_EQ(ContourLength(&c), 17);
    c.SetIsClosed(true);
    EXPECT_EQ(ContourLength(&c), 30);
    // The full length is 4.24, so truncating only the total would give 4 rather than 3.
    MStlSurfaceBorderContour diagonal(&mesh);
    for (long i = 0; i < 4; ++i)
        diagonal.InsertPointAtEnd(mesh.GetPointList().AddPoint(i, i, 100, true));
    diagonal.SetIsClosed(false);
    EXPECT_EQ(ContourLength(&diagonal), 3); // three segments of 1.41 each count 1
    MStlSurfaceSubContour whole(c.GetFirstPoint(), c.GetFirstPoint());
    EXPECT_TRUE(whole.IsCyclic());
    EXPECT_EQ(whole.ComputeLength(), 30);
    MOperatorContourLength op;
    // Begin and end name the same point; unstepped to stepped means one full lap, not an empty
    // walk, so the closing segment is counted too.
    ForEachSegmentCyclic({c.GetFirstPoint(), false}, {c.GetFirstPoint(), true}, op);
    EXPECT_EQ(op.m_sum, 30);
    // The end is one past the last point, so this stretch covers the first point alone and has
    // length 0. Asking for 0 more adds nothing, while asking for 1 takes the whole first segment
    // of 5.
    MStlSurfaceSubContour part({c.GetFirstPoint(), false}, {c.GetFirstPoint()->GetNext(), true});
    part.ExtendEnd(0);
    EXPECT_EQ(part.ComputeLength(), 0);
    part.ExtendEnd(1);
    EXPECT_EQ(part.ComputeLength(), 5);
}

TEST(Fins, SquareWithTwoNeighboursHasThreeFins)
{
    MStlBase mesh;
    auto p = AddMesh(mesh, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {5, -10, 0}, {20, 5, 0}},
                     {{0, 1, 2}, {0, 2, 3}});
    MStlSurface* a = mesh.GetSurface(0);
    // Both added triangles run along the shared edge against the square's direction, which keeps
    // the orientation consistent across it. They go to surfaces 1 and 2, which are looked up only
    // afterwards.
    mesh.AddTriangle(p[1], p[0], p[4], 1ul); // below the bottom edge
    mesh.AddTriangle(p[2], p[1], p[5], 2ul); // right of the right edge
    MStlSurface* b = mesh.GetSurface(1);
    MStlSurface* c = mesh.GetSurface(2);
    mesh.ValidateSurfaceBorders(true);
    // The border of 40 splits where the neighbour changes: 10 along b, 10 along c, and the top and
    // left sides together as one fin of 20 with no neighbour.
    MStlContainerBorderFin all(&a->GetBorder());
    EXPECT_EQ(all.size(), 3u);
    MStlContainerSurfaceFinCommon withB(a, b);
    // Stops the test here if the container is empty, since the next lines index its first element.
    ASSERT_EQ(withB.size(), 1u);
    EXPECT_EQ(withB[0].ComputeLength(), 10);
    EXPECT_EQ(withB[0].GetBackwardSurface(), b);
    EXPECT_EQ(withB[0].GetBackwardFin().GetForwardSurface(), b);
    MStlContainerSurfaceFinCommon withC(a, c);
    EXPECT_EQ(withC.size(), 1u);
    // A null second surface selects the stretches that have no neighbour.
    MStlContainerSurfaceFinCommon open(a, nullptr);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].ComputeLength(), 20);
    open.Set(a, nullptr); // appends
    EXPECT_EQ(open.size(), 2u);
}

TEST(Fins, ContourWithOneNeighbourIsOneCyclicFin)
{
    MStlBase mesh;
    auto p = AddMesh(mesh, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, {{0, 1, 2}});
    // The comma expression updates the surface before its border is asked for the first contour.
    MStlSurfaceBorderContour* contour =
        (mesh.GetSurface(0)->UpdateSurface(false), mesh.GetSurface(0)->GetBorder().GetFirstContour());
    ASSERT_NE(contour, nullptr);
    int n = 0;
    // A cyclic fin begins and ends at the same place, yet Begin must differ from End or the loop
    // would not run at all. The bound of 10 keeps a failing iterator from looping forever.
    for (auto it = MStlIteratorContourFin::Begin(contour);
         it != MStlIteratorContourFin::End(contour) && n < 10; ++it)
    {
        EXPECT_TRUE(it->IsCyclic());
        ++n;
    }
    EXPECT_EQ(n, 1);
    (void)p;
}

namespace
{
// A closed rectangle contour (0,0) (10,0) (10,20) (0,20): sides of 10, 20, 10 and 20.
struct Rectangle
{
    MStlBase mesh;
    // Declared after the mesh because it is built with the mesh's address; members are constructed
    // in declaration order and destroyed in reverse.
    MStlSurfaceBorderContour contour{&mesh};
    std::vector<MStlSurfaceBorderPoint*> p;
    Rectangle()
    {
        for (Corner const& c : std::vector<Corner>{{0, 0, 0}, {10, 0, 0}, {10, 20, 0}, {0, 20, 0}})
            p.push_back(contour.InsertPointAtEnd(mesh.GetPointList().AddPoint(c[0], c[1], c[2], true)));
        contour.SetIsClosed(true);
    }
};
} // namespace

// Widening a stretch takes whole segments until the length asked for is reached, toward the end, the begin
// or both; the stretch becomes the whole contour when its ends meet.
TEST(SubContours, ExtendTakesWholeSegmentsUntilTheLengthIsReached)
{
    Rectangle r;
    // Returns a fresh stretch on each call, so widening one leaves the others at 20.
    auto side = [&r] { return MStlSurfaceSubContour(r.p[1], r.p[2]); }; // the side of 20
    EXPECT_EQ(side().ComputeLength(), 20);
    EXPECT_FALSE(side().IsCyclic());

    MStlSurfaceSubContour end = side();
    end.ExtendEnd(15); // 10 is not enough: 10 + 20
    EXPECT_EQ(end.ComputeLength(), 50);
    EXPECT_FALSE(end.IsCyclic());
    end.ExtendEnd(1); // the ends meet
    EXPECT_TRUE(end.IsCyclic());
    EXPECT_EQ(end.ComputeLength(), 60);
    MStlSurfaceSubContour const whole = end;
    end.ExtendEnd(100);
    end.ExtendBegin(100);
    EXPECT_TRUE(end == whole);

    MStlSurfaceSubContour begin = side();
    // The segment before p[1] is 10 long and is taken whole, although only 5 was asked for: 20 +
    // 10 = 30. Zero and negative requests then change nothing.
    begin.ExtendBegin(5);
    EXPECT_EQ(begin.Begin().m_point, r.p[0]);
    EXPECT_EQ(begin.ComputeLength(), 30);
    begin.ExtendBegin(0);
    begin.ExtendBegin(-4);
    EXPECT_EQ(begin.ComputeLength(), 30);

    MStlSurfaceSubContour both = side();
    // Each end grows by at least 1, so 10 is added on both sides. The last point covered is p[3],
    // hence the end names p[0], the same point as the begin, without the stretch being cyclic: the
    // side from p[3] to p[0] is still left out.
    both.Extend(1);
    EXPECT_EQ(both.Begin().m_point, r.p[0]);
    EXPECT_EQ(both.End().m_point, r.p[0]);
    EXPECT_EQ(both.ComputeLength(), 40);
    both.DecrementBegin(); // begin and end on one point of a closed contour: the whole contour
    EXPECT_TRUE(both.IsCyclic());

    MStlSurfaceSubContour const ring(&r.contour);
    EXPECT_TRUE(ring.IsCyclic());
    EXPECT_EQ(ring.ComputeLength(), 60);
}

// A stretch between two mesh points of a border, and the comparisons of stretches.
TEST(SubContours, BetweenMeshPointsOfABorderAndTheirComparisons)
{
    MStlBase mesh;
    auto p = AddMesh(mesh, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {{0, 1, 2}, {0, 2, 3}});
    MStlSurface* a = mesh.GetSurface(0);
    mesh.ValidateSurfaceBorders(true);
    MStlSurfaceBorder const* border = &a->GetBorder();
    // Follows the border's direction from p[0] over p[1] to p[2], two sides of 10.
    MStlSurfaceSubContour const half(p[0], p[2], border);
    EXPECT_FALSE(half.IsCyclic());
    EXPECT_EQ(half.ComputeLength(), 20);
    EXPECT_EQ(half.GetForwardSurface(), a);
    EXPECT_TRUE(half.IsValid());
    MStlSurfaceSubContour const around(p[1], p[1], border);
    EXPECT_TRUE(around.IsCyclic());
    EXPECT_EQ(around.ComputeLength(), 40);

    // The same stretch made from the border's points: other stepped flags, the same mesh points.
    MStlSurfaceSubContour const same(half.Begin().m_point, half.End().m_point->GetPrevious());
    // Equality also looks at the stepped flags, so stretches over identical points can differ;
    // SameStlPoints ignores the flags. The constructor takes the last point itself, which is why
    // the end was moved back by one.
    EXPECT_TRUE(same != half);
    EXPECT_TRUE(same.SameStlPoints(half));
    EXPECT_FALSE(around.SameStlPoints(half));

    Rectangle other;
    // Begin and end lie on different contours, so no walk leads from one to the other.
    MStlSurfaceSubContour const across(half.Begin(), {other.p[0], true});
    EXPECT_FALSE(across.IsValid());
    MStlSurfaceSubContour const empty;
    EXPECT_TRUE(empty.IsNull());
    EXPECT_TRUE(empty.IsValid());
}

// The fin iterator walks back over the fins it walked forward; fins never change their extent.
TEST(Fins, IteratorWalksBackOverTheSameFins)
{
    MStlBase mesh;
    auto p = AddMesh(mesh, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {5, -10, 0}, {20, 5, 0}},
                     {{0, 1, 2}, {0, 2, 3}});
    mesh.AddTriangle(p[1], p[0], p[4], 1ul);
    mesh.AddTriangle(p[2], p[1], p[5], 2ul);
    mesh.ValidateSurfaceBorders(true);
    MStlSurfaceBorderContour* contour = mesh.GetSurface(0)->GetBorder().GetFirstContour();
    ASSERT_NE(contour, nullptr);
    std::vector<MStlSurfaceFin> forward;
    auto it = MStlIteratorContourFin::Begin(contour);
    for (; it != MStlIteratorContourFin::End(contour) && forward.size() < 10;)
    {
        MStlIteratorContourFin old = it++;
        forward.push_back(*old);
    }
    ASSERT_EQ(forward.size(), 3u);
    EXPECT_EQ(forward[0].ComputeLength() + forward[1].ComputeLength() + forward[2].ComputeLength(), 40);
    // Starts from the end position, so the first step back must give the last fin. The test and
    // decrement in one expression let the unsigned index reach 0 without wrapping.
    for (std::size_t k = forward.size(); k-- > 0;)
    {
        MStlIteratorContourFin before = it--;
        EXPECT_TRUE(it->SameStlPoints(forward[k])) << k;
        EXPECT_FALSE(before == it);
    }
    // A fin's extent follows from its neighbour, so the widening calls that work on a plain
    // stretch leave it unchanged.
    MStlSurfaceFin fin = forward[0];
    fin.Extend(100);
    fin.ExtendEnd(100);
    fin.ExtendBegin(100);
    EXPECT_TRUE(fin == forward[0]);
}

// Each segment is truncated before the sum (three segments of 1.73 make 3); a whole-contour stretch made
// from one mesh point ends stepped, one made from one border point begins stepped and ends unstepped.
TEST(SubContours, TruncatedSegmentsAndTheEndsOfWholeContourStretches)
{
    MStlBase mesh;
    MStlSurfaceBorderContour steps(&mesh);
    for (long i = 0; i < 4; ++i)
        steps.InsertPointAtEnd(mesh.GetPointList().AddPoint(i, i, i, true));
    steps.SetIsClosed(false);
    // Rounding to nearest would count each 1.73 as 2 and give 6; truncating only the total of 5.19
    // would give 5.
    EXPECT_EQ(ContourLength(&steps), 3);

    auto p = AddMesh(mesh, {{0, 0, 100}, {10, 0, 100}, {10, 10, 100}}, {{0, 1, 2}});
    MStlSurface* a = mesh.GetSurface(0);
    a->UpdateSurface(false);
    MStlSurfaceBorder const* border = &a->GetBorder();
    MStlSurfaceBorderContour* contour = border->GetFirstContour();
    ASSERT_NE(contour, nullptr);
    // Taking the contour's own first point makes the stretch start where the one built from the
    // whole contour starts, which the equality below depends on.
    MStlPoint* first = contour->GetFirstPoint()->GetStlPoint();
    MStlSurfaceSubContour const fromPoints(first, first, border);
    ASSERT_TRUE(fromPoints.IsCyclic());
    EXPECT_FALSE(fromPoints.Begin().m_stepped);
    EXPECT_TRUE(fromPoints.End().m_stepped);
    EXPECT_TRUE(fromPoints == MStlSurfaceSubContour(contour));
    MStlSurfaceSubContour const fromBorderPoints(contour->GetFirstPoint(), contour->GetFirstPoint());
    ASSERT_TRUE(fromBorderPoints.IsCyclic());
    EXPECT_TRUE(fromBorderPoints.Begin().m_stepped);
    EXPECT_FALSE(fromBorderPoints.End().m_stepped);
    (void)p;

    // On an open contour the ends meeting make no whole-contour stretch; a begin moved back is unstepped.
    MStlSurfaceBorderContour open(&mesh);
    std::vector<MStlSurfaceBorderPoint*> q;
    for (long x : {0L, 10L, 20L})
        q.push_back(open.InsertPointAtEnd(mesh.GetPointList().AddPoint(x, 50, 0, true)));
    open.SetIsClosed(false);
    // Covers all three points. Next after the last point leads back to q[0] even though the
    // contour is open, so the end names q[0].
    MStlSurfaceSubContour grown(q[0], q[2]);
    ASSERT_EQ(grown.End().m_point, q[0]);
    grown.IncrementEnd();
    EXPECT_FALSE(grown.IsCyclic());
    MStlSurfaceSubContour back(q[1], q[2]);
    back.DecrementBegin();
    EXPECT_EQ(back.Begin().m_point, q[0]);
    EXPECT_FALSE(back.Begin().m_stepped);
}

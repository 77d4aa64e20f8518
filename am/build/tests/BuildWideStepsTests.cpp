// Footprint, raft, brim, skirt and support of a processed project.

#include "BuildTestSupport.h"

#include "am/build/OperatorProcessing.h"

#include "am/common/properties/PersistentProperties.h"
#include "slices/slicedata/M2DSliceConversionUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

using namespace FDMProcessing;
using namespace BuildTest;

namespace
{
// Extent in millimetres of the points added. It starts inverted, so the first point sets all four
// limits. A box without points stays inverted, and its huge negative width fails the size checks.
struct Box
{
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    // Takes internal units, as stored in slices, and converts them here so that callers compare in
    // millimetres.
    void Add(std::int64_t x, std::int64_t y)
    {
        minX = std::min(minX, ToMm(x));
        maxX = std::max(maxX, ToMm(x));
        minY = std::min(minY, ToMm(y));
        maxY = std::max(maxY, ToMm(y));
    }
};

// Measures the end points of the vectors, which are the paths' centre lines. The width of the
// printed wire is not included.
Box VectorBox(M2DSlice const& slice)
{
    Box box;
    for (M2DSliceVectorBlock const* b = slice.GetVectors().GetFirstBlock(); b; b = b->next)
        for (M2DSliceVector const& v : *b)
        {
            box.Add(v.x1, v.y1);
            box.Add(v.x2, v.y2);
        }
    return box;
}

/// Whether (x, y) mm lies inside the contours (even-odd rule).
bool Covers(M2DSliceContourLayer const& layer, double x, double y)
{
    // Flips at each edge crossed to the right of the point. For a 0..20 square and the point (5,
    // 5), just the edge at x = 20 flips it, giving true. A point under two overlapping contours
    // flips twice and counts as outside, so overlaps must have been united.
    bool inside = false;
    for (M2DSliceContour const* c = layer.GetFirstContour(); c; c = c->GetNextContour())
    {
        M2DSliceContourPoint const* p = c->GetFirstPoint();
        // The last point also reads its next, so the points must form a ring in which the last
        // leads back to the first.
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
        {
            // Comparing both ends with y by the same strict test counts a shared corner once and
            // skips horizontal edges, so the division by y1 - y0 never meets zero.
            double const x0 = ToMm(p->x), y0 = ToMm(p->y), x1 = ToMm(p->next->x), y1 = ToMm(p->next->y);
            if ((y0 > y) != (y1 > y) && x < x0 + (y - y0) * (x1 - x0) / (y1 - y0))
                inside = !inside;
        }
    }
    return inside;
}

// The outline counterpart of VectorBox, used for footprints, which are kept as contours and not as
// vectors.
Box ContourBox(M2DSliceContourLayer const& layer)
{
    Box box;
    for (M2DSliceContour const* c = layer.GetFirstContour(); c; c = c->GetNextContour())
    {
        M2DSliceContourPoint const* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            box.Add(p->x, p->y);
    }
    return box;
}

// Outer contours and holes both count, so a frame gives two.
std::size_t CountContours(M2DSliceContourLayer const& layer)
{
    std::size_t n = 0;
    for (M2DSliceContour const* c = layer.GetFirstContour(); c; c = c->GetNextContour())
        ++n;
    return n;
}

// Signed area by trapezoids, positive for a clockwise loop. For a 20 mm square the sides add 0,
// the top adds 20 x (20 + 20) / 2 = 400 and the bottom at y = 0 adds 0. Several loops in one block
// are summed with their signs.
double LoopArea(M2DSliceVectorBlock const& block)
{
    double s = 0;
    for (M2DSliceVector const& v : block)
        s += double(v.x2 - v.x1) * double(v.y1 + v.y2) * 0.5;
    return s;
}

// The processor keeps a pointer to the project, so the project must outlive it. The tests often
// use the returned object for a single call, and results are read back from the project.
OperatorProcessing Processor(BuildProject& project)
{
    OperatorProcessing op;
    op.SetProject(&project);
    return op;
}

// A 20 mm square at the origin, 2 mm high, so ten layers with the first at 0.2 mm. The project and
// the instance each have a strategy: the tests set raft, brim and skirt on the project's and
// per-part support on the instance's.
BuildProject CubeProject()
{
    BuildProject project;
    project.m_strategy = Strategy();
    project.m_instances.push_back(Instance(Block(0, 0, 20, 2.0)));
    return project;
}

/// A project of one part of the given slices with a brim of two rings.
BuildProject TwoRingBrimProject(boost::shared_ptr<M2DSliceStack> slices)
{
    BuildProject project;
    project.m_strategy = Strategy();
    project.m_instances.push_back(Instance(std::move(slices)));
    project.m_strategy.SupportAndRaft.Brim.Enabled = true;
    // With 0.4 mm wires the two rings lie 0.4 and 0.8 mm outside the part.
    project.m_strategy.SupportAndRaft.Brim.Contours = 2;
    return project;
}

/// A project whose strategy asks for support.
BuildProject SupportedProject()
{
    BuildProject project;
    project.m_strategy = Strategy();
    // Set on the project's strategy, which governs support over the whole build. The instances
    // added later keep their own strategies.
    project.m_strategy.SupportAndRaft.Support.Enabled = true;
    return project;
}

/// Processes the project with its support made over the whole build, or per part.
bool OperateWithGlobalSupport(BuildProject& project, bool global = true)
{
    OperatorProcessing op = Processor(project);
    OperatorProcessing::Options options;
    // Options have to be handed over before Operate, since this one decides whether support lands
    // in the project or in the single instances.
    options.m_globalSupport = global;
    op.SetOptions(options);
    return op.Operate(nullptr);
}

TEST(LowestSlice, HoldsEveryFirstLayerAtTheLowestZ)
{
    BuildProject project;
    project.m_instances.push_back(Instance(Block(0, 0, 10, 0.4)));
    // The second part starts at 5 mm, yet its first layer belongs to the footprint. Each part
    // gives its own lowest layer, and the result takes the smallest Z among them, here 0.2 mm.
    project.m_instances.push_back(Instance(Stack(
        0.2, 2, [](int) { return std::vector<Poly>{Rect(30, 0, 40, 10)}; }, 5.0)));
    Processor(project)._CreateLowestSlice();
    EXPECT_EQ(project.m_lowestSlice->GetZArea().z, Mm(0.2));
    EXPECT_EQ(CountContours(project.m_lowestSlice->GetBorder()), 2u);

    BuildProject overlapping;
    overlapping.m_instances.push_back(Instance(Block(0, 0, 10, 0.4)));
    overlapping.m_instances.push_back(Instance(Block(5, 5, 10, 0.4)));
    // The two blocks overlap between 5 and 10 mm and unite to one contour. The separate support
    // outline makes the second, and its 0.1 mm becomes the Z of the slice.
    overlapping.m_instances[1].m_slicesSupport = Stack(
        0.2, 1, [](int) { return std::vector<Poly>{Rect(40, 0, 50, 5)}; }, 0.1);
    Processor(overlapping)._CreateLowestSlice();
    EXPECT_EQ(overlapping.m_lowestSlice->GetZArea().z, Mm(0.1));
    EXPECT_EQ(CountContours(overlapping.m_lowestSlice->GetBorder()), 2u);
    // The lowest part height ignores support: it stays at 0.2 mm although the footprint slice lies
    // at 0.1 mm.
    EXPECT_EQ(Processor(overlapping)._GetLowestPartHeight(), Mm(0.2));

    // The build-wide support's first layer counts as well, below the parts.
    BuildProject global;
    global.m_instances.push_back(Instance(Block(0, 0, 10, 0.4)));
    global.m_globalSupportToolpath = Stack(
        0.2, 1, [](int) { return std::vector<Poly>{Rect(60, 0, 70, 10)}; }, 0.1);
    Processor(global)._CreateLowestSlice();
    EXPECT_EQ(global.m_lowestSlice->GetZArea().z, Mm(0.1));
    EXPECT_EQ(CountContours(global.m_lowestSlice->GetBorder()), 2u);

    BuildProject empty;
    Processor(empty)._CreateLowestSlice();
    // Without parts a slice is still created. Its Z remains at the largest 64-bit value, the start
    // of a search for a minimum that met no layer, so that Z is no real height.
    ASSERT_TRUE(empty.m_lowestSlice);
    EXPECT_EQ(empty.m_lowestSlice->GetZArea().z, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(CountContours(empty.m_lowestSlice->GetBorder()), 0u);
}

TEST(LowestSlice, MergesOnlyOverlappingEntries)
{
    // Makes a slice with one contour at the given height, so each entry below differs in place and
    // in Z.
    auto slice = [](Poly const& p, double z) {
        boost::shared_ptr<M2DSlice> s(new M2DSlice(Mm(z)));
        AddPolys(*s->GetBorderUpdate(), {p});
        return s;
    };
    std::vector<std::pair<std::uint64_t, boost::shared_ptr<M2DSlice>>> entries{
        {0, slice(Rect(0, 0, 10, 10), 0.2)},
        {1, slice(Rect(30, 0, 40, 10), 0.4)},
        {2, slice(Rect(5, 5, 15, 15), 0.6)}};
    BuildProject project;
    // Held before the call because the vector is changed in place. Comparing the pointers later
    // shows that the entry without an overlap was passed on and not rebuilt.
    boost::shared_ptr<M2DSlice> middle = entries[1].second;
    // Entries 0 and 2 share the square from 5 to 10 mm. They become one entry with the number and
    // the Z of the earlier one, and the result is true because something merged.
    EXPECT_TRUE(Processor(project)._FindContoursIntersections(entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first, 0u);
    EXPECT_EQ(entries[0].second->GetZArea().z, Mm(0.2));
    Box const united = ContourBox(entries[0].second->GetBorder());
    EXPECT_DOUBLE_EQ(united.maxX, 15.0);
    EXPECT_EQ(entries[1].second, middle);
    // A single entry has no partner, so the list stays and the result is false.
    std::vector<std::pair<std::uint64_t, boost::shared_ptr<M2DSlice>>> one{{0, middle}};
    EXPECT_FALSE(Processor(project)._FindContoursIntersections(one));

    // Every entry is tested against the later ones: the second and the fourth merge at the second's Z,
    // the first and the third stay as they were.
    std::vector<std::pair<std::uint64_t, boost::shared_ptr<M2DSlice>>> later{
        {0, slice(Rect(0, 0, 10, 10), 0.2)},
        {1, slice(Rect(30, 0, 40, 10), 0.4)},
        {2, slice(Rect(60, 0, 70, 10), 0.6)},
        {3, slice(Rect(35, 5, 50, 15), 0.8)}};
    // Entries 1 and 3 overlap in X from 35 to 40 mm, so their union runs from 30 to 50 mm. These
    // two pointers belong to the entries that must come through untouched.
    boost::shared_ptr<M2DSlice> const first = later[0].second, third = later[2].second;
    EXPECT_TRUE(Processor(project)._FindContoursIntersections(later));
    ASSERT_EQ(later.size(), 3u);
    EXPECT_EQ(later[0].second, first);
    EXPECT_EQ(later[1].first, 1u);
    EXPECT_EQ(later[1].second->GetZArea().z, Mm(0.4));
    Box const merged = ContourBox(later[1].second->GetBorder());
    EXPECT_DOUBLE_EQ(merged.minX, 30.0);
    EXPECT_DOUBLE_EQ(merged.maxX, 50.0);
    EXPECT_EQ(later[2].second, third);
}

// A raft is stacked downwards from the part's first layer, and its stack is listed from the base
// up.
TEST(Raft, LayersFollowTheWorkedExample)
{
    BuildProject project = CubeProject();
    auto& raft = project.m_strategy.SupportAndRaft.Raft;
    raft.Enabled = true;
    raft.NumFollowing = 3;
    raft.Following.Thickness = Mm(0.3);
    raft.ExtraToPart = Mm(0.1);
    raft.Base.Extension = Mm(2);
    raft.Following.Extension = Mm(1);
    // Nozzle indices count from 1 and print heads from 0, so the base goes to head 1 while the
    // following layers stay on head 0.
    raft.Base.Extrusion.NozzleIndex = 2;
    ASSERT_TRUE(Processor(project).Operate(nullptr));
    ASSERT_TRUE(project.m_raftStack);
    M2DSliceStack const& stack = *project.m_raftStack;
    ASSERT_EQ(stack.GetNumSlices(), 4u);
    // The part's first layer is at 0.2 mm. Taking off one 0.2 mm layer and the 0.1 mm gap puts the
    // top raft layer at -0.1 mm. Three following layers of 0.3 mm then put the base at -0.1 - 0.9
    // = -1.0 mm.
    double const expected[] = {-1.0, -0.7, -0.4, -0.1};
    for (unsigned long i = 0; i < 4; ++i)
    {
        EXPECT_EQ(stack.GetSliceZPosition(i), Mm(expected[i])) << i;
        EXPECT_GT(CountBlocks(*stack.GetSlice(i)), 0u) << i;
        std::int64_t const head = i == 0 ? 1 : 0;
        for (M2DSliceVectorBlock const* b = stack.GetSlice(i)->GetVectors().GetFirstBlock(); b; b = b->next)
            EXPECT_EQ(b->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexPrintHead), head);
    }
    // The 20 mm cube grows by 2 mm on each side for the base and by 1 mm for the following layers.
    // The tolerance is a little over one 0.4 mm wire, since the filling's centre lines may stop
    // short of the outline.
    Box const base = VectorBox(*stack.GetSlice(0));
    EXPECT_NEAR(base.minX, -2.0, 0.45);
    EXPECT_NEAR(base.maxX, 22.0, 0.45);
    Box const following = VectorBox(*stack.GetSlice(3));
    EXPECT_NEAR(following.minX, -1.0, 0.45);
    // The property marks the stack as a raft. The lookup gives a pointer, so it is checked before
    // it is read.
    bool const* isRaft = stack.GetProperties()->GetProperty<bool>("FDMProject.IsRaft");
    ASSERT_NE(isRaft, nullptr);
    EXPECT_TRUE(*isRaft);
}

TEST(Raft, NoFollowingLayersAndOtherAdhesion)
{
    BuildProject project = CubeProject();
    project.m_strategy.SupportAndRaft.Raft.Enabled = true;
    ASSERT_TRUE(Processor(project).Operate(nullptr));
    // With no following layers and no gap set, the base alone remains and its Z is 0, directly
    // below the first part layer.
    ASSERT_EQ(project.m_raftStack->GetNumSlices(), 1u);
    EXPECT_EQ(project.m_raftStack->GetSliceZPosition(0), Mm(0.2) - Mm(0.2));

    // Raft and brim exclude each other. With both switched on neither is made, and Operate still
    // succeeds.
    BuildProject both = CubeProject();
    both.m_strategy.SupportAndRaft.Raft.Enabled = true;
    both.m_strategy.SupportAndRaft.Brim.Enabled = true;
    ASSERT_TRUE(Processor(both).Operate(nullptr));
    EXPECT_FALSE(both.m_raftStack);
    EXPECT_FALSE(both.m_brimSlice);

    BuildProject none = CubeProject();
    // The same pointer must come back, so an empty replacement stack would fail as well.
    boost::shared_ptr<M2DSliceStack> const earlier(new M2DSliceStack());
    none.m_raftStack = earlier;
    ASSERT_TRUE(Processor(none).Operate(nullptr));
    EXPECT_EQ(none.m_raftStack, earlier) << "without a raft the project's raft stack stays";
}

// Each raft layer is filled with lines at its own distance: a following layer at 1 mm holds about twice the
// length of lines per area of a base at 2 mm.
TEST(Raft, EachLayerIsFilledAtItsOwnLineDistance)
{
    BuildProject project = CubeProject();
    auto& raft = project.m_strategy.SupportAndRaft.Raft;
    raft.Enabled = true;
    raft.NumFollowing = 1;
    raft.Following.Thickness = Mm(0.3);
    raft.Base.Extension = Mm(2);
    raft.Following.Extension = Mm(1);
    // The distances differ by a factor of two, while the extensions make the layers 24 and 22 mm
    // wide. Comparing the raw lengths would mix both effects, hence the division by area further
    // down.
    raft.Base.LineDistance = Mm(2);
    raft.Following.LineDistance = Mm(1);
    ASSERT_TRUE(Processor(project).Operate(nullptr));
    ASSERT_TRUE(project.m_raftStack);
    ASSERT_EQ(project.m_raftStack->GetNumSlices(), 2u);
    auto length = [](M2DSlice const& slice) {
        double mm = 0;
        for (M2DSliceVectorBlock const* b = slice.GetVectors().GetFirstBlock(); b; b = b->next)
            for (M2DSliceVector const& v : *b)
                mm += ToMm(std::int64_t(std::hypot(double(v.x2 - v.x1), double(v.y2 - v.y1))));
        return mm;
    };
    double const base = length(*project.m_raftStack->GetSlice(0)) / (24.0 * 24.0);
    // Stops here when the base has no lines, because its value is the divisor below.
    ASSERT_GT(base, 0);
    // Half the distance means twice the lines per area. The tolerance of 0.3 leaves room for the
    // lines along the edges, which do not scale with the distance.
    EXPECT_NEAR(length(*project.m_raftStack->GetSlice(1)) / (22.0 * 22.0) / base, 2.0, 0.3);
}

TEST(Brim, ClockwiseLoopsOneWireWidthApartAroundTheFootprint)
{
    BuildProject project = CubeProject();
    project.m_strategy.SupportAndRaft.Brim.Enabled = true;
    project.m_strategy.SupportAndRaft.Brim.Contours = 2;
    project.m_strategy.SupportAndRaft.Brim.Extrusion.NozzleIndex = 2;
    ASSERT_TRUE(Processor(project).Operate(nullptr));
    ASSERT_TRUE(project.m_brimSlice);
    M2DSlice const& brim = *project.m_brimSlice;
    // The brim is printed with the part's first layer, so it shares that Z.
    EXPECT_EQ(brim.GetZArea().z, Mm(0.2));
    ASSERT_EQ(CountBlocks(brim), 2u);
    std::vector<double> sides;
    for (M2DSliceVectorBlock const* b = brim.GetVectors().GetFirstBlock(); b; b = b->next)
    {
        EXPECT_GT(LoopArea(*b), 0.0) << "clockwise";
        // The last vector must end exactly where the first begins. Otherwise the ring would be
        // printed with a gap.
        EXPECT_EQ(b->back().x2, b->front().x1);
        EXPECT_EQ(b->back().y2, b->front().y1);
        EXPECT_EQ(b->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexPrintHead), 1);
        // VectorBox measures a whole slice, so one ring is copied into a slice of its own. The
        // inner braces end the update object before the slice is read.
        M2DSlice one;
        {
            auto update = one.GetVectorsUpdate();
            M2DSliceVectorBlock* copy = (*update).AddNewBlock();
            // Copies the vectors through the base class and leaves the new block's own place in
            // its list alone.
            static_cast<std::vector<M2DSliceVector>&>(*copy) = *b;
        }
        Box const box = VectorBox(one);
        sides.push_back(box.maxX - box.minX);
    }
    // The outermost ring comes first.
    ASSERT_EQ(sides.size(), 2u);
    // The order is checked before sorting, since the sort that eases the size checks destroys it.
    EXPECT_GT(sides[0], sides[1]);
    std::sort(sides.begin(), sides.end());
    // Each ring adds one wire width per side: 20 + 2 x 0.4 = 20.8 mm for the inner and 20 + 4 x
    // 0.4 = 21.6 mm for the outer.
    EXPECT_NEAR(sides[0], 20.8, 1e-3);
    EXPECT_NEAR(sides[1], 21.6, 1e-3);
    // The footprint grows to the outermost ring. A skirt is measured from this footprint, so the
    // brim must be made before the skirt.
    Box const lowest = ContourBox(project.m_lowestSlice->GetBorder());
    EXPECT_NEAR(lowest.maxX - lowest.minX, 21.6, 1e-3);
}

TEST(Brim, NothingWithoutRingsOrWithARaft)
{
    BuildProject none = CubeProject();
    none.m_strategy.SupportAndRaft.Brim.Enabled = true;
    // Enabled but without rings gives no brim slice at all, not an empty one, and the footprint
    // keeps the width of the cube.
    none.m_strategy.SupportAndRaft.Brim.Contours = 0;
    ASSERT_TRUE(Processor(none).Operate(nullptr));
    EXPECT_FALSE(none.m_brimSlice);
    Box const lowest = ContourBox(none.m_lowestSlice->GetBorder());
    EXPECT_NEAR(lowest.maxX - lowest.minX, 20.0, 1e-6);
}

// Only a loop that is alone in its block and runs counter-clockwise is dropped: a ring around a frame
// holds the ring's loop and the loop in the frame's hole in one block, and keeps both.
TEST(Brim, ABlockHoldingTheRingAndTheLoopInTheHoleStays)
{
    // A 20 mm square with a 10 mm hole. Each ring follows both borders, so there are two blocks,
    // one per ring, with two loops in each.
    BuildProject project = TwoRingBrimProject(Stack(0.2, 5, [](int) {
        return std::vector<Poly>{Rect(0, 0, 20, 20), Hole(5, 5, 15, 15)};
    }));
    ASSERT_TRUE(Processor(project).Operate(nullptr));
    ASSERT_TRUE(project.m_brimSlice);
    ASSERT_EQ(CountBlocks(*project.m_brimSlice), 2u);
    for (M2DSliceVectorBlock const* b = project.m_brimSlice->GetVectors().GetFirstBlock(); b; b = b->next)
    {
        M2DSliceContourLayer loops;
        // Joining the vectors back into contours counts the loops within one block, which the
        // number of blocks can't show.
        M2DSliceUtilities::ConvertVectorsToContours(*b, loops);
        EXPECT_EQ(CountContours(loops), 2u);
        EXPECT_TRUE(loops.GetIsClosed());
    }
}

// The sign of a loop is its area, not the product of its steps: around a slanted part, whose sides run
// diagonally, every clockwise ring stays.
TEST(Brim, RingsAroundASlantedPartStay)
{
    // Also where the part lies left of the y axis.
    for (double shift : {0.0, -50.0})
    {
        SCOPED_TRACE(shift);
        BuildProject project = TwoRingBrimProject(Stack(0.2, 5, [shift](int) {
            // A clockwise parallelogram of base 20 and height 10 mm. Its slanted sides change X
            // and Y in the same step, which the sides of a rectangle never do. The shift of -50
            // makes all X values negative, which must not alter the sign of the area.
            return std::vector<Poly>{{{Mm(shift), Mm(0)},
                                      {Mm(shift + 10), Mm(10)},
                                      {Mm(shift + 30), Mm(10)},
                                      {Mm(shift + 20), Mm(0)}}};
        }));
        ASSERT_TRUE(Processor(project).Operate(nullptr));
        ASSERT_TRUE(project.m_brimSlice);
        EXPECT_EQ(CountBlocks(*project.m_brimSlice), 2u);
        for (M2DSliceVectorBlock const* b = project.m_brimSlice->GetVectors().GetFirstBlock(); b; b = b->next)
            EXPECT_GT(LoopArea(*b), 0.0) << "clockwise";
    }
}

// The skirt is a set of loops around the footprint, one for each print head in use, so that each
// nozzle is primed before the part.
TEST(Skirt, OneLoopPerPrintHeadAtTheDistance)
{
    BuildProject project = CubeProject();
    auto& sr = project.m_strategy.SupportAndRaft;
    sr.Skirt.Enabled = true;
    sr.Skirt.Extension = Mm(3);
    ASSERT_TRUE(Processor(project).Operate(nullptr));
    ASSERT_TRUE(project.m_skirtSlice);
    // All nozzle settings are at their default here, so they name one head and yield one loop. It
    // lies at 0 - 3 = -3 and 20 + 3 = 23 mm.
    ASSERT_EQ(CountBlocks(*project.m_skirtSlice), 1u);
    EXPECT_EQ(project.m_skirtSlice->GetVectors().GetFirstBlock()->GetTypeInfo().GetIndex(
                  e2DSliceVectorTypeIndexPrintHead),
              0);
    Box const box = VectorBox(*project.m_skirtSlice);
    EXPECT_NEAR(box.minX, -3.0, 1e-3);
    EXPECT_NEAR(box.maxY, 23.0, 1e-3);

    BuildProject two = CubeProject();
    two.m_strategy.SupportAndRaft.Skirt.Enabled = true;
    two.m_strategy.SupportAndRaft.Skirt.Extension = Mm(3);
    // The support nozzle of an instance counts even though this test does not switch support on.
    // Nozzles 1 and 2 give heads 0 and 1, in ascending order of the loops.
    two.m_instances[0].m_strategy.SupportAndRaft.Support.ExtrusionVolume.NozzleIndex = 2;
    ASSERT_TRUE(Processor(two).Operate(nullptr));
    ASSERT_EQ(CountBlocks(*two.m_skirtSlice), 2u);
    M2DSliceVectorBlock const* first = two.m_skirtSlice->GetVectors().GetFirstBlock();
    EXPECT_EQ(first->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexPrintHead), 0);
    EXPECT_EQ(first->next->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexPrintHead), 1);

    // The skirt's own nozzle counts among the heads.
    BuildProject own = CubeProject();
    own.m_strategy.SupportAndRaft.Skirt.Enabled = true;
    own.m_strategy.SupportAndRaft.Skirt.Extension = Mm(3);
    own.m_strategy.SupportAndRaft.Skirt.Extrusion.NozzleIndex = 2;
    ASSERT_TRUE(Processor(own).Operate(nullptr));
    EXPECT_EQ(CountBlocks(*own.m_skirtSlice), 2u);
}

TEST(Skirt, CountsFromTheBrimAndFromTheRaftBase)
{
    BuildProject brim = CubeProject();
    auto& sr = brim.m_strategy.SupportAndRaft;
    sr.Skirt.Enabled = true;
    sr.Skirt.Extension = Mm(3);
    sr.Brim.Enabled = true;
    sr.Brim.Contours = 4;
    ASSERT_TRUE(Processor(brim).Operate(nullptr));
    // Four rings of 0.4 mm move the edge to -1.6 mm, and the 3 mm distance counts from there.
    EXPECT_NEAR(VectorBox(*brim.m_skirtSlice).minX, -1.6 - 3.0, 1e-3);

    BuildProject raft = CubeProject();
    auto& r = raft.m_strategy.SupportAndRaft;
    r.Skirt.Enabled = true;
    r.Skirt.Extension = Mm(3);
    r.Raft.Enabled = true;
    r.Raft.Base.Extension = Mm(2);
    ASSERT_TRUE(Processor(raft).Operate(nullptr));
    // Below a raft the base is the widest layer: 2 mm of extension and 3 mm of distance give -5
    // mm. The skirt also drops to the base's Z, since that is now the first layer printed.
    EXPECT_NEAR(VectorBox(*raft.m_skirtSlice).minX, -5.0, 1e-3);
    EXPECT_EQ(raft.m_skirtSlice->GetZArea().z, raft.m_raftStack->GetSliceZPosition(0));

    // Following raft layers and a gap to the part put the base, and the skirt with it, further down.
    BuildProject deep = CubeProject();
    auto& d = deep.m_strategy.SupportAndRaft;
    d.Skirt.Enabled = true;
    d.Skirt.Extension = Mm(3);
    d.Raft.Enabled = true;
    d.Raft.NumFollowing = 2;
    d.Raft.Following.Thickness = Mm(0.25);
    d.Raft.ExtraToPart = Mm(0.1);
    ASSERT_TRUE(Processor(deep).Operate(nullptr));
    ASSERT_TRUE(deep.m_skirtSlice);
    EXPECT_EQ(deep.m_skirtSlice->GetZArea().z, deep.m_raftStack->GetSliceZPosition(0));
    // In numbers: 0.2 - 0.1 - 0.2 - 2 x 0.25 = -0.6 mm. The lowest slice itself keeps the part's Z
    // and is not moved down by the raft.
    EXPECT_EQ(deep.m_skirtSlice->GetZArea().z,
              deep.m_lowestSlice->GetZArea().z - Mm(0.1) - Mm(0.2) - 2 * Mm(0.25));
}

TEST(Skirt, ASwitchedOffSkirtLeavesTheProjectsSlice)
{
    BuildProject project = CubeProject();
    // The height of 7 mm matches nothing in this build, and the pointer comparison shows that the
    // slice was neither replaced nor cleared.
    boost::shared_ptr<M2DSlice> const earlier(new M2DSlice(Mm(7)));
    project.m_skirtSlice = earlier;
    ASSERT_TRUE(Processor(project).Operate(nullptr));
    EXPECT_EQ(project.m_skirtSlice, earlier);
}

// Three print heads around a 0.6 mm square: the second and third borders find no room, and the one
// loop left cannot be matched to a print head, so it keeps the one it had.
TEST(Skirt, FewerLoopsThanPrintHeadsGetNoPrintHead)
{
    BuildProject project;
    project.m_strategy = Strategy();
    project.m_instances.push_back(Instance(Block(0, 0, 0.6, 1.0)));
    project.m_strategy.SupportAndRaft.Skirt.Enabled = true;
    // With no distance the first border lies on the square itself. Its 0.6 mm are less than two
    // 0.4 mm wires, so no second border fits inside it.
    project.m_strategy.SupportAndRaft.Skirt.Extension = 0;
    // Nozzles 2 and 3 join the default nozzle 1, which makes three print heads against one loop.
    project.m_instances[0].m_strategy.SupportAndRaft.Support.ExtrusionVolume.NozzleIndex = 2;
    project.m_instances[0].m_strategy.SupportAndRaft.Support.ExtrusionPerimeter.NozzleIndex = 3;
    ASSERT_TRUE(Processor(project).Operate(nullptr));
    ASSERT_TRUE(project.m_skirtSlice);
    ASSERT_EQ(CountBlocks(*project.m_skirtSlice), 1u);
    // Compared with a fresh type info and not with a number, so the test holds whatever head a new
    // block starts with.
    EXPECT_EQ(project.m_skirtSlice->GetVectors().GetFirstBlock()->GetTypeInfo().GetIndex(
                  e2DSliceVectorTypeIndexPrintHead),
              M2DSliceVectorTypeInfo().GetIndex(e2DSliceVectorTypeIndexPrintHead));
}

// A nozzle index of 0 stands for print head -1, which gets a loop of its own, the first.
TEST(Skirt, ANozzleIndexOfZeroAddsTheLoopOfHeadMinusOne)
{
    BuildProject zero = CubeProject();
    zero.m_strategy.SupportAndRaft.Skirt.Enabled = true;
    zero.m_strategy.SupportAndRaft.Skirt.Extension = Mm(3);
    zero.m_instances[0].m_strategy.SupportAndRaft.Support.ExtrusionVolume.NozzleIndex = 0;
    ASSERT_TRUE(Processor(zero).Operate(nullptr));
    ASSERT_EQ(CountBlocks(*zero.m_skirtSlice), 2u);
    M2DSliceVectorBlock const* first = zero.m_skirtSlice->GetVectors().GetFirstBlock();
    // The loops follow the ascending head numbers, so -1 comes before 0.
    EXPECT_EQ(first->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexPrintHead), -1);
    EXPECT_EQ(first->next->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexPrintHead), 0);
}

/// A T: a 10 x 10 mm stem 10 mm high under a 30 x 10 mm bar 2 mm thick.
boost::shared_ptr<M2DSliceStack> TShape()
{
    // Layers 0 to 49 are the stem, at 0.2 to 10.0 mm, and layers 50 to 59 the bar, at 10.2 to 12.0
    // mm. The bar's underside is thus at 10.0 mm, the highest Z its support may reach.
    return Stack(0.2, 60, [](int i) {
        return i < 50 ? std::vector<Poly>{Rect(10, 0, 20, 10)} : std::vector<Poly>{Rect(0, 0, 30, 10)};
    });
}

TEST(Support, PerPartSupportLiesUnderTheBarOnly)
{
    BuildProject project;
    project.m_strategy = Strategy();
    GenericBuildParametersFDM::TotalStrategy part = Strategy();
    part.SupportAndRaft.Support.Enabled = true;
    // Keeps the support clear of the stem. Extension and draft angle are zero so that the support
    // stays in the bar's straight shadow and the limits below can be tight.
    part.SupportAndRaft.Support.DistanceToPart = Mm(0.4);
    part.SupportAndRaft.Support.XYExtension = 0;
    part.SupportAndRaft.Support.DraftAngle = 0;
    part.SupportAndRaft.Support.ExtrusionVolume.NozzleIndex = 2;
    project.m_instances.push_back(Instance(TShape(), part));
    // A second part whose strategy does not ask for support, to show that the setting is taken
    // from each instance.
    project.m_instances.push_back(Instance(Block(50, 0, 10, 1.0)));
    ASSERT_TRUE(Processor(project).Operate(nullptr));
    DataInstance const& t = project.m_instances[0];
    ASSERT_TRUE(t.m_slicesSupport);
    ASSERT_TRUE(t.m_toolpathSupport);
    M2DSliceStack const& support = *t.m_toolpathSupport;
    // The space below the bar is 50 layers high. The bound of 40 proves support over most of that
    // height without fixing the exact count.
    ASSERT_GT(support.GetNumSlices(), 40u);
    EXPECT_TRUE(*support.GetProperties()->GetProperty<bool>("IsSupport"));
    EXPECT_TRUE(*support.GetProperties()->GetProperty<bool>("FDMProject.IsSupport"));
    // The support area holds outlines, the toolpath vectors; neither starts or ends with an empty layer.
    M2DSliceStack const& area = *t.m_slicesSupport;
    ASSERT_GT(area.GetNumSlices(), 0u);
    EXPECT_NE(area.GetSlice(0)->GetBorder().GetFirstContour(), nullptr);
    EXPECT_NE(area.GetSlice(area.GetNumSlices() - 1)->GetBorder().GetFirstContour(), nullptr);
    // The two stacks hold different data: the area has borders and no vectors, and the toolpath
    // has the vectors made from it.
    EXPECT_EQ(area.GetSlice(0)->GetVectors().GetFirstBlock(), nullptr);
    EXPECT_NE(support.GetSlice(0)->GetVectors().GetFirstBlock(), nullptr);
    EXPECT_NE(support.GetSlice(support.GetNumSlices() - 1)->GetVectors().GetFirstBlock(), nullptr);
    std::set<std::int64_t> heads;
    std::size_t blocks = 0;
    for (unsigned long i = 0; i < support.GetNumSlices(); ++i)
    {
        EXPECT_LE(support.GetSliceZPosition(i), Mm(10.0));
        for (M2DSliceVectorBlock const* b = support.GetSlice(i)->GetVectors().GetFirstBlock(); b;
             b = b->next, ++blocks)
        {
            EXPECT_TRUE(b->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsSupport));
            std::int64_t const head = b->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexPrintHead);
            // Nozzle 1 for the outlines and 2 for the fill become heads 0 and 1. The set collected
            // here must hold both at the end, so a support made by one nozzle alone fails too.
            EXPECT_TRUE(head == 0 || head == 1) << head;
            heads.insert(head);
            for (M2DSliceVector const& v : *b)
                for (auto [x, y] : {std::pair{v.x1, v.y1}, std::pair{v.x2, v.y2}})
                {
                    // In the bar's shadow and outside the stem.
                    EXPECT_GE(x, Mm(-0.5));
                    EXPECT_LE(x, Mm(30.5));
                    EXPECT_GE(y, Mm(-0.5));
                    EXPECT_LE(y, Mm(10.5));
                    // The stem spans 10 to 20 mm. The forbidden strip is 0.2 mm narrower on each
                    // side, so a path is reported when it runs clearly inside the part.
                    EXPECT_FALSE(x > Mm(10.2) && x < Mm(19.8))
                        << ToMm(x) << " " << ToMm(y) << " z " << ToMm(support.GetSliceZPosition(i))
                        << " type " << b->GetTypeInfo().GetTypeID();
                }
        }
    }
    EXPECT_GT(blocks, 0u);
    // outlines by the perimeter nozzle (1), the fill by the volume nozzle (2)
    EXPECT_EQ(heads, (std::set<std::int64_t>{0, 1}));
    EXPECT_FALSE(project.m_instances[1].m_toolpathSupport);
    EXPECT_FALSE(project.m_globalSupportToolpath);
}

// A roof gap of two layers grows the part by the gap in Z: the support ends two layers further below the
// bar, and the layers the growth added below the platform are cut from its bottom again.
TEST(Support, ARoofGapKeepsTheGlobalSupportTheGapBelowThePart)
{
    struct Run
    {
        unsigned long layers;
        double first, last;
    };
    auto run = [](double gap) {
        BuildProject project = SupportedProject();
        project.m_strategy.SupportAndRaft.Support.Roof.Enabled = true;
        project.m_strategy.SupportAndRaft.Support.Roof.Gap = Mm(gap);
        project.m_instances.push_back(Instance(TShape()));
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // lambda that returns a Run.
        EXPECT_TRUE(OperateWithGlobalSupport(project));
        M2DSliceStack const& stack = *project.m_globalSupportToolpath;
        return Run{stack.GetNumSlices(), ToMm(stack.GetSliceZPosition(0)),
                   ToMm(stack.GetSliceZPosition(stack.GetNumSlices() - 1))};
    };
    Run const none = run(0.0), gap = run(0.4);
    EXPECT_EQ(none.layers, 50u);
    EXPECT_NEAR(none.first, 0.2, 1e-9);
    EXPECT_NEAR(none.last, 10.0, 1e-9);
    // The gap of 0.4 mm is two layers: the top falls from 10.0 to 9.6 mm and the count from 50 to
    // 48. The first layer stays at 0.2 mm, so the loss is at the top alone.
    EXPECT_EQ(gap.layers, 48u);
    EXPECT_NEAR(gap.first, 0.2, 1e-9);
    EXPECT_NEAR(gap.last, 9.6, 1e-9);
}

TEST(Support, GlobalSupportJoinsTheFootprint)
{
    BuildProject project = SupportedProject();
    project.m_instances.push_back(Instance(TShape()));
    ASSERT_TRUE(OperateWithGlobalSupport(project));
    ASSERT_TRUE(project.m_globalSupportToolpath);
    EXPECT_GT(project.m_globalSupportToolpath->GetNumSlices(), 40u);
    // Support over the whole build is kept in the project, and the instance gets none of its own.
    EXPECT_FALSE(project.m_instances[0].m_toolpathSupport);
    EXPECT_EQ(project.m_lowestSlice->GetZArea().z, Mm(0.2));
    Box const footprint = ContourBox(project.m_lowestSlice->GetBorder());
    // The stem covers just 10 to 20 mm in X. A footprint reaching below 1 and above 29 mm must
    // therefore include the support beneath both ends of the bar.
    EXPECT_LT(footprint.minX, 1.0);
    EXPECT_GT(footprint.maxX, 29.0);
}
// A bar from the second layer on over a one-layer stem: the support over the whole build is that one
// layer, and it still joins the footprint.
TEST(Support, AOneLayerGlobalSupportJoinsTheFootprint)
{
    BuildProject project = SupportedProject();
    // Without a distance the support reaches up to the stem, so in this single layer the support
    // and the stem meet.
    project.m_strategy.SupportAndRaft.Support.DistanceToPart = 0;
    project.m_instances.push_back(Instance(Stack(0.2, 10, [](int i) {
        return i < 1 ? std::vector<Poly>{Rect(10, 0, 20, 10)} : std::vector<Poly>{Rect(0, 0, 30, 10)};
    })));
    ASSERT_TRUE(OperateWithGlobalSupport(project));
    ASSERT_TRUE(project.m_globalSupportToolpath);
    // The stem is layer 0 at 0.2 mm and the bar starts at 0.4 mm, which leaves one layer to fill.
    // First and last support layer are the same here.
    ASSERT_EQ(project.m_globalSupportToolpath->GetNumSlices(), 1u);
    EXPECT_EQ(project.m_globalSupportToolpath->GetSliceZPosition(0), Mm(0.2));
    EXPECT_EQ(project.m_lowestSlice->GetZArea().z, Mm(0.2));
    Box const footprint = ContourBox(project.m_lowestSlice->GetBorder());
    EXPECT_LT(footprint.minX, 1.0);
    EXPECT_GT(footprint.maxX, 29.0);
    // Covers counts crossings, so a stem lying under a second, separate contour would read as
    // outside. True here means that the outlines were united properly.
    EXPECT_TRUE(Covers(project.m_lowestSlice->GetBorder(), 15, 5)) << "the stem stays in the footprint";
}

// Two arms at different heights: the support's first layer lies under both, its last under the higher
// one only, and the footprint takes the first.
TEST(Support, TheGlobalSupportsFirstLayerJoinsTheFootprint)
{
    BuildProject project = SupportedProject();
    project.m_instances.push_back(Instance(Stack(0.2, 60, [](int i) {
        std::vector<Poly> polys{Rect(10, 0, 20, 10)};
        // The left arm takes layers 10 and 11, at 2.2 and 2.4 mm, and the right arm layers 50 and
        // 51, at 10.2 and 10.4 mm. Above the left arm just the right one needs support.
        if (i >= 10 && i < 12)
            polys = {Rect(0, 0, 20, 10)};
        if (i >= 50 && i < 52)
            polys = {Rect(10, 0, 30, 10)};
        return polys;
    })));
    ASSERT_TRUE(OperateWithGlobalSupport(project));
    EXPECT_EQ(project.m_lowestSlice->GetZArea().z, Mm(0.2));
    // This point tells the two layers apart: the topmost support layer has nothing at x = 5, so
    // taking it in place of the first would fail here.
    EXPECT_TRUE(Covers(project.m_lowestSlice->GetBorder(), 5, 5)) << "under the lower arm";
    EXPECT_TRUE(Covers(project.m_lowestSlice->GetBorder(), 25, 5)) << "under the higher arm";
    EXPECT_TRUE(Covers(project.m_lowestSlice->GetBorder(), 15, 5)) << "the stem";
}

// A lowest slice the project already holds (as after an earlier run) keeps what it held.
TEST(Support, TheGlobalSupportsFirstLayerIsAddedToAHeldLowestSlice)
{
    BuildProject project = SupportedProject();
    project.m_instances.push_back(Instance(TShape()));
    project.m_lowestSlice.reset(new M2DSlice(std::int64_t(Mm(0.2))));
    // A square far from the T, at 100 to 110 mm, which neither the part nor its support can
    // produce. Finding it afterwards proves that the held outlines were kept.
    AddPolys(*project.m_lowestSlice->GetBorderUpdate(), {Rect(100, 0, 110, 10)});
    ASSERT_TRUE(OperateWithGlobalSupport(project));
    EXPECT_TRUE(Covers(project.m_lowestSlice->GetBorder(), 105, 5)) << "what it held";
    EXPECT_TRUE(Covers(project.m_lowestSlice->GetBorder(), 5, 5)) << "the support";
    EXPECT_TRUE(Covers(project.m_lowestSlice->GetBorder(), 15, 5)) << "the stem";
}

// Per part, the roof gap works as over the whole build: the support ends the gap below the bar and the
// layers the growth added below the platform are cut again.
TEST(Support, ARoofGapKeepsThePerPartSupportTheGapBelowThePart)
{
    std::vector<std::pair<unsigned long, double>> runs;
    for (double gap : {0.0, 0.4})
    {
        BuildProject project;
        project.m_strategy = Strategy();
        GenericBuildParametersFDM::TotalStrategy part = Strategy();
        part.SupportAndRaft.Support.Enabled = true;
        // The roof is on in both runs, so the gap is the one difference between them.
        part.SupportAndRaft.Support.Roof.Enabled = true;
        part.SupportAndRaft.Support.Roof.Gap = Mm(gap);
        project.m_instances.push_back(Instance(TShape(), part));
        ASSERT_TRUE(Processor(project).Operate(nullptr));
        M2DSliceStack const& stack = *project.m_instances[0].m_toolpathSupport;
        // Stops on an empty stack, because the count is unsigned and taking 1 from 0 below would
        // give a huge index.
        ASSERT_GT(stack.GetNumSlices(), 0u);
        EXPECT_EQ(stack.GetSliceZPosition(0), Mm(0.2));
        runs.emplace_back(stack.GetNumSlices(), ToMm(stack.GetSliceZPosition(stack.GetNumSlices() - 1)));
    }
    EXPECT_EQ(runs[0].first, 50u);
    EXPECT_NEAR(runs[0].second, 10.0, 1e-9);
    // The same numbers as over the whole build: two layers fewer, ending at 9.6 mm.
    EXPECT_EQ(runs[1].first, 48u);
    EXPECT_NEAR(runs[1].second, 9.6, 1e-9);
}

// A part of one layer at 5 mm beside a block on the platform: its support runs in layers of the layer
// height from the platform up to the part, or the roof gap below it, per part and over the whole build.
TEST(Support, AOneLayerPartIsSupportedFromThePlatformInLayersOfTheLayerHeight)
{
    struct Case
    {
        bool global;
        double gap;
        double first, last; // Z of the lowest and the highest support layer, mm
    };
    // Per part the cut takes the two lowest support layers; over the whole build the block's growth below
    // the platform is what goes.
    for (Case const c : {Case{false, 0.0, 0.2, 4.8}, Case{false, 0.4, 0.6, 4.4}, Case{true, 0.0, 0.2, 4.8},
                         Case{true, 0.4, 0.2, 4.4}})
    {
        SCOPED_TRACE(std::string(c.global ? "global" : "per part") + " gap " + std::to_string(c.gap));
        BuildProject project;
        project.m_strategy = Strategy();
        project.m_instances.push_back(Instance(Block(0, 0, 10, 1.0)));
        project.m_instances.push_back(Instance(Stack(
            0.2, 1, [](int) { return std::vector<Poly>{Rect(20, 0, 30, 10)}; }, 5.0)));
        // Both strategies are set because the project's governs the global run and the instance's
        // the per-part run. The block on the platform asks for no support of its own.
        for (auto* s : {&project.m_strategy, &project.m_instances[1].m_strategy})
        {
            s->SupportAndRaft.Support.Enabled = true;
            s->SupportAndRaft.Support.Roof.Enabled = c.gap > 0;
            s->SupportAndRaft.Support.Roof.Gap = Mm(c.gap);
        }
        ASSERT_TRUE(OperateWithGlobalSupport(project, c.global));
        auto const& stack =
            c.global ? project.m_globalSupportToolpath : project.m_instances[1].m_toolpathSupport;
        ASSERT_TRUE(stack);
        ASSERT_GT(stack->GetNumSlices(), 1u);
        double const first = c.first;
        EXPECT_NEAR(ToMm(stack->GetSliceZPosition(0)), first, 1e-9);
        EXPECT_NEAR(ToMm(stack->GetSliceZPosition(stack->GetNumSlices() - 1)), c.last, 1e-9);
        // Counts the layers between the two ends, for example (4.8 - 0.2) / 0.2 + 1 = 24, or 20
        // from 0.6 to 4.4 mm. A stack with a missing layer or another step would differ.
        EXPECT_EQ(stack->GetNumSlices(), std::lround((c.last - first) / 0.2) + 1);
        for (unsigned long i = 0; i < stack->GetNumSlices(); ++i)
            EXPECT_NE(stack->GetSlice(i)->GetVectors().GetFirstBlock(), nullptr) << i;
    }
}

// Over the whole build the tower is no part: a build of the tower alone gets no support.
TEST(Support, GlobalSupportLeavesTheTowerOut)
{
    BuildProject project = SupportedProject();
    project.m_instances.push_back(Instance(Block(50, 50, 10, 1.0)));
    struct GenericBuildParametersFDM::ParametersProcess::AuxiliaryStructure tower;
    // The tower needs a part to stand beside, so it is added while the block is still there. The
    // free 50 mm on the left are enough for it.
    project.AddAuxiliaryStructure(M3DBoundingBox<long>(0, long(Mm(200)), 0, long(Mm(200)), 0, 1), tower);
    ASSERT_EQ(project.m_instances.size(), 2u);
    // Removing the block leaves the tower as the one instance, so a support made now could come
    // from nothing else.
    project.m_instances.erase(project.m_instances.begin());
    ASSERT_TRUE(OperateWithGlobalSupport(project));
    EXPECT_FALSE(project.m_globalSupportToolpath);
}
} // namespace

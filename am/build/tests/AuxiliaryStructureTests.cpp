// The tower beside the parts: its place, its outlines and the instance that prints it.

#include "BuildTestSupport.h"

#include "am/build/OperatorProcessing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace FDMProcessing;
using namespace BuildTest;
using AuxiliaryStructure = struct GenericBuildParametersFDM::ParametersProcess::AuxiliaryStructure;

namespace
{
// Takes whole millimetres in the order min X, max X, min Y, max Y and returns internal units. Z is
// fixed at 0 to 100 mm.
M3DBoundingBox<long> Platform(double x0, double x1, double y0, double y1)
{
    return M3DBoundingBox<long>(Mm(x0), Mm(x1), Mm(y0), Mm(y1), 0, Mm(100));
}

/// Parts at x 50..70, y 30..50.
BuildProject PartsProject()
{
    BuildProject project;
    project.m_strategy = Strategy();
    // Side 20 mm gives the 50..70 by 30..50 extent, and 1.0 mm of height in 0.2 mm steps gives
    // five layers. The tower tests below expect five toolpath layers because of this.
    project.m_instances.push_back(Instance(Block(50, 30, 20, 1.0)));
    return project;
}

// One platform and the expected answer, in millimetres. With `fits` false the corner is not read,
// so those rows carry 0, 0.
struct PlacementCase
{
    char const* name;
    double platformMinX, platformMaxX, platformMinY, platformMaxY;
    bool fits;
    double minX, minY; // of the square
};

// The fixture holds no state. Each case builds its own project, so a position found for one
// platform cannot leak into the next.
class Placement : public ::testing::TestWithParam<PlacementCase>
{
};

TEST_P(Placement, FirstSideWithRoomWins)
{
    PlacementCase const& c = GetParam();
    BuildProject project = PartsProject();
    M2DSliceXYArea area;
    // The square is 20 mm wide and the rows imply a 10 mm gap. Left of the parts gives 50 - 10 -
    // 20 = 20, right gives 70 + 10 = 80, front gives 30 - 10 - 20 = 0 and back gives 50 + 10 = 60.
    bool const fits = project._CalculatePosition(
        Platform(c.platformMinX, c.platformMaxX, c.platformMinY, c.platformMaxY), area, long(Mm(20)));
    ASSERT_EQ(fits, c.fits);
    if (!fits)
    {
        // A refused search must leave the area empty, so a caller can't mistake an old position
        // for a result. There is no corner to compare after that.
        EXPECT_TRUE(area.IsEmpty());
        return;
    }
    EXPECT_EQ(area.minX, Mm(c.minX));
    EXPECT_EQ(area.minY, Mm(c.minY));
    EXPECT_EQ(area.maxX, Mm(c.minX + 20));
    EXPECT_EQ(area.maxY, Mm(c.minY + 20));
}

// Sides are tried in the order left, right, front, back. The comparison is strict: 50 - 20 = 30 mm
// free equals gap plus size and is refused, while "front" passes with 30 + 10 = 40 mm.
INSTANTIATE_TEST_SUITE_P(Sides, Placement,
                         ::testing::Values(
                             // 50 mm free on the left: 10 mm away, front edges aligned.
                             PlacementCase{"left", 0, 200, 0, 200, true, 20, 30},
                             // exactly gap + size on the left is not enough: right.
                             PlacementCase{"exactLeftGoesRight", 20, 200, 0, 200, true, 80, 30},
                             PlacementCase{"front", 25, 75, -10, 200, true, 50, 0},
                             PlacementCase{"back", 25, 75, 25, 200, true, 50, 60},
                             PlacementCase{"nowhere", 25, 75, 25, 60, false, 0, 0},
                             // a strip of exactly gap + size fails on every side
                             PlacementCase{"exactRightGoesFront", 20, 100, -10, 200, true, 50, 0},
                             PlacementCase{"exactFrontGoesBack", 25, 75, 0, 200, true, 50, 60},
                             PlacementCase{"exactBackFitsNowhere", 25, 75, 25, 80, false, 0, 0}),
                         [](auto const& info) { return std::string(info.param.name); });

TEST(AuxiliaryStructure, UnsetPlatformsPartsWithoutSlicesAndTinySizesAddNothing)
{
    BuildProject project = PartsProject();
    M2DSliceXYArea area;
    EXPECT_FALSE(project._CalculatePosition(M3DBoundingBox<long>(), area, long(Mm(20))));
    // Half set: only x given; the y limits stay at the empty box's extremes.
    M3DBoundingBox<long> half;
    // Elements 0 and 1 are the X limits. X by itself would have room on the left, so a check that
    // looked at X only would wrongly accept this box.
    half[0] = 0;
    half[1] = long(Mm(200));
    EXPECT_FALSE(project._CalculatePosition(half, area, long(Mm(20))));
    // Extremes of the 64-bit range: no overflow, the left side has room.
    M3DBoundingBox<long> huge(std::numeric_limits<long>::min(), std::numeric_limits<long>::max(),
                              std::numeric_limits<long>::min(), std::numeric_limits<long>::max(), 0, 1);
    // Subtracting the smallest 64-bit value from the parts' 50 mm edge would overflow a signed
    // long, so the free space can't be worked out by a plain difference.
    EXPECT_TRUE(project._CalculatePosition(huge, area, long(Mm(20))));
    EXPECT_FALSE(project._CalculatePosition(Platform(0, 200, 0, 200), area, 0));

    BuildProject empty;
    // An instance without slices has no extent, so there is nothing to place the tower beside,
    // even on a roomy platform.
    empty.m_instances.push_back(DataInstance());
    EXPECT_FALSE(empty._CalculatePosition(Platform(0, 200, 0, 200), area, long(Mm(20))));

    AuxiliaryStructure parameters;
    // Each of the next calls spoils one input and keeps the others usable: first the size, then
    // the platform, then the list of parts. The instance count shows that nothing was appended.
    parameters.Size = 0;
    project.AddAuxiliaryStructure(Platform(0, 200, 0, 200), parameters);
    EXPECT_EQ(project.m_instances.size(), 1u);
    parameters.Size = Mm(20);
    project.AddAuxiliaryStructure(M3DBoundingBox<long>(), parameters);
    EXPECT_EQ(project.m_instances.size(), 1u);
    BuildProject none;
    none.AddAuxiliaryStructure(Platform(0, 200, 0, 200), parameters);
    EXPECT_TRUE(none.m_instances.empty());
}

TEST(AuxiliaryStructure, OneOutlineGivesTwoTwoVectorBlocksOnEveryLayer)
{
    // A count of 0 is handled like 1, so both runs must give the same tower.
    for (std::uint64_t count : {0u, 1u})
    {
        BuildProject project = PartsProject();
        AuxiliaryStructure parameters;
        parameters.NumContours = count;
        // Size is left at its default. The corners checked below, 20..40 by 30..50, show that this
        // default is 20 mm and that the left side was chosen.
        project.AddAuxiliaryStructure(Platform(0, 200, 0, 200), parameters);
        ASSERT_EQ(project.m_instances.size(), 2u);
        DataInstance const& tower = project.m_instances.back();
        EXPECT_TRUE(tower.m_isAuxiliaryStructure);
        ASSERT_TRUE(tower.m_toolpath);
        ASSERT_EQ(tower.m_toolpath->GetNumSlices(), 5u);
        for (unsigned long i = 0; i < 5; ++i)
        {
            // The four sides are split over two linked blocks of two vectors. The first vector
            // runs up the left side from (20, 30), and the last returns along the front edge to
            // that point, so the loop closes.
            M2DSliceVectorBlock const* first = tower.m_toolpath->GetSlice(i)->GetVectors().GetFirstBlock();
            ASSERT_NE(first, nullptr);
            ASSERT_NE(first->next, nullptr);
            EXPECT_EQ(first->next->next, nullptr);
            EXPECT_EQ(first->size(), 2u);
            EXPECT_EQ(first->next->size(), 2u);
            EXPECT_EQ((*first)[0], M2DSliceVector(Mm(20), Mm(30), Mm(20), Mm(50)));
            EXPECT_EQ((*first->next)[1], M2DSliceVector(Mm(40), Mm(30), Mm(20), Mm(30)));
        }
        ASSERT_TRUE(tower.m_slices);
        // The tower's slice stack has one layer, at the parts' first Z of 0.2 mm, although its
        // toolpath has five. It supplies the outline for the build's footprint.
        ASSERT_EQ(tower.m_slices->GetNumSlices(), 1u);
        EXPECT_EQ(tower.m_slices->GetSliceZPosition(0), Mm(0.2));
        M2DSliceContour const* footprint = tower.m_slices->GetSlice(0)->GetBorder().GetFirstContour();
        ASSERT_NE(footprint, nullptr);
        EXPECT_FALSE(tower.m_toolpathSupport);
    }
}

TEST(AuxiliaryStructure, ThreeOutlinesOneWireWidthApart)
{
    BuildProject project = PartsProject();
    AuxiliaryStructure parameters;
    parameters.NumContours = 3;
    M2DSliceXYArea area;
    ASSERT_TRUE(project._CalculatePosition(Platform(0, 200, 0, 200), area, long(Mm(20))));
    std::vector<M2DSliceVectorBlock> blocks = project._CreateAuxiliaryStructure(area, parameters);
    ASSERT_EQ(blocks.size(), 3u);
    double previous = 0;
    for (std::size_t k = 0; k < blocks.size(); ++k)
    {
        // Perimeter of one outline in internal units. The difference is taken without its sign, so
        // the test accepts outlines ordered from outside in or from inside out.
        double length = 0;
        for (M2DSliceVector const& v : blocks[k])
            length += std::hypot(double(v.x2 - v.x1), double(v.y2 - v.y1));
        // Each offset by 0.4 mm changes the perimeter by 8 x 0.4 mm (sharp corners).
        if (k > 0)
            EXPECT_NEAR(std::fabs(length - previous), double(Mm(3.2)), double(Mm(0.01))) << k;
        previous = length;
    }
}

TEST(AuxiliaryStructure, EveryLayerOfTheTowerHoldsAllItsOutlines)
{
    // Two outlines already take the outlines' path, as three do.
    for (std::uint64_t count : {2u, 3u})
    {
        SCOPED_TRACE(count);
        BuildProject project = PartsProject();
        AuxiliaryStructure parameters;
        parameters.NumContours = count;
        M2DSliceXYArea area;
        ASSERT_TRUE(project._CalculatePosition(Platform(0, 200, 0, 200), area, long(Mm(20))));
        // The outlines are made here directly and again inside AddAuxiliaryStructure from the same
        // platform and parameters, so the two results must agree vector for vector.
        std::vector<M2DSliceVectorBlock> const outlines = project._CreateAuxiliaryStructure(area, parameters);
        ASSERT_EQ(outlines.size(), count);
        project.AddAuxiliaryStructure(Platform(0, 200, 0, 200), parameters);
        ASSERT_EQ(project.m_instances.size(), 2u);
        DataInstance const& tower = project.m_instances.back();
        ASSERT_TRUE(tower.m_toolpath);
        ASSERT_EQ(tower.m_toolpath->GetNumSlices(), 5u);
        for (unsigned long i = 0; i < 5; ++i)
        {
            // k pairs the linked blocks with the outlines. The assertion in the loop stops before
            // an index past the end, and the check after it catches a layer with too few blocks.
            std::size_t k = 0;
            for (M2DSliceVectorBlock const* b = tower.m_toolpath->GetSlice(i)->GetVectors().GetFirstBlock();
                 b; b = b->next, ++k)
            {
                ASSERT_LT(k, outlines.size()) << "layer " << i;
                // The cast compares just the vectors, leaving out the block's list link. The type
                // info is compared separately.
                EXPECT_EQ(static_cast<std::vector<M2DSliceVector> const&>(*b),
                          static_cast<std::vector<M2DSliceVector> const&>(outlines[k]))
                    << "layer " << i << ", outline " << k;
                EXPECT_TRUE(b->GetTypeInfo() == outlines[k].GetTypeInfo())
                    << "layer " << i << ", outline " << k;
            }
            EXPECT_EQ(k, outlines.size()) << "layer " << i;
        }
    }
}

TEST(AuxiliaryStructure, RefusesAnEndlessOutlineCount)
{
    BuildProject project = PartsProject();
    AuxiliaryStructure parameters;
    // One above the limit is the smallest count that must be refused. The instance count after the
    // exception shows that the refusal leaves the project as it was.
    parameters.NumContours = BuildProject::MaxTowerContours + 1;
    try
    {
        project.AddAuxiliaryStructure(Platform(0, 200, 0, 200), parameters);
        FAIL() << "accepted";
    }
    catch (std::invalid_argument const& e)
    {
        EXPECT_NE(std::string(e.what()).find("NumContours"), std::string::npos);
    }
    EXPECT_EQ(project.m_instances.size(), 1u);
}

// Per-part support leaves the tower alone: it keeps its own toolpath and gets no support stacks.
TEST(AuxiliaryStructure, TheTowerGetsNoPerPartSupport)
{
    BuildProject project = PartsProject();
    project.m_instances[0].m_strategy.SupportAndRaft.Support.Enabled = true;
    AuxiliaryStructure parameters;
    project.AddAuxiliaryStructure(Platform(0, 200, 0, 200), parameters);
    ASSERT_EQ(project.m_instances.size(), 2u);
    // The tower's own strategy asks for support as well, so its missing support stacks can't be
    // explained by a switched-off setting.
    project.m_instances[1].m_strategy.SupportAndRaft.Support.Enabled = true;
    OperatorProcessing processing;
    processing.SetProject(&project);
    ASSERT_TRUE(processing.Operate(nullptr));
    EXPECT_FALSE(project.m_instances[1].m_slicesSupport);
    EXPECT_FALSE(project.m_instances[1].m_toolpathSupport);
}
} // namespace

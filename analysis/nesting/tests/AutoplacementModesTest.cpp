/*
 * Runs one set of part boxes through the autoplacement operator and through a nester configured by
 * hand, then compares where the parts' minimum corners end up. PlacedCorners gets a corner by
 * applying the solution's transform to the part's box, while NesterCorners reads the position
 * straight from the nester. Both return a map keyed by part index, so the order of placement does
 * not matter and an unplaced part is simply a missing key. The later tests need the operator alone
 * and look at the z offset and at priority.
 */
#include "analysis/nesting/MNesterBoundingBox.h"
#include "analysis/nesting/MUserOperatorBoundingBoxAutoplacement.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>

using Op = MUserOperatorBoundingBoxAutoplacement;

namespace
{
M3DBoundingBox<long> Box(long x0, long y0, long z0, long x1, long y1, long z1)
{
    // Callers give two corner points, but the constructor wants minimum and maximum axis by axis.
    // Indices 0, 2 and 4 therefore read the minimum corner and 1, 3 and 5 the maximum.
    return M3DBoundingBox<long>(x0, x1, y0, y1, z0, z1);
}

using Corners = std::map<unsigned long, std::array<long, 3>>;

// Minimum corner of each placed part after its transform (parts keep their direction here).
Corners PlacedCorners(Op::AutoplacementParams const& params, std::vector<Op::InputPart> const& parts)
{
    Op op;
    op.SetAutoplacementParams(params);
    for (auto const& p : parts)
        op.AddPart(p);
    EXPECT_EQ(op.Operate(), 0);
    Corners out;
    // The expectation above does not end the run, so a null solution has to be caught here; the
    // empty map then fails the caller's size check.
    if (op.GetSolution() == nullptr)
        return out;
    for (auto const& info : op.GetSolution()->m_parts)
    {
        M3DBoundingBox<long> const& b = parts[info.m_partIndex].m_box;
        MMPoint3d<double> const q =
            info.m_transform(MMPoint3d<double>(static_cast<double>(b[0]), static_cast<double>(b[2]),
                                               static_cast<double>(b[4])),
                             false);
        // Transforms work in doubles; rounding to integers allows an exact comparison with the
        // nester's positions.
        out[info.m_partIndex] = {std::lround(q.x), std::lround(q.y), std::lround(q.z)};
    }
    return out;
}

// The same boxes placed by the nester itself, set up as a rectangular volume without turning.
Corners NesterCorners(Op::AutoplacementParams const& params, std::vector<Op::InputPart> const& parts,
                      MNesterBoundingBox::MOptimisationMode mode, bool fromCentre)
{
    MNesterBoundingBox nester;
    nester.SetRectangularContainer(params.m_originX, params.m_originY, params.m_originX + params.m_sizeX,
                                   params.m_originY + params.m_sizeY, params.m_sizeZ + params.m_zOffset);
    nester.SetXYDistance(params.m_partDistance);
    nester.SetXYMargin(0);
    nester.SetZMargin(params.m_zOffset);
    nester.SetAllowRotation(false);
    nester.EnableOptimisationMode(mode);
    nester.SetStartFromCenter(fromCentre);
    // Parts go in by input order, so the nester's index i means the same part as the key used by
    // PlacedCorners.
    for (auto const& p : parts)
        nester.AddBoxToPlace(p.m_box[1] - p.m_box[0], p.m_box[3] - p.m_box[2], p.m_box[5] - p.m_box[4],
                             p.m_priority);
    EXPECT_FALSE(nester.Search(nullptr));
    Corners out;
    for (unsigned long i = 0; i < parts.size(); ++i)
        if (nester.PartIsPlaced(i))
            out[i] = {nester.GetXPositionOfPart(i), nester.GetYPositionOfPart(i),
                      nester.GetZPositionOfPart(i)};
    return out;
}

Op::AutoplacementParams Volume()
{
    Op::AutoplacementParams p;
    p.m_sizeX = 2000;
    p.m_sizeY = 1200;
    p.m_sizeZ = 1000;
    p.m_originX = -300;
    p.m_originY = 200;
    p.m_partDistance = 40;
    return p;
}

std::vector<Op::InputPart> MixedBoxes()
{
    std::vector<Op::InputPart> parts;
    // Two boxes do not start at the origin: the third spans 10 to 510 in x, the fifth -50 to 650.
    // The nester sees just their extents (500 and 700), so the layouts agree only if the
    // operator's transform also cancels the box's own minimum.
    for (auto const& b :
         {Box(0, 0, 0, 900, 200, 50), Box(0, 0, 0, 200, 700, 80), Box(10, 10, 0, 510, 410, 30),
          Box(0, 0, 0, 300, 300, 60), Box(-50, -50, 0, 650, 100, 40)})
        parts.emplace_back(b);
    return parts;
}
} // namespace

TEST(BoundingBoxAutoplacementModes, EachModeLaysOutAsItsNesterOrdering)
{
    struct Row
    {
        int mode;
        MNesterBoundingBox::MOptimisationMode nesterMode;
        bool fromCentre;
    };
    // Modes 0, 7 and -1 share one ordering, so these seven rows give five different layouts. Modes
    // 2 and 3 have no row because their layouts are turned by half a turn.
    Row const rows[] = {
        {0, MNesterBoundingBox::SmallestX, false},     {1, MNesterBoundingBox::SmallestY, false},
        {4, MNesterBoundingBox::SmallestArea, false},  {5, MNesterBoundingBox::FirstSolution, true},
        {6, MNesterBoundingBox::FirstSolution, false}, {7, MNesterBoundingBox::SmallestX, false},
        {-1, MNesterBoundingBox::SmallestX, false},
    };
    auto const parts = MixedBoxes();
    std::set<Corners> distinct;
    for (Row const& row : rows)
    {
        Op::AutoplacementParams params = Volume();
        params.m_mode = row.mode;
        Corners const expected = NesterCorners(params, parts, row.nesterMode, row.fromCentre);
        // With a part missing from the expected layout, the comparison would say nothing about
        // that part.
        ASSERT_EQ(expected.size(), parts.size()) << "mode " << row.mode;
        EXPECT_EQ(PlacedCorners(params, parts), expected) << "mode " << row.mode;
        distinct.insert(expected);
    }
    // The fixture tells the orderings apart, so a mode mapped to the wrong one shows.
    EXPECT_EQ(distinct.size(), 5u);
}

TEST(BoundingBoxAutoplacementModes, ZOffsetLiftsThePartsAndRaisesTheVolume)
{
    Op::AutoplacementParams params = Volume();
    params.m_zOffset = 250;
    std::vector<Op::InputPart> parts = {Op::InputPart(Box(0, 0, 40, 300, 300, 1040)),
                                        Op::InputPart(Box(0, 0, 0, 300, 300, 1001)),
                                        Op::InputPart(Box(0, 0, -20, 100, 100, 80))};
    Corners const placed = PlacedCorners(params, parts);
    // A part as tall as the volume fits above the offset; one unit taller does not.
    ASSERT_EQ(placed.size(), 2u);
    // The boxes start at z 40 and -20, yet both end at 250: the lift is the offset less the box's
    // own minimum, 210 and 270 here.
    EXPECT_EQ(placed.at(0)[2], 250);
    EXPECT_EQ(placed.count(1), 0u);
    EXPECT_EQ(placed.at(2)[2], 250);
}

TEST(BoundingBoxAutoplacementModes, PriorityBringsASmallPartIntoTheFirstPass)
{
    // Room for one part only. Searched by footprint, the six large parts fill the first pass and one of
    // them takes the room; searched first by its priority, the small part is in that pass and wins it.
    Op::AutoplacementParams params = Volume();
    // Side by side, even a large and the small part need 800 + 40 + 700 = 1540, more than the 1000
    // available in x or y.
    params.m_sizeX = params.m_sizeY = 1000;
    // A negative priority gives the small part no advantage: -1 ends like 0.
    for (auto [priority, smallPlaced] : {std::pair{0, false}, std::pair{5, true}, std::pair{-1, false}})
    {
        std::vector<Op::InputPart> parts(6, Op::InputPart(Box(0, 0, 0, 800, 800, 10)));
        parts.emplace_back(Box(0, 0, 0, 700, 700, 10));
        parts.back().m_priority = priority;
        Corners const corners = PlacedCorners(params, parts);
        ASSERT_EQ(corners.size(), 1u) << "priority " << priority;
        EXPECT_EQ(corners.count(6) == 1, smallPlaced) << "priority " << priority;
    }
}

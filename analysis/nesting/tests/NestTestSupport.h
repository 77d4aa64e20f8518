#pragma once
// Independent checks of bounding-box layouts, in integers, for the nester tests.

#include "analysis/nesting/MNesterBoundingBox.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace NestTest
{

/// One box as the test sees it: its index and where the nester put it.
struct PlacedBox
{
    long index, x, y, z, dx, dy, dz;
};

/// The placed boxes of a nester (sizes exchanged in x and y when turned).
inline std::vector<PlacedBox> PlacedBoxes(MNesterBoundingBox const& nester)
{
    std::vector<PlacedBox> out;
    for (unsigned long i = 0; i < nester.GetNumberOfBoxes(); ++i)
    {
        if (!nester.PartIsPlaced(i))
            continue;
        MNestBox const& b = nester.GetBox(i);
        bool const r = nester.GetPartIsRotated(i);
        out.push_back({static_cast<long>(i), nester.GetXPositionOfPart(i), nester.GetYPositionOfPart(i),
                       nester.GetZPositionOfPart(i), r ? b.dy : b.dx, r ? b.dx : b.dy, b.dz});
    }
    return out;
}

/// Checks every rule a layout must keep, in exact integers: no two boxes closer than the XY distance
/// (and the Z distance with Z nesting), inside the rectangle less the margin or with every corner within
/// radius - margin of the centre, tops at most the height, no locked area touched.
inline void ExpectValidLayout(MNesterBoundingBox const& n)
{
    auto const boxes = PlacedBoxes(n);
    long const d = n.GetXYDistance(), zd = n.GetZDistance(), m = n.GetXYMargin();
    for (std::size_t a = 0; a < boxes.size(); ++a)
    {
        PlacedBox const& p = boxes[a];
        if (n.GetBox(p.index).fixed)
            continue;
        for (std::size_t b = 0; b < boxes.size(); ++b)
        {
            if (a == b)
                continue;
            PlacedBox const& q = boxes[b];
            bool const apartXY = q.x >= p.x + p.dx + d || p.x >= q.x + q.dx + d || q.y >= p.y + p.dy + d ||
                                 p.y >= q.y + q.dy + d;
            bool const apartZ = n.IsZNesting() && (q.z >= p.z + p.dz + zd || p.z >= q.z + q.dz + zd);
            EXPECT_TRUE(apartXY || apartZ) << "boxes " << p.index << " and " << q.index << " too close";
        }
        if (n.GetContainerType() == 0)
        {
            EXPECT_GE(p.x - m, n.GetContainerXMin()) << "box " << p.index;
            EXPECT_GE(p.y - m, n.GetContainerYMin()) << "box " << p.index;
            EXPECT_LE(p.x + p.dx + m, n.GetContainerXMax()) << "box " << p.index;
            EXPECT_LE(p.y + p.dy + m, n.GetContainerYMax()) << "box " << p.index;
        }
        else
        {
            // (X - cx)^2 + (Y - cy)^2 <= (r - m)^2 in 128 bits.
            __int128 const limit = n.GetContainerRadius() - m;
            for (long X : {p.x, p.x + p.dx})
                for (long Y : {p.y, p.y + p.dy})
                {
                    __int128 const ex = X - n.GetContainerCentreX(), ey = Y - n.GetContainerCentreY();
                    EXPECT_TRUE(limit >= 0 && ex * ex + ey * ey <= limit * limit) << "box " << p.index;
                }
        }
        EXPECT_LE(p.z + p.dz, n.GetContainerHeight()) << "box " << p.index;
        for (unsigned long k = 0; k < n.GetNumberOfLockedAreas(); ++k)
        {
            MNestBox const& l = n.GetLockedArea(k);
            bool const footprint = p.x < l.x + l.dx && p.x + p.dx > l.x && p.y < l.y + l.dy && p.y + p.dy > l.y;
            bool const heights = !n.IsZNesting() || (p.z < l.z + l.dz && p.z + p.dz > l.z);
            EXPECT_FALSE(footprint && heights) << "box " << p.index << " in locked area " << k;
        }
    }
}

/// `count` seeded boxes with footprints of `minSide` to `maxSide` and heights of `minHeight` to
/// `maxHeight` (internal units).
inline std::vector<std::array<long, 3>> RandomBoxes(unsigned seed, int count, long minSide, long maxSide,
                                                    long minHeight, long maxHeight)
{
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<long> side(minSide, maxSide), height(minHeight, maxHeight);
    std::vector<std::array<long, 3>> boxes;
    for (int i = 0; i < count; ++i)
    {
        long const dx = side(random), dy = side(random);
        boxes.push_back({dx, dy, height(random)});
    }
    return boxes;
}

} // namespace NestTest

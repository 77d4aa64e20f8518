/*
 * Feeds part boxes to the autoplacement operator and judges the result by where the boxes end up.
 * Layout runs a new operator and passes its solution through Moved, which yields xmin, xmax, ymin,
 * ymax, zmin and zmax for a placed part. The tests hold these edges against the volume, the other
 * parts, a fixed obstacle, a circle or the layout of another mode. Some tests drive the operator
 * directly instead, because they need its return codes, its raw transforms or a second run on the
 * same parts.
 */
#include "analysis/nesting/MUserOperatorBoundingBoxAutoplacement.h"
#include "testsupport/CancellingDelegate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using Op = MUserOperatorBoundingBoxAutoplacement;

namespace
{
M3DBoundingBox<long> Box(long x0, long y0, long z0, long x1, long y1, long z1)
{
    return M3DBoundingBox<long>(x0, x1, y0, y1, z0, z1);
}

// The box a part's box becomes under its transform (the box around its eight moved corners).
std::array<double, 6> Moved(M3DBoundingBox<long> const& b, MMTransformMatrix const& m)
{
    // The limits start inverted, so the first corner replaces both the minimum and the maximum on
    // every axis.
    std::array<double, 6> r = {1e300, -1e300, 1e300, -1e300, 1e300, -1e300};
    for (int c = 0; c < 8; ++c)
    {
        // The three bits of c pick minimum or maximum for x, y and z: c = 5 takes b[1], b[2] and
        // b[5]. All eight corners are needed because a turn can make another corner the smallest.
        MMPoint3d<double> const p(static_cast<double>(b[c & 1 ? 1 : 0]), static_cast<double>(b[c & 2 ? 3 : 2]),
                                  static_cast<double>(b[c & 4 ? 5 : 4]));
        MMPoint3d<double> const q = m(p, false);
        for (int a = 0; a < 3; ++a)
        {
            r[2 * a] = std::min(r[2 * a], q[a]);
            r[2 * a + 1] = std::max(r[2 * a + 1], q[a]);
        }
    }
    return r;
}

// The volume spans x 100 to 3100 and y -400 to 1600, the limits that the tests below write out as
// numbers. The part distance of 50 returns there as the required gap.
Op::AutoplacementParams Params(int mode)
{
    Op::AutoplacementParams p;
    p.m_mode = mode;
    p.m_sizeX = 3000;
    p.m_sizeY = 2000;
    p.m_sizeZ = 1000;
    p.m_originX = 100;
    p.m_originY = -400;
    p.m_partDistance = 50;
    return p;
}

std::vector<M3DBoundingBox<long>> ThreeBoxes()
{
    // The boxes start at quite different places, so a transform that ignored the box's own minimum
    // would put them outside the volume.
    return {Box(0, 0, 0, 400, 300, 100), Box(5000, 5000, 0, 5600, 5200, 300), Box(-90, -70, 10, 110, 230, 60)};
}

// The mode argument overrides the one in params, which is a copy, so a caller can reuse one
// parameter set for several modes. Parts that found no place have no entry in the map.
std::map<unsigned long, std::array<double, 6>> Layout(int mode, std::vector<Op::InputPart> const& parts,
                                                     Op::AutoplacementParams params)
{
    Op op;
    params.m_mode = mode;
    op.SetAutoplacementParams(params);
    for (auto const& p : parts)
        op.AddPart(p);
    EXPECT_EQ(op.Operate(), 0);
    std::map<unsigned long, std::array<double, 6>> out;
    if (op.GetSolution() == nullptr)
        return out;
    for (auto const& info : op.GetSolution()->m_parts)
        out[info.m_partIndex] = Moved(parts[info.m_partIndex].m_box, info.m_transform);
    return out;
}

// Compares only the upper left 3 x 3 block with the identity; the translation itself is not looked
// at.
bool IsPureTranslation(MMTransformMatrix const& m)
{
    for (unsigned short r = 0; r < 3; ++r)
        for (unsigned short c = 0; c < 3; ++c)
            if (std::abs(m.GetElement(r, c, false) - (r == c ? 1.0 : 0.0)) > 1e-9)
                return false;
    return true;
}
} // namespace

TEST(BoundingBoxAutoplacement, ReturnCodesAndKeptSolution)
{
    Op op;
    EXPECT_EQ(op.GetSolution(), nullptr);
    // Without parameters the code is 1; with parameters but no part, as in the next call, it is 2.
    EXPECT_EQ(op.Operate(), 1);
    op.SetAutoplacementParams(Params(0));
    EXPECT_EQ(op.Operate(), 2);
    EXPECT_EQ(Op::AutoplacementParams().m_cylindrical, 0);
    EXPECT_EQ(Op::AutoplacementParams().m_rotationForbidden, 1);
    op.AddPart(Op::InputPart(Box(0, 0, 0, 100, 100, 100)));
    // AddPart returns the index of the new part, which the solution later reports as m_partIndex.
    EXPECT_EQ(op.AddPart(Op::InputPart(Box(0, 0, 0, 200, 100, 100))), 1u);
    ASSERT_EQ(op.Operate(), 0);
    ASSERT_NE(op.GetSolution(), nullptr);
    EXPECT_EQ(op.GetSolution()->m_parts.size(), 2u);

    // A cancelled run returns 3 and leaves the solution of the previous run in place. A non-null
    // solution is thus no sign that the latest run succeeded; the return code has to be checked.
    op.SetProgressDelegate(std::make_shared<TrevTest::CancellingDelegate>(true));
    EXPECT_EQ(op.Operate(), 3);
    ASSERT_NE(op.GetSolution(), nullptr);
    EXPECT_EQ(op.GetSolution()->m_parts.size(), 2u);
}

TEST(BoundingBoxAutoplacement, BoxesLandWhereTheNesterPutsThemAndStayApart)
{
    std::vector<Op::InputPart> parts;
    for (auto const& b : ThreeBoxes())
        parts.emplace_back(b);
    auto const layout = Layout(0, parts, Params(0));
    ASSERT_EQ(layout.size(), 3u);
    for (auto const& [i, r] : layout)
    {
        EXPECT_GE(r[0], 100 - 1e-6);
        EXPECT_GE(r[2], -400 - 1e-6);
        EXPECT_LE(r[1], 3100 + 1e-6);
        EXPECT_LE(r[3], 1600 + 1e-6);
        EXPECT_NEAR(r[4], 0.0, 1e-6);
        for (auto const& [j, s] : layout)
        {
            if (i != j)
            {
                // One of the four directions is enough: the boxes are apart when the gap of 50
                // exists along x or along y. Height is left out since the parts all stand at z 0.
                EXPECT_TRUE(r[1] + 50 <= s[0] + 1e-6 || s[1] + 50 <= r[0] + 1e-6 || r[3] + 50 <= s[2] + 1e-6 ||
                            s[3] + 50 <= r[2] + 1e-6);
            }
        }
    }
}

TEST(BoundingBoxAutoplacement, TurnedModesGiveTheLayoutsOfModesZeroAndOneTurnedByHalfATurn)
{
    std::vector<Op::InputPart> parts;
    for (auto const& b : ThreeBoxes())
        parts.emplace_back(b);
    Op::AutoplacementParams const params = Params(0);
    // The centre of the volume, x 1600 and y 600. The integer divisions lose nothing because both
    // sizes are even.
    double const cx = 3000 / 2 + 100, cy = 2000 / 2 - 400;
    for (auto [plain, turned] : {std::pair{0, 2}, std::pair{1, 3}})
    {
        auto const a = Layout(plain, parts, params);
        auto const b = Layout(turned, parts, params);
        ASSERT_EQ(a.size(), 3u);
        ASSERT_EQ(b.size(), 3u);
        for (auto const& [i, r] : a)
        {
            auto const& s = b.at(i);
            // Half a turn about the centre maps x to 3200 - x, which exchanges minimum and
            // maximum: a part at x 100 to 500 goes to 2700 to 3100. That is why s[0] is compared
            // with r[1]; z stays as it is.
            EXPECT_NEAR(s[0], 2 * cx - r[1], 1e-6) << "mode " << turned << " part " << i;
            EXPECT_NEAR(s[1], 2 * cx - r[0], 1e-6);
            EXPECT_NEAR(s[2], 2 * cy - r[3], 1e-6);
            EXPECT_NEAR(s[3], 2 * cy - r[2], 1e-6);
            EXPECT_NEAR(s[4], r[4], 1e-6);
        }
    }
    // Layout returns boxes only, so the transforms need a run of their own. They must hold no
    // rotation: the layout is turned, the parts themselves are just moved.
    Op op;
    op.SetAutoplacementParams(Params(2));
    for (auto const& p : parts)
        op.AddPart(p);
    ASSERT_EQ(op.Operate(), 0);
    for (auto const& info : op.GetSolution()->m_parts)
        EXPECT_TRUE(IsPureTranslation(info.m_transform)) << info.m_partIndex;
}

TEST(BoundingBoxAutoplacement, FixedPartsBlockTheSameRegionInEveryMode)
{
    for (int mode : {0, 1, 2, 3, 4, 5, 6})
    {
        std::vector<Op::InputPart> parts;
        // The obstacle covers the volume's minimum corner, x 100 to 1100 and y -400 to 600. With
        // placement 2 it keeps its place and gets the identity transform.
        Op::InputPart fixed(Box(100, -400, 0, 1100, 600, 500));
        fixed.m_placement = 2;
        parts.push_back(fixed);
        for (auto const& b : ThreeBoxes())
            parts.emplace_back(b);
        Op::InputPart kept(Box(0, 0, 700, 100, 100, 800));
        // Placement 1 lets the part move in x and y but not in z: its box begins at 700, and the
        // check below wants a z translation of exactly 0.
        kept.m_placement = 1;
        parts.push_back(kept);

        Op op;
        op.SetAutoplacementParams(Params(mode));
        for (auto const& p : parts)
            op.AddPart(p);
        ASSERT_EQ(op.Operate(), 0) << "mode " << mode;
        auto const& solution = op.GetSolution()->m_parts;
        ASSERT_EQ(solution.size(), 5u) << "mode " << mode;
        // The fixed part was added first but comes last in the solution, so entries must be
        // matched by m_partIndex and not by position.
        EXPECT_EQ(solution.back().m_partIndex, 0u);
        EXPECT_TRUE(solution.back().m_transform.IsIdentity());
        for (auto const& info : solution)
        {
            if (info.m_partIndex == 0)
                continue;
            auto const r = Moved(parts[info.m_partIndex].m_box, info.m_transform);
            // Touching the obstacle is accepted here; the part distance is not demanded.
            bool const apart = r[0] >= 1100 - 1e-6 || r[1] <= 100 + 1e-6 || r[2] >= 600 - 1e-6 || r[3] <= -400 + 1e-6;
            EXPECT_TRUE(apart) << "mode " << mode << " part " << info.m_partIndex;
            if (info.m_partIndex == 4)
            {
                MMPoint3d<double> t;
                info.m_transform.GetTranslation(t);
                EXPECT_EQ(t.z, 0.0);
            }
        }
    }
}

TEST(BoundingBoxAutoplacement, ATurnedBoxHasItsExtentsExchanged)
{
    // The box of 800 x 200 fits the 300 wide volume only after a quarter turn, as 200 in x and 800
    // in y.
    Op::AutoplacementParams p = Params(0);
    p.m_sizeX = 300;
    p.m_sizeY = 1000;
    p.m_rotationForbidden = 0;
    Op op;
    op.SetAutoplacementParams(p);
    Op::InputPart part(Box(0, 0, 0, 800, 200, 50));
    op.AddPart(part);
    ASSERT_EQ(op.Operate(), 0);
    ASSERT_EQ(op.GetSolution()->m_parts.size(), 1u);
    auto const r = Moved(part.m_box, op.GetSolution()->m_parts[0].m_transform);
    EXPECT_NEAR(r[1] - r[0], 200, 1e-6);
    EXPECT_NEAR(r[3] - r[2], 800, 1e-6);
    EXPECT_NEAR(r[0], 100, 1e-6);
    EXPECT_NEAR(r[2], -400, 1e-6);

    // The operator still holds the part, so only the parameters are set again. A part that does
    // not fit is no error: the code is 0 and the solution is empty.
    p.m_rotationForbidden = 1;
    op.SetAutoplacementParams(p);
    ASSERT_EQ(op.Operate(), 0);
    EXPECT_TRUE(op.GetSolution()->m_parts.empty());
}

TEST(BoundingBoxAutoplacement, CylindricalVolumeKeepsPartsInsideTheCircle)
{
    Op::AutoplacementParams p = Params(4);
    p.m_cylindrical = 1;
    p.m_sizeX = p.m_sizeY = 2000;
    // This origin puts the circle's centre at 0, 0 with radius 1000, so a corner's distance from
    // the centre is simply hypot(x, y).
    p.m_originX = p.m_originY = -1000;
    Op op;
    op.SetAutoplacementParams(p);
    std::vector<Op::InputPart> parts;
    for (auto const& b : ThreeBoxes())
        parts.emplace_back(b);
    for (auto const& part : parts)
        op.AddPart(part);
    ASSERT_EQ(op.Operate(), 0);
    ASSERT_EQ(op.GetSolution()->m_parts.size(), 3u);
    for (auto const& info : op.GetSolution()->m_parts)
    {
        auto const r = Moved(parts[info.m_partIndex].m_box, info.m_transform);
        // A circle is convex, so a rectangle whose four corners lie inside it lies inside as a
        // whole.
        for (double x : {r[0], r[1]})
            for (double y : {r[2], r[3]})
                EXPECT_LE(std::hypot(x, y), 1000 + 1e-6);
    }
}

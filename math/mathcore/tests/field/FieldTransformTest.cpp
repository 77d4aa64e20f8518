#include "math/mathcore/field/MMTransformField.h"
#include "math/mathcore/field/MMTransformLinePerspective.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
using Vec = MMPoint3d<double>;

void ExpectNear(Vec const& a, Vec const& b, double tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

MMTransformException::Kinds KindOf(auto&& call)
{
    try
    {
        call();
    }
    catch (MMTransformException const& e)
    {
        return e.GetKind();
    }
    ADD_FAILURE() << "no exception";
    return MMTransformException::TransformFailed;
}

TEST(LinePerspective, DefaultMapsTheUnitWedge)
{
    const MMTransformLinePerspective t;
    Vec out;
    ASSERT_TRUE(t.Transform(out, Vec(1, 1, 2), false));
    ExpectNear(out, Vec(0.5, 1, 1), 1e-15);
    ASSERT_TRUE(t.InverseTransform(out, Vec(0.5, 1, 1), false));
    ExpectNear(out, Vec(1, 1, 2), 1e-15);
    // As directions: the images minus the image of the origin, (0, 0, -3) forward and (0, 0, 1.5) back.
    ASSERT_TRUE(t.Transform(out, Vec(1, 1, 2), true));
    ExpectNear(out, Vec(0.5, 1, 4), 1e-15);
    ASSERT_TRUE(t.InverseTransform(out, Vec(0.5, 1, 1), true));
    ExpectNear(out, Vec(1, 1, 0.5), 1e-15);
    MMTransformLinePerspective copy = t;
    EXPECT_FALSE(copy.Invert());
    EXPECT_FALSE(copy.IsIdentity());
    float m[16];
    EXPECT_FALSE(copy.ConvertToFloat16(m));
}

TEST(LinePerspective, DegenerateParametersThrow)
{
    MMTransformLinePerspective t;
    EXPECT_EQ(KindOf([&] { t.MakeTransformation(Vec(-1, 0, 2), Vec(1, 0, 2), 1, 3, 0); }),
              MMTransformException::InvalidLinePerspective);
    // A point at depth 0 throws before anything non-finite is stored.
    MMTransformLinePerspective fresh;
    EXPECT_EQ(KindOf([&] { fresh.MakeTransformation(Vec(-1, 0, 0), Vec(1, 0, 2), 1, 3, 1); }),
              MMTransformException::InvalidLinePerspective);
    EXPECT_EQ(fresh._X0, -1.0);
    EXPECT_EQ(fresh._Z1, 2.0);
    t.MakeTransformation(Vec(-2, 0, 2), Vec(2, 0, 2), 2, 4, 1);
    Vec out;
    t.Transform(out, Vec(-3, 0.5, 3), false);
    ExpectNear(out, Vec(-1, 0, 0), 1e-15); // on the ray through a, half way up, half way deep
    // b at another height and depth: the band starts at a's height, b's x is projected by b's own depth.
    t.MakeTransformation(Vec(-2, 0, 2), Vec(2, 5, 4), 2, 4, 1);
    t.Transform(out, Vec(1.5, 0.5, 3), false);
    ExpectNear(out, Vec(1, 0, 0), 1e-15);
    EXPECT_EQ(KindOf([&] { t.MakeTransformation(Vec(1, 0, 2), Vec(2, 0, 4), 1, 3, 1); }),
              MMTransformException::InvalidLinePerspective)
        << "both points on one ray";
    EXPECT_EQ(KindOf([&] { t.MakeTransformation(Vec(-1, 0, 2), Vec(1, 0, 2), 3, 3, 1); }),
              MMTransformException::InvalidLinePerspective)
        << "no depth range";
}

TEST(FieldTransform, UnbuiltFieldPassesPointsUnchanged)
{
    MMTransformField field;
    Vec out;
    ASSERT_TRUE(field.Transform(out, Vec(1, 2, 3), false));
    EXPECT_EQ(out, Vec(1, 2, 3));
    ASSERT_TRUE(field.InverseTransform(out, Vec(4, 5, 6), false));
    EXPECT_EQ(out, Vec(4, 5, 6));
    double x0, x1, y0, y1;
    field.GetResultBoundingBox(x0, x1, y0, y1);
    EXPECT_EQ(x1, 0.0);
    EXPECT_EQ(field.LockSector(Vec(0, 0, 0)), -1);

    // A degenerate sector view (height 0) leaves the field unbuilt, not half built.
    const std::vector<Vec> bent = {Vec(0, 0, 0), Vec(10, 0, 0), Vec(10, 10, 0)};
    EXPECT_EQ(KindOf([&] { field.MakeTransformation(bent, Vec(0, 0, 1), 0.0); }),
              MMTransformException::InvalidLinePerspective);
    EXPECT_EQ(field.GetNumSectorTransforms(), 0u);
    ASSERT_TRUE(field.Transform(out, Vec(5, 1, 0), false));
    EXPECT_EQ(out, Vec(5, 1, 0));
    field.GetResultBoundingBox(x0, x1, y0, y1);
    EXPECT_EQ(x1, 0.0) << "no strip either";

    // One point: no segment, a strip that starts and ends at 0.
    MMTransformField point;
    point.MakeTransformation({Vec(1, 2, 0)}, Vec(0, 0, 1), 1.0);
    EXPECT_EQ(point.GetNumSectorTransforms(), 0u);
    EXPECT_EQ(point.GetXStart(), std::vector<double>{0.0});
}

TEST(FieldTransform, StraightPolylineUsesTheOrthographicPiece)
{
    MMTransformField field;
    field.MakeTransformation({Vec(0, 0, 0), Vec(4, 0, 0)}, Vec(0, 0, 1), 2.0);
    ASSERT_EQ(field.GetNumSectorTransforms(), 1u);
    double x0, x1, y0, y1;
    field.GetResultBoundingBox(x0, x1, y0, y1);
    EXPECT_DOUBLE_EQ(x1, 4.0);
    EXPECT_DOUBLE_EQ(y1, 2.0);
    EXPECT_EQ(x0, 0.0);
    EXPECT_EQ(y0, 0.0);
    Vec out;
    ASSERT_TRUE(field.Transform(out, Vec(1, 0, 0), false));
    EXPECT_NEAR(out.x, 1.0, 1e-12);
    EXPECT_NEAR(out.y, 0.0, 1e-12);
    ASSERT_TRUE(field.Transform(out, Vec(3, 0, 2), false));
    EXPECT_NEAR(out.x, 3.0, 1e-12);
    EXPECT_NEAR(out.y, 2.0, 1e-12); // the top of the strip
    Vec back;
    ASSERT_TRUE(field.InverseTransform(back, out, false));
    ExpectNear(back, Vec(3, 0, 2), 1e-12);
    // Depth: the band reaches 99.99 to either side, so 0.5 off the line maps to 0.5 / 99.99.
    ASSERT_TRUE(field.Transform(out, Vec(1, 0.5, 0), false));
    EXPECT_NEAR(std::fabs(out.z), 0.5 / 99.99, 1e-12);

    // Away from the origin the piece has a translation, which a direction does not get, either way.
    MMTransformField shifted;
    shifted.MakeTransformation({Vec(1, 1, 0), Vec(5, 1, 0)}, Vec(0, 0, 1), 2.0);
    for (bool locked : {false, true})
    {
        if (locked)
            ASSERT_EQ(shifted.LockSector(Vec(3, 1, 0)), 0);
        ASSERT_TRUE(shifted.Transform(out, Vec(1, 0, 0), true));
        ExpectNear(out, Vec(1, 0, 0), 1e-12);
        ASSERT_TRUE(shifted.InverseTransform(out, Vec(1, 0, 0), true));
        ExpectNear(out, Vec(1, 0, 0), 1e-12);
        ASSERT_TRUE(shifted.InverseTransform(out, Vec(1, 0, 0), false));
        ExpectNear(out, Vec(2, 1, 0), 1e-12);
    }
}

// A polyline across the direction unrolls onto x: its points go to (cumulative length, 0, .), and a
// point near it comes back from the strip where it was.
TEST(FieldTransform, PolylineUnrollsOntoTheStrip)
{
    const std::vector<Vec> polyline = {Vec(0, 0, 1), Vec(4, 0, 1), Vec(7, 4, 1), Vec(7, 9, 1), Vec(2, 12, 1)};
    MMTransformField field;
    field.MakeTransformation(polyline, Vec(0, 0, 1), 3.0);
    ASSERT_EQ(field.GetNumSectorTransforms(), polyline.size() - 1);
    EXPECT_EQ(field.GetXStart().size(), polyline.size());
    EXPECT_TRUE(field._PolylineOk(polyline, Vec(0, 0, 1)));
    EXPECT_FALSE(field._PolylineOk({Vec(0, 0, 1), Vec(4, 0, 1), Vec(7, 4, 1.5)}, Vec(0, 0, 1)));
    EXPECT_TRUE(field._PolylineOk({Vec(0, 0, 1), Vec(4, 0, 3)}, Vec(0, 0, 1))); // two points always do
    EXPECT_FALSE(field._PolylineOk({Vec(0, 0, 1), Vec(4, 0, 1), Vec(7, 4, 1 + 1e-9)}, Vec(0, 0, 1)));
    const double bound = 2.220446049250313e-15; // ten steps of 1 in the last place: 1 + bound is exact
    ASSERT_EQ((1 + bound) - 1, bound);
    EXPECT_FALSE(field._PolylineOk({Vec(0, 0, 1), Vec(4, 0, 1), Vec(7, 4, 1 + bound)}, Vec(0, 0, 1)));
    EXPECT_TRUE(field._PolylineOk({Vec(0, 0, 1), Vec(4, 0, 1), Vec(7, 4, 1 + bound / 2)}, Vec(0, 0, 1)));
    double length = 0;
    for (std::size_t k = 0; k < polyline.size(); ++k)
    {
        if (k > 0)
            length += (polyline[k] - polyline[k - 1]).Length();
        EXPECT_NEAR(field.GetXStart()[k], length, 1e-9);
        // A point of the polyline lies on the boundary of two sectors: it is taken in a sector it ends.
        MMTransformField locked = field;
        const std::size_t s = k + 1 < polyline.size() ? k : k - 1;
        EXPECT_EQ(locked.LockSector((polyline[s] + polyline[s + 1]) * 0.5), static_cast<int>(s));
        Vec out;
        ASSERT_TRUE(locked.Transform(out, polyline[k], false));
        EXPECT_NEAR(out.x, length, 1e-9) << "point " << k;
        EXPECT_NEAR(out.y, 0.0, 1e-9) << "point " << k;
        Vec back;
        ASSERT_TRUE(locked.InverseTransform(back, out, false));
        ExpectNear(back, polyline[k], 1e-9);
    }
    std::mt19937_64 rng(124);
    std::uniform_real_distribution<double> t(0.05, 0.95), side(-0.5, 0.5), up(0.0, 3.0);
    for (int i = 0; i < 200; ++i)
    {
        const std::size_t s = static_cast<std::size_t>(i) % (polyline.size() - 1);
        const Vec a = polyline[s], b = polyline[s + 1];
        const Vec along = a + (b - a) * t(rng);
        const Vec normal = field.GetSectors().GetNormal(static_cast<unsigned short>(s));
        const Vec p = along + normal * side(rng) + Vec(0, 0, up(rng));
        Vec strip, back;
        ASSERT_TRUE(field.Transform(strip, p, false));
        EXPECT_GE(strip.x, field.GetXStart()[s] - 1e-9);
        EXPECT_LE(strip.x, field.GetXStart()[s + 1] + 1e-9);
        ASSERT_TRUE(field.InverseTransform(back, strip, false));
        ExpectNear(back, p, 1e-9);
    }
}

// The strip's depth: a point off the polyline along a sector's normal goes to its distance from the
// polyline over the half z range, positive away from the sector's eye and negative towards it.
TEST(FieldTransform, DepthIsTheDistanceAwayFromTheEye)
{
    const std::vector<Vec> polyline = {Vec(0, 0, 1), Vec(4, 0, 1), Vec(7, 4, 1), Vec(7, 9, 1), Vec(2, 12, 1)};
    MMTransformField field;
    field.MakeTransformation(polyline, Vec(0, 0, 1), 3.0);
    const double r = field.GetHalfZRange();
    ASSERT_GT(r, 0.0);
    int perspective = 0;
    for (unsigned short s = 0; s + 1 < polyline.size(); ++s)
    {
        Vec eye;
        try
        {
            eye = field.GetSectors().GetFocalPoint(s);
        }
        catch (MPolyPlaneException const&)
        {
            continue; // an orthographic sector
        }
        ++perspective;
        const Vec n = field.GetSectors().GetNormal(s);
        const Vec along = (polyline[s] + polyline[s + 1]) * 0.5;
        const double near = std::fabs(n.Dot(along - eye));
        for (const double side : {-0.3, 0.2})
        {
            const Vec p = along + n * side + Vec(0, 0, 1);
            Vec strip;
            ASSERT_TRUE(field.Transform(strip, p, false));
            EXPECT_NEAR(strip.z, (std::fabs(n.Dot(p - eye)) - near) / r, 1e-9)
                << "sector " << s << ", " << side;
        }
    }
    EXPECT_GT(perspective, 0);
}

// Building again starts from scratch: the sector transforms of the first polyline are gone.
TEST(FieldTransform, RebuildingReplacesTheSectorTransforms)
{
    const std::vector<Vec> polyline = {Vec(0, 0, 0), Vec(5, 0, 0), Vec(5, 5, 0)};
    MMTransformField rebuilt, fresh;
    rebuilt.MakeTransformation({Vec(0, 0, 0), Vec(0, 9, 0), Vec(3, 9, 0), Vec(3, 0, 0)}, Vec(0, 0, 1), 2.0);
    rebuilt.MakeTransformation(polyline, Vec(0, 0, 1), 1.0);
    fresh.MakeTransformation(polyline, Vec(0, 0, 1), 1.0);
    EXPECT_EQ(rebuilt.GetNumSectorTransforms(), 2u);
    Vec a, b;
    for (const Vec& p : {Vec(2, 0.2, 0.5), Vec(5.2, 2, 0)})
    {
        ASSERT_TRUE(rebuilt.Transform(a, p, false));
        ASSERT_TRUE(fresh.Transform(b, p, false));
        EXPECT_EQ(a, b);
    }
    ASSERT_TRUE(rebuilt.InverseTransform(a, Vec(6, 0.5, 0.1), false));
    ASSERT_TRUE(fresh.InverseTransform(b, Vec(6, 0.5, 0.1), false));
    EXPECT_EQ(a, b);
    // Beyond the end of the strip the last sector is used.
    MMTransformField last = fresh;
    ASSERT_EQ(last.LockSector(Vec(5.1, 4, 0)), 1);
    ASSERT_TRUE(fresh.InverseTransform(a, Vec(12, 0.5, 0.1), false));
    ASSERT_TRUE(last.InverseTransform(b, Vec(12, 0.5, 0.1), false));
    EXPECT_EQ(a, b);
}

TEST(FieldTransform, InvertLockAndClone)
{
    MMTransformField field;
    field.MakeTransformation({Vec(0, 0, 0), Vec(5, 0, 0), Vec(5, 5, 0)}, Vec(0, 0, 1), 1.0);
    const Vec p(2, 0.2, 0.5);
    Vec forward, twice;
    field.Transform(forward, p, false);
    ASSERT_TRUE(field.Invert());
    Vec inverted;
    field.Transform(inverted, forward, false);
    ExpectNear(inverted, p, 1e-9);
    ASSERT_TRUE(field.Invert());
    field.Transform(twice, p, false);
    EXPECT_EQ(twice, forward);

    std::unique_ptr<MMTransform> clone(field.Clone());
    Vec cloned;
    clone->Transform(cloned, p, false);
    EXPECT_EQ(cloned, forward);
    EXPECT_FALSE(clone->IsIdentity());

    MMTransformField lockedField = field;
    EXPECT_EQ(lockedField.LockSector(Vec(1, 0.1, 0)), 0);
    Vec locked, free;
    lockedField.Transform(locked, Vec(5.2, 2, 0), false); // in sector 1, but transformed with sector 0
    field.Transform(free, Vec(5.2, 2, 0), false);
    EXPECT_NE(locked, free);
    Vec lockedBack;
    ASSERT_TRUE(lockedField.InverseTransform(lockedBack, locked, false)); // back with sector 0 too
    ExpectNear(lockedBack, Vec(5.2, 2, 0), 1e-9);
    EXPECT_GT(field.GetHalfZRange(), 0.0);
    EXPECT_DOUBLE_EQ(field.GetHalfZRange(), std::min(-0.99 * field.GetSectors().GetNegativeDisplacement(),
                                                     0.99 * field.GetSectors().GetPositiveDisplacement()));

    // Assignment over another field gives the same mapping, with sector transforms of its own.
    MMTransformField assigned;
    assigned.MakeTransformation({Vec(0, 0, 0), Vec(0, 9, 0), Vec(3, 9, 0), Vec(3, 0, 0)}, Vec(0, 0, 1), 2.0);
    assigned = field;
    EXPECT_EQ(assigned.GetNumSectorTransforms(), field.GetNumSectorTransforms());
    Vec viaAssigned;
    assigned.Transform(viaAssigned, p, false);
    EXPECT_EQ(viaAssigned, forward);
    field.Invert();
    assigned.Transform(viaAssigned, p, false);
    EXPECT_EQ(viaAssigned, forward) << "inverting the source leaves the assigned field";
    field.Invert();
    EXPECT_EQ(assigned.GetXStart(), field.GetXStart());
    Vec backAssigned, backField;
    ASSERT_TRUE(assigned.InverseTransform(backAssigned, Vec(7, 0.5, 0.1), false));
    ASSERT_TRUE(field.InverseTransform(backField, Vec(7, 0.5, 0.1), false));
    EXPECT_EQ(backAssigned, backField);
    float matrix[16];
    EXPECT_FALSE(field.ConvertToFloat16(matrix)) << "a field has no single matrix";
}
} // namespace

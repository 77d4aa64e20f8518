/*
 * Moves small meshes by Translate, Transform, Rotate, Rescale and Mirror and compares the integer
 * coordinates, the raised events, the validity fields and the signed volume with what the move
 * should give. A Listener attached before the move records the events and keeps a copy of the last
 * matrix, which can then be applied to old points to check it against the new ones. Calls that
 * move nothing or fail are tested too. The last test follows a tag box whose corners are refreshed
 * on demand after the mesh moves.
 */
#include "MeshBuilding.h"
#include "MeshTestSupport.h"

#include "math/mathcore/MMPlaneEq.h"
#include "math/mathcore/MMTransformException.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "triangles/data/attributes/MStlBaseTagBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
using MeshBuild::Coordinates;
using MeshTest::Recorder;

// Enables the three move events in its constructor, so a test sees just what happens after it
// creates the listener.
struct Listener : Recorder
{
    explicit Listener(MStlBase& mesh) : Recorder(&mesh)
    {
        for (auto id : {STL_EVENT_TRANSLATED, STL_EVENT_RESCALED, STL_EVENT_TRANSFORMED})
            _EnableEvent(id);
    }
    void _OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const& parameters) override
    {
        Recorder::_OnStlBaseEvent(id, parameters);
        // The matrix is cloned so that Apply can still use it after the event call has returned.
        // Translate and rescale events leave m_last as it was.
        if (id == STL_EVENT_TRANSFORMED)
            m_last.reset(parameters.m_transform->Clone());
    }
    std::unique_ptr<MMTransform> m_last;
    // The matrix of the last event 11 applied to p.
    MMPoint3d<double> Apply(MMPoint3d<double> const& p) const
    {
        if (m_last)
            return (*m_last)(p, false);
        // ADD_FAILURE records the failure without leaving the function, so a value still has to be
        // returned.
        ADD_FAILURE() << "no event 11";
        return p;
    }
};

MMPoint3d<double> AsDouble(std::array<long, 3> const& p)
{
    return MMPoint3d<double>(static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2]));
}

TEST(MeshTransform, TranslateMovesAndRaisesNineOnce)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 20, 30);
    Listener events(mesh);
    mesh.Translate(0, 0, 0);
    EXPECT_TRUE(events.m_events.empty());
    auto before = Coordinates(mesh);
    mesh.Translate(5, -6, 7);
    ASSERT_EQ(events.Count(STL_EVENT_TRANSLATED), 1);
    EXPECT_EQ(events.m_events[0].parameters.m_y, -6);
    // Adding the same offset to all points keeps their order, so entry i before and after is the
    // same point.
    auto after = Coordinates(mesh);
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i], (std::array<long, 3>{before[i][0] + 5, before[i][1] - 6, before[i][2] + 7}));
    EXPECT_TRUE(MeshTest::PointListIsSorted(mesh));
}

TEST(MeshTransform, TransformRoundsHalvesAwayFromZero)
{
    MStlBase mesh;
    mesh.GetPointList().AddPoint(0, 0, 0, false);
    Listener events(mesh);
    MMTransformMatrix identity;
    identity.MakeIdentity();
    mesh.Transform(identity);
    EXPECT_TRUE(events.m_events.empty());
    MMTransformMatrix m;
    // From the origin the sums are 0.5, -0.5 and 1.5, which become 1, -1 and 2.
    m.MakeTranslation(MMPoint3d<double>(0.5, -0.5, 1.5));
    mesh.Transform(m);
    EXPECT_EQ(Coordinates(mesh)[0], (std::array<long, 3>{1, -1, 2}));
    ASSERT_EQ(events.Count(STL_EVENT_TRANSFORMED), 1);
    EXPECT_FALSE(events.m_events[0].parameters.m_inverse);
    // The inverse starts from the rounded point, not from the origin: 1 - 0.5, -1 + 0.5 and 2 -
    // 1.5. The round trip therefore does not come back to zero.
    mesh.InverseTransform(m);
    EXPECT_EQ(Coordinates(mesh)[0], (std::array<long, 3>{1, -1, 1})); // 0.5, -0.5, 0.5 rounded
    EXPECT_TRUE(events.m_events.back().parameters.m_inverse);
}

TEST(MeshTransform, TransformBeyondTheCoordinateRangeFailsAndMovesNothing)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 20, 30);
    auto const before = Coordinates(mesh);
    Listener events(mesh);
    MMTransformMatrix scale;
    // The box corner at the origin still fits after this scaling and the opposite corner does not,
    // so no point may be left moved when another one fails.
    scale.MakeScale3D(1e300, 1e300, 1e300);
    MMTransformMatrix far;
    // Just z leaves the range here: 1e19 is above the largest signed 64-bit value, about 9.22e18.
    far.MakeTranslation(MMPoint3d<double>(0.0, 0.0, 1e19));
    for (MMTransformMatrix const* m : {&scale, &far})
    {
        EXPECT_THROW(mesh.Transform(*m), MMTransformException);
        EXPECT_EQ(Coordinates(mesh), before);
    }
    EXPECT_TRUE(events.m_events.empty());
}

TEST(MeshTransform, EmptyMeshEvents)
{
    MStlBase mesh;
    Listener events(mesh);
    MMTransformMatrix m;
    m.MakeTranslation(MMPoint3d<double>(1, 2, 3));
    // On a mesh without points the two directions differ: InverseTransform raises nothing, while
    // Transform and Rescale each raise one event.
    mesh.InverseTransform(m);
    EXPECT_TRUE(events.m_events.empty());
    mesh.Transform(m);
    EXPECT_EQ(events.Count(STL_EVENT_TRANSFORMED), 1);
    mesh.Rescale(2, 2, 2, {0, 0, 0});
    EXPECT_EQ(events.Count(STL_EVENT_RESCALED), 1);
}

TEST(MeshTransform, RotateNinetyTruncatesTheRemainder)
{
    MStlBase mesh;
    mesh.GetPointList().AddPoint(10000, 0, 0, false);
    Listener events(mesh);
    // The cosine of 90 degrees is not exactly zero in floating point, so x can come out as a tiny
    // remainder that the integer point must lose. The matrix in the event may keep it, hence the
    // tolerance below.
    mesh.Rotate(0, 0, 90, {0, 0, 0});
    EXPECT_EQ(Coordinates(mesh)[0], (std::array<long, 3>{0, 10000, 0}));
    ASSERT_EQ(events.Count(STL_EVENT_TRANSFORMED), 1);
    MMPoint3d<double> q = events.Apply(MMPoint3d<double>(10000, 0, 0));
    EXPECT_NEAR(q.x, 0, 1e-6);
    EXPECT_NEAR(q.y, 10000, 1e-6);
    mesh.Rotate(0, 0, 0, {0, 0, 0});
    EXPECT_EQ(events.Count(STL_EVENT_TRANSFORMED), 1);
}

struct RotateCase
{
    const char* what;
    float a, b, c;
    bool inverted;
};

class FourQuarterTurns : public ::testing::TestWithParam<RotateCase>
{
};

// Four quarter turns about any axis return every point exactly, and each event's matrix maps the
// points as the loop did.
TEST_P(FourQuarterTurns, ReturnEveryPoint)
{
    RotateCase const r = GetParam();
    MStlBase mesh;
    MeshBuild::AddBox(mesh, -30000, 1000, 5, 20000, 70000, 123457);
    // The corners and the centre are integers, so a quarter turn has an exact integer result.
    // About z, (-30000, 1000) lies (-31234, 6678) from the centre, turns to (-6678, -31234) and
    // lands on (-5444, -36912).
    MMPoint3dIntegerTypes<long> const centre{1234, -5678, 91011};
    auto const start = Coordinates(mesh);
    auto const startTriangles = MeshBuild::Triangles(mesh);
    double const volume = MeshBuild::Volume(mesh);
    Listener events(mesh);
    for (int turn = 0; turn < 4; ++turn)
    {
        auto before = Coordinates(mesh);
        if (r.inverted)
            mesh.RotateInverted(r.a, r.b, r.c, centre);
        else
            mesh.Rotate(r.a, r.b, r.c, centre);
        ASSERT_EQ(events.Count(STL_EVENT_TRANSFORMED), turn + 1);
        auto after = Coordinates(mesh);
        // The list was re-sorted, so compare as sets through the matrix.
        for (auto const& p : before)
        {
            // The matrix result may differ by up to 2 on each axis from a stored point, whereas
            // the comparison after the loop is exact.
            MMPoint3d<double> q = events.Apply(AsDouble(p));
            bool found = false;
            for (auto const& a : after)
                found = found || (std::fabs(a[0] - q.x) <= 2 && std::fabs(a[1] - q.y) <= 2 &&
                                  std::fabs(a[2] - q.z) <= 2);
            EXPECT_TRUE(found) << "turn " << turn;
        }
        EXPECT_TRUE(MeshTest::PointListIsSorted(mesh));
    }
    EXPECT_EQ(Coordinates(mesh), start);
    EXPECT_EQ(MeshBuild::Triangles(mesh), startTriangles);
    EXPECT_DOUBLE_EQ(MeshBuild::Volume(mesh), volume);
}

// GoogleTest accepts just letters, digits and underscores in these names, and some labels contain
// spaces. The names are therefore built from the index: A, B, C, then InvD, InvE, InvF.
INSTANTIATE_TEST_SUITE_P(
    Axes, FourQuarterTurns,
    ::testing::Values(RotateCase{"x", 90, 0, 0, false}, RotateCase{"y", 0, 90, 0, false},
                      RotateCase{"z", 0, 0, 90, false}, RotateCase{"x inv", 90, 0, 0, true},
                      RotateCase{"y inv", 0, -90, 0, true}, RotateCase{"z inv", 0, 0, 90, true}),
    [](auto const& info) { return std::string(info.param.inverted ? "Inv" : "") + char('A' + info.index); });

TEST(MeshTransform, RotateAboutAnAxis)
{
    MStlBase mesh;
    mesh.GetPointList().AddPoint(10, 0, 0, false);
    Listener events(mesh);
    mesh.Rotate(MMPoint3d<double>(0, 0, 0), MMPoint3d<double>(0, 0, 1), 0.0f);
    EXPECT_EQ(events.Count(STL_EVENT_TRANSFORMED), 0);
    mesh.Rotate(MMPoint3d<double>(0, 0, 0), MMPoint3d<double>(0, 0, 1), 180.0f);
    auto p = Coordinates(mesh)[0];
    EXPECT_EQ(p[0], -10);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(events.Count(STL_EVENT_TRANSFORMED), 1);
}

// Rotating back by three zero angles is nothing at all: no move, no event, no field marked.
TEST(MeshTransform, RotateInvertedByNoAngleDoesNothing)
{
    MStlBase mesh;
    mesh.GetPointList().AddPoint(10, 20, 30, false);
    Listener events(mesh);
    MValidityBit geometry(mesh.GetValidity()._IndexToPtr(MStlValidity::Geometry));
    // Set to valid first, so that any marking by the call would show.
    geometry.SetValidated();
    mesh.RotateInverted(0.0f, 0.0f, 0.0f, MMPoint3dIntegerTypes<long>(1, 2, 3));
    EXPECT_TRUE(events.m_events.empty());
    EXPECT_TRUE(geometry.IsValid());
    EXPECT_EQ(Coordinates(mesh)[0], (std::array<long, 3>{10, 20, 30}));
}

// A factor of 1 on two axes still scales the third one.
TEST(MeshTransform, RescaleAlongASingleAxis)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        MStlBase mesh;
        mesh.GetPointList().AddPoint(10, 20, 30, false);
        // With axis 1 the factors are 1, 2, 1 and the point becomes (10, 40, 30). Deciding from
        // one factor alone that there is nothing to do would fail for one of the axes.
        float f[3] = {1.0f, 1.0f, 1.0f};
        f[axis] = 2.0f;
        mesh.Rescale(f[0], f[1], f[2], MMPoint3dIntegerTypes<long>(0, 0, 0));
        std::array<long, 3> expected{10, 20, 30};
        expected[axis] *= 2;
        EXPECT_EQ(Coordinates(mesh)[0], expected) << "axis " << axis;
    }
}

// A rotation about an axis by 0 degrees moves no point, but closing its point change still recalculates
// the normals and marks the point fields out of date, so every cache on them is renewed.
TEST(MeshTransform, ZeroRotationAboutAnAxisRenewsNormalsAndMarksThePointFields)
{
    MStlBase mesh;
    DLIST_ELEMENT<MStlTriangle>* node = mesh.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0, nullptr);
    ASSERT_NE(node, nullptr);
    // A normal the triangle cannot have is stored on purpose: the corners run counterclockwise in
    // z = 0, so recalculation has to give (0, 0, 1).
    node->element._SetNormal(1.0f, 0.0f, 0.0f);
    MValidityBit geometry(mesh.GetValidity()._IndexToPtr(MStlValidity::Geometry));
    MValidityBit positions(mesh.GetValidity()._IndexToPtr(MStlValidity::PointPositions));
    MValidityBit extremes(mesh.GetValidity()._IndexToPtr(MStlValidity::Extremes));
    for (MValidityBit* bit : {&geometry, &positions, &extremes})
        bit->SetValidated();
    auto const before = Coordinates(mesh);

    // Unlike RotateInverted with three zero angles, this call leaves Geometry invalid although no
    // coordinate changed.
    mesh.Rotate(MMPoint3d<double>(0, 0, 0), MMPoint3d<double>(0, 0, 1), 0.0f);
    EXPECT_EQ(Coordinates(mesh), before);
    EXPECT_FALSE(geometry.IsValid());
    EXPECT_FALSE(positions.IsValid());
    EXPECT_FALSE(extremes.IsValid());
    float const* normal = node->element.GetNormal();
    EXPECT_EQ(normal[0], 0.0f);
    EXPECT_EQ(normal[2], 1.0f);
}

TEST(MeshTransform, RescaleDoublesAndIgnoresBadFactors)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 1, 2, 3, 4, 5, 6);
    Listener events(mesh);
    auto start = Coordinates(mesh);
    // Three factors of 1, a zero factor and a negative factor are all ignored without an event.
    mesh.Rescale(1, 1, 1, {7, 7, 7});
    mesh.Rescale(0, 1, 1, {7, 7, 7});
    mesh.Rescale(-1, 1, 1, {7, 7, 7});
    EXPECT_TRUE(events.m_events.empty());
    EXPECT_EQ(Coordinates(mesh), start);
    mesh.Rescale(2, 2, 2, {0, 0, 0});
    ASSERT_EQ(events.Count(STL_EVENT_RESCALED), 1);
    auto after = Coordinates(mesh);
    ASSERT_EQ(after.size(), start.size());
    for (std::size_t i = 0; i < start.size(); ++i)
        EXPECT_EQ(after[i], (std::array<long, 3>{2 * start[i][0], 2 * start[i][1], 2 * start[i][2]}));
}

TEST(MeshTransform, PointsThatMeetAreMergedAndCollapsedTrianglesGo)
{
    MStlBase mesh;
    MStlPointList& list = mesh.GetPointList();
    MStlPoint* a = list.AddPoint(0, 0, 0, false);
    MStlPoint* b = list.AddPoint(1, 0, 0, false);
    MStlPoint* c = list.AddPoint(0, 10, 0, false);
    mesh.AddTriangle(a, b, c);
    ASSERT_EQ(mesh.GetNumTriangles(), 1u);
    // Halving takes b to 0.5, which ends at 0 here and not at 1 as Transform would round it. b
    // then meets a, two points remain, and the triangle with two equal corners is dropped.
    mesh.Rescale(0.5f, 0.5f, 0.5f, {0, 0, 0});
    EXPECT_EQ(list.GetNumberOfPoints(), 2u);
    EXPECT_EQ(mesh.GetNumTriangles(), 0u);
}

TEST(MeshTransform, MirrorAtAxisTwiceReturnsEveryPoint)
{
    for (unsigned char axis = 0; axis < 3; ++axis)
    {
        MStlBase mesh;
        MeshBuild::AddBox(mesh, -5, 3, 8, 17, 40, 99);
        auto const start = Coordinates(mesh);
        auto const startTriangles = MeshBuild::Triangles(mesh);
        double const volume = MeshBuild::Volume(mesh);
        Listener events(mesh);
        mesh.Mirror(axis, 11);
        EXPECT_EQ(events.Count(STL_EVENT_TRANSFORMED), 1);
        EXPECT_DOUBLE_EQ(MeshBuild::Volume(mesh), volume) << "mirrored mesh keeps its outward orientation";
        MMPoint3d<double> q = events.Apply(MMPoint3d<double>(1, 2, 3));
        // The mirror maps v to 2 * 11 - v, so the coordinates 1, 2 and 3 become 21, 20 or 19 on
        // the mirrored axis. Doing it twice gives v again.
        EXPECT_EQ(q[axis], 22.0 - (axis + 1));
        mesh.Mirror(axis, 11);
        EXPECT_EQ(Coordinates(mesh), start);
        EXPECT_EQ(MeshBuild::Triangles(mesh), startTriangles);
    }
}

TEST(MeshTransform, MirrorAtOriginNegatesX)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 1, 2, 3, 4, 5, 6);
    mesh.Mirror(0, 0);
    for (auto const& p : Coordinates(mesh))
        EXPECT_LE(p[0], -1);
    // A reflection reverses the turning direction of the corners, so without swapping corners the
    // signed volume would be negative.
    EXPECT_GT(MeshBuild::Volume(mesh), 0);
}

TEST(MeshTransform, MirrorAtAnAxisAboveTwoDoesNothing)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 1, 2, 3, 4, 5, 6);
    auto const triangles = MeshBuild::Triangles(mesh);
    mesh.Mirror(3, 0);
    EXPECT_EQ(MeshBuild::Triangles(mesh), triangles);
}

TEST(MeshTransform, MirrorAtAPlaneTwice)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 100, 200, 300);
    auto const start = Coordinates(mesh);
    double const volume = MeshBuild::Volume(mesh);
    Listener events(mesh);
    MMPlaneEq<double> plane(0, 0, 1, -50); // z = 50
    mesh.Mirror(plane);
    EXPECT_EQ(events.Count(STL_EVENT_TRANSFORMED), 1);
    EXPECT_DOUBLE_EQ(MeshBuild::Volume(mesh), volume);
    // Reflecting at z = 50 maps z to 100 - z: 0 becomes 100 and 300 becomes -200.
    for (auto const& p : Coordinates(mesh))
        EXPECT_TRUE(p[2] == 100 || p[2] == -200) << p[2];
    mesh.Mirror(plane);
    EXPECT_EQ(Coordinates(mesh), start);
}
} // namespace

namespace
{
TEST(TagBox, CornersCentreAndValidity)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 20, 30);
    MStlBaseTagBox box(&mesh);
    EXPECT_FALSE(box.IsValid());
    EXPECT_EQ(box.GetCorner(0, false).x, 0);
    auto const c0 = box.GetCorner(0);
    EXPECT_TRUE(box.IsValid());
    EXPECT_EQ((std::array<long, 3>{c0.x, c0.y, c0.z}), (std::array<long, 3>{0, 0, 0}));
    // Corner numbers work as bits: 3 takes the high x and y with the low z, 7 the high end of all
    // three.
    auto const c7 = box.GetCorner(7), c3 = box.GetCorner(3), centre = box.GetCentre();
    EXPECT_EQ((std::array<long, 3>{c7.x, c7.y, c7.z}), (std::array<long, 3>{10, 20, 30}));
    EXPECT_EQ((std::array<long, 3>{c3.x, c3.y, c3.z}), (std::array<long, 3>{10, 20, 0}));
    EXPECT_EQ((std::array<long, 3>{centre.x, centre.y, centre.z}), (std::array<long, 3>{5, 10, 15}));
    // A storage switch seen whole keeps it valid.
    MStlCallBackEventParameters p;
    mesh._RaiseEvent(STL_EVENT_STORAGE_SWITCH_BEGINS, p);
    mesh._RaiseEvent(STL_EVENT_STORAGE_SWITCH_ENDS, p);
    EXPECT_TRUE(box.IsValid());
    mesh.Translate(1, 1, 1);
    EXPECT_FALSE(box.IsValid());
    // Asking again refreshes the corner: the top was 30 and the shift adds 1.
    EXPECT_EQ(box.GetCorner(7).z, 31);
}
} // namespace

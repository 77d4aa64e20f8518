/*
 * Checks bounding boxes and view, frame, projection and normal matrices, first against values
 * worked out by hand and then, where its headers are found, against GLM on random input. Matrices
 * act on column vectors, so a translation sits in column 3, and GetElement's last argument selects
 * the cached inverse when true. Cameras look down the negative z axis: a box at view-space z from
 * -10 to -2 lies 2 to 10 in front. Comparisons with == demand identical doubles, which works only
 * where the expectation repeats the same arithmetic.
 */
#include "rendering/utilities/MathUtilities.h"

#include "math/mathcore/MMTransformException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#if __has_include(<glm/glm.hpp>)
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
// Stays undefined without GLM. The #if further down then reads it as 0 and a single skipped test
// takes the place of the comparisons.
#define TREV_HAVE_GLM 1
#endif

using namespace TrevSDK::Rendering;
using P = MMPoint3d<float>;

namespace
{

// About 1.19e-5, the relative margin by which fitted depth ranges are widened. The divisor is a
// power of two, so the value is exact as a double and can take part in comparisons with ==.
constexpr double kE = 25.0 / 2097152.0;
constexpr auto kOgl = RenderingApis::OpenGL;
constexpr auto kD3d = RenderingApis::Direct3D;

MBoundingBox3D<float> Box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    MBoundingBox3D<float> box;
    box.AddPoint(x0, y0, z0);
    box.AddPoint(x1, y1, z1);
    return box;
}

TEST(BoxTest, EmptyBoxStaysEmpty)
{
    MBoundingBox3D<float> const empty;
    EXPECT_FALSE(IsInitialized(empty));
    EXPECT_FALSE(IsInitialized(AddOffset(empty, 1)));
    // Equality has to hold for empty boxes too, or the unchanged result could not be recognised.
    EXPECT_TRUE(AddOffset(empty, 1) == empty);
    EXPECT_TRUE(Transform(empty, GetTranslationMatrix(1, 2, 3)) == empty);
    EXPECT_TRUE(IsInitialized(GetUnitBoundingBox()));
    // An offset large enough to move the largest float leaves the empty box as it is too.
    EXPECT_TRUE(AddOffset(empty, 1e38f) == empty);
}

TEST(BoxTest, EqualityComparesAllSixFloats)
{
    auto const box = Box(0, 0, 0, 1, 2, 3);
    EXPECT_TRUE(box == Box(0, 0, 0, 1, 2, 3));
    EXPECT_TRUE(box != Box(0, 0, 0, 1, 2, 4));
    EXPECT_TRUE(box != Box(0, -1, 0, 1, 2, 3));
    EXPECT_TRUE(box != Box(-1, 0, 0, 1, 2, 3));
    EXPECT_TRUE(box != Box(0, 0, -1, 1, 2, 3));
    EXPECT_TRUE(box != Box(0, 0, 0, 2, 2, 3));
    EXPECT_TRUE(box != Box(0, 0, 0, 1, 3, 3));
    auto withNaN = box;
    // Index 1 is y. NaN differs from itself, so a box holding one is unequal even to its own copy,
    // as with plain floats.
    withNaN.SetMin(1, std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(withNaN != withNaN);
    // The offset moves both ends outward: minimum 0 becomes -1, and the maxima 1, 2, 3 become 2,
    // 3, 4.
    EXPECT_TRUE(AddOffset(box, 1) == Box(-1, -1, -1, 2, 3, 4));
}

TEST(BoxTest, TransformBoundsTheMovedCorners)
{
    MMTransformMatrix rotation;
    rotation.MakeRotationXYZ(0, 0, 90);
    // A quarter turn about z sends (x, y) to (-y, x), so the 2 by 1 box becomes 1 wide, from -1 to
    // 0, and 2 high. The tolerance below absorbs the rounding of the cosine of 90 degrees.
    auto const moved = Transform(Box(0, 0, 0, 2, 1, 1), rotation);
    EXPECT_NEAR(moved.GetMin(0), -1, 1e-6);
    EXPECT_NEAR(moved.GetMax(0), 0, 1e-6);
    EXPECT_NEAR(moved.GetMin(1), 0, 1e-6);
    EXPECT_NEAR(moved.GetMax(1), 2, 1e-6);
}

TEST(BoxTest, ProjectedBoxOnTheSquaresEdgeStillIntersects)
{
    MMTransformMatrix const identity;
    // The square runs from -1 to 1 on both axes and its edge belongs to it: a box starting at x =
    // 1 meets it, one starting at 1.001 does not.
    EXPECT_TRUE(DoesProjectedBoundingBoxIntersectUnitSquare(Box(1, 0, 0, 2, 1, 1), identity));
    EXPECT_FALSE(DoesProjectedBoundingBoxIntersectUnitSquare(Box(1.001f, 0, 0, 2, 1, 1), identity));
    EXPECT_FALSE(DoesProjectedBoundingBoxIntersectUnitSquare(Box(0, -3, 0, 1, -1.5f, 1), identity));
    // Depth is not tested.
    EXPECT_TRUE(DoesProjectedBoundingBoxIntersectUnitSquare(Box(0, 0, 50, 1, 1, 60), identity));
    // Through a perspective projection the corners are divided by w.
    auto const projection = GetPerspectiveProjectionMatrixOgl(2, 2, 1, 100);
    // With width 2 and near distance 1 a point lands at x / -z. The nearest corners reach 1 / 5 =
    // 0.2, well inside.
    EXPECT_TRUE(DoesProjectedBoundingBoxIntersectUnitSquare(Box(-1, -1, -10, 1, 1, -5), projection));
    // The corner that lands furthest left is at 20 / 5 = 4, still right of the square.
    EXPECT_FALSE(DoesProjectedBoundingBoxIntersectUnitSquare(Box(20, 0, -5, 30, 1, -2), projection));
    // A corner on the camera plane (w = 0) cannot be projected.
    EXPECT_THROW(DoesProjectedBoundingBoxIntersectUnitSquare(Box(-1, -1, -1, 1, 1, 0), projection),
                 MMTransformException);
}

// Each side of the square: a box beyond it misses, one ending exactly on it still meets the square.
TEST(BoxTest, ProjectedBoxesBeyondEachSideMissAndOnesOnItMeet)
{
    MMTransformMatrix const identity;
    struct Row
    {
        char const* what;
        MBoundingBox3D<float> box;
        bool meets;
    };
    // On the axis not being tested each box spans 0 to 1, inside the square, so the named side
    // alone decides the outcome.
    for (Row const& row : {Row{"left", Box(-3, 0, 0, -1.001f, 1, 1), false},
                           Row{"on the left side", Box(-3, 0, 0, -1, 1, 1), true},
                           Row{"right", Box(1.001f, 0, 0, 3, 1, 1), false},
                           Row{"on the right side", Box(1, 0, 0, 3, 1, 1), true},
                           Row{"below", Box(0, -3, 0, 1, -1.001f, 1), false},
                           Row{"on the bottom side", Box(0, -3, 0, 1, -1, 1), true},
                           Row{"above", Box(0, 1.001f, 0, 1, 3, 1), false},
                           Row{"on the top side", Box(0, 1, 0, 1, 3, 1), true}})
        EXPECT_EQ(DoesProjectedBoundingBoxIntersectUnitSquare(row.box, identity), row.meets) << row.what;
}

TEST(ViewMatrixTest, CanonicalCameraIsTheIdentityAndLookAtTranslates)
{
    // The second argument is a viewing direction, whereas GetLookAtMatrix takes the point looked
    // at.
    auto const view = GetViewMatrix(P(0, 0, 0), P(0, 0, -1), P(0, 1, 0));
    EXPECT_TRUE(view == GetIdentityMatrix());
    auto const lookAt = GetLookAtMatrix(P(0, 0, 5), P(0, 0, 0), P(0, 1, 0));
    EXPECT_TRUE(lookAt == GetTranslationMatrix(0, 0, -5));
    EXPECT_TRUE(lookAt.IsInversible());
    EXPECT_NEAR(lookAt.GetElement(2, 3, true), 5, 1e-12); // the cached inverse follows the elements
}

TEST(ViewMatrixTest, DegenerateInputsGiveZeroRows)
{
    // With the direction parallel to up their cross product is zero, so neither the right nor the
    // up row can be built. They are expected to be zero, translation included, and not NaN.
    auto const parallel = GetViewMatrix(P(1, 2, 3), P(0, 1, 0), P(0, 1, 0));
    for (unsigned short c = 0; c < 4; ++c)
    {
        EXPECT_EQ(parallel.GetElement(0, c, false), 0);
        EXPECT_EQ(parallel.GetElement(1, c, false), 0);
    }
    // Without a direction no axis can be derived, and the three upper rows are all zero.
    auto const none = GetViewMatrix(P(1, 2, 3), P(0, 0, 0), P(0, 1, 0));
    for (unsigned short r = 0; r < 3; ++r)
        for (unsigned short c = 0; c < 4; ++c)
            EXPECT_EQ(none.GetElement(r, c, false), 0);
}

TEST(FrameTest, FromParentInvertsToParent)
{
    // x is nowhere near perpendicular to the other two, and y and z have a dot product of 0.16.
    // The two matrices must still be inverses of each other, with the direction of z kept
    // unchanged.
    P const origin(1, -2, 3), x(9, 9, 9), y(0.2f, 1, 0.1f), z(0.3f, -0.1f, 2);
    auto const to = GetTransformationToParent(origin, x, y, z);
    auto const from = GetTransformationFromParent(origin, x, y, z);
    EXPECT_TRUE(IsClose(to * from, GetIdentityMatrix(), 1e-6));
    // Column 3 of the matrix to the parent is the origin, column 2 the unit z.
    EXPECT_EQ(to.GetElement(0, 3, false), 1);
    auto const zUnit = Normalized(z);
    EXPECT_EQ(to.GetElement(2, 2, false), zUnit.z);
    // false transforms a point, so the origin is added; true below transforms a direction, which
    // leaves the translation out.
    auto const p = Transform(to, P(0, 0, 1), false);
    EXPECT_NEAR(p.x, origin.x + zUnit.x, 1e-6);
    auto const d = Transform(to, P(0, 0, 1), true);
    EXPECT_NEAR(d.x, zUnit.x, 1e-6);
}

TEST(NormalizedTest, ZeroStaysZeroAndHugeVectorsDoNotOverflow)
{
    EXPECT_EQ(Normalized(P(0, 0, 0)), P(0, 0, 0));
    // 3e38 fits in a float but its square, 9e76, does not, so a length computed purely in floats
    // would be infinite and the result zero.
    auto const unit = Normalized(P(3e38f, 3e38f, 0));
    EXPECT_NEAR(unit.x, std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(unit.y, std::sqrt(0.5), 1e-6);
}

TEST(ProjectionTest, FittedOrthographicDepthRangeCoversTheBoxWithAMargin)
{
    auto const box = Box(0, 0, -10, 1, 1, -2);
    auto const ogl = GetOrthographicProjectionMatrix(4, 3, box, GetIdentityMatrix(), kOgl);
    // The box lies 2 to 10 in front of the camera. The near distance shrinks to about 1.99998 and
    // the far one grows to about 10.00012, so faces exactly on the limits are not clipped.
    EXPECT_TRUE(ogl == GetOrthographicProjectionMatrixOgl(4, 3, 2 * (1 - kE), 10 * (1 + kE)));
    auto const d3d = GetOrthographicProjectionMatrix(4, 3, box, GetIdentityMatrix(), kD3d);
    EXPECT_TRUE(d3d == GetOrthographicProjectionMatrixD3d(4, 3, 2 * (1 - kE), 10 * (1 + kE)));
    // A flat box at z = 0: near -e, far raised from the same 0 to +e.
    auto const flat = GetOrthographicProjectionMatrix(4, 3, Box(0, 0, 0, 1, 1, 0), GetIdentityMatrix(), kOgl);
    EXPECT_TRUE(flat == GetOrthographicProjectionMatrixOgl(4, 3, -kE, kE));
    // Behind the camera (view-space z from 2 to 5) both distances are negative: near moves further from
    // zero, far toward it.
    auto const behind =
        GetOrthographicProjectionMatrix(4, 3, Box(0, 0, 2, 1, 1, 5), GetIdentityMatrix(), kOgl);
    // The distances are -5 and -2. Widening the range gives about -5.00006 and -1.99998, which is
    // why the signs of the margin look swapped compared with a box in front.
    EXPECT_TRUE(behind == GetOrthographicProjectionMatrixOgl(4, 3, -5 * (1 + kE), -2 * (1 - kE)));
    // An empty box has no depth range to fit, and the identity is returned.
    EXPECT_TRUE(GetOrthographicProjectionMatrix(4, 3, MBoundingBox3D<float>(), GetIdentityMatrix(), kOgl) ==
                GetIdentityMatrix());
}

TEST(ProjectionTest, FittedPerspectiveKeepsTheMinimumNearDistance)
{
    double const fov = 1.0;
    // The box lies behind the camera (view-space z from 5 to 8).
    auto const behind =
        GetPerspectiveProjectionMatrix(0.1, fov, 800, 600, Box(0, 0, 5, 1, 1, 8), GetIdentityMatrix(), kOgl);
    // The box's distances, -8 and -5, cannot be used for a perspective, so near is held at the
    // minimum 0.1 and far is raised to 0.101, each then widened by the margin.
    double const n = 0.1 * (1 - kE), f = 0.101 * (1 + kE);
    // The angle spans the width: the near plane is 2 * n * tan(0.5), about 0.109 wide, and its
    // height follows from the 800 by 600 viewport.
    double const w = 2 * n * std::tan(fov / 2);
    EXPECT_TRUE(IsClose(behind, GetPerspectiveProjectionMatrixOgl(w, w * 600 / 800, n, f), 1e-12));
    auto const front = GetPerspectiveProjectionMatrix(0.1, fov, 800, 600, Box(0, 0, -10, 1, 1, -2),
                                                      GetIdentityMatrix(), kD3d);
    // Here the box is 2 away, beyond the minimum of 0.1, so the box sets the near distance.
    double const n2 = 2 * (1 - kE), f2 = 10 * (1 + kE);
    double const w2 = 2 * n2 * std::tan(fov / 2);
    EXPECT_TRUE(IsClose(front, GetPerspectiveProjectionMatrixD3d(w2, w2 * 0.75, n2, f2), 1e-12));
    EXPECT_TRUE(GetPerspectiveProjectionMatrix(0.1, fov, 8, 6, MBoundingBox3D<float>(), GetIdentityMatrix(),
                                               kOgl) == GetIdentityMatrix());
}

// Without a minimum near distance a box behind the camera would give a near plane at or behind the eye:
// the near distance becomes the margin and the far one lies just beyond it.
TEST(ProjectionTest, FittedPerspectiveWithoutANearDistanceKeepsAPositiveDepthRange)
{
    double const fov = 1.0;
    for (double minimumNear : {0.0, -1.0})
    {
        auto const behind = GetPerspectiveProjectionMatrix(minimumNear, fov, 800, 600, Box(0, 0, 5, 1, 1, 8),
                                                           GetIdentityMatrix(), kOgl);
        // Repeat these products exactly when editing. The depth element is about (f + n) / (f - n)
        // = 168000, where neighbouring doubles lie 2.9e-11 apart, so a tolerance of 1e-12 accepts
        // only the very same value.
        double const n = kE, f = kE * (1 + kE);
        double const w = 2 * n * std::tan(fov / 2);
        EXPECT_TRUE(IsClose(behind, GetPerspectiveProjectionMatrixOgl(w, w * 600 / 800, n, f), 1e-12))
            << minimumNear;
    }
}

TEST(ProjectionTest, DepthOffsetsAddStepsOfTheApi)
{
    auto const ortho = GetOrthographicProjectionMatrixOgl(2, 2, 1, 10);
    auto const shifted = GetOrthographicDepthOffsetProjectionMatrix(ortho, 3, kOgl);
    // An orthographic projection leaves w at 1, so adding to the translation of z shifts the depth
    // directly, here by three OpenGL steps.
    EXPECT_EQ(shifted.GetElement(2, 3, false), ortho.GetElement(2, 3, false) + 3 * 4.8e-07);
    EXPECT_EQ(shifted.GetElement(2, 2, false), ortho.GetElement(2, 2, false));
    auto const persp = GetPerspectiveProjectionMatrixD3d(2, 2, 1, 10);
    auto const pushed = GetPerspectiveDepthOffsetProjectionMatrix(persp, 2, kD3d);
    // In a perspective projection w is -z, so a change of element (2, 2) is multiplied by z and
    // divided by it again: the depth shift is the same at each distance. Direct3D uses a smaller
    // step than OpenGL.
    EXPECT_EQ(pushed.GetElement(2, 2, false), persp.GetElement(2, 2, false) + 2 * 5.96e-08);
    EXPECT_TRUE(GetPerspectiveDepthOffsetProjectionMatrix(persp, 0, kOgl) == persp);
}

TEST(ProjectionTest, ProjectionsAreInvertibleAndMapTheirDepthRange)
{
    for (auto api : {kOgl, kD3d})
    {
        // OpenGL maps the near plane to depth -1, Direct3D to 0; both map the far plane to 1.
        double const lowest = api == kOgl ? -1 : 0;
        auto const persp = GetPerspectiveProjectionMatrix(2, 2, 1, 10, api);
        EXPECT_TRUE(persp.IsInversible());
        EXPECT_NEAR(Transform(persp, P(0, 0, -1), false).z, lowest, 1e-6);
        EXPECT_NEAR(Transform(persp, P(0, 0, -10), false).z, 1, 1e-6);
        auto const ortho = GetOrthographicProjectionMatrix(2, 2, 1, 10, api);
        EXPECT_NEAR(Transform(ortho, P(0, 0, -1), false).z, lowest, 1e-6);
        EXPECT_NEAR(Transform(ortho, P(0, 0, -10), false).z, 1, 1e-6);
    }
}

TEST(MatrixComparisonTest, NaNIsNeitherEqualNorClose)
{
    auto a = GetTranslationMatrix(1, 2, 3);
    auto b = a;
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(IsClose(a, b, 0));
    // Moves one element from 2 to 2.5. A tolerance of 0.5 accepts it and 0.4 does not, so the
    // limit is an absolute difference and is itself included.
    b.SetElement(1, 3, 2.5, false);
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(IsClose(a, b, 0.5));
    EXPECT_FALSE(IsClose(a, b, 0.4));
    b.SetElement(1, 3, std::numeric_limits<double>::quiet_NaN(), false);
    EXPECT_TRUE(b != b);
    // Comparisons with NaN are false, so even a huge tolerance must not let it through.
    EXPECT_FALSE(IsClose(a, b, 1e300));

    // Every element counts, the last row's too.
    for (unsigned short r = 0; r < 4; ++r)
        for (unsigned short c = 0; c < 4; ++c)
        {
            // Starts from a fresh copy on each round, so that exactly one element differs.
            auto other = a;
            other.SetElement(r, c, a.GetElement(r, c, false) + 1, false);
            EXPECT_TRUE(a != other) << r << " " << c;
            EXPECT_FALSE(IsClose(a, other, 0.5)) << r << " " << c;
        }
}

TEST(NormalMatrixTest, UniformScaleGivesTheRotationAndDropsTheTranslation)
{
    MMTransformMatrix m;
    m.MakeRotationXYZ(30, 10, 70);
    MMTransformMatrix scale;
    scale.MakeScale1D(3);
    m.PreMultiply(scale);
    m.AddTranslation(MMPoint3d<double>(5, 6, 7));
    // The inverse transpose of three times a rotation is a third of that rotation, so the scale
    // has to be divided out for the plain rotation to come back.
    auto const normal = ToNormalMatrix(m);
    MMTransformMatrix rotation;
    rotation.MakeRotationXYZ(30, 10, 70);
    EXPECT_TRUE(IsClose(normal, rotation, 1e-12));
    EXPECT_EQ(normal.GetElement(0, 3, false), 0);
    EXPECT_EQ(normal.GetElement(3, 3, false), 1);
}

#if TREV_HAVE_GLM

// GLM's matrices are column-major: g[c][r] is element (r, c).
template <typename GlmMatrix>
void ExpectLikeGlm(MMTransformMatrix const& ours, GlmMatrix const& g, double relative)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            double const theirs = g[c][r];
            // Relative for large elements and absolute for small ones: at 1e-12 an element of 100
            // may be off by 1e-10, one of 0 by 1e-12.
            double const tolerance = relative * std::max(1.0, std::fabs(theirs));
            EXPECT_NEAR(ours.GetElement(r, c, false), theirs, tolerance) << "element " << r << ", " << c;
        }
}

TEST(GlmReferenceTest, ProjectionsEqualGlmsClipSpaceMatrices)
{
    std::mt19937 generator(8120);
    std::uniform_real_distribution<double> size(0.1, 50), nearDistance(0.01, 5), depth(1, 1000);
    for (int i = 0; i < 200; ++i)
    {
        // f is n plus at least 1, so the depth range is never empty or reversed.
        double const w = size(generator), h = size(generator), n = nearDistance(generator),
                     f = n + depth(generator);
        // NO in GLM's names means clip depth from -1 to 1, as in OpenGL, and ZO from 0 to 1, as in
        // Direct3D.
        ExpectLikeGlm(GetPerspectiveProjectionMatrixOgl(w, h, n, f),
                      glm::frustumRH_NO(-w / 2, w / 2, -h / 2, h / 2, n, f), 1e-12);
        ExpectLikeGlm(GetPerspectiveProjectionMatrixD3d(w, h, n, f),
                      glm::frustumRH_ZO(-w / 2, w / 2, -h / 2, h / 2, n, f), 1e-12);
        ExpectLikeGlm(GetOrthographicProjectionMatrixOgl(w, h, n, f),
                      glm::orthoRH_NO(-w / 2, w / 2, -h / 2, h / 2, n, f), 1e-12);
        ExpectLikeGlm(GetOrthographicProjectionMatrixD3d(w, h, n, f),
                      glm::orthoRH_ZO(-w / 2, w / 2, -h / 2, h / 2, n, f), 1e-12);
    }
}

TEST(GlmReferenceTest, LookAtEqualsGlmsLookAtRH)
{
    std::mt19937 generator(81201);
    std::uniform_real_distribution<float> coordinate(-20, 20);
    // The translation is a float dot product with the eye: an eye near the origin keeps its rounding
    // within the tolerance whichever order the terms are added in.
    std::uniform_real_distribution<float> nearOrigin(-1, 1);
    for (int i = 0; i < 200; ++i)
    {
        P const eye(nearOrigin(generator), nearOrigin(generator), nearOrigin(generator));
        P const target(coordinate(generator), coordinate(generator), coordinate(generator));
        P const up(coordinate(generator), coordinate(generator), coordinate(generator));
        glm::mat4 const g =
            glm::lookAtRH(glm::vec3(eye.x, eye.y, eye.z), glm::vec3(target.x, target.y, target.z),
                          glm::vec3(up.x, up.y, up.z));
        // GLM works in floats here, so the tolerance is far wider than the 1e-12 used for the
        // projections in doubles.
        ExpectLikeGlm(GetLookAtMatrix(eye, target, up), g, 1e-6);
    }
}

TEST(GlmReferenceTest, NormalMatrixEqualsGlmsInverseTranspose)
{
    std::mt19937 generator(81202);
    std::uniform_real_distribution<double> element(-3, 3);
    for (int i = 0; i < 200; ++i)
    {
        double values[16];
        for (double& v : values)
            v = element(generator);
        // The values are laid out row by row, so 12 to 15 form the last row; setting it to 0, 0,
        // 0, 1 makes the matrix affine.
        values[12] = values[13] = values[14] = 0;
        values[15] = 1;
        MMTransformMatrix m;
        m.MakeFromDouble16(values);
        glm::dmat3 block;
        for (int c = 0; c < 3; ++c)
        {
            glm::dvec3 column(values[c], values[4 + c], values[8 + c]);
            // Columns are brought to unit length before inverting, because ToNormalMatrix is
            // expected to remove each axis's scale first. Without this step the two would agree
            // only on blocks whose columns are already unit vectors.
            block[c] = column / glm::length(column);
        }
        glm::dmat3 const g = glm::inverseTranspose(block);
        auto const ours = ToNormalMatrix(m);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(ours.GetElement(r, c, false), g[c][r], 1e-9 * std::max(1.0, std::fabs(g[c][r])));
    }
}

#else

TEST(GlmReferenceTest, NeedsGlm)
{
    // Makes the absent comparisons appear in the test report as skipped.
    GTEST_SKIP() << "GLM (libglm-dev) is not installed";
}

#endif

} // namespace

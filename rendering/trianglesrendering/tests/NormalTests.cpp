/*
 * Checks the normals written for triangle vertices: flat, smoothed up to a threshold angle, and
 * read from a cache of compressed values when streaming is on. Most tests build a small mesh, some
 * switch it to compact storage, drain a vertex source made for it and compare each normal with one
 * worked out from the drained positions themselves. The remaining tests look at the one-byte
 * encoding, at how long cached normals live, and at the neighbour information that compact meshes
 * need during extraction. Angles reach the sources in radians.
 */
#include "TestMeshes.h"

#include "rendering/trianglesrendering/StlTriangleNormals.h"
#include "rendering/trianglesrendering/TriangleVertexSources.h"

#include "rendering/utilities/Vertices.h"
#include "triangles/data/mesh/MStlPoint.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace TrevSDK::Rendering;
using namespace TrevTrianglesRenderingTest;

namespace
{
// The streaming flag selects cached normals. Visibility is switched off as a filter, so the vertex
// counts in the tests depend on the mesh alone. The mesh is passed by reference and has to outlive
// the source.
std::shared_ptr<IVertexSource> NormalSource(MStlBase& mesh, double angle, bool streaming)
{
    TriangleGeometryConfiguration c;
    c.thresholdAngle = angle;
    c.streaming = streaming;
    c.showVisibleOnly = false;
    return MakeTriangleVertexSource(mesh, c);
}

/// The flat normal of the triangle the vertex belongs to, from the drained positions.
MMPoint3d<float> FaceNormal(std::vector<VertexPN> const& v, std::size_t i)
{
    // Rounds down to the first vertex of the triangle, as three vertices in a row form one: for i
    // = 7 this gives 6, so vertices 6, 7 and 8 are used.
    std::size_t const t = i - i % 3;
    MMPoint3d<double> const corners[3] = {
        {v[t].x, v[t].y, v[t].z}, {v[t + 1].x, v[t + 1].y, v[t + 1].z}, {v[t + 2].x, v[t + 2].y, v[t + 2].z}};
    return StlUtilities::CalculateNormal(corners);
}

void ExpectNormal(VertexPN const& v, MMPoint3d<float> const& n, float tolerance, std::string const& what)
{
    EXPECT_NEAR(v.nx, n.x, tolerance) << what;
    EXPECT_NEAR(v.ny, n.y, tolerance) << what;
    EXPECT_NEAR(v.nz, n.z, tolerance) << what;
}
} // namespace

// Neighbouring faces of a cube meet at 90 degrees, far above 15, so smoothing joins only the two
// coplanar triangles of a face and leaves its normal unchanged. The tight tolerance also suits the
// cached rows, because components of 0, 1 and -1 survive the compression exactly.
TEST(Normals, CubeCornersGetTheirFaceNormals)
{
    struct Row
    {
        char const* what;
        double angle;
        bool streaming, compact;
    };
    // Compact meshes smooth at their storage's fixed limit of about 40 degrees, so even 180 degrees keeps
    // a cube's faces flat there.
    Row const rows[] = {{"flat", 0.0, false, false},
                        {"flat, negative angle", -1.0, false, true},
                        {"smooth 15", M_PI / 12, false, false},
                        {"cached 15", M_PI / 12, true, false},
                        {"compact smooth 180", M_PI, false, true},
                        {"compact cached 180", M_PI, true, true},
                        {"compact flat", 0.0, false, true}};
    for (Row const& row : rows)
    {
        auto box = MakeBox();
        if (row.compact)
        {
            ASSERT_TRUE(box->GetHybrid().SwitchToCompact());
        }
        auto v = Drain<VertexPN>(*NormalSource(*box, row.angle, row.streaming)).vertices;
        ASSERT_EQ(v.size(), 36u) << row.what;
        for (std::size_t i = 0; i < v.size(); ++i)
            ExpectNormal(v[i], FaceNormal(v, i), 1e-6f, row.what);
    }
}

// At 180 degrees no pair of faces is too far apart, so each corner takes the normalised sum over
// all triangles that touch it. A face that meets the corner with both of its triangles counts
// twice.
TEST(Normals, SmoothingAt180DegreesAveragesEveryTriangleRoundAPoint)
{
    auto box = MakeBox();
    auto v = Drain<VertexPN>(*NormalSource(*box, M_PI, false)).vertices;
    ASSERT_EQ(v.size(), 36u);
    for (std::size_t i = 0; i < v.size(); ++i)
    {
        // The sum of the flat normals of the triangles at the same position.
        double s[3] = {0, 0, 0};
        // Corners are matched by exact position, which works because equal points give equal
        // floats. The vertex finds itself as well, so its own triangle is part of the sum.
        for (std::size_t j = 0; j < v.size(); ++j)
            if (v[j].x == v[i].x && v[j].y == v[i].y && v[j].z == v[i].z)
            {
                MMPoint3d<float> const f = FaceNormal(v, j);
                s[0] += f.x;
                s[1] += f.y;
                s[2] += f.z;
            }
        double const l = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
        ExpectNormal(v[i], MMPoint3d<float>(s[0] / l, s[1] / l, s[2] / l), 1e-6f,
                     "vertex " + std::to_string(i));
    }
}

// Two triangles folded along the x axis by `degrees`: the first in the x-y plane, the second tilted up.
std::unique_ptr<MStlBase> MakeFold(double degrees)
{
    // The third corner of the second triangle is rounded to whole units: 20 degrees gives y =
    // -93969 and z = 34202. This triangle runs along the shared edge in the opposite direction, so
    // both normals point to the same side and differ by exactly the fold angle, apart from
    // rounding; at 0 degrees the two would be coplanar.
    double const a = degrees * M_PI / 180;
    auto mesh = std::make_unique<MStlBase>();
    mesh->AddTriangle(0, 0, 0, 100000, 0, 0, 0, 100000, 0, nullptr);
    mesh->AddTriangle(100000, 0, 0, 0, 0, 0, 0, std::lround(-100000 * std::cos(a)),
                      std::lround(100000 * std::sin(a)), nullptr);
    mesh->UpdateExtremes(true);
    return mesh;
}

// Corners on the fold take the mean of both faces where the faces are close enough, their own face
// normal otherwise; standard storage compares with the configured angle, compact storage with its
// fixed limit of about 40 degrees.
TEST(Normals, AFoldIsSmoothedWhereItsFacesAreCloseEnough)
{
    struct Row
    {
        char const* what;
        double fold, angle;
        bool streaming, compact, smoothed;
    };
    // Fold and angle are in degrees. In the compact rows the configured angle has no say: a fold
    // of 30 is smoothed although 15 is set, and a fold of 50 stays sharp although 180 is set.
    Row const rows[] = {{"standard, fold above the angle", 20, 15, false, false, false},
                        {"standard, fold below the angle", 20, 30, false, false, true},
                        {"standard cached, fold below the angle", 20, 30, true, false, true},
                        {"compact, fold below the fixed limit", 30, 15, false, true, true},
                        {"compact cached, fold below the fixed limit", 30, 15, true, true, true},
                        {"compact, fold above the fixed limit", 50, 180, false, true, false}};
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.what);
        auto fold = MakeFold(row.fold);
        if (row.compact)
        {
            ASSERT_TRUE(fold->GetHybrid().SwitchToCompact());
        }
        auto v = Drain<VertexPN>(*NormalSource(*fold, row.angle * M_PI / 180, row.streaming)).vertices;
        ASSERT_EQ(v.size(), 6u);
        // Vertices 0 and 3 are the first of each triangle. Both normals have length 1, so their
        // normalised sum lies halfway: for a fold of 20 degrees it is tilted by 10.
        MMPoint3d<float> const a = FaceNormal(v, 0), b = FaceNormal(v, 3);
        double const sum[3] = {double(a.x) + b.x, double(a.y) + b.y, double(a.z) + b.z};
        double const length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
        MMPoint3d<float> const mean(sum[0] / length, sum[1] / length, sum[2] / length);
        // Compact storage smooths its own stored normals, which are a few thousandths off the exact ones;
        // a cached normal is quantised to 1/127.
        float const tolerance = row.streaming ? 2.0f / 127.0f : row.compact ? 5e-3f : 1e-5f;
        for (std::size_t i = 0; i < v.size(); ++i)
        {
            // The fold lies on the x axis, so four of the six vertices are on it, two from each
            // triangle. The other two belong to one face only and keep its normal even when
            // smoothing applies.
            bool const onFold = v[i].y == 0 && v[i].z == 0;
            ExpectNormal(v[i], onFold && row.smoothed ? mean : FaceNormal(v, i), tolerance,
                         "vertex " + std::to_string(i));
        }
    }
}

TEST(Normals, CompressedComponents)
{
    struct Row
    {
        float c;
        std::int8_t b;
    };
    // Components are scaled by 127 and cut off towards zero, not rounded: 0.5 gives 63.5 and is
    // stored as 63, 0.8 gives 101.6 and is stored as 101, and -0.004 gives -0.508 and is stored as
    // 0.
    Row const rows[] = {{1.0f, 127}, {-1.0f, -127}, {0.5f, 63},  {0.6f, 76},
                        {0.8f, 101}, {0.0f, 0},     {-0.004f, 0}};
    for (Row const& row : rows)
        EXPECT_EQ(detail::EncodeNormalComponent(row.c), row.b) << row.c;
    EXPECT_EQ(detail::DecodeNormalComponent(127), 1.0f);
    EXPECT_EQ(detail::DecodeNormalComponent(-127), -1.0f);
}

TEST(Normals, CachedNormalsStayWithinTheQuantisation)
{
    for (bool compact : {false, true})
    {
        auto sphere = ReadStl(Fixture("sphere_binary.stl"));
        if (compact)
        {
            ASSERT_TRUE(sphere->GetHybrid().SwitchToCompact());
        }
        // Normals computed without the cache serve as the reference. Cutting off loses less than
        // 1/127 for each component, and the tolerance allows twice that.
        auto fresh = Drain<VertexPN>(*NormalSource(*sphere, M_PI / 4, false)).vertices;
        auto cachedSource = NormalSource(*sphere, M_PI / 4, true);
        auto first = Drain<VertexPN>(*cachedSource).vertices;
        // Draining the same source again has to give identical vertices, so the comparison below
        // is exact and not within a tolerance.
        auto second = Drain<VertexPN>(*cachedSource).vertices;
        ASSERT_EQ(fresh.size(), first.size());
        ASSERT_GT(fresh.size(), 0u);
        for (std::size_t i = 0; i < fresh.size(); ++i)
        {
            ExpectNormal(first[i], MMPoint3d<float>(fresh[i].nx, fresh[i].ny, fresh[i].nz), 2.0f / 127.0f,
                         (compact ? "compact " : "standard ") + std::to_string(i));
            EXPECT_TRUE(first[i] == second[i]) << i;
        }
    }
}

// The cache belongs to a source and is not refreshed when points move. Positions are read anew on
// each pass, so a moved triangle shows its new place with its former normal until another source
// is made.
TEST(Normals, CachedNormalsOutliveAMove)
{
    MStlBase mesh;
    mesh.AddTriangle(0, 0, 0, 10000, 0, 0, 0, 10000, 0, nullptr);
    auto source = NormalSource(mesh, M_PI / 12, true);
    auto before = Drain<VertexPN>(*source).vertices;
    ASSERT_EQ(before.size(), 3u);
    EXPECT_FLOAT_EQ(before[0].nz, 1.0f);
    // Tilt the triangle to stand in the x-z plane: new positions, the cached normal stays.
    mesh.AddPoint(0, 10000, 0, false)->Set(0, 0, 10000);
    auto after = Drain<VertexPN>(*source).vertices;
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[2].z, 1.0f);
    EXPECT_EQ(after[2].y, 0.0f);
    EXPECT_FLOAT_EQ(after[0].nz, 1.0f);
    // A new source computes afresh.
    auto fresh = Drain<VertexPN>(*NormalSource(mesh, M_PI / 12, true)).vertices;
    // The corners now run along x and then z, and the cross product of those two directions is (0,
    // -1, 0).
    EXPECT_FLOAT_EQ(fresh[0].ny, -1.0f);
}

TEST(Normals, ACachedNormalOfLengthZeroIsWrittenAsZero)
{
    // Three corners on one line: no direction at all, in the cache and in what is written.
    MStlBase mesh;
    // The edges (1, 0, 0) and (2, 0, 0) have a zero cross product. Dividing by its length would
    // give NaN, which compares unequal to 0 and would fail the checks below.
    mesh.AddTriangle(0, 0, 0, 10000, 0, 0, 20000, 0, 0, nullptr);
    auto const vertices = Drain<VertexPN>(*NormalSource(mesh, M_PI / 12, true)).vertices;
    ASSERT_EQ(vertices.size(), 3u);
    for (VertexPN const& v : vertices)
    {
        EXPECT_EQ(v.nx, 0.0f);
        EXPECT_EQ(v.ny, 0.0f);
        EXPECT_EQ(v.nz, 0.0f);
    }
}

// Extraction from compact storage needs neighbour information and switches it on for the pass.
// Afterwards the mesh must be back in the state the caller had chosen, whether that was on or off,
// with and without the normal cache.
TEST(Normals, CompactNeighbourInformationIsRestored)
{
    for (bool onBefore : {false, true})
        for (bool streaming : {false, true})
        {
            auto box = MakeBox();
            ASSERT_TRUE(box->GetHybrid().SwitchToCompact());
            MStlCompact const& compact = box->GetHybrid().GetCompact();
            compact.EnableNeighbourInfo(onBefore);
            {
                // The inner scope ends the source before the last check, which therefore sees what
                // its destructor leaves behind.
                auto source = NormalSource(*box, M_PI / 12, streaming);
                source->PrepareForExtraction();
                EXPECT_NE(compact.GetNeighbourOffsets(), nullptr);
                std::vector<VertexPN> buffer(36);
                EXPECT_EQ(source->ExtractVertices(buffer.data(), 36), 36u);
                source->CleanUpAfterExtraction();
                EXPECT_EQ(compact.GetNeighbourOffsets() != nullptr, onBefore) << onBefore << streaming;
                // A pass that is not cleaned up is cleaned up by the source's end.
                source->PrepareForExtraction();
            }
            EXPECT_EQ(compact.GetNeighbourOffsets() != nullptr, onBefore) << onBefore << streaming;
        }
}

TEST(Normals, CacheCoversEveryCompactTriangle)
{
    auto sphere = ReadStl(Fixture("sphere_binary.stl"));
    ASSERT_TRUE(sphere->GetHybrid().SwitchToCompact());
    // The threshold is handed over as a cosine here, not as an angle as in the configuration.
    StlTriangleCachedSmoothNormal calculator(*sphere, std::cos(M_PI / 12));
    // Builds the cache, so it has to run before GetCache() is asked for it; CleanUp() closes the
    // pass at the end.
    calculator.Prepare();
    ASSERT_NE(calculator.GetCache(), nullptr);
    // The cache may be larger than needed, but one entry fewer than the number of triangles would
    // leave the last triangle without a stored normal.
    EXPECT_GE(calculator.GetCache()->GetSize(), sphere->GetHybrid().GetCompact().GetNumTriangles());
    calculator.CleanUp();
}

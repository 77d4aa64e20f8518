/*
 * Drains the vertex sources made for a texture and compares the records with values worked out by
 * hand or asked from the texture itself. Most tests cover every other triangle of a 12-triangle
 * box, which makes 6 triangles and 18 vertices the usual result. They vary the configuration, the
 * storage of the mesh (standard, compact or on disk) and the placement of the texture. A source
 * goes on following its mesh and texture after it is made, so both must outlive it. Marks, flags
 * and coordinates are set through the triangle list, before any switch to compact storage.
 */
#include "TestMeshes.h"

#include "rendering/trianglesrendering/StlUtilities.h"
#include "rendering/trianglesrendering/TextureTriangleSource.h"
#include "rendering/trianglesrendering/TexturedVertexSources.h"
#include "rendering/trianglesrendering/TriangleVertexSources.h"

#include "rendering/utilities/MathUtilities.h"
#include "rendering/utilities/Vertices.h"
#include "triangles/data/attributes/MStlTexture.h"
#include "triangles/data/topology/MStlSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace TrevSDK::Rendering;
using namespace TrevTrianglesRenderingTest;

namespace
{
/// Covers every other triangle of the box's main surface with coordinates that encode the triangle.
MStlTexture& CoverHalf(MStlBase& box)
{
    MStlTexture* texture = box.AddTexture();
    int t = 0;
    for (auto* e = box.GetSurface(0)->GetBeginTriangle(); e != nullptr; e = e->next, ++t)
        if (t % 2 == 0)
        {
            MStlTextureCoordinates c;
            for (int k = 0; k < 3; ++k)
            {
                // The corner is encoded in u and the triangle in v: corner 2 of triangle 4 gets u
                // = 0.25 and v = 0.25. Steps of 1/8 and 1/16 are exact in float, so the tests can
                // compare without a tolerance.
                c.u[k] = 0.125f * static_cast<float>(k);
                c.v[k] = 0.0625f * static_cast<float>(t);
            }
            texture->AddTriangle(&e->element, c, true);
        }
    return *texture;
}

// Visible-only is off unless asked for, unlike the default of the geometry, so a test gets all
// covered triangles until it names a selector.
TriangleGeometryConfiguration Config(bool normals, bool colors, bool visibleOnly = false,
                                     bool markedOnly = false)
{
    TriangleGeometryConfiguration c;
    c.useNormals = normals;
    c.useTriangleColors = colors;
    c.showVisibleOnly = visibleOnly;
    c.showMarkedOnly = markedOnly;
    return c;
}
} // namespace

TEST(TexturedSources, CoveredTrianglesWithTheirCoordinates)
{
    auto box = MakeBox();
    MStlTexture& texture = CoverHalf(*box);
    auto source = MakeTexturedVertexSource(texture, Config(false, false));
    EXPECT_EQ(source->GetVertexDescription(), GetVertexPTDescription());
    EXPECT_EQ(source->GetVertexCountUpperBound(), 18u);
    auto v = Drain<VertexPT>(*source).vertices;
    ASSERT_EQ(v.size(), 18u);
    for (std::size_t i = 0; i < v.size(); ++i)
    {
        // Vertex i belongs to covered triangle i / 3, which is box triangle 2 * (i / 3) because
        // only even ones are covered. For i = 7 that is box triangle 4, corner 1: u = 0.125 and v
        // = 0.25.
        EXPECT_EQ(v[i].u, 0.125f * static_cast<float>(i % 3)) << i;
        EXPECT_EQ(v[i].v, 0.0625f * static_cast<float>(2 * (i / 3))) << i;
    }
    // The box is the whole mesh's, as for an untextured source.
    EXPECT_TRUE(source->GetBoundingBox() ==
                MakeTriangleVertexSource(*box, TriangleGeometryConfiguration())->GetBoundingBox());
}

TEST(TexturedSources, RecordsFollowTheConfiguration)
{
    struct Row
    {
        char const* what;
        bool normals, colors;
        VertexDescription description;
    };
    // The four combinations of normals and colours, each with its own record layout.
    Row const rows[] = {{"PT", false, false, GetVertexPTDescription()},
                        {"PTC", false, true, GetVertexPTCDescription()},
                        {"PNT", true, false, GetVertexPNTDescription()},
                        {"PNTC", true, true, GetVertexPNTCDescription()}};
    auto box = MakeBox();
    MStlTexture& texture = CoverHalf(*box);
    for (Row const& row : rows)
        for (double angle : {0.0, 0.3})
            for (bool streaming : {false, true})
            {
                // The angle and streaming affect how normals are obtained, never the layout: the
                // description must follow the row's two flags in all four variants.
                TriangleGeometryConfiguration c = Config(row.normals, row.colors);
                c.thresholdAngle = angle;
                c.streaming = streaming;
                auto source = MakeTexturedVertexSource(texture, c);
                EXPECT_EQ(source->GetVertexDescription(), row.description) << row.what;
                // The vertex type of Drain is a template argument and cannot follow the row at run
                // time, so only the fullest record is looked at in detail.
                if (row.normals && row.colors)
                {
                    auto v = Drain<VertexPNTC>(*source).vertices;
                    ASSERT_EQ(v.size(), 18u) << row.what;
                    // Vertex 3 opens the second covered triangle, box triangle 2, so v is 2 *
                    // 0.0625 = 0.125.
                    EXPECT_EQ(v[3].v, 0.125f);
                    EXPECT_EQ(v[3].r, 255); // the default opaque red
                    EXPECT_EQ(v[3].a, 255);
                    // The absolute components of a unit normal add up to 1 only when it lies along
                    // an axis. The box's edges turn by 90 degrees, far more than 0.3 radians
                    // (about 17 degrees), so even with smoothing on the face normals must come
                    // through unblended.
                    EXPECT_FLOAT_EQ(std::fabs(v[3].nx) + std::fabs(v[3].ny) + std::fabs(v[3].nz), 1.0f);
                }
            }
}

TEST(TexturedSources, SelectorsAndStorages)
{
    struct Row
    {
        char const* what;
        bool visibleOnly, markedOnly;
        // Expected numbers of triangles, not of vertices, in each storage.
        std::size_t standard, compact;
    };
    // Triangle 0 is marked, triangle 2 is invisible, and the covered triangles' surface is hidden: only
    // each triangle's own flag counts.
    Row const rows[] = {{"all", false, false, 6, 6},
                        {"visible", true, false, 5, 6},
                        {"marked", false, true, 1, 0},
                        {"visible and marked", true, true, 1, 0}};
    for (bool compact : {false, true})
    {
        auto box = MakeBox();
        MStlTexture& texture = CoverHalf(*box);
        auto* e = box->GetSurface(0)->GetBeginTriangle();
        // Marks and flags are set while the triangle list is in use, before the switch. Compact
        // storage does not carry them over, hence its 6 for visible-only and 0 for marked-only.
        e->element.Mark();
        // Triangle 2 is even and so covered; hiding it takes the visible count in standard storage
        // from 6 to 5.
        e->next->next->element.SetVisibleFlag(false);
        box->GetSurface(0)->SetVisibility(false);
        if (compact)
        {
            ASSERT_TRUE(box->GetHybrid().SwitchToCompact());
        }
        for (Row const& row : rows)
        {
            auto source =
                MakeTexturedVertexSource(texture, Config(false, false, row.visibleOnly, row.markedOnly));
            // The bound counts the covered triangles and ignores the selectors, so it stays at 6 *
            // 3 = 18 even in rows that drain nothing. It is good for sizing a buffer, not for
            // telling how much will be drawn.
            EXPECT_EQ(source->GetVertexCountUpperBound(), 18u) << row.what;
            EXPECT_EQ(Drain<VertexPT>(*source).vertices.size(), 3 * (compact ? row.compact : row.standard))
                << row.what << (compact ? " compact" : " standard");
        }
    }
}

TEST(TexturedSources, EmptyTextureAndMeshOnDisk)
{
    auto box = MakeBox();
    MStlTexture* empty = box->AddTexture();
    auto none = MakeTexturedVertexSource(*empty, Config(true, false));
    // A texture without triangles is a valid input: the source exists, its bound is 0 and the
    // drain ends empty.
    EXPECT_EQ(none->GetVertexCountUpperBound(), 0u);
    EXPECT_TRUE(Drain<VertexPNT>(*none).vertices.empty());

    MStlTexture& texture = CoverHalf(*box);
    // Made while the mesh is still in memory, to show that the source does not hold on to the
    // count from its creation. Once the mesh is on disk the bound drops to 0, whereas the
    // untextured source keeps reporting the full count of the mesh.
    auto source = MakeTexturedVertexSource(texture, Config(true, true));
    ASSERT_TRUE(box->GetHybrid().SwitchToOnDisk()) << box->GetHybrid().GetLastError();
    EXPECT_EQ(source->GetVertexCountUpperBound(), 0u);
    EXPECT_TRUE(Drain<VertexPNTC>(*source).vertices.empty());
}

TEST(TexturedSources, UncoveredTriangleGetsTheDefaultCoordinates)
{
    auto box = MakeBox();
    MStlTexture& texture = CoverHalf(*box);
    // Outside a pass the texture is asked; inside one its stored entries are read in place.
    for (bool prepared : {false, true})
    {
        StlTriangleTextureCoordinate uv(texture);
        if (prepared)
            uv.Prepare();
        VertexPT v[3];
        // The second triangle is odd, so CoverHalf left it out. Its corners must get (0, 0), (1,
        // 0) and (0, 1), the same with and without Prepare.
        uv.Calculate(v, box->GetSurface(0)->GetBeginTriangle()->next->element,
                     VertexCalculationContext(*box));
        EXPECT_EQ(v[0].u, 0.0f) << prepared;
        EXPECT_EQ(v[0].v, 0.0f) << prepared;
        EXPECT_EQ(v[1].u, 1.0f) << prepared;
        EXPECT_EQ(v[1].v, 0.0f) << prepared;
        EXPECT_EQ(v[2].u, 0.0f) << prepared;
        EXPECT_EQ(v[2].v, 1.0f) << prepared;
    }
}

TEST(TexturedSources, EveryPlacementDrainsThePresentedCoordinates)
{
    struct Row
    {
        char const* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*place)(MStlTexture&);
    };
    // Applied in turn to one texture, each on top of a reset placement; one source drains them all, so a
    // placement changed between passes must show in the next pass.
    Row const rows[] = {
        {"none", [](MStlTexture&) {}},
        {"rotated", [](MStlTexture& t) { t.SetRotation(30.0f); }},
        {"scaled", [](MStlTexture& t) { t.SetScale(0, 2.0f); }},
        {"moved", [](MStlTexture& t) { t.SetOffset(1, 0.25f, true); }},
        {"moved by -0", [](MStlTexture& t) { t.SetOffset(0, -0.0f, true); }},
        {"projection 1 (negative u shifted)", [](MStlTexture& t) { t.SetProjection(1); }},
        {"back to none", [](MStlTexture&) {}},
    };
    for (bool compact : {false, true})
    {
        auto box = MakeBox();
        // Every other triangle, all u negative; a second texture over the same triangles comes first in
        // each triangle's chain, so the walk has to pass it.
        MStlTexture* texture = box->AddTexture();
        MStlTexture* other = box->AddTexture();
        int t = 0;
        for (auto* e = box->GetSurface(0)->GetBeginTriangle(); e != nullptr; e = e->next, ++t)
            if (t % 2 == 0)
            {
                MStlTextureCoordinates c, d;
                for (int k = 0; k < 3; ++k)
                {
                    // The values of u are -0.125, -0.25 and -0.375, so the projection row has
                    // something negative to shift. The other texture holds 0.75 throughout, a u
                    // that this one never stores, so coordinates taken from the wrong texture show
                    // up.
                    c.u[k] = -0.125f * static_cast<float>(k + 1);
                    c.v[k] = 0.0625f * static_cast<float>(t + k);
                    d.u[k] = d.v[k] = 0.75f;
                }
                ASSERT_TRUE(texture->AddTriangle(&e->element, c, true));
                ASSERT_TRUE(other->AddTriangle(&e->element, d, true));
            }
        if (compact)
        {
            ASSERT_TRUE(box->GetHybrid().SwitchToCompact());
        }
        // Made once, outside the loop over the rows, so that each row after the first tests a
        // change made behind an existing source.
        auto source = MakeTexturedVertexSource(*texture, Config(false, false));
        for (Row const& row : rows)
        {
            // Undoes what the rows can set. A new row that touches another setting, such as the
            // scale of axis 1, needs its reset here too, or it leaks into the rows after it.
            texture->SetRotation(0.0f);
            texture->SetScale(0, 1.0f);
            texture->SetOffset(0, 0.0f, true);
            texture->SetOffset(1, 0.0f, true);
            texture->SetProjection(0);
            row.place(*texture);
            auto v = Drain<VertexPT>(*source).vertices;
            // The covered triangles are listed as pointers in standard storage and as indices in
            // compact storage, so the count comes from the list that belongs to the storage in
            // use.
            std::size_t const n =
                compact ? texture->GetTriangleIndices().size() : texture->GetTriangles().size();
            ASSERT_EQ(n, 6u) << row.what;
            ASSERT_EQ(v.size(), 3 * n) << row.what;
            for (std::size_t i = 0; i < n; ++i)
            {
                MStlTextureCoordinates c;
                // The texture's own answer is the expected value, which spares the test from
                // repeating the placement arithmetic. This also fixes the order: record 3 * i + k
                // must be corner k of entry i in the texture's list.
                ASSERT_TRUE(compact ? texture->GetCoordinates(texture->GetTriangleIndices()[i], c, true)
                                    : texture->GetCoordinates(texture->GetTriangles()[i], c, true));
                for (int k = 0; k < 3; ++k)
                {
                    EXPECT_EQ(v[3 * i + k].u, c.u[k]) << row.what << " compact " << compact << " " << i;
                    EXPECT_EQ(v[3 * i + k].v, c.v[k]) << row.what << " compact " << compact << " " << i;
                }
            }
            if (std::string(row.what) == "none")
            {
                // A fixed number as well, since the comparison above would still pass if source
                // and texture were off in the same way. Unplaced, corner 0 keeps its stored
                // -0.125.
                EXPECT_EQ(v[0].u, -0.125f);
            }
            if (std::string(row.what) == "projection 1 (negative u shifted)")
            {
                // Shifted up by one whole unit: -0.125 + 1 = 0.875.
                EXPECT_EQ(v[0].u, 0.875f);
            }
        }
    }
}

// A fold of 30 degrees: standard storage smooths it where the angle is larger, from the mesh or, when
// streaming, from the compressed cache; compact storage smooths at its own fixed limit of about 40 degrees
// whatever the angle, but an angle of 0 or less asks for flat normals in either storage.
TEST(TexturedSources, AFoldIsSmoothedAsTheAngleTheStorageAndStreamingSay)
{
    struct Row
    {
        char const* what;
        // In radians, hence the factor `degree` in the table.
        double angle;
        bool compact, streaming, smoothed;
    };
    double const degree = M_PI / 180;
    Row const rows[] = {{"standard, angle 0", 0.0, false, false, false},
                        {"compact, angle 0", 0.0, true, false, false},
                        {"compact, negative angle", -1.0, true, false, false},
                        {"compact, angle 15", 15 * degree, true, false, true},
                        {"standard, angle 20", 20 * degree, false, false, false},
                        {"standard, angle 40", 40 * degree, false, false, true},
                        {"standard cached, angle 20", 20 * degree, false, true, false},
                        {"standard cached, angle 40", 40 * degree, false, true, true}};
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.what);
        double const a = 30 * degree;
        auto fold = std::make_unique<MStlBase>();
        // The two triangles share the edge from (0, 0, 0) to (100000, 0, 0) and run along it in
        // opposite directions, so both faces are oriented alike. The first has the normal (0, 0,
        // 1). The second has its tip at y = -86603, z = 50000, which gives a normal of about (0,
        // 0.5, 0.866), 30 degrees from the first.
        fold->AddTriangle(0, 0, 0, 100000, 0, 0, 0, 100000, 0, nullptr);
        fold->AddTriangle(100000, 0, 0, 0, 0, 0, 0, std::lround(-100000 * std::cos(a)),
                          std::lround(100000 * std::sin(a)), nullptr);
        fold->UpdateExtremes(true);
        MStlTexture* texture = fold->AddTexture();
        for (auto* e = fold->GetSurface(0)->GetBeginTriangle(); e != nullptr; e = e->next)
        {
            MStlTextureCoordinates c;
            // Both triangles are covered, so the drain returns the whole fold, 6 vertices. The
            // coordinates themselves play no part here.
            ASSERT_TRUE(texture->AddTriangle(&e->element, c, true));
        }
        if (row.compact)
        {
            ASSERT_TRUE(fold->GetHybrid().SwitchToCompact());
        }
        TriangleGeometryConfiguration c = Config(true, false);
        c.thresholdAngle = row.angle;
        c.streaming = row.streaming;
        auto v = Drain<VertexPNT>(*MakeTexturedVertexSource(*texture, c)).vertices;
        ASSERT_EQ(v.size(), 6u);
        // The two faces' normals: the first triangle lies in the x-y plane, the second is tilted about x.
        auto const face = [&](std::size_t t) {
            MMPoint3d<double> const corners[3] = {{v[t].x, v[t].y, v[t].z},
                                                  {v[t + 1].x, v[t + 1].y, v[t + 1].z},
                                                  {v[t + 2].x, v[t + 2].y, v[t + 2].z}};
            return StlUtilities::CalculateNormal(corners);
        };
        // The argument is the index of the face's first vertex: 0 for the first triangle, 3 for
        // the second.
        MMPoint3d<float> const first = face(0), second = face(3);
        int onFoldSmoothed = 0;
        for (std::size_t i = 0; i < v.size(); ++i)
        {
            MMPoint3d<float> const own = i < 3 ? first : second;
            // Compact storage keeps its own normals a few thousandths off, a cached one is compressed.
            float const tolerance = 2.0f / 127.0f;
            // A blended normal is about (0, 0.259, 0.966), at least 0.24 away in y from either
            // face's own. The tolerance of about 0.016 therefore absorbs compression without
            // taking a blended normal for a flat one.
            bool const flat = std::fabs(v[i].nx - own.x) < tolerance &&
                              std::fabs(v[i].ny - own.y) < tolerance &&
                              std::fabs(v[i].nz - own.z) < tolerance;
            // The shared edge lies on the x axis, so y and z are exactly 0 there. Two corners of
            // each triangle qualify, four vertices in all.
            bool const onFold = v[i].y == 0 && v[i].z == 0;
            if (!onFold || !row.smoothed)
                EXPECT_TRUE(flat) << "vertex " << i << ": " << v[i].nx << " " << v[i].ny << " " << v[i].nz;
            else if (!flat)
            {
                ++onFoldSmoothed;
                // The mean of both faces: exact from the mesh, compressed in the cache of streaming.
                double const sum[3] = {double(first.x) + second.x, double(first.y) + second.y,
                                       double(first.z) + second.z};
                // Dividing the sum by its length gives the direction halfway between the faces:
                // (0, 0.5, 1.866) / 1.932 is about (0, 0.259, 0.966), a tilt of 15 degrees.
                double const length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
                EXPECT_NEAR(v[i].ny, sum[1] / length, row.streaming ? 1.0 / 127 : row.compact ? 5e-3 : 1e-5);
                EXPECT_NEAR(v[i].nz, sum[2] / length, row.streaming ? 1.0 / 127 : row.compact ? 5e-3 : 1e-5);
            }
        }
        // A fold vertex that stayed flat in a smoothed row passes through the loop without a
        // complaint; this count is what catches it.
        if (row.smoothed)
            EXPECT_EQ(onFoldSmoothed, 4);
    }
}

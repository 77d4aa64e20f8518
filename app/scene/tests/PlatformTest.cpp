/*
 * Checks the build plate's vertex data and the wire box around it with numbers worked out by hand.
 * The grid, border and wire box come from free functions as flat vertex lists, so the tests find a
 * quad by its offset in groups of six and a wire edge by its pair of vertices. The order in which
 * those functions emit vertices is therefore part of what is tested. Only the material test goes
 * through a render context, with a renderer double that records what the item asks for.
 */
#include "PreviewRenderDoubles.h"
#include "SceneTestDoubles.h"

#include "app/core/CameraInfo.h"
#include "app/core/OEM.h"
#include "app/scene/RenderContext.h"

#include "app/scene/Platform.h"
#include "app/scene/WiredBox3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using TrevSDK::Rendering::VertexPNC;
using TrevSDK::Rendering::VertexPNT;

namespace
{

/// The rectangles of a grid: x0, y0, x1, y1 of each group of six vertices after the base.
struct Rect
{
    float x0, y0, x1, y1;
};

// Vertices 0 and 2 of a group are opposite corners, enough to describe an axis-aligned rectangle.
// Starting at 6 skips the base.
std::vector<Rect> GridLines(std::vector<VertexPNC> const& grid)
{
    std::vector<Rect> lines;
    for (std::size_t i = 6; i + 6 <= grid.size(); i += 6)
        lines.push_back({grid[i].x, grid[i].y, grid[i + 2].x, grid[i + 2].y});
    return lines;
}

TEST(Platform, BoxIsTallerThanTheBuildVolume)
{
    // With a height of 150 and a band of 16, the box reaches 7.5 above the build height and 7.5
    // below the band's lower edge at -16.
    Platform const platform({200, 100, 150}, {0, 0, 0}, 16);
    EXPECT_EQ((BoundingBox{0, 0, -23.5, 200, 100, 157.5}), platform.GetBoundingBox());
    Platform_Rendering item(platform);
    EXPECT_EQ(platform.GetBoundingBox(), item.GetBoundingBox());
    // The ray points straight down over the middle of the plate, yet the item must answer with a
    // result object that reports a miss, not with null.
    DefaultPickParams const ray({0, 0, -1}, {100, 50, 500});
    auto result = item.Pick(ray);
    ASSERT_NE(nullptr, result);
    EXPECT_FALSE(result->IsSuccess());
}

struct GridCase
{
    // Also becomes the test's name, so it must stay unique after its punctuation is replaced.
    char const* what;
    Vector3 size, origin;
    // Lines start at the origin and none lies on the far edge: a depth of 100 gives 4, at 0, 25,
    // 50 and 75.
    std::size_t parallelToX, parallelToY;
    Rect lastParallelToY;
};

class PlatformGrid : public testing::TestWithParam<GridCase>
{
};

TEST_P(PlatformGrid, LinesEvery25MillimetresClampedToThePlate)
{
    GridCase const& c = GetParam();
    std::vector<VertexPNC> const grid = MakePlatformGrid(Platform(c.size, c.origin, 16));
    // For 200x100 this is 6 * (1 + 4 + 8) = 78 vertices. It has to be an ASSERT because the
    // indexing below relies on the count.
    ASSERT_EQ(6 * (1 + c.parallelToX + c.parallelToY), grid.size());
    // The base is white and at plate height, the lines grey and just above.
    EXPECT_EQ(255, grid[0].r);
    EXPECT_FLOAT_EQ(static_cast<float>(c.origin.z), grid[0].z);
    // The base covers the plate from its origin.
    Rect const base = {grid[0].x, grid[0].y, grid[2].x, grid[2].y};
    EXPECT_FLOAT_EQ(static_cast<float>(c.origin.x), base.x0);
    EXPECT_FLOAT_EQ(static_cast<float>(c.origin.y), base.y0);
    EXPECT_FLOAT_EQ(static_cast<float>(c.origin.x + c.size.x), base.x1);
    EXPECT_FLOAT_EQ(static_cast<float>(c.origin.y + c.size.y), base.y1);
    EXPECT_EQ(179, grid[6].r);
    EXPECT_FLOAT_EQ(static_cast<float>(c.origin.z + 0.1), grid[6].z);
    std::vector<Rect> const lines = GridLines(grid);
    // Lines parallel to X come first, so index i is also the step along Y.
    for (std::size_t i = 0; i < c.parallelToX; ++i)
        EXPECT_FLOAT_EQ(static_cast<float>(c.origin.y + 25.0 * static_cast<double>(i)), lines[i].y0);
    // The last line parallel to Y shows the clamping. It is normally 0.5 wide, but on a plate
    // 200.2 wide the line at 200 ends at 200.2.
    Rect const last = lines.back();
    EXPECT_FLOAT_EQ(c.lastParallelToY.x0, last.x0);
    EXPECT_FLOAT_EQ(c.lastParallelToY.x1, last.x1);
    EXPECT_FLOAT_EQ(c.lastParallelToY.y0, last.y0);
    EXPECT_FLOAT_EQ(c.lastParallelToY.y1, last.y1);
    for (VertexPNC const& v : grid)
        EXPECT_EQ(1.0f, v.nz);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PlatformGrid,
    testing::Values(GridCase{"200x100", {200, 100, 150}, {0, 0, 0}, 4, 8, {175, 0, 175.5f, 100}},
                    GridCase{"210 wide", {210, 100, 150}, {0, 0, 0}, 4, 9, {200, 0, 200.5f, 100}},
                    GridCase{"200.2 wide", {200.2, 100, 150}, {0, 0, 0}, 4, 9, {200, 0, 200.2f, 100}},
                    GridCase{"moved origin", {200, 100, 150}, {-100, -50, 5}, 4, 8, {75, -50, 75.5f, 50}}),
    [](auto const& info) {
        std::string name = info.param.what;
        // GoogleTest accepts only letters, digits and underscores here, so "200.2 wide" turns into
        // "200_2_wide". The cast matters because isalnum is undefined for negative char values.
        std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return name;
    });

TEST(PlatformBorder, LabelsAreCentredFourBandHeightsLong)
{
    std::vector<VertexPNT> const border = MakePlatformBorder(Platform({200, 100, 150}, {0, 0, 0}, 16), false);
    // Four sides of three quads each: margin, label, margin. The label is 4 * 16 = 64 long, so on
    // a 200 wide side it spans 100 - 32 to 100 + 32.
    ASSERT_EQ(4u * 3u * 6u, border.size());
    // Front side, label quad (the second of the side): x from 68 to 132, rows FRONT (v 0.5 to 0.75).
    VertexPNT const* label = &border[6];
    float minX = 1e9f, maxX = -1e9f;
    for (int i = 0; i < 6; ++i)
    {
        minX = std::min(minX, label[i].x);
        maxX = std::max(maxX, label[i].x);
        EXPECT_EQ(-1.0f, label[i].ny);
    }
    EXPECT_FLOAT_EQ(68, minX);
    EXPECT_FLOAT_EQ(132, maxX);
    EXPECT_FLOAT_EQ(0.75f, label[0].v); // bottom edge
    EXPECT_FLOAT_EQ(0.5f, label[5].v);  // top edge
    // The band hangs down from the plate's surface by its full height.
    EXPECT_FLOAT_EQ(0.0f, label[5].z);
    EXPECT_FLOAT_EQ(-16.0f, label[0].z);
    // The margins use the texture's top row only.
    EXPECT_EQ(0.0f, border[0].v);
    EXPECT_EQ(0.0f, border[12].v);
    // The text reads from the side's start towards its end.
    float const u[] = {0, 1, 1, 0, 1, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(u[i], label[i].u) << i;
}

/// Keeps the meshes and materials it makes, the wire box's unlit one too.
class PlatformRenderer final : public TrevTrianglesRenderingTest::FakeRenderer
{
public:
    std::shared_ptr<TrevSDK::Rendering::IMesh> CreateMesh() override
    {
        return std::make_shared<PreviewTest::KeptMesh>();
    }
    // Stored as well as returned, so that the test can read the values set on the material after
    // rendering.
    std::shared_ptr<TrevSDK::Rendering::IPhongMaterial> CreatePhongMaterial() override
    {
        materials.push_back(std::make_shared<PreviewTest::KeptMaterial>());
        return materials.back();
    }
    // Not added to materials, so the count checked there covers Phong materials alone.
    std::shared_ptr<TrevSDK::Rendering::IConstantMaterial> CreateConstantMaterial() override
    {
        return std::make_shared<PreviewTest::KeptConstantMaterial>();
    }
    std::vector<std::shared_ptr<PreviewTest::KeptMaterial>> materials;
};

TEST(PlatformBorder, TheBandIsAPhongSurfaceInTheEdgeColourShowingTheLabels)
{
    SceneTest::TestLogger logger;
    auto renderer = std::make_shared<PlatformRenderer>();
    RenderContext context(renderer, std::make_shared<SceneTest::RecordingQueue>(), CameraInfo(), logger);
    Platform_Rendering item(Platform({200, 100, 150}, {0, 0, 0}, 16));
    // The renderer reaches the item only through this context, so no material exists before the
    // call.
    item.Render(context);
    ASSERT_EQ(1u, renderer->materials.size());
    TrevSDK::Rendering::PhongMaterialData const& front = renderer->materials[0]->front;
    TrevSDK::Common::Color const grey(0.1f, 0.1f, 0.1f, 1.0f);
    EXPECT_TRUE(grey == front.ambient);
    EXPECT_TRUE(OEM::_PlatformEdgesColour() == front.diffuse);
    EXPECT_TRUE(TrevSDK::Common::Color(0, 0, 0, 1) == front.specular);
    EXPECT_EQ(20.0f, front.shininess);
    EXPECT_TRUE(grey == front.ambientModulation);
    EXPECT_TRUE(TrevSDK::Common::Color(1, 1, 1, 1) == front.diffuseModulation);
    EXPECT_EQ(1, front.texturing.filtering);
}

struct RowCase
{
    // Swaps front with back and left with right, so rows 2, 0, 3, 1 become 3, 1, 2, 0.
    bool opposite;
    int front, left, back, right; // label rows of the four sides
};

class PlatformLabelRows : public testing::TestWithParam<RowCase>
{
};

TEST_P(PlatformLabelRows, EachSideShowsItsRow)
{
    std::vector<VertexPNT> const border = MakePlatformBorder(Platform({200, 100, 150}, {10, 20, 0}, 16), GetParam().opposite);
    int const rows[] = {GetParam().front, GetParam().left, GetParam().back, GetParam().right};
    // A side takes 18 vertices; 6 skips its first margin and 5 picks a vertex on the label's top
    // edge. Side 2 reads index 47, and its row 3 gives v = 0.75.
    for (int side = 0; side < 4; ++side)
        EXPECT_FLOAT_EQ(static_cast<float>(rows[side]) / 4.0f, border[side * 18 + 6 + 5].v) << side;
    // Every vertex lies on the plate's edge.
    for (VertexPNT const& v : border)
        EXPECT_TRUE(v.x == 10 || v.x == 210 || v.y == 20 || v.y == 120) << v.x << "," << v.y;
}

INSTANTIATE_TEST_SUITE_P(Editions, PlatformLabelRows,
                         testing::Values(RowCase{false, 2, 0, 3, 1}, RowCase{true, 3, 1, 2, 0}));

TEST(WiredBox, TwelveEdgesOfOneAxisEach)
{
    auto const v = MakeWiredBoxVertices({1, 2, 3}, {10, 20, 30});
    // The set merges the shared edge ends: 24 vertices must collapse to 8 corners.
    std::set<std::tuple<float, float, float>> corners;
    int along[3] = {0, 0, 0};
    for (std::size_t i = 0; i < v.size(); i += 2)
    {
        corners.insert({v[i].x, v[i].y, v[i].z});
        corners.insert({v[i + 1].x, v[i + 1].y, v[i + 1].z});
        // Counts the coordinates that differ between the two ends; exactly one means the edge runs
        // along an axis.
        int const changed = (v[i].x != v[i + 1].x) + (v[i].y != v[i + 1].y) + (v[i].z != v[i + 1].z);
        ASSERT_EQ(1, changed);
        along[v[i].x != v[i + 1].x ? 0 : v[i].y != v[i + 1].y ? 1 : 2] += 1;
    }
    EXPECT_EQ(8u, corners.size());
    EXPECT_EQ(4, along[0]);
    EXPECT_EQ(4, along[1]);
    EXPECT_EQ(4, along[2]);
    // The corner opposite the origin, 10 + 1, 20 + 2, 30 + 3, shows that size and origin are not
    // mixed up.
    EXPECT_TRUE(corners.count({11, 22, 33}));
}

} // namespace

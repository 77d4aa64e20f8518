// The preview's tubes and its scene item, drawn with a renderer that only keeps what it is given.
#include "app/scene/PrintPreviewModel.h"
#include "app/scene/PrintPreviewSceneItem.h"
#include "app/scene/RenderContext.h"
#include "app/scene/Scene3D.h"
#include "app/scene/SlicesTubesVertexSource.h"

#include "PreviewRenderDoubles.h"
#include "SceneTestDoubles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace PreviewTest;
using TrevSDK::Rendering::VertexPNC;

// Joins n points into n - 1 pieces, each starting where the one before ends. A ring must repeat
// its first point at the end, as no closing piece is added. Written as i + 1 < size, the loop
// bound also holds for an empty list, where size - 1 would wrap round.
SliceModel::VectorBlock Path(std::vector<std::pair<float, float>> const& points, SliceModel::EVectorType type)
{
    SliceModel::VectorBlock block;
    block.type = type;
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        block.vectors.emplace_back(MMPoint2d<float>(points[i].first, points[i].second),
                                   MMPoint2d<float>(points[i + 1].first, points[i + 1].second));
    return block;
}

// The height is an integer in units of 1/10000 mm, so the default 2000 is 0.2 mm and 10000 is 1
// mm.
SliceModel Layer(std::vector<SliceModel::VectorBlock> blocks, std::int64_t z = 2000)
{
    SliceModel layer;
    layer.z = z;
    layer.blocks = std::move(blocks);
    // Has to follow the assignment of the blocks: the total is worked out from them, and callers
    // read it through GetTotalVectors.
    layer.UpdateTotal();
    return layer;
}

float Red(TrevSDK::Common::Color const& c)
{
    float r, g, b;
    c.Get(r, g, b);
    return r;
}

// Runs anticlockwise and repeats its first point, which gives four pieces and makes the path
// closed. The bend cases rely on this direction.
std::vector<std::pair<float, float>> const square{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};

// A piece is 8 triangles, 24 vertices; a joint adds 4 triangles, 12 vertices. A closed square thus
// has 4 * (24 + 12) = 144 vertices, while a right angle of two pieces has 24 + 24 + 12 = 60.
TEST(SlicesTubesVertexSource, VertexCountsFollowPiecesAndJoints)
{
    struct Case
    {
        char const* name;
        std::vector<SliceModel::VectorBlock> blocks;
        // Limits the pieces taken over all blocks together, not per block. With 5 and two squares,
        // the first ring is whole (144) and the second gives one piece without a joint (24), 168
        // in all. The value 99 exceeds every case and so means no cut.
        std::uint64_t maxVectors;
        std::size_t vertices;
    };
    Case const cases[] = {
        // A closed ring: every piece, the first included, meets the end of the one before.
        {"closed square", {Path(square, SliceModel::SliceBorder)}, 99, 4 * 36},
        // An open path: the first piece has no joint.
        {"right angle", {Path({{0, 0}, {1, 0}, {1, 1}}, SliceModel::SliceBorder)}, 99, 24 + 24 + 12},
        {"single piece", {Path({{0, 0}, {2, 0}}, SliceModel::VolumeHatch)}, 99, 24},
        {"gap between pieces",
         {Path({{0, 0}, {1, 0}}, SliceModel::VolumeHatch),
          Path({{0, 0}, {1, 0}, {3, 3}, {3, 4}}, SliceModel::VolumeHatch)},
         99,
         24 + 3 * 24 + 2 * 12},
        // The ring is cut: its first piece no longer meets the last piece taken.
        {"square cut after two", {Path(square, SliceModel::SliceBorder)}, 2, 24 + 36},
        {"limit across blocks",
         {Path(square, SliceModel::SliceBorder), Path(square, SliceModel::Support)},
         5,
         4 * 36 + 24},
        {"nothing taken", {Path(square, SliceModel::SliceBorder)}, 0, 0},
    };
    for (Case const& c : cases)
    {
        SliceModel const layer = Layer(c.blocks);
        SlicesTubesVertexSource source(layer, MBoundingBox3D<float>(), c.maxVectors);
        EXPECT_EQ(source.GetVertices().size(), c.vertices) << c.name;
        // The bound is expected to be exact here, not merely large enough, including for cut rings
        // and for a limit of 0.
        EXPECT_EQ(source.GetVertexCountUpperBound(), c.vertices) << c.name;
    }
}

// The tube's cross-section is a diamond around the centre line, reaching 0.2 mm up, down and to
// each side. For a piece along +x at height 1 mm, the top is z = 1.2, the bottom z = 0.8, the
// right side y = -0.2 and the left side y = 0.2. Each corner's normal points straight away from
// the centre line.
TEST(SlicesTubesVertexSource, CornersNormalsAndColourOfAPiece)
{
    SliceModel const layer = Layer({Path({{0, 0}, {1, 0}}, SliceModel::VolumeHatch)}, 10000);
    SlicesTubesVertexSource source(layer, MBoundingBox3D<float>(), 1);
    auto const& v = source.GetVertices();
    // Fatal on a mismatch, since the loop below indexes up to vertex 22.
    ASSERT_EQ(v.size(), 24u);
    struct Expected
    {
        // Position in the flat triangle list: index / 3 is the triangle and index % 3 its corner.
        // Index 14 is the last corner of triangle 4, for example.
        std::size_t index;
        float x, y, z, nx, ny, nz;
    };
    // (S top, E right, E top), (S top, S right, E right), (E right, S right, E bottom), ...; layer at 1 mm.
    Expected const corners[] = {
        {0, 0, 0, 1.2f, 0, 0, 1},   {1, 1, -0.2f, 1, 0, -1, 0}, {2, 1, 0, 1.2f, 0, 0, 1},
        {5, 1, -0.2f, 1, 0, -1, 0}, {8, 1, 0, 0.8f, 0, 0, -1},  {14, 1, 0.2f, 1, 0, 1, 0},
        {21, 0, 0.2f, 1, 0, 1, 0},  {22, 0, 0, 1.2f, 0, 0, 1},
    };
    for (Expected const& e : corners)
    {
        VertexPNC const& p = v[e.index];
        EXPECT_FLOAT_EQ(p.x, e.x) << e.index;
        EXPECT_FLOAT_EQ(p.y, e.y) << e.index;
        EXPECT_FLOAT_EQ(p.z, e.z) << e.index;
        EXPECT_FLOAT_EQ(p.nx, e.nx) << e.index;
        EXPECT_FLOAT_EQ(p.ny, e.ny) << e.index;
        EXPECT_FLOAT_EQ(p.nz, e.nz) << e.index;
        EXPECT_EQ(p.g, 255) << e.index;
        EXPECT_EQ(p.r, 0) << e.index;
    }
}

/// Whether a triangle's winding (counter-clockwise seen from its front) faces the way its vertex normals
/// point: only such triangles are drawn once back faces are culled.
bool FacesOutwards(VertexPNC const* t)
{
    float const ux = t[1].x - t[0].x, uy = t[1].y - t[0].y, uz = t[1].z - t[0].z;
    float const vx = t[2].x - t[0].x, vy = t[2].y - t[0].y, vz = t[2].z - t[0].z;
    // Cross product of two edges, left unnormalised because only its sign against the normals
    // matters. The triangle (0,0,0), (1,0,0), (0,1,0) gives (0, 0, 1), so it faces up.
    float const nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    float dot = 0;
    for (int i = 0; i < 3; ++i)
        dot += nx * t[i].nx + ny * t[i].ny + nz * t[i].nz;
    // Strictly greater, so that a triangle without area, whose cross product is zero, does not
    // count as facing outwards. Straight joints depend on this to give an empty list.
    return dot > 0;
}

// Walks the flat vertex list in the order it is built: 24 vertices for a piece, followed by the 12
// of its joint to the previous piece. Bending left opens a gap on the right, which joint triangles
// 0 and 1 fill; bending right needs 2 and 3 on the left. The other pair ends up inside the bend
// and does not face outwards.
TEST(SlicesTubesVertexSource, TubesAreWoundOutwardsAndJointsFillTheOuterSideOfABend)
{
    struct Case
    {
        char const* name;
        std::vector<std::pair<float, float>> points;
        /// Per joint, in order, which of its four triangles face outwards (right side first, then left).
        std::vector<std::vector<int>> outwardJointTriangles;
    };
    Case const cases[] = {
        {"straight", {{0, 0}, {1, 0}, {2, 0}}, {{}}},
        {"left then right", {{0, 0}, {1, 0}, {1, 1}, {2, 1}}, {{0, 1}, {2, 3}}},
        {"square anticlockwise", square, {{0, 1}, {0, 1}, {0, 1}, {0, 1}}},
        {"square clockwise", {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}, {{2, 3}, {2, 3}, {2, 3}, {2, 3}}},
        {"slanted", {{0, 0}, {2, 0.5f}, {3, 3}}, {{0, 1}}},
    };
    for (Case const& c : cases)
    {
        SliceModel const layer = Layer({Path(c.points, SliceModel::SliceBorder)});
        SlicesTubesVertexSource source(layer, MBoundingBox3D<float>(), 99);
        auto const& v = source.GetVertices();
        std::size_t at = 0, joint = 0;
        std::size_t const pieces = c.points.size() - 1;
        // Exact comparison is enough, because a closed path here repeats literally the same
        // coordinates.
        bool const closed = c.points.front() == c.points.back();
        for (std::size_t piece = 0; piece < pieces; ++piece)
        {
            // Checked before each read, so that a list that is too short ends the test instead of
            // being read past its end.
            ASSERT_LE(at + 24, v.size()) << c.name;
            for (std::size_t t = 0; t < 8; ++t)
                EXPECT_TRUE(FacesOutwards(&v[at + 3 * t])) << c.name << " piece " << piece << " triangle " << t;
            at += 24;
            // Only the first piece of an open path has nothing before it to join. In a ring the
            // first piece is joined to the last, so its 12 joint vertices follow it directly.
            if (piece == 0 && !closed)
                continue;
            ASSERT_LE(at + 12, v.size()) << c.name;
            ASSERT_LT(joint, c.outwardJointTriangles.size()) << c.name;
            std::vector<int> outwards;
            for (int t = 0; t < 4; ++t)
                if (FacesOutwards(&v[at + 3 * t]))
                    outwards.push_back(t);
            // A straight joint has no wedges: its triangles are flat.
            EXPECT_EQ(outwards, c.outwardJointTriangles[joint]) << c.name << " joint " << joint;
            ++joint;
            at += 12;
        }
        // Nothing may be left over: an extra joint or piece at the end would pass all the checks
        // above.
        EXPECT_EQ(at, v.size()) << c.name;
    }
}

// Each entry holds the index of a piece's first vertex, then whether its start and its end are
// open. In the three-piece path the pieces begin at 0, 24 and 24 + 24 + 12 = 60, as the joint of
// the second lies between it and the third. Pieces joined at both ends are not listed.
TEST(SlicesTubesVertexSource, PiecesAtOpenPathEndsAreListed)
{
    using OpenEnds = std::vector<SlicesTubesVertexSource::OpenEnd>;
    struct Case
    {
        char const* name;
        std::vector<SliceModel::VectorBlock> blocks;
        std::uint64_t maxVectors;
        OpenEnds openEnds;
    };
    Case const cases[] = {
        {"closed square", {Path(square, SliceModel::SliceBorder)}, 99, {}},
        {"single piece", {Path({{0, 0}, {2, 0}}, SliceModel::VolumeHatch)}, 99, {{0, true, true}}},
        // The first piece has no joint; the middle one is joined at both ends; the last follows its joint.
        {"three pieces",
         {Path({{0, 0}, {1, 0}, {1, 1}, {2, 1}}, SliceModel::SliceBorder)},
         99,
         {{0, true, false}, {60, false, true}}},
        {"two pieces", {Path({{0, 0}, {1, 0}, {1, 1}}, SliceModel::SliceBorder)}, 99, {{0, true, false}, {24, false, true}}},
        // The cut opens the ring: its first piece and the last taken one.
        {"square cut after three", {Path(square, SliceModel::SliceBorder)}, 3, {{0, true, false}, {60, false, true}}},
        {"ring, then an open path",
         {Path(square, SliceModel::SliceBorder), Path({{5, 5}, {6, 5}}, SliceModel::VolumeHatch)},
         99,
         {{144, true, true}}},
    };
    for (Case const& c : cases)
    {
        SliceModel const layer = Layer(c.blocks);
        SlicesTubesVertexSource source(layer, MBoundingBox3D<float>(), c.maxVectors);
        // Compares whole lists, so the order along the path counts as well as the entries.
        EXPECT_EQ(source.GetOpenEnds(), c.openEnds) << c.name;
    }
}

// Four of the eight kinds listed share plain red; borders of the additional kind, infill, fill
// contours and support each have a colour of their own. Alpha is expected to be 1 for each.
TEST(SlicesTubesVertexSource, ColoursOfTheKindsOfPath)
{
    struct Case
    {
        SliceModel::EVectorType type;
        float r, g, b;
    };
    Case const cases[] = {
        {SliceModel::Other, 1, 0, 0},
        {SliceModel::SliceBorder, 1, 0, 0},
        {SliceModel::UpSkinHatchBorder, 1, 0, 0},
        {SliceModel::AdditionalBorder, 1, 0.758f, 0.168f},
        {SliceModel::VolumeHatch, 0, 1, 0},
        {SliceModel::FillContour, 0, 0.387f, 0.387f},
        {SliceModel::Support, 0, 0, 1},
        {SliceModel::DownSkinHatch, 1, 0, 0},
    };
    for (Case const& c : cases)
    {
        float r, g, b, a;
        GetVectorColor(c.type).Get(r, g, b, a);
        EXPECT_FLOAT_EQ(r, c.r) << c.type;
        EXPECT_FLOAT_EQ(g, c.g) << c.type;
        EXPECT_FLOAT_EQ(b, c.b) << c.type;
        EXPECT_FLOAT_EQ(a, 1.0f) << c.type;
    }
}

TEST(SlicesTubesVertexSource, ExtractionHandsOutEveryVertexOnceUntilPrepared)
{
    SliceModel const layer = Layer({Path(square, SliceModel::SliceBorder)});
    MBoundingBox3D<float> box;
    // One point that has nothing to do with the square: reading back -2 shows that the source
    // reports the box it was given and does not compute one from its vertices.
    box.AddPoint(-1, -2, -3);
    SlicesTubesVertexSource source(layer, box, 99);
    EXPECT_EQ(source.GetBoundingBox().GetMin(1), -2.0f);
    EXPECT_EQ(source.GetVertexDescription(), TrevSDK::Rendering::GetVertexPNCDescription());
    // Room for all 144 vertices of the square, although each call below asks for at most 50.
    std::vector<VertexPNC> buffer(144);
    for (int round = 0; round < 2; ++round)
    {
        // Starts the extraction again from the first vertex. Without it the second round would get
        // 0 at once, as the first one took everything.
        source.PrepareForExtraction();
        std::vector<std::uint64_t> chunks;
        while (auto n = source.ExtractVertices(buffer.data(), 50))
            chunks.push_back(n);
        EXPECT_EQ(chunks, (std::vector<std::uint64_t>{50, 50, 44})) << round;
    }
    // Each call writes from the start of the buffer. The last chunk of 44 therefore fills places 0
    // to 43, and place 43 holds the final vertex, 143.
    EXPECT_EQ(buffer[43].x, source.GetVertices()[143].x);
}

// Member order matters. The logger comes first because the scene is made with it, and the model is
// built on the scene. The item is declared last, so it is destroyed before the model, cut and
// renderer it works with.
struct ItemFixture : ::testing::Test
{
    ItemFixture() : scene(CreateScene3D(logger)), model(*scene), renderer(std::make_shared<KeepingRenderer>())
    {
        // Six layers of 1 to 6 pieces each.
        for (int i = 0; i < 6; ++i)
        {
            std::vector<std::pair<float, float>> points;
            // Layer i gets i + 2 points and so i + 1 pieces, zigzagging between y = 0 and y = 1 in
            // x steps of 2. Each piece is sqrt(5), about 2.24 mm, long.
            for (int p = 0; p <= i + 1; ++p)
                points.emplace_back(float(p * 2), float(p % 2));
            model.layers.push_back(Layer({Path(points, SliceModel::VolumeHatch)}, 2000 * (i + 1)));
        }
        model.box = BoundingBox{0, 0, 0.2, 14, 1, 1.2};
        // Asks for all of layer 0, which has one piece, so the first frame has no partly drawn
        // layer. The cut is already made at this point: its default initialiser runs before the
        // constructor body.
        cut->wantedVectors = model.layers[0].GetTotalVectors();
        item = std::make_unique<PrintPreviewSceneItem>(model, cut);
    }

    /// One frame; the layers the frame queued, in order. Each layer has two meshes, made one after the
    /// other (its tubes, then the pieces at open ends), and both are queued together.
    std::vector<std::size_t> Frame()
    {
        // A new queue for each frame, so what it holds afterwards was queued by this frame alone,
        // while the item and its meshes carry over from earlier frames.
        auto queue = std::make_shared<SceneTest::RecordingQueue>();
        RenderContext context(renderer, queue, CameraInfo(), logger);
        item->Render(context);
        // Queued objects are turned back into their creation index by comparing pointers with the
        // renderer's list; the queue order is kept.
        std::vector<std::size_t> meshes;
        for (auto const& [renderable, layer] : queue->appended)
            for (std::size_t i = 0; i < renderer->meshes.size(); ++i)
                if (renderer->meshes[i] == renderable)
                    meshes.push_back(i);
        std::vector<std::size_t> drawn;
        // Non-fatal checks, because gtest's fatal ones can only be used in functions that return
        // void. The loop bound i + 1 keeps an odd count from reading past the end.
        EXPECT_EQ(meshes.size() % 2, 0u);
        for (std::size_t i = 0; i + 1 < meshes.size(); i += 2)
        {
            EXPECT_EQ(meshes[i] % 2, 0u) << "a layer's tubes first";
            EXPECT_EQ(meshes[i + 1], meshes[i] + 1) << "then the same layer's open ends";
            drawn.push_back(meshes[i] / 2);
        }
        return drawn;
    }
    // Two meshes per layer make layer 3's tubes mesh 6 and its open ends mesh 7. Before the first
    // frame there are no meshes, and at() throws instead of reading past the end.
    KeptMesh& Tubes(std::size_t layer) const { return *renderer->meshes.at(2 * layer); }
    KeptMesh& OpenEnds(std::size_t layer) const { return *renderer->meshes.at(2 * layer + 1); }
    // Only writes to the cut shared with the item; meshes and geometry follow at the next Frame.
    void Select(std::size_t layer, std::uint64_t vectors)
    {
        cut->wantedLayer = layer;
        cut->wantedVectors = vectors;
    }
    std::uint64_t Vertices(std::size_t layer) const { return Tubes(layer).Vertices(); }

    SceneTest::TestLogger logger;
    std::unique_ptr<IScene3D> scene;
    PrintPreviewModel model;
    std::shared_ptr<KeepingRenderer> renderer;
    std::shared_ptr<PrintPreviewCut> cut = std::make_shared<PrintPreviewCut>();
    std::unique_ptr<PrintPreviewSceneItem> item;
};

TEST_F(ItemFixture, FirstFrameMakesOneMeshPerLayerAndDrawsTheFirst)
{
    EXPECT_EQ(Frame(), (std::vector<std::size_t>{0}));
    ASSERT_EQ(renderer->meshes.size(), 12u);
    // One build per layer, not per mesh: tubes and open ends of a layer count together, so 12
    // meshes take 6 builds.
    EXPECT_EQ(item->GetGeometryBuilds(), 6u);
    ASSERT_EQ(renderer->materials.size(), 2u);
    for (std::size_t i = 0; i < 6; ++i)
    {
        for (KeptMesh* mesh : {&Tubes(i), &OpenEnds(i)})
            EXPECT_EQ(mesh->GetType(), TrevSDK::Rendering::MeshType::Triangles) << i;
        EXPECT_EQ(Tubes(i).material, renderer->materials[0]) << i;
        EXPECT_EQ(OpenEnds(i).material, renderer->materials[1]) << i;
        // i + 1 pieces, all but the first with a joint (each bend is a right angle turn back and forth).
        EXPECT_EQ(Vertices(i), 24 * (i + 1) + 12 * i) << i;
        // The insides behind the path's two open ends, each a piece's 24 vertices.
        EXPECT_EQ(OpenEnds(i).Vertices(), 48u) << i;
    }
    // The tubes' outer faces, and their inner faces alone behind open ends.
    auto const& outside = renderer->materials[0]->front;
    // The two materials are read on opposite sides: the tubes by their front, the open ends by
    // their back. Both are expected to be lit alike, so that the inside of a tube matches its
    // outside.
    auto const& inside = renderer->materials[1]->back;
    for (auto const* faces : {&outside, &inside})
    {
        EXPECT_TRUE(faces->useVertexColors);
        EXPECT_FLOAT_EQ(faces->shininess, 20.0f);
        EXPECT_FLOAT_EQ(Red(faces->ambient), 0.1f);
        EXPECT_FLOAT_EQ(Red(faces->specular), 0.0f);
        EXPECT_FLOAT_EQ(Red(faces->ambientModulation), 0.1f);
        EXPECT_FLOAT_EQ(Red(faces->diffuseModulation), 1.0f);
    }
    EXPECT_EQ(renderer->materials[0]->backSets, 0) << "no back: the tubes' back faces are culled";
    EXPECT_EQ(renderer->materials[1]->backSets, 1);
    EXPECT_FALSE(renderer->materials[1]->front.useVertexColors) << "no front: the insides' front faces are culled";
}

TEST_F(ItemFixture, OpenEndsShowTheTubesInsideJustBehindThem)
{
    Frame();
    // Layer 0 is one piece from (0, 0) to (2, 1), open at both ends: the inside is drawn for 1 mm
    // behind each end, a piece's 24 vertices each.
    auto const* geometry = dynamic_cast<TrevTrianglesRenderingTest::CopiedGeometry const*>(OpenEnds(0).geometry.get());
    ASSERT_NE(geometry, nullptr);
    // The kept geometry is a flat list of floats; this is how many of them make up one vertex,
    // with the position in the first three.
    std::size_t const stride = TrevSDK::Rendering::GetStride(geometry->description) / sizeof(float);
    ASSERT_EQ(geometry->floats.size(), 48 * stride);
    float const length = std::sqrt(5.0f);
    int nearStart = 0, nearEnd = 0;
    for (std::size_t v = 0; v < 48; ++v)
    {
        float const* p = geometry->floats.data() + v * stride;
        // Projection on the piece's direction (2, 1) / sqrt(5). The end (2, 1) gives 5 / sqrt(5) =
        // sqrt(5), about 2.236. The tube's sideways offset is at right angles to the piece and
        // adds nothing, so corners count by their place along it.
        float const along = (p[0] * 2.0f + p[1]) / length; // along the piece, from its start
        bool const first = v < 24;
        // Adds 1 for each vertex in range. The first 24 must lie between 0 and 1, the other 24
        // between about 1.236 and 2.236, with a little room for rounding.
        nearStart += first && along > -1e-4f && along < 1.0f + 1e-4f;
        nearEnd += !first && along > length - 1.0f - 1e-4f && along < length + 1e-4f;
    }
    EXPECT_EQ(nearStart, 24);
    EXPECT_EQ(nearEnd, 24);

    // A piece shorter than twice the depth, open at both ends, is drawn inside once, whole.
    model.layers[0] = Layer({Path({{0, 0}, {1.5f, 0}}, SliceModel::VolumeHatch)}, 2000);
    // A new item is needed because the old one has already built its geometry from the former
    // layer.
    item = std::make_unique<PrintPreviewSceneItem>(model, cut);
    // Restarts the numbering, so that OpenEnds(0) and Tubes(0) find the new item's meshes and not
    // those of the old one. The piece is now 1.5 mm long, less than the 2 mm the two insides would
    // need, so one set of 24 vertices covers it.
    renderer->meshes.clear();
    Frame();
    EXPECT_EQ(OpenEnds(0).Vertices(), 24u);
    EXPECT_EQ(Tubes(0).Vertices(), 24u);
}

TEST_F(ItemFixture, EveryLayerBoxHoldsItsWholeTubes)
{
    // The view fits its near and far planes to the boxes: a tube outside its box is cut open there.
    Select(5, 6);
    Frame();
    ASSERT_EQ(renderer->meshes.size(), 12u);
    for (std::size_t i = 0; i < 6; ++i)
    {
        // Only layer 5 has its centre line at the model box's top, 1.2 mm, so only its tubes
        // should stick out above it.
        bool reachesTop = false;
        std::size_t vertices = 0;
        for (KeptMesh* mesh : {&Tubes(i), &OpenEnds(i)})
        {
            auto const* geometry = dynamic_cast<TrevTrianglesRenderingTest::CopiedGeometry const*>(mesh->geometry.get());
            ASSERT_NE(geometry, nullptr);
            MBoundingBox3D<float> const& box = geometry->box;
            std::size_t const stride = TrevSDK::Rendering::GetStride(geometry->description) / sizeof(float);
            for (std::size_t v = 0; v + stride <= geometry->floats.size(); v += stride, ++vertices)
            {
                float const* p = geometry->floats.data() + v;
                for (int axis = 0; axis < 3; ++axis)
                {
                    EXPECT_GE(p[axis], box.GetMin(axis)) << "layer " << i << " axis " << axis;
                    EXPECT_LE(p[axis], box.GetMax(axis)) << "layer " << i << " axis " << axis;
                }
                // The cast to float matters for layer 4, whose tubes reach 1.0 + 0.2 = 1.2 mm. As
                // a float that is slightly more than the double 1.2 and would wrongly count as
                // above it.
                reachesTop = reachesTop || p[2] > static_cast<float>(model.box.maxZ);
            }
        }
        // Without vertices the box checks above would pass without having compared anything.
        EXPECT_GT(vertices, 0u) << i;
        EXPECT_EQ(reachesTop, i == 5) << "the highest layer's tubes rise above its centre line, layer " << i;
    }
}

// The steps build on each other: each starts from the cut the one before left. A layer is rebuilt
// only when the number of pieces it shows changes. Going from all of layer 0 to all of layer 5
// costs nothing, whereas leaving layer 5 at two pieces costs one build to make it whole.
TEST_F(ItemFixture, MovingTheCutRebuildsOnlyTheLayersLeftAndEntered)
{
    Frame();
    struct Step
    {
        char const* name;
        std::size_t layer;
        std::uint64_t vectors;
        std::vector<std::size_t> drawn;
        std::uint64_t builds; // new geometry this frame
        // The layer whose vertices are checked, not always the selected one: after going back to
        // layer 2 it is layer 5, to see that it was made whole again.
        std::size_t cutLayer;
        std::uint64_t cutVertices;
    };
    Step const steps[] = {
        {"to layer 5, whole", 5, 6, {5, 4, 3, 2, 1, 0}, 0, 5, 6 * 24 + 5 * 12},
        {"no piece of layer 5", 5, 0, {5, 4, 3, 2, 1, 0}, 1, 5, 0},
        {"two pieces of layer 5", 5, 2, {5, 4, 3, 2, 1, 0}, 1, 5, 2 * 24 + 12},
        {"back to layer 2", 2, 3, {2, 1, 0}, 1, 5, 6 * 24 + 5 * 12}, // layer 5 whole again
        {"same again", 2, 3, {2, 1, 0}, 0, 2, 3 * 24 + 2 * 12},
        {"one piece of layer 2", 2, 1, {2, 1, 0}, 1, 2, 24},
        {"out of range layer is the last", 99, 6, {5, 4, 3, 2, 1, 0}, 1, 2, 3 * 24 + 2 * 12},
    };
    for (Step const& s : steps)
    {
        Select(s.layer, s.vectors);
        // The counter runs on over the item's life, so each step is judged by the difference.
        std::uint64_t const before = item->GetGeometryBuilds();
        EXPECT_EQ(Frame(), s.drawn) << s.name;
        EXPECT_EQ(item->GetGeometryBuilds() - before, s.builds) << s.name;
        EXPECT_EQ(Vertices(s.cutLayer), s.cutVertices) << s.name;
    }
    EXPECT_EQ(renderer->meshes.size(), 12u) << "meshes are made once, two a layer";
}

TEST_F(ItemFixture, AnEmptyModelDrawsNothingAndPicksGiveTheBoxCentre)
{
    Vector3 const centre = item->Pick(DefaultPickParams({0, 0, -1}, {500, 500, 500}))->GetPoint();
    // Middle of the fixture's box: (0 + 14) / 2, (0 + 1) / 2 and (0.2 + 1.2) / 2. No frame has
    // been drawn yet, so picking does not depend on geometry.
    EXPECT_EQ(centre, (Vector3{7, 0.5, 0.7}));
    EXPECT_TRUE(item->Pick(DefaultPickParams({1, 0, 0}, {-9, -9, -9}))->IsSuccess());
    EXPECT_EQ(item->GetBoundingBox(), model.box);

    PrintPreviewModel empty(*scene);
    // Shares the fixture's cut, which still asks for one piece of layer 0, a layer this model does
    // not have.
    PrintPreviewSceneItem nothing(empty, cut);
    auto queue = std::make_shared<SceneTest::RecordingQueue>();
    RenderContext context(renderer, queue, CameraInfo(), logger);
    nothing.Render(context);
    EXPECT_TRUE(queue->appended.empty());
    // Holds only because the fixture's own item is never rendered in this test; both use the same
    // renderer.
    EXPECT_TRUE(renderer->meshes.empty());
}

} // namespace

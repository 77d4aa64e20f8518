/*
 * Checks how line vertices are expanded into triangles and how the wide-line geometries turn them
 * into draw commands, all without a graphics device. Small vertex sources with easily recognised
 * values feed the two adaptors, one producing segments and the other squares around points, and
 * the output bytes are read back through the vertex description. An extraction sets the source,
 * takes the stride from the description, prepares and then extracts. The geometry tests use a
 * recording buffer factory and queue to compare buffer contents, shader flags and draw calls.
 */
#include "SceneFakes.h"

#include "rendering/primitivesimplementation/WideLineGeometry.h"
#include "rendering/primitivesimplementation/WideLineSources.h"
#include "rendering/utilities/MathUtilities.h"
#include "rendering/utilities/VertexLayout.h"
#include "rendering/utilities/Vertices.h"

#include <gtest/gtest.h>

namespace TrevSDK::Rendering
{
namespace
{

using Testing::BufferFactory;
using Testing::RecordingQueue;
using Testing::SceneFlags;
using Rgba = std::array<unsigned char, 4>;

/// A VertexPC line list along x; vertex i at (i, 0, 0) coloured (i, 0, 0, 255). Records its requests.
class LineList : public IVertexSource
{
public:
    // The count has to be at least 1, because the bounding box is computed from `_count - 1` in
    // unsigned arithmetic.
    explicit LineList(unsigned count) : _count(count) {}
    VertexDescription GetVertexDescription() const override { return GetVertexPCDescription(); }
    MBoundingBox3D<float> GetBoundingBox() const override
    {
        MBoundingBox3D<float> box;
        box.AddPoint(0, 0, 0);
        // The box advances ten units per vertex although the positions advance by one.
        // `LineList(2)` thus reports 0 to 10, round numbers for the box test.
        box.AddPoint(static_cast<float>(_count - 1) * 10, 0, 0);
        return box;
    }
    std::uint64_t GetVertexCountUpperBound() const override { return _count; }
    void PrepareForExtraction() override { _next = 0; }
    std::uint64_t ExtractVertices(void* buffer, unsigned long maxCount) override
    {
        // Noted before anything is written, so a request that yields no vertices is recorded too.
        asked.push_back(maxCount);
        std::uint64_t written = 0;
        VertexDescription const d = GetVertexDescription();
        // Stops at the end of the buffer or of the list, whichever comes first. `_next` survives
        // the call, so the next request goes on where this one ended until `PrepareForExtraction`
        // rewinds it.
        for (; written < maxCount && _next < _count; ++written, ++_next)
        {
            void* v = GetVertexAt(static_cast<unsigned>(written), buffer, d);
            SetPosition(0, v, d, MMPoint3d<float>(static_cast<float>(_next), 0, 0));
            // Red repeats the vertex index, which lets a test tell which input vertex an output
            // came from. It is unambiguous for indices up to 255.
            SetRgba(0, v, d, {static_cast<unsigned char>(_next), 0, 0, 255});
        }
        return written;
    }
    std::vector<unsigned long> asked;

private:
    unsigned _count;
    unsigned _next = 0;
};

TEST(WideLineSourcesTest, SegmentsBecomeSixVerticesEach)
{
    auto input = std::make_shared<LineList>(5);
    WideLineVertexSource lines;
    lines.SetSource(input);
    VertexDescription const d = lines.GetVertexDescription();
    // One position is added to the input's position and colour: 2 * 12 bytes + 4 bytes = 28.
    EXPECT_EQ(d.Value(), VertexDescription(2, 0, 0, 1).Value());
    EXPECT_EQ(GetStride(d), 28u);
    // Five vertices hold two whole segments, and 2 * 6 = 12.
    EXPECT_EQ(lines.GetVertexCountUpperBound(), 12u);
    std::vector<unsigned char> out(100 * GetStride(d));
    lines.PrepareForExtraction();
    EXPECT_EQ(lines.ExtractVertices(out.data(), 100), 12u); // the fifth vertex is dropped
    struct Expected
    {
        float first, second;
        unsigned char red;
    };
    // The first position is the vertex's own end. The second lies on the same line, either behind
    // the vertex or ahead of it, so each end appears with both directions and the four
    // combinations form a quad. For the segment from 0 to 1, end 0 is paired with -1 and 1, end 1
    // with 0 and 2. The two triangles share entries 0 and 1 as their diagonal.
    Expected const segment0[6] = {{0, -1, 0}, {1, 2, 1}, {0, 1, 0}, {0, -1, 0}, {1, 0, 1}, {1, 2, 1}};
    for (unsigned i = 0; i < 6; ++i)
    {
        void const* v = GetVertexAt(i, out.data(), d);
        EXPECT_EQ(GetPosition(0, v, d).x, segment0[i].first) << i;
        EXPECT_EQ(GetPosition(1, v, d).x, segment0[i].second) << i;
        EXPECT_EQ(GetRgba(0, v, d)[0], segment0[i].red) << i;
    }
    // The second segment starts at input vertex 2, not 1: the input is a list of pairs and not a
    // connected strip.
    EXPECT_EQ(GetPosition(0, GetVertexAt(6, out.data(), d), d).x, 2.0f);

    auto small = std::make_shared<LineList>(8);
    lines.SetSource(small);
    lines.PrepareForExtraction();
    // Ten output vertices have room for one whole segment only. The adaptor must therefore ask its
    // source for two vertices; any more would be consumed without a place to go.
    EXPECT_LE(lines.ExtractVertices(out.data(), 10), 6u);
    EXPECT_EQ(small->asked, (std::vector<unsigned long>{2}));
}

TEST(WideLineSourcesTest, PointsBecomeSquaresWithCornerCodes)
{
    auto input = std::make_shared<LineList>(3);
    CircleVertexSource circles;
    circles.SetSource(input);
    VertexDescription const d = circles.GetVertexDescription();
    // The input's 16 bytes plus a second colour of 4 bytes that carries the corner code.
    EXPECT_EQ(GetStride(d), 20u);
    EXPECT_EQ(circles.GetVertexCountUpperBound(), 18u);
    std::vector<unsigned char> out(60 * GetStride(d));
    circles.PrepareForExtraction();
    // A buffer of ten takes one complete square, so just one point is requested from the input.
    EXPECT_EQ(circles.ExtractVertices(out.data(), 10), 6u);
    EXPECT_EQ(input->asked, (std::vector<unsigned long>{1}));
    using Rgba = std::array<unsigned char, 4>;
    // Four different codes, one for each corner. Entries 3 and 4 repeat entries 0 and 2, the
    // diagonal shared by the two triangles.
    Rgba const corners[6] = {{255, 0, 255, 0}, {0, 255, 255, 0}, {0, 255, 0, 255},
                             {255, 0, 255, 0}, {0, 255, 0, 255}, {255, 0, 0, 255}};
    for (unsigned i = 0; i < 6; ++i)
    {
        void const* v = GetVertexAt(i, out.data(), d);
        EXPECT_EQ(GetRgba(1, v, d), corners[i]) << i;
        // The point's own colour stays in slot 0, beside the code in slot 1.
        EXPECT_EQ(GetRgba(0, v, d)[3], 255);
    }
}

/// One segment with two positions, a normal, a texture coordinate and a colour per vertex.
class FullSegment : public IVertexSource
{
public:
    static VertexDescription Description() { return VertexDescription{2, 1, 1, 1}; }
    VertexDescription GetVertexDescription() const override { return Description(); }
    MBoundingBox3D<float> GetBoundingBox() const override { return {}; }
    std::uint64_t GetVertexCountUpperBound() const override { return 2; }
    void PrepareForExtraction() override { _done = false; }
    std::uint64_t ExtractVertices(void* buffer, unsigned long maxCount) override
    {
        // Hands out both vertices in one call or nothing. A buffer too small for the pair does not
        // use up the segment, so a later, larger request still gets it.
        if (_done || maxCount < 2)
            return 0;
        VertexDescription const d = Description();
        void* a = GetVertexAt(0, buffer, d);
        SetPosition(0, a, d, {1, 2, 3});
        SetPosition(1, a, d, {7, 8, 9});
        SetNormal(0, a, d, {0, 0, 1});
        SetTextureCoordinate(0, a, d, {0.25f, 0.5f});
        SetRgba(0, a, d, {1, 2, 3, 4});
        void* b = GetVertexAt(1, buffer, d);
        SetPosition(0, b, d, {2, 4, 7});
        SetPosition(1, b, d, {10, 11, 12});
        SetNormal(0, b, d, {0, 1, 0});
        SetTextureCoordinate(0, b, d, {0.75f, 1.0f});
        SetRgba(0, b, d, {5, 6, 7, 8});
        _done = true;
        return 2;
    }

private:
    bool _done = false;
};

// A segment from p0 = (1, 2, 3) to p1 = (2, 4, 7), d = (1, 2, 4): the second positions are p0 - d = (0, 0,
// -1) and p1 + d = (3, 6, 11) on all three axes, and every other attribute of its end comes along.
TEST(WideLineSourcesTest, EveryAttributeOfTheSegmentEndsComesAlong)
{
    WideLineVertexSource lines;
    lines.SetSource(std::make_shared<FullSegment>());
    VertexDescription const d = lines.GetVertexDescription();
    // The extra position goes into slot 1, so the source's own second position moves to slot 2.
    // The checks below read it there.
    ASSERT_EQ(d.Value(), VertexDescription(3, 1, 1, 1).Value());
    std::vector<unsigned char> out(6 * GetStride(d));
    lines.PrepareForExtraction();
    ASSERT_EQ(lines.ExtractVertices(out.data(), 6), 6u);
    MMPoint3d<float> const p0(1, 2, 3), p1(2, 4, 7), before(0, 0, -1), after(3, 6, 11);
    MMPoint3d<float> const second[6] = {before, after, p1, before, p0, after};
    // Which end of the segment each of the six vertices belongs to, in the same order as `second`.
    int const end[6] = {0, 1, 0, 0, 1, 1};
    for (unsigned i = 0; i < 6; ++i)
    {
        void const* v = GetVertexAt(i, out.data(), d);
        bool const first = end[i] == 0;
        EXPECT_EQ(GetPosition(0, v, d), first ? p0 : p1) << i;
        EXPECT_EQ(GetPosition(1, v, d), second[i]) << i;
        EXPECT_EQ(GetPosition(2, v, d), first ? MMPoint3d<float>(7, 8, 9) : MMPoint3d<float>(10, 11, 12))
            << i;
        EXPECT_EQ(GetNormal(0, v, d), first ? MMPoint3d<float>(0, 0, 1) : MMPoint3d<float>(0, 1, 0)) << i;
        EXPECT_EQ(GetTextureCoordinate(0, v, d),
                  first ? std::make_pair(0.25f, 0.5f) : std::make_pair(0.75f, 1.0f))
            << i;
        EXPECT_EQ(GetRgba(0, v, d), (first ? Rgba{1, 2, 3, 4} : Rgba{5, 6, 7, 8})) << i;
    }

    CircleVertexSource circles;
    circles.SetSource(std::make_shared<FullSegment>());
    VertexDescription const c = circles.GetVertexDescription();
    // Here a colour is added and not a position, so the source's second position keeps slot 1.
    ASSERT_EQ(c.Value(), VertexDescription(2, 1, 1, 2).Value());
    std::vector<unsigned char> squares(12 * GetStride(c));
    circles.PrepareForExtraction();
    ASSERT_EQ(circles.ExtractVertices(squares.data(), 12), 12u);
    void const* v = GetVertexAt(7, squares.data(), c); // the second corner of the second point
    EXPECT_EQ(GetPosition(0, v, c), p1);
    EXPECT_EQ(GetPosition(1, v, c), MMPoint3d<float>(10, 11, 12));
    EXPECT_EQ(GetNormal(0, v, c), MMPoint3d<float>(0, 1, 0));
    EXPECT_EQ(GetTextureCoordinate(0, v, c), std::make_pair(0.75f, 1.0f));
    EXPECT_EQ(GetRgba(0, v, c), (Rgba{5, 6, 7, 8}));
    EXPECT_EQ(GetRgba(1, v, c), (Rgba{0, 255, 255, 0}));
}

TEST(WideLineSourcesTest, WithoutInputTheAdaptorsAreEmpty)
{
    // Still able to deliver four vertices, but its description is empty. The adaptors have to go
    // by the description and treat it like a null source.
    struct NoPositions : LineList
    {
        NoPositions() : LineList(4) {}
        VertexDescription GetVertexDescription() const override { return {}; }
    };
    for (auto const& input : {std::shared_ptr<IVertexSource>(), std::shared_ptr<IVertexSource>(new NoPositions)})
    {
        WideLineVertexSource lines;
        CircleVertexSource circles;
        lines.SetSource(input);
        circles.SetSource(input);
        for (IVertexSource* s : {static_cast<IVertexSource*>(&lines), static_cast<IVertexSource*>(&circles)})
        {
            EXPECT_EQ(s->GetVertexDescription().Value(), 0u);
            EXPECT_EQ(s->GetVertexCountUpperBound(), 0u);
            EXPECT_FALSE(IsInitialized(s->GetBoundingBox()));
            unsigned char buffer[256];
            // No `PrepareForExtraction` comes first: extraction has to return zero even on an
            // adaptor that was never prepared.
            EXPECT_EQ(s->ExtractVertices(buffer, 6), 0u);
        }
    }
}

TEST(WideLineGeometryTest, WidthRoundingAndBox)
{
    auto factory = std::make_shared<BufferFactory>();
    WideLineGeometry geometry(SceneFlags(), factory, {});
    ASSERT_EQ(factory->buffers.size(), 1u);
    // A reference into the factory's record, so the checks below see each later write to the
    // buffer.
    auto const& buffer = factory->buffers.begin()->second;
    EXPECT_EQ(buffer.data, (std::vector<float>{1, 0, 0, 0}));
    // Widths below 1 are raised to 1.
    geometry.SetWidth(0.5f);
    EXPECT_EQ(geometry.GetWidth(), 1.0f);
    geometry.SetWidth(4);
    EXPECT_EQ(buffer.data, (std::vector<float>{4, 0, 0, 0}));
    geometry.SetWidth(4);
    // Setting the width it already has must not write the buffer again, so the count ends at 2.
    EXPECT_EQ(buffer.updates, 2);

    auto input = std::make_shared<LineList>(2); // (0, 0, 0) to (10, 0, 0)
    geometry.SetSource(input);
    // The geometry hands out its own adaptor around the input, not the input itself.
    EXPECT_NE(geometry.GetSource(), std::static_pointer_cast<IVertexSource>(input));
    // The input's box grows by half the width on each side: with width 4, 0 to 10 becomes -2 to 12
    // in x, and y reaches 2.
    MBoundingBox3D<float> const box = geometry.GetBoundingBox();
    EXPECT_EQ(box.GetMin(0), -2.0f);
    EXPECT_EQ(box.GetMax(0), 12.0f);
    EXPECT_EQ(box.GetMax(1), 2.0f);

    RecordingQueue queue;
    std::uint64_t const lineBits = SceneFlags().Bits({"USE_WIDE_LINES"});
    std::uint64_t const circleBits = SceneFlags().Bits({"USE_CIRCLES"});
    GpuContextConfiguration c = geometry.AddCommands(queue, {});
    EXPECT_EQ(c.shaderKey.flags, lineBits);
    EXPECT_EQ(c.vertexShaderMapping.constantBuffers.begin()->name, StringId("LineWidth"));
    geometry.SetRounding(true);
    // With rounding the circle pass comes after the line pass, and the returned configuration is
    // that of the last pass. Its vertices carry the second colour for the corner code.
    c = geometry.AddCommands(queue, {});
    EXPECT_EQ(c.shaderKey.flags, circleBits);
    EXPECT_EQ(c.vertexDescription.Value(), VertexDescription(1, 0, 0, 2).Value());
}

TEST(StaticWideLineGeometryTest, DrainsOnceAndDrawsBothPasses)
{
    auto factory = std::make_shared<BufferFactory>();
    LineList input(4);
    {
        // The inner block destroys the geometry before the buffers are counted, which shows that
        // it releases what it created.
        StaticWideLineGeometry geometry(SceneFlags(), factory, input, true, {});
        geometry.SetWidth(3.5f);
        EXPECT_EQ(geometry.GetWidth(), 3.5f);
        EXPECT_EQ(geometry.GetVertexDescription().Value(), VertexDescription(2, 0, 0, 1).Value());
        RecordingQueue queue;
        geometry.AddCommands(queue, {});
        // Four input vertices give two segments of six vertices for the first draw and four
        // squares of six for the second.
        EXPECT_EQ(queue.calls, (std::vector<std::string>{"SetConfiguration", "Draw 500 0 12", "SetConfiguration",
                                                          "Draw 501 0 24"}));
    }
    EXPECT_EQ(factory->liveVertexBuffers, 0);
    EXPECT_TRUE(factory->buffers.empty());
}

} // namespace
} // namespace TrevSDK::Rendering

#include "PipelineFakes.h"

#include "rendering/primitivesimplementation/StaticGeometry.h"
#include "rendering/utilities/MathUtilities.h"
#include "rendering/utilities/Vertices.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace TrevSDK::Rendering
{
namespace
{

using Testing::FakeFactory;
using Testing::RecordingQueue;

// Hands out the listed VertexP, as many per request as asked.
class ListSource : public IVertexSource
{
public:
    explicit ListSource(std::vector<VertexP> vertices) : _vertices(std::move(vertices)) {}
    VertexDescription GetVertexDescription() const override { return GetVertexPDescription(); }
    MBoundingBox3D<float> GetBoundingBox() const override
    {
        MBoundingBox3D<float> box;
        for (VertexP const& v : _vertices)
            box.AddPoint(v.x, v.y, v.z);
        return box;
    }
    std::uint64_t GetVertexCountUpperBound() const override { return _vertices.size(); }
    void PrepareForExtraction() override { _next = 0; }
    std::uint64_t ExtractVertices(void* buffer, unsigned long maxCount) override
    {
        std::uint64_t const n = std::min<std::uint64_t>(maxCount, _vertices.size() - _next);
        std::memcpy(buffer, _vertices.data() + _next, n * sizeof(VertexP));
        _next += n;
        return n;
    }

private:
    std::vector<VertexP> _vertices;
    std::size_t _next = 0;
};

std::vector<VertexP> Corners(std::vector<std::array<float, 3>> const& points, std::vector<int> const& triangles)
{
    std::vector<VertexP> out;
    for (int i : triangles)
        out.emplace_back(points[i][0], points[i][1], points[i][2]);
    return out;
}

// A strip of `count` triangles (i, i + 1, i + 2) over points along x.
std::vector<VertexP> Strip(int count)
{
    std::vector<VertexP> out;
    for (int i = 0; i < count; ++i)
        for (int corner = 0; corner < 3; ++corner)
            out.emplace_back(static_cast<float>(i + corner), static_cast<float>((i + corner) % 2), 0.0f);
    return out;
}

// `count` squares of two triangles along x, apart from each other: four corners of every six drawn are new.
std::vector<VertexP> Squares(int count)
{
    std::vector<VertexP> out;
    for (int i = 0; i < count; ++i)
    {
        auto const x = static_cast<float>(3 * i);
        for (std::array<float, 2> const& c :
             {std::array<float, 2>{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}})
            out.emplace_back(x + c[0], c[1], 0.0f);
    }
    return out;
}

bool SameBytes(VertexP const& a, VertexP const& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class IndexedGeometryTest : public ::testing::Test
{
protected:
    std::shared_ptr<FakeFactory> _factory = std::make_shared<FakeFactory>();
    DebugConfiguration const _debug{};
    RecordingQueue _queue;

    /// The vertices the draw calls list, read back through the index buffers where there are any.
    std::vector<VertexP> Drawn(StaticGeometry const& geometry) const
    {
        std::vector<VertexP> out;
        for (StaticGeometry::DrawCallData const& call : geometry.GetDrawCalls())
        {
            auto const& memory = _factory->vertexMemory.at(call.vertexBuffer.index);
            auto take = [&](std::size_t index) {
                EXPECT_LT(index, call.vertexCount);
                VertexP v{};
                std::memcpy(&v, memory.data() + index * sizeof v, sizeof v);
                out.push_back(v);
            };
            if (call.indexBuffer.IsValid())
                for (std::uint16_t index : _factory->indexMemory.at(call.indexBuffer.index))
                    take(index);
            else
                for (std::size_t index = 0; index < call.vertexCount; ++index)
                    take(index);
        }
        return out;
    }

    /// A geometry on a new factory whose buffers take at most `maximum` vertices.
    std::unique_ptr<StaticGeometry> GeometryWithMaximum(unsigned maximum)
    {
        _factory = std::make_shared<FakeFactory>();
        _factory->maximumVertices = maximum;
        return std::make_unique<StaticGeometry>(_factory, _debug);
    }

    /// Whether the geometry draws exactly `vertices`, bit for bit and in their order.
    ::testing::AssertionResult DrawsInOrder(StaticGeometry const& geometry,
                                            std::vector<VertexP> const& vertices) const
    {
        std::vector<VertexP> const drawn = Drawn(geometry);
        if (drawn.size() != vertices.size())
            return ::testing::AssertionFailure() << drawn.size() << " vertices drawn of " << vertices.size();
        for (std::size_t i = 0; i < drawn.size(); ++i)
            if (!SameBytes(drawn[i], vertices[i]))
                return ::testing::AssertionFailure() << "vertex " << i << " differs";
        return ::testing::AssertionSuccess();
    }
};

TEST_F(IndexedGeometryTest, EachDistinctVertexIsStoredOnceAndTheIndicesGiveBackTheSourceInOrder)
{
    struct Case
    {
        char const* what;
        unsigned maximum;
        std::vector<VertexP> vertices;
        std::vector<std::uint32_t> vertexCounts; ///< per buffer
        std::vector<std::uint32_t> indexCounts;
        std::vector<std::uint16_t> firstIndices; ///< of the first buffer
    };
    float const minusZero = -0.0f;
    Case const cases[] = {
        {"two triangles of a square share a diagonal", 65532,
         Corners({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 3}), {4}, {6}, {0, 1, 2, 0, 2, 3}},
        {"triangles without a common corner", 65532,
         Corners({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {5, 0, 0}, {6, 0, 0}, {6, 1, 0}}, {0, 1, 2, 3, 4, 5}), {6}, {6},
         {0, 1, 2, 3, 4, 5}},
        {"a corner drawn twice in one triangle", 65532, Corners({{0, 0, 0}, {1, 0, 0}}, {0, 1, 1}), {2}, {3}, {0, 1, 1}},
        // -0 and +0 compare equal as numbers but are other bits: both are kept, so nothing drawn changes.
        {"signed zeros stay apart", 65532, {VertexP(0, 0, 0), VertexP(minusZero, 0, 0), VertexP(0, 0, 0)}, {2}, {3},
         {0, 1, 0}},
        // Two triangles (a group of six) never split: a buffer is closed once six more might not fit.
        {"a strip over buffers of 12", 12, Strip(10), {8, 6}, {18, 12}, {0, 1, 2, 1, 2, 3, 2, 3, 4, 3, 4, 5}},
        {"the device maximum rounded down to a multiple of six", 17, Strip(10), {8, 6}, {18, 12}, {0, 1, 2, 1, 2, 3}},
    };
    for (Case const& c : cases)
    {
        _factory = std::make_shared<FakeFactory>();
        _factory->maximumVertices = c.maximum;
        StaticGeometry geometry(_factory, _debug);
        ListSource source(c.vertices);
        geometry.SetIndexedSource(source);
        std::vector<std::uint32_t> vertexCounts, indexCounts;
        for (auto const& call : geometry.GetDrawCalls())
        {
            vertexCounts.push_back(call.vertexCount);
            indexCounts.push_back(call.indexCount);
            EXPECT_EQ(_factory->indexMemory.at(call.indexBuffer.index).size(), call.indexCount) << c.what;
        }
        EXPECT_EQ(vertexCounts, c.vertexCounts) << c.what;
        EXPECT_EQ(indexCounts, c.indexCounts) << c.what;
        ASSERT_FALSE(geometry.GetDrawCalls().empty()) << c.what;
        std::vector<std::uint16_t> const& first = _factory->indexMemory.at(geometry.GetDrawCalls()[0].indexBuffer.index);
        EXPECT_EQ(std::vector<std::uint16_t>(first.begin(), first.begin() + static_cast<long>(c.firstIndices.size())),
                  c.firstIndices)
            << c.what;
        std::vector<VertexP> const drawn = Drawn(geometry);
        ASSERT_EQ(drawn.size(), c.vertices.size()) << c.what;
        for (std::size_t i = 0; i < drawn.size(); ++i)
            EXPECT_TRUE(SameBytes(drawn[i], c.vertices[i])) << c.what << ", vertex " << i;
        EXPECT_FALSE(geometry.GetBoundingBox() != source.GetBoundingBox()) << c.what;
    }
}

TEST_F(IndexedGeometryTest, DrawsByIndexAndReleasesBothBuffers)
{
    StaticGeometry geometry(_factory, _debug);
    ListSource source(Corners({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 3}));
    geometry.SetIndexedSource(source);
    EXPECT_EQ(_factory->vertexCalls,
              (std::vector<std::string>{"Create 500 4", "Map 500", "Unmap 500", "CreateIndices 900 6"}));
    GpuContextConfiguration const drawn = geometry.AddCommands(_queue, {});
    EXPECT_EQ(drawn.vertexDescription, GetVertexPDescription());
    EXPECT_EQ(_queue.calls, (std::vector<std::string>{"SetConfiguration", "DrawIndexed 500 900 0 6"}));

    // A new upload, indexed or not, first frees what the last one made.
    geometry.SetSource(source);
    EXPECT_EQ(_factory->indexMemory.size(), 0u);
    EXPECT_EQ(_factory->liveVertexBuffers, 1);
    _queue.calls.clear();
    geometry.AddCommands(_queue, {});
    EXPECT_EQ(_queue.calls, (std::vector<std::string>{"SetConfiguration", "Draw 501 0 6"}));
    geometry.SetIndexedSource(source);
    geometry.Clear();
    EXPECT_EQ(_factory->indexMemory.size(), 0u);
    EXPECT_EQ(_factory->liveVertexBuffers, 0);

    // Nothing to read: no buffer of either kind.
    ListSource empty({});
    geometry.SetIndexedSource(empty);
    EXPECT_TRUE(geometry.GetDrawCalls().empty());
    EXPECT_EQ(_factory->madeIndexBuffers, 2u);
}

// Where at most half the vertices a buffer draws are new it is drawn by index; otherwise it is stored in the
// drained order, in buffers no longer than the device takes.
TEST_F(IndexedGeometryTest, WhereSharedOnlyBuffersThatRepeatEnoughAreDrawnByIndex)
{
    struct Case
    {
        char const* what;
        unsigned maximum;
        std::vector<VertexP> vertices;
        std::vector<std::uint32_t> vertexCounts; ///< per buffer
        std::vector<std::uint32_t> indexCounts;  ///< 0 for a buffer drawn in its order
    };
    Case const cases[] = {
        {"a strip: each triangle brings one new corner", 65532, Strip(10), {12}, {30}},
        {"a strip over buffers of 12", 12, Strip(10), {8, 6}, {18, 12}},
        {"triangles without a common corner", 65532,
         Corners({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {5, 0, 0}, {6, 0, 0}, {6, 1, 0}}, {0, 1, 2, 3, 4, 5}), {6}, {0}},
        {"squares: four new corners of six", 65532, Squares(3), {18}, {0}},
        // The first buffer gathers 14 squares (56 new corners) before six more might not fit: its 84 vertices
        // are stored as 60 and 24.
        {"squares over buffers of 60", 60, Squares(20), {60, 24, 36}, {0, 0, 0}},
        {"one corner drawn again and again", 65532, std::vector<VertexP>(12, VertexP(1, 2, 3)), {1}, {12}},
    };
    for (Case const& c : cases)
    {
        std::unique_ptr<StaticGeometry> const geometry = GeometryWithMaximum(c.maximum);
        ListSource source(c.vertices);
        geometry->SetIndexedSourceWhereShared(source);
        std::vector<std::uint32_t> vertexCounts, indexCounts;
        for (auto const& call : geometry->GetDrawCalls())
        {
            vertexCounts.push_back(call.vertexCount);
            indexCounts.push_back(call.indexBuffer.IsValid() ? call.indexCount : 0);
        }
        EXPECT_EQ(vertexCounts, c.vertexCounts) << c.what;
        EXPECT_EQ(indexCounts, c.indexCounts) << c.what;
        EXPECT_TRUE(DrawsInOrder(*geometry, c.vertices)) << c.what;
        _queue.calls.clear();
        geometry->AddCommands(_queue, {});
        ASSERT_EQ(_queue.calls.size(), c.vertexCounts.size() + 1) << c.what;
        for (std::size_t i = 0; i < c.indexCounts.size(); ++i)
            EXPECT_EQ(_queue.calls[i + 1].rfind(c.indexCounts[i] != 0 ? "DrawIndexed " : "Draw ", 0), 0u)
                << c.what << ": " << _queue.calls[i + 1];
    }
}

} // namespace
} // namespace TrevSDK::Rendering

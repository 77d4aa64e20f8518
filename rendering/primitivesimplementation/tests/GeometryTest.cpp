/*
 * Tests how StaticGeometry and Geometry turn a vertex source into vertex buffers and draw calls.
 * CountingSource hands out numbered vertices and logs how it is read, the fake factory logs what
 * happens to buffers, and the recording queue logs the commands, so most checks compare lists of
 * strings, order included. StaticGeometry reads its source inside SetSource; Geometry waits for
 * the first AddCommands, or sends a dynamic draw each time while streaming. The queue's log runs
 * on through a test, so it is cleared before a later step is checked.
 */
#include "PipelineFakes.h"

#include "rendering/primitivesimplementation/Geometry.h"
#include "rendering/utilities/MathUtilities.h"
#include "rendering/utilities/Vertices.h"

#include <gtest/gtest.h>

#include <cstring>

namespace TrevSDK::Rendering
{
namespace
{

using Testing::FakeFactory;
using Testing::RecordingQueue;

// `total` VertexP whose x is the vertex number, filling every request; records the calls it gets.
class CountingSource : public IVertexSource
{
public:
    // The promised bound and the delivered total are set apart, so a test can promise ten vertices
    // and deliver none, or the other way round.
    CountingSource(std::uint64_t total, std::uint64_t bound) : _total(total), _bound(bound) {}
    VertexDescription GetVertexDescription() const override { return GetVertexPDescription(); }
    MBoundingBox3D<float> GetBoundingBox() const override
    {
        // A fixed box, unrelated to the vertices handed out: a geometry reporting it must have
        // asked the source and not measured the data.
        MBoundingBox3D<float> box;
        box.AddPoint(0, 0, 0);
        box.AddPoint(1, 2, 3);
        return box;
    }
    std::uint64_t GetVertexCountUpperBound() const override { return _bound; }
    void PrepareForExtraction() override
    {
        calls.push_back("Prepare");
        _next = 0;
    }
    std::uint64_t ExtractVertices(void* buffer, unsigned long maxCount) override
    {
        calls.push_back("Extract " + std::to_string(maxCount));
        auto* out = static_cast<VertexP*>(buffer);
        std::uint64_t n = 0;
        // Stops at whichever runs out first. With 250 vertices and requests of 96 the results are
        // 96, 96, 58 and then 0.
        while (n < maxCount && _next < _total)
            out[n++] = VertexP(static_cast<float>(_next++), 0, 0);
        return n;
    }
    void CleanUpAfterExtraction() override { calls.push_back("CleanUp"); }
    std::vector<std::string> calls;

private:
    std::uint64_t _total, _bound, _next = 0;
};

class GeometryTest : public ::testing::Test
{
protected:
    std::shared_ptr<FakeFactory> _factory = std::make_shared<FakeFactory>();
    DebugConfiguration const _debug;
    RecordingQueue _queue;
};

TEST_F(GeometryTest, StaticUploadsChunksOfAMultipleOfSix)
{
    // 100 is rounded down to 96, the nearest multiple of six, so 250 vertices make buffers of 96,
    // 96 and 58.
    _factory->maximumVertices = 100;
    StaticGeometry geometry(_factory, _debug);
    CountingSource source(250, 250);
    geometry.SetSource(source);
    std::vector<std::uint32_t> counts;
    for (auto const& call : geometry.GetDrawCalls())
        counts.push_back(call.vertexCount);
    EXPECT_EQ(counts, (std::vector<std::uint32_t>{96, 96, 58}));
    // Each buffer holds its chunk: the first vertex of the third buffer is vertex 192.
    VertexP third{};
    std::memcpy(&third, _factory->vertexMemory.at(geometry.GetDrawCalls()[2].vertexBuffer.index).data(), sizeof third);
    EXPECT_EQ(third.x, 192.0f);
    // The next chunk is read while the last buffer is still mapped.
    EXPECT_EQ(_factory->vertexCalls, (std::vector<std::string>{"Create 500 96", "Map 500", "Unmap 500", "Create 501 96",
                                                               "Map 501", "Unmap 501", "Create 502 58", "Map 502",
                                                               "Unmap 502"}));
    // Three buffers take four reads: the fourth returns 0, which is how the end of the source is
    // found.
    EXPECT_EQ(source.calls, (std::vector<std::string>{"Prepare", "Extract 96", "Extract 96", "Extract 96", "Extract 96",
                                                      "CleanUp"}));
    GpuContextConfiguration given;
    // An arbitrary value, there to show that the returned configuration gains the vertex
    // description and keeps the caller's flags.
    given.shaderKey.flags = 7;
    GpuContextConfiguration const drawn = geometry.AddCommands(_queue, given);
    EXPECT_EQ(drawn.vertexDescription, GetVertexPDescription());
    EXPECT_EQ(drawn.shaderKey.flags, 7u);
    EXPECT_EQ(_queue.calls, (std::vector<std::string>{"SetConfiguration", "Draw 500 0 96", "Draw 501 0 96", "Draw 502 0 58"}));

    geometry.Clear();
    // Clear keeps the vertex description but resets the box and destroys the buffers.
    EXPECT_EQ(geometry.GetVertexDescription(), GetVertexPDescription());
    EXPECT_FALSE(geometry.GetBoundingBox() != MBoundingBox3D<float>());
    EXPECT_EQ(_factory->liveVertexBuffers, 0);
}

TEST_F(GeometryTest, StaticEdgeCasesUploadNothing)
{
    struct Case { char const* what; unsigned maximum; std::uint64_t total, bound; std::vector<std::string> calls; };
    // A bound of 0 asks for nothing at all; a maximum of 5 rounds down to a request of 0; an empty
    // source is asked for min(10, 65532) = 10 and gives none. Clean-up follows in each case.
    Case const cases[] = {
        {"zero bound", 65532, 10, 0, {"Prepare", "CleanUp"}},
        {"maximum below six", 5, 10, 10, {"Prepare", "Extract 0", "CleanUp"}},
        {"nothing extracted", 65532, 0, 10, {"Prepare", "Extract 10", "CleanUp"}},
    };
    for (Case const& c : cases)
    {
        _factory->maximumVertices = c.maximum;
        StaticGeometry geometry(_factory, _debug);
        CountingSource source(c.total, c.bound);
        geometry.SetSource(source);
        EXPECT_EQ(source.calls, c.calls) << c.what;
        EXPECT_TRUE(geometry.GetDrawCalls().empty()) << c.what;
        EXPECT_FALSE(geometry.GetBoundingBox() != source.GetBoundingBox()) << c.what;
        EXPECT_EQ(geometry.GetVertexDescription(), GetVertexPDescription()) << c.what;
        _queue.calls.clear();
        geometry.AddCommands(_queue, {});
        // The configuration is set even when there is no draw call to follow it.
        EXPECT_EQ(_queue.calls, std::vector<std::string>{"SetConfiguration"}) << c.what;
    }
    // A buffer that does not map is left unfilled, and the mapping is not ended.
    _factory->maximumVertices = 65532;
    _factory->failMaps = true;
    _factory->vertexCalls.clear();
    StaticGeometry geometry(_factory, _debug);
    CountingSource source(6, 6);
    geometry.SetSource(source);
    // Numbering still starts at 500 because the cases above created no buffer.
    EXPECT_EQ(_factory->vertexCalls, (std::vector<std::string>{"Create 500 6", "Map 500"}));
    // The draw call stays listed although its buffer was never filled.
    EXPECT_EQ(geometry.GetDrawCalls().size(), 1u);
}

TEST_F(GeometryTest, LazyGeometryUploadsAtTheFirstDrawAndStreamsOnRequest)
{
    Geometry geometry(_factory, _debug);
    EXPECT_EQ(geometry.GetVertexDescription(), VertexDescription());
    EXPECT_FALSE(geometry.GetBoundingBox() != MBoundingBox3D<float>());
    geometry.SetStreaming(false);
    EXPECT_FALSE(geometry.NeedsUpload()) << "no change, nothing happens";
    auto source = std::make_shared<CountingSource>(12, 12);
    geometry.SetSource(source);
    EXPECT_TRUE(source->calls.empty()) << "SetSource uploads nothing";
    EXPECT_FALSE(geometry.GetBoundingBox() != source->GetBoundingBox());
    GpuContextConfiguration const drawn = geometry.AddCommands(_queue, {});
    EXPECT_EQ(drawn.vertexDescription, GetVertexPDescription());
    EXPECT_EQ(_queue.calls, (std::vector<std::string>{"SetConfiguration", "Draw 500 0 12"}));
    geometry.AddCommands(_queue, {});
    EXPECT_EQ(_factory->madeVertexBuffers, 1u) << "the second draw reuses the upload";

    geometry.SetStreaming(true);
    // Switching to streaming frees the uploaded buffer at once, without waiting for a draw.
    EXPECT_EQ(_factory->liveVertexBuffers, 0);
    _queue.calls.clear();
    GpuContextConfiguration given;
    given.shaderKey.flags = 3;
    GpuContextConfiguration const streamed = geometry.AddCommands(_queue, given);
    EXPECT_EQ(streamed.vertexDescription, VertexDescription()) << "handed back exactly as given";
    EXPECT_EQ(streamed.shaderKey.flags, 3u);
    EXPECT_EQ(_queue.calls, (std::vector<std::string>{"SetConfiguration", "DrawDynamic"}));
    geometry.SetStreaming(false);
    // The buffer went when streaming began, so leaving that mode means another upload.
    EXPECT_TRUE(geometry.NeedsUpload());

    Geometry empty(_factory, _debug);
    empty.SetStreaming(true);
    _queue.calls.clear();
    empty.AddCommands(_queue, {});
    // Not even SetConfiguration is sent, unlike a static geometry that has no draw calls.
    EXPECT_TRUE(_queue.calls.empty()) << "a streaming geometry without a source issues nothing";
}

} // namespace
} // namespace TrevSDK::Rendering

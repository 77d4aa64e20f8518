/*
 * Checks command queues against a device that logs its calls as text. Two kinds are compared: the
 * queue from Pipeline::CreateCommandQueue, which passes commands on at once, and CommandQueue,
 * which records them until Process. Tests drive a queue through the shared context and then
 * compare the log, or counts taken from it, with what is expected. The log grows through a test,
 * so a later count includes earlier calls unless the test clears it.
 */
#include "RecordingGpu.h"

#include "rendering/pipeline/CommandQueue.h"
#include "rendering/pipeline/Pipeline.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace TrevSDK::Rendering
{
namespace
{

using Testing::FakeShaderSources;
using Testing::RecordingGpu;

// Claims `bound` vertices, writes `available` VertexP, optionally throws on the first extraction.
class CountedSource : public IVertexSource
{
public:
    // The claimed bound and the real supply are separate, so a source can promise more than it
    // delivers, as in the case of 10 claimed and 6 available.
    CountedSource(std::uint64_t bound, std::uint64_t available) : _bound(bound), _available(available) {}
    bool throws = false;
    int prepares = 0;
    VertexDescription GetVertexDescription() const override { return GetVertexPDescription(); }
    MBoundingBox3D<float> GetBoundingBox() const override { return {}; }
    std::uint64_t GetVertexCountUpperBound() const override { return _bound; }
    void PrepareForExtraction() override
    {
        ++prepares;
        // Rewinds the source, so extraction starts from the first vertex after each preparation.
        _next = 0;
    }
    std::uint64_t ExtractVertices(void*, unsigned long maxCount) override
    {
        if (throws)
            throw std::runtime_error("extraction failed");
        // Gives the smaller of the request and the rest, and 0 once exhausted: 100000 vertices
        // asked for in chunks of 65532 come as 65532 and then 34468. The template argument is
        // spelled out because the two operands may have different integer types.
        std::uint64_t const n = std::min<std::uint64_t>(maxCount, _available - _next);
        _next += n;
        return n;
    }

private:
    std::uint64_t _bound, _available, _next = 0;
};

// Claims a 4 by 4 image but delivers no pixels. The texture tests count locks and destructions, so
// the content does not matter.
class ZeroSizePixels : public IPixelRgbaSource2d
{
public:
    Size GetSize() const override { return {4, 4}; }
    std::uint64_t ExtractLine(unsigned long, PixelRGBA*) override { return 0; }
};

class CommandQueueTest : public ::testing::Test
{
protected:
    std::shared_ptr<RecordingGpu> _gpu = std::make_shared<RecordingGpu>();
    std::shared_ptr<IGpuContext> _context =
        Pipeline::CreateGpuContext(_gpu, std::make_shared<FakeShaderSources>());

    std::vector<std::string> Draws() const
    {
        std::vector<std::string> draws;
        // The blank in "Draw " keeps "DrawIndexed" entries out. Buffer creations stay in the list
        // because their size shows how the chunks were chosen.
        for (std::string const& c : _gpu->calls)
            if (c.rfind("Draw ", 0) == 0 || c.rfind("CreateVertexBuffer", 0) == 0)
                draws.push_back(c);
        return draws;
    }
};

TEST_F(CommandQueueTest, DrawDynamicStreamsInChunks)
{
    struct Case
    {
        std::uint64_t bound, available;
        std::vector<std::string> expected;
    };
    // The buffer takes the claimed bound, capped at 65532 vertices, and is reused for every chunk.
    // A chunk that does not fill it ends the stream: 6 of 10 needs one draw, while exactly 65532
    // fills the buffer, so another extraction follows and yields "Draw 0". A bound of 0 creates
    // nothing at all.
    Case const cases[] = {
        {0, 0, {}},
        {10, 6, {"CreateVertexBuffer 10", "Draw 6"}},
        {65532, 65532, {"CreateVertexBuffer 65532", "Draw 65532", "Draw 0"}},
        {100000, 100000, {"CreateVertexBuffer 65532", "Draw 65532", "Draw 34468"}},
    };
    for (Case const& c : cases)
    {
        // The recording queue must give the same device calls as the immediate one, just later.
        for (bool recorded : {false, true})
        {
            SCOPED_TRACE(std::to_string(c.bound) + (recorded ? " recorded" : " immediate"));
            _gpu->calls.clear();
            auto source = std::make_shared<CountedSource>(c.bound, c.available);
            std::unique_ptr<ICommandQueue> queue =
                recorded ? std::unique_ptr<ICommandQueue>(std::make_unique<CommandQueue>(_context))
                         : Pipeline::CreateCommandQueue(_context);
            queue->DrawDynamic(source);
            if (recorded)
            {
                EXPECT_TRUE(_gpu->calls.empty()) << "nothing reaches the context while recording";
                queue->Process();
            }
            EXPECT_EQ(Draws(), c.expected);
            // The source is prepared once per DrawDynamic, not once per chunk; a second
            // preparation would rewind it and repeat vertices. An empty bound returns before any
            // preparation.
            EXPECT_EQ(source->prepares, c.bound == 0 ? 0 : 1);
            EXPECT_EQ(_gpu->Count("DestroyVertexBuffer"), c.bound == 0 ? 0 : 1);
            EXPECT_EQ(_gpu->Count("Map"), _gpu->Count("Unmap"));
        }
    }
}

// Covers two ways to fail after the buffer exists. When extraction throws, the buffer is unmapped
// and destroyed before the exception reaches the caller. When mapping itself fails, there is
// nothing to unmap and no exception, but the buffer still has to be destroyed.
TEST_F(CommandQueueTest, DrawDynamicReleasesItsBufferOnFailure)
{
    auto queue = Pipeline::CreateCommandQueue(_context);
    auto source = std::make_shared<CountedSource>(10, 10);
    source->throws = true;
    EXPECT_THROW(queue->DrawDynamic(source), std::runtime_error);
    EXPECT_EQ(_gpu->calls,
              (std::vector<std::string>{"CreateVertexBuffer 10", "Map", "Unmap", "DestroyVertexBuffer"}));

    _gpu->calls.clear();
    _gpu->failMaps = true;
    queue->DrawDynamic(std::make_shared<CountedSource>(10, 10));
    EXPECT_EQ(_gpu->calls, (std::vector<std::string>{"CreateVertexBuffer 10", "Map", "DestroyVertexBuffer"}));
}

// Follows the running number of destructions. Stopping a, an unlisted handle and a again gives 1,
// 2 and 3; the frame's end adds b for 4, and a second Process adds none. Failed creations then
// bring it to 6.
TEST_F(CommandQueueTest, DynamicTexturesLiveUntilStoppedOrTheFrameEnds)
{
    auto queue = Pipeline::CreateCommandQueue(_context);
    auto pixels = std::make_shared<ZeroSizePixels>();
    ImageResourceId const a = queue->UpdateDynamicTexture(pixels);
    ImageResourceId const b = queue->UpdateDynamicTexture(pixels);
    EXPECT_FALSE(a.IsAbsent());
    EXPECT_EQ(_gpu->Count("Lock"), 2) << "filled at once";
    queue->StopUsingDynamicTexture(a);
    queue->StopUsingDynamicTexture(ImageResourceId::Make(999, 0, 1));
    EXPECT_EQ(_gpu->Count("DestroyImageResource"), 2) << "an unlisted handle is destroyed too";
    // The lookup by order matters here: if stopping a took the next listed handle instead of an
    // exact match, b would be dropped from the list and the frame's end would not destroy it.
    ASSERT_TRUE(a < b);
    queue->StopUsingDynamicTexture(a); // no longer listed: the next listed handle, b, stays listed
    EXPECT_EQ(_gpu->Count("DestroyImageResource"), 3);
    queue->Process();
    EXPECT_EQ(_gpu->Count("DestroyImageResource"), 4) << "b ends with the frame";
    queue->Process();
    EXPECT_EQ(_gpu->Count("DestroyImageResource"), 4);
    (void)b;

    _gpu->failTextures = true;
    EXPECT_TRUE(queue->UpdateDynamicTexture(pixels).IsAbsent());
    // Failed creations are listed as absent handles too. Two are listed by now: stopping one makes
    // 5 destructions, and the frame's end makes 6.
    queue->UpdateDynamicTexture(pixels);
    queue->StopUsingDynamicTexture(ImageResourceId{});
    queue->Process();
    EXPECT_EQ(_gpu->Count("DestroyImageResource"), 6) << "one stopped, one destroyed at the frame's end";
}

TEST_F(CommandQueueTest, RecordedCommandsAreReleasedFromTheLastToTheFirst)
{
    // Each source records its end; the recorded commands hold the only references.
    struct Logged : CountedSource
    {
        // A bound of 0 means that replaying the draw issues no device calls, so the test is about
        // lifetime alone.
        Logged(std::vector<int>& log, int name) : CountedSource(0, 0), _log(log), _name(name) {}
        ~Logged() override { _log.push_back(_name); }
        std::vector<int>& _log;
        int _name;
    };
    for (bool processed : {true, false})
    {
        SCOPED_TRACE(processed ? "at Process" : "at the queue's end");
        // Declared before the queue, because the sources write to it from their destructors and
        // the queue may still own them when the scope ends.
        std::vector<int> log;
        auto queue = std::make_unique<CommandQueue>(_context);
        for (int name : {1, 2, 3})
            queue->DrawDynamic(std::make_shared<Logged>(log, name));
        // An empty log shows that the queue keeps the sources alive while recording.
        EXPECT_TRUE(log.empty());
        if (processed)
            queue->Process();
        else
            queue.reset();
        EXPECT_EQ(log, (std::vector<int>{3, 2, 1}));
    }
}

TEST_F(CommandQueueTest, RecordedQueueMakesTexturesAtOnceAndFillsThemAtProcess)
{
    auto queue = std::make_unique<CommandQueue>(_context);
    // The handle has to exist before Process, since later recorded commands such as the Clear
    // below refer to it. Filling it can wait, so there is a creation but no lock yet.
    ImageResourceId const t = queue->UpdateDynamicTexture(std::make_shared<ZeroSizePixels>());
    EXPECT_FALSE(t.IsAbsent());
    EXPECT_EQ(_gpu->Count("CreateTextureResource"), 1);
    EXPECT_EQ(_gpu->Count("Lock"), 0);
    queue->Clear(t, 0, 0, 0, 1);
    EXPECT_EQ(_gpu->Count("Clear"), 0);
    queue->Process();
    EXPECT_EQ(_gpu->Count("Lock"), 1);
    EXPECT_EQ(_gpu->Count("Clear"), 1);
    EXPECT_EQ(_gpu->Count("DestroyImageResource"), 1);
    queue->Process();
    EXPECT_EQ(_gpu->Count("Clear"), 1) << "the list was emptied";

    // Destroyed unprocessed: nothing executes, its textures are released.
    queue->UpdateDynamicTexture(std::make_shared<ZeroSizePixels>());
    // The first Process already destroyed the image behind t. The command is recorded with the
    // stale handle but never run, because the queue is reset without a Process.
    queue->Clear(t, 0, 0, 0, 1);
    queue.reset();
    EXPECT_EQ(_gpu->Count("Clear"), 1);
    EXPECT_EQ(_gpu->Count("Lock"), 1);
    // The second destruction belongs to the texture made after the last Process; its creation was
    // immediate, so it needs releasing even though its fill was dropped.
    EXPECT_EQ(_gpu->Count("DestroyImageResource"), 2);
}

// Logs, with their arguments, the commands that the plain recording device passes over.
class ArgumentGpu : public RecordingGpu
{
public:
    void Clear(ImageResourceId t, float r, float g, float b, float a) override
    {
        // Each Clear overload logs its own word, so a command replayed through the wrong overload
        // shows up in the comparison.
        calls.push_back("Clear " + N(t) + " " + F(r) + " " + F(g) + " " + F(b) + " " + F(a));
    }
    void Clear(ImageResourceId c, ImageResourceId ds, float depth, std::uint8_t stencil) override
    {
        calls.push_back("ClearDepthStencil " + N(c) + " " + N(ds) + " " + F(depth) + " " +
                        std::to_string(stencil));
    }
    void Clear(ImageResourceId c, ImageResourceId ds, float depth) override
    {
        calls.push_back("ClearDepth " + N(c) + " " + N(ds) + " " + F(depth));
    }
    void Clear(ImageResourceId c, ImageResourceId ds, std::uint8_t stencil) override
    {
        calls.push_back("ClearStencil " + N(c) + " " + N(ds) + " " + std::to_string(stencil));
    }
    void Copy(ImageResourceId s, ImageResourceId d) override { calls.push_back("Copy " + N(s) + " " + N(d)); }
    void Draw(VertexBufferId b, unsigned first, unsigned count) override
    {
        calls.push_back("Draw " + std::to_string(b.index) + " " + std::to_string(first) + " " +
                        std::to_string(count));
    }
    void InsertDebugMarker(DebugInfoId id) override { calls.push_back("Marker " + std::to_string(id.index)); }
    void BeginDebugEvent(DebugInfoId id) override { calls.push_back("Begin " + std::to_string(id.index)); }
    void EndDebugEvent() override { calls.push_back("End"); }

private:
    // Prints the low 28 bits of the index, so a handle made with index 1 reads as "1" in the
    // expected list.
    static std::string N(ImageResourceId id) { return std::to_string(id.index & 0x0FFFFFFFu); }
    // Prints hundredths as a whole number, 0.25 as 25. The cast truncates, so a product slightly
    // below a whole number would print one lower; choose test values with that in mind.
    static std::string F(float f) { return std::to_string(static_cast<int>(f * 100)); }
};

TEST(CommandQueueReplayTest, EveryCommandReachesTheContextInOrderWithItsArguments)
{
    // One list serves both queues. The arguments differ from each other within a command, so
    // swapped ones are noticed.
    std::vector<std::string> const expected = {"Clear 1 10 20 30 40",
                                               "ClearDepthStencil 1 2 50 7",
                                               "ClearDepth 1 2 25",
                                               "ClearStencil 1 2 3",
                                               "Copy 4 5",
                                               "Begin 8",
                                               "Marker 9",
                                               "SetConfiguration",
                                               "Draw 6 2 3",
                                               "End"};
    for (bool recorded : {false, true})
    {
        SCOPED_TRACE(recorded ? "recorded" : "immediate");
        auto gpu = std::make_shared<ArgumentGpu>();
        std::shared_ptr<IGpuContext> context =
            Pipeline::CreateGpuContext(gpu, std::make_shared<FakeShaderSources>());
        std::unique_ptr<ICommandQueue> queue =
            recorded ? std::unique_ptr<ICommandQueue>(std::make_unique<CommandQueue>(context))
                     : Pipeline::CreateCommandQueue(context);
        ImageResourceId const colour = ImageResourceId::Make(1, 0, 1), depth = ImageResourceId::Make(2, 0, 1);
        GpuContextConfiguration configuration;
        configuration.shaderKey = {StringId("program"), 0};
        queue->Clear(colour, 0.1f, 0.2f, 0.3f, 0.4f);
        queue->Clear(colour, depth, 0.5f, std::uint8_t(7));
        queue->Clear(colour, depth, 0.25f);
        // The cast selects the stencil overload. A plain int converts equally well to float and to
        // std::uint8_t, so the call would be ambiguous.
        queue->Clear(colour, depth, std::uint8_t(3));
        queue->Copy(ImageResourceId::Make(4, 0, 1), ImageResourceId::Make(5, 0, 1));
        queue->BeginDebugEvent(DebugInfoId::Make(8, 0));
        queue->InsertDebugMarker(DebugInfoId::Make(9, 0));
        queue->SetConfiguration(configuration);
        queue->Draw(VertexBufferId::Make(6, 0), 2, 3);
        queue->EndDebugEvent();
        if (recorded)
        {
            EXPECT_EQ(gpu->Count("Clear") + gpu->Count("Copy") + gpu->Count("Draw"), 0);
            queue->Process();
        }
        std::vector<std::string> seen;
        // Creations and shader lookups are left out, so the comparison covers the commands and
        // their order, not the preparation around them.
        for (std::string const& c : gpu->calls)
            if (c.rfind("Create", 0) != 0 && c.rfind("GetShader", 0) != 0)
                seen.push_back(c);
        EXPECT_EQ(seen, expected);
    }
}

TEST_F(CommandQueueTest, ARecordedStopReleasesItsTextureOnceAtProcess)
{
    auto queue = std::make_unique<CommandQueue>(_context);
    ImageResourceId const t = queue->UpdateDynamicTexture(std::make_shared<ZeroSizePixels>());
    // The stop is recorded behind the fill. Run out of order, it would destroy the texture before
    // the fill locks it; and it must also take the handle off the list, or the frame's end would
    // destroy it a second time.
    queue->StopUsingDynamicTexture(t);
    EXPECT_EQ(_gpu->Count("DestroyImageResource"), 0) << "recorded, not yet run";
    queue->Process();
    EXPECT_EQ(_gpu->Count("Lock"), 1) << "filled before it is stopped";
    EXPECT_EQ(_gpu->Count("DestroyImageResource"), 1) << "stopped, so not destroyed again at the frame's end";
}

TEST_F(CommandQueueTest, IndexedDrawsGoThroughBothQueuesInOrder)
{
    std::uint16_t const numbers[] = {0, 1, 2};
    IndexBufferId const indices = _context->CreateIndexBuffer(numbers, 3);
    // Made by hand, not by the device, so no vertex buffer creation appears in the exact log
    // below.
    VertexBufferId const vertices = VertexBufferId::Make(7, 0);
    auto immediate = Pipeline::CreateCommandQueue(_context);
    immediate->DrawIndexed(vertices, indices, 3, 6);
    immediate->Draw(vertices, 0, 3);
    auto recorded = std::make_unique<CommandQueue>(_context);
    recorded->DrawIndexed(vertices, indices, 0, 3);
    EXPECT_EQ(_gpu->Count("DrawIndexed"), 1) << "recorded, not yet run";
    recorded->Process();
    _context->DestroyIndexBuffer(indices);
    // The device chooses the index of the buffer, so the expected text is put together from the
    // handle. The immediate draws come first, and the recorded one follows after its Process.
    std::string const i = std::to_string(indices.index);
    EXPECT_EQ(_gpu->calls,
              (std::vector<std::string>{"CreateIndexBuffer 3", "DrawIndexed 7 " + i + " 3 6", "Draw 3",
                                        "DrawIndexed 7 " + i + " 0 3", "DestroyIndexBuffer"}));
}

} // namespace
} // namespace TrevSDK::Rendering

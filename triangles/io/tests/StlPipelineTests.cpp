#include "StlTestSupport.h"

#include "triangles/io/MStlRawTriangleSourceVector.h"
#include "triangles/io/MStlRawTriangleTargets.h"

#include <limits>

using namespace StlTest;

TEST(StlPipeline, ConvertRawTrianglesDrainsSourceIntoTarget)
{
    auto memory = std::make_shared<MemorySource>(Cube(0, 0, 0, 10));
    auto recorder = std::make_shared<RecordingTarget>();
    std::shared_ptr<IStlRawTriangleSource> source = memory;
    std::shared_ptr<IStlRawTriangleTarget> target = recorder;
    ConvertRawTriangles(source, target);
    EXPECT_EQ(1, memory->starts);
    EXPECT_EQ(1, memory->stops);
    EXPECT_EQ(1, recorder->starts);
    EXPECT_EQ(1, recorder->stops);
    ASSERT_EQ(12u, recorder->raw.size());
    EXPECT_EQ(Cube(0, 0, 0, 10)[5].corners[2], recorder->raw[5].corners[2]);
    EXPECT_TRUE(recorder->surfaces.empty());
    EXPECT_TRUE(recorder->context.countKnown);
    EXPECT_EQ(12u, recorder->context.numberOfTriangles);
}

TEST(StlPipeline, SourceVectorOverNothing)
{
    std::vector<std::shared_ptr<IStlRawTriangleSource>> none;
    MStlRawTriangleSourceVector vector(none);
    MStlRawTrianglesContext context;
    EXPECT_TRUE(vector.StartGeneratingTriangles(context));
    MStlRawTriangle raw;
    MStlFileTriangle file;
    EXPECT_FALSE(vector.GenerateTriangle(raw, file));
    EXPECT_TRUE(context.countKnown);
    EXPECT_TRUE(context.box.valid);
}

// A source that reports a box and a count of its own, and no triangle.
class BoxSource : public IStlRawTriangleSource
{
public:
    BoxSource(bool countKnown, bool valid, long lo, long hi)
        : _countKnown(countKnown), _valid(valid), _lo(lo), _hi(hi)
    {
    }
    bool StartGeneratingTriangles(MStlRawTrianglesContext& c) override
    {
        c.countKnown = _countKnown;
        c.numberOfTriangles = 5;
        c.withColors = false;
        c.box.valid = _valid;
        for (int a = 0; a < 3; ++a)
        {
            c.box.min[a] = _lo;
            c.box.max[a] = _hi;
        }
        return true;
    }
    bool GenerateTriangle(MStlRawTriangle&, MStlFileTriangle&) override { return false; }
    void StopGeneratingTriangles() override { ++stops; }
    int stops = 0;

private:
    bool _countKnown, _valid;
    long _lo, _hi;
};

TEST(StlPipeline, SourceVectorMergesContextsAndChainsSources)
{
    auto a = std::make_shared<MemorySource>(Cube(0, 0, 0, 10));
    auto b = std::make_shared<BoxSource>(true, true, -5000000000L, 7);
    auto c = std::make_shared<MemorySource>(Cube(100, 0, 0, 1));
    std::vector<std::shared_ptr<IStlRawTriangleSource>> sources{a, b, c};
    auto vector = std::make_shared<MStlRawTriangleSourceVector>(sources);
    MStlRawTrianglesContext context;
    context.withColors = false;
    ASSERT_TRUE(vector->StartGeneratingTriangles(context));
    EXPECT_TRUE(context.countKnown);
    EXPECT_EQ(29u, context.numberOfTriangles);
    EXPECT_TRUE(context.withColors); // the memory sources keep the default true
    EXPECT_FALSE(context.box.valid); // the memory sources have no valid box
    EXPECT_EQ(-5000000000L, context.box.min[0]);
    EXPECT_EQ(7, context.box.max[0]); // the signed maximum over the -2^31 defaults

    MStlRawTriangle raw;
    MStlFileTriangle file;
    std::size_t n = 0;
    while (vector->GenerateTriangle(raw, file))
        ++n;
    EXPECT_EQ(24u, n);
    vector->StopGeneratingTriangles();
    EXPECT_EQ(1, b->stops);
    EXPECT_EQ(1, a->starts);
    EXPECT_EQ(1, a->stops);
}

TEST(StlPipeline, BoundingBoxTargetMeasuresFileCorners)
{
    MStlRawTriangleTargetBoundingBox box;
    MStlRawTrianglesContext context;
    box.StartAddingTriangles(context);
    double const big = std::numeric_limits<double>::max();
    for (int a = 0; a < 3; ++a)
    {
        EXPECT_EQ(big, box.GetBoundingBox().GetMin(a));
        EXPECT_EQ(-big, box.GetBoundingBox().GetMax(a));
    }
    MStlFileTriangle t;
    t.corners[0].Set(-1, 2, 3);
    t.corners[1].Set(4, -5, 6);
    t.corners[2].Set(0.5, 0, -7);
    MStlRawTriangle raw; // ignored: the box is in file units
    raw.corners[0].Set(1000, 1000, 1000);
    EXPECT_TRUE(box.AddTriangle(raw, t));
    EXPECT_EQ(-1, box.GetBoundingBox().GetMin(0));
    EXPECT_EQ(-5, box.GetBoundingBox().GetMin(1));
    EXPECT_EQ(-7, box.GetBoundingBox().GetMin(2));
    EXPECT_EQ(4, box.GetBoundingBox().GetMax(0));
    EXPECT_EQ(6, box.GetBoundingBox().GetMax(2));
}

TEST(StlPipeline, CountingTargetAnswersBelowLimit)
{
    MStlRawTriangleTargetNumberOfTrianglesEstimate counter(2);
    MStlRawTrianglesContext context;
    counter.StartAddingTriangles(context);
    MStlRawTriangle raw;
    MStlFileTriangle file;
    EXPECT_TRUE(counter.AddTriangle(raw, file));
    EXPECT_FALSE(counter.AddTriangle(raw, file));
    EXPECT_FALSE(counter.AddTriangle(raw, file));
    EXPECT_EQ(3u, counter.GetNumberOfTrianglesEstimate());
    counter.StartAddingTriangles(context);
    EXPECT_EQ(0u, counter.GetNumberOfTrianglesEstimate());
}

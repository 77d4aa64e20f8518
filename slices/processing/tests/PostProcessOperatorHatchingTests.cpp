// The operator's hatching steps in place: the core hatch of every layer, the hatch-layer processor, the
// split into scan areas over the output stacks and its refusal.

#include "SliceProcessingTestSupport.h"

#include "slices/processing/M2DSliceStackPostProcessOperator.h"

#include <gtest/gtest.h>

using namespace slicetest;
using namespace M2DSliceStackPostProcess;

namespace
{
struct HatchOperatorFixture : ::testing::Test
{
    HatchOperatorFixture()
    {
        p.SkinFills.Enabled = false;
        p.Hatching.DistanceX = p.Hatching.DistanceY = 1000;
        for (int i = 0; i < 3; ++i)
        {
            M2DSlice* s = input.AddSlicePosition(long(i * 100));
            AddContour(*s->GetBorderUpdate(), RectCW(0, 0, 100000, 20000))->SetOuter(true);
        }
        op.SetInput(&input);
    }
    std::size_t Count(M2DSlice const& s, std::int32_t type)
    {
        std::size_t n = 0;
        for (M2DSliceVectorBlock const* b = s.GetVectors().GetFirstBlock(); b; b = b->next)
            n += b->GetTypeInfo().GetTypeID() == type ? b->size() : 0;
        return n;
    }
    Parameters p;
    M2DSliceStack input, first, second;
    Operator op;
};

class CountingProcessor : public I2DHatchLayerOperatorPostProcess
{
public:
    void Operate(ParameterMap&, std::vector<MHatchLayer*>& layers, boost::shared_ptr<void>) override
    {
        ++calls;
        handed += layers.size();
    }
    int calls = 0;
    std::size_t handed = 0;
};
} // namespace

TEST_F(HatchOperatorFixture, EveryLayerIsHatchedInsideItsBorders)
{
    op.SetOutputs({&first});
    op.SetParameters(p);
    ASSERT_TRUE(op.Operate(nullptr)) << op.GetLastError();
    ASSERT_EQ(first.GetNumSlices(), 3u);
    for (unsigned long i = 0; i < 3; ++i)
    {
        EXPECT_GT(Count(*first.GetSlice(i), e2DSliceVectorTypeHatching), 0u) << i;
        EXPECT_GT(Count(*first.GetSlice(i), e2DSliceVectorTypeBorder), 0u) << i;
    }
}

TEST_F(HatchOperatorFixture, TheHatchLayerProcessorSeesEveryLayer)
{
    auto processor = boost::shared_ptr<CountingProcessor>(new CountingProcessor());
    op.SetOutputs({&first});
    op.SetHatchLayerProcessor(processor);
    op.SetParameters(p);
    ASSERT_TRUE(op.Operate(nullptr)) << op.GetLastError();
    EXPECT_EQ(processor->calls, 3);
    EXPECT_EQ(processor->handed, 6u); // X and Y of the one area of each layer
}

TEST_F(HatchOperatorFixture, ScanAreasGoToTheirOwnOutputStacks)
{
    ParametersScanAreas areas;
    areas.ScanAreas.SplitX.push_back({50000, 0});
    op.SetScanAreaParameters(areas);
    op.SetOutputs({&first, &second});
    op.SetParameters(p);
    ASSERT_TRUE(op.Operate(nullptr)) << op.GetLastError();
    ASSERT_EQ(second.GetNumSlices(), 3u);
    for (unsigned long i = 0; i < 3; ++i)
    {
        M2DSliceXYArea const a = first.GetSlice(i)->GetXYArea();
        M2DSliceXYArea const b = second.GetSlice(i)->GetXYArea();
        EXPECT_LE(a.maxX, 50000) << i;
        EXPECT_GE(b.minX, 0) << i; // the right half, moved by -50000
        EXPECT_LE(b.maxX, 50000) << i;
        EXPECT_GT(second.GetSlice(i)->GetVectors().GetNumVectorsTotal(), 0u) << i;
    }
}

TEST_F(HatchOperatorFixture, FewerOutputStacksThanScanAreasAreRefusedBeforeTheFirstLayer)
{
    ParametersScanAreas areas;
    areas.ScanAreas.SplitX.push_back({50000, 0});
    areas.ScanAreas.SplitY.push_back({10000, 0});
    op.SetScanAreaParameters(areas);
    op.SetOutputs({&first, &second});
    op.SetParameters(p);
    EXPECT_FALSE(op.Operate(nullptr));
    EXPECT_NE(op.GetLastError().find("scan areas"), std::string::npos) << op.GetLastError();
    EXPECT_EQ(first.GetNumSlices(), 0u);
}

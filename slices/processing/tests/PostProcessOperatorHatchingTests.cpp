// The operator's hatching steps in place: the core hatch of every layer, the hatch-layer processor, the
// split into scan areas over the output stacks and its refusal, skins rounded up to pattern cells.

#include "SliceProcessingTestSupport.h"

#include "slices/processing/M2DSliceStackPostProcessOperator.h"

#include <gtest/gtest.h>

using namespace slicetest;
using namespace M2DSliceStackPostProcess;

namespace
{
// Three layers at heights 0, 100 and 200, each a single 100000 x 20000 outline hatched at a
// distance of 1000, with skins switched off so that the core hatch is tested alone. The
// constructor sets only the input: each test still has to give outputs and parameters before it
// calls Operate. The operator gets the input by address, and since it is declared after the stacks
// it is destroyed before them.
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
    // Walks the slice's linked list of blocks and adds up vectors, not blocks, so the result
    // doesn't depend on how the operator groups them; a slice without blocks gives 0.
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

// Only tallies what it is handed and leaves the hatch layers as they are.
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
    // Has to be an ASSERT: the loop below dereferences slices 0 to 2.
    ASSERT_EQ(first.GetNumSlices(), 3u);
    for (unsigned long i = 0; i < 3; ++i)
    {
        EXPECT_GT(Count(*first.GetSlice(i), e2DSliceVectorTypeHatching), 0u) << i;
        EXPECT_GT(Count(*first.GetSlice(i), e2DSliceVectorTypeBorder), 0u) << i;
    }
}

TEST_F(HatchOperatorFixture, TheHatchLayerProcessorSeesEveryLayer)
{
    // The test keeps its own shared pointer, so the counters can still be read after the run.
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
    // One cut at x = 50000 makes two areas, 0 to 50000 and 50000 to 100000, matching the two
    // output stacks.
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
        // The box limits say only where vectors may lie; this count shows that the right half was
        // written at all.
        EXPECT_GT(second.GetSlice(i)->GetVectors().GetNumVectorsTotal(), 0u) << i;
    }
}

TEST_F(HatchOperatorFixture, FewerOutputStacksThanScanAreasAreRefusedBeforeTheFirstLayer)
{
    ParametersScanAreas areas;
    areas.ScanAreas.SplitX.push_back({50000, 0});
    // A cut in each direction makes 2 x 2 = 4 areas, more than the two stacks given below.
    areas.ScanAreas.SplitY.push_back({10000, 0});
    op.SetScanAreaParameters(areas);
    op.SetOutputs({&first, &second});
    op.SetParameters(p);
    EXPECT_FALSE(op.Operate(nullptr));
    EXPECT_NE(op.GetLastError().find("scan areas"), std::string::npos) << op.GetLastError();
    EXPECT_EQ(first.GetNumSlices(), 0u);
}

TEST(OperatorSkinVoxelising, TheUpSwitchRoundsTheSkinUpToWholePatternCells)
{
    // A wide layer under a narrow one: the wide layer's up-skin is its part right of x = 13000, which the
    // pattern's cells of 10000 round up to start at x = 10000.
    M2DSliceStack input;
    AddContour(*input.AddSlicePosition(long(0))->GetBorderUpdate(), RectCW(0, 0, 30000, 10000))->SetOuter(true);
    AddContour(*input.AddSlicePosition(long(100))->GetBorderUpdate(), RectCW(0, 0, 13000, 10000))->SetOuter(true);
    Parameters p;
    p.SkinFills.Enabled = true;
    // With no down-skin layers, up-skin is the only skin the run can produce.
    p.SkinFills.Down.NumLayers = 0;
    p.SkinFills.Up.NumLayers = 1;
    p.SkinFills.Up.Hatching.DistanceX = p.SkinFills.Up.Hatching.DistanceY = 1000;
    p.SkinFills.Up.Pattern.Type = M2DSliceGridSplitParameters::Rectangular;
    p.SkinFills.Up.Pattern.Size = 10000;
    // Each call uses a fresh operator and output, so the two runs differ only in the switch. The
    // lambda returns a value, which rules out ASSERT macros inside it; on a wrong layer count it
    // returns the empty box, and the caller's IsEmpty check stops the test.
    auto upSkinOfTheWideLayer = [&](bool voxelise) {
        p.SkinFills.Up.VoxeliseByPattern = voxelise;
        M2DSliceStack out;
        Operator op;
        op.SetInput(&input);
        op.SetOutputs({&out});
        op.SetParameters(p);
        EXPECT_TRUE(op.Operate(nullptr)) << op.GetLastError();
        M2DSliceXYArea box;
        if (out.GetNumSlices() != 2u)
            return box;
        for (M2DSliceVectorBlock const* b = out.GetSlice(0)->GetVectors().GetFirstBlock(); b; b = b->next)
            if (b->GetTypeInfo().GetTypeID() == e2DSliceVectorTypeHatchingUp)
                for (M2DSliceVector const& v : *b)
                {
                    // Both ends are added because a hatch line may run in either direction.
                    box.Add(v.x1, v.y1);
                    box.Add(v.x2, v.y2);
                }
        return box;
    };
    M2DSliceXYArea const plain = upSkinOfTheWideLayer(false);
    ASSERT_FALSE(plain.IsEmpty());
    EXPECT_GE(plain.minX, 13000);
    EXPECT_LE(plain.maxX, 30000);
    M2DSliceXYArea const cells = upSkinOfTheWideLayer(true);
    ASSERT_FALSE(cells.IsEmpty());
    EXPECT_GE(cells.minX, 10000);
    // x = 13000 lies in the cell from 10000 to 20000. The limit leaves the first line one hatch
    // distance of 1000 inside that cell, yet still fails for a skin that starts at 13000.
    EXPECT_LT(cells.minX, 11000);
    // The layer's edge at 30000 is also a cell edge, so rounding up adds nothing on that side.
    EXPECT_LE(cells.maxX, 30000);
}

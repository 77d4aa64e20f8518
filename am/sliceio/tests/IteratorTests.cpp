#include "LayerFormatTestSupport.h"

#include "am/sliceio/M2DSliceContainerIterator.h"

#include <gtest/gtest.h>

namespace
{
// Three layers of different extents, each a square and a hatch block.
std::string ThreeLayerFile(unsigned short code, char const* name)
{
    auto stack = NewStack();
    for (long i = 0; i < 3; ++i)
    {
        M2DSlice& s = *stack->AddSlicePosition(1000 * (i + 1));
        AddContour(s, SquarePoints(1000 * i, 2000 * i, 10000 + 5000 * i));
        std::vector<Seg> hatches;
        for (long k = 0; k < 50 * (i + 1); ++k)
            hatches.push_back({1000 * i + k, 2000 * i, 1000 * i + k, 2000 * i + 100});
        AddBlock(s, hatches, BlockType{e2DSliceVectorTypeHatching});
    }
    std::string const path = TrevTest::ScratchPath(name);
    EXPECT_TRUE(WriteStack(code, *stack, path, code == 3 ? 200 : 1000));
    return path;
}

// What a slice holds, in a comparable form.
std::string Signature(M2DSlice const& slice)
{
    std::string s = std::to_string(slice.GetZArea().z);
    for (M2DSliceContour const* c = slice.GetBorder().GetFirstContour(); c != nullptr; c = c->GetNextContour())
        for (Pt const& p : PointsOf(*c))
            s += " " + std::to_string(p.first) + "," + std::to_string(p.second);
    s += " v" + std::to_string(CountVectors(slice));
    return s;
}

std::vector<std::string> ReadInOrder(M2DSliceContainerIterator const& it, std::vector<unsigned long> const& order)
{
    std::vector<std::string> out(it.GetNumSlices());
    for (unsigned long i : order)
    {
        M2DSlice slice;
        it.GetSlice(slice, i);
        out[i] = Signature(slice);
    }
    return out;
}
} // namespace

class IteratorFormats : public ::testing::TestWithParam<unsigned short>
{
};

TEST_P(IteratorFormats, ScansOnceAndReadsAnyOrder)
{
    std::string const path = ThreeLayerFile(GetParam(), "three.layers");
    M2DSliceContainerIterator it(path, GetParam(), true, 0, true);
    ASSERT_TRUE(it.IsScanned());
    ASSERT_EQ(it.GetNumSlices(), 3u);
    for (unsigned long i = 0; i < 3; ++i)
        EXPECT_EQ(it.GetSliceZPosition(i), long(1000 * (i + 1)));
    M2DSliceXYArea const area = it.GetXYArea();
    EXPECT_EQ(area.minX, 0);
    EXPECT_EQ(area.minY, 0);
    EXPECT_EQ(area.maxX, 2000 + 20000);
    EXPECT_EQ(area.maxY, 4000 + 20000);
    EXPECT_TRUE(it.GetAllowsRandomAccess());

    std::vector<std::string> const forward = ReadInOrder(it, {0, 1, 2});
    EXPECT_NE(forward[0].find(" v50"), std::string::npos) << forward[0];
    EXPECT_NE(forward[2].find(" v150"), std::string::npos) << forward[2];
    EXPECT_EQ(ReadInOrder(it, {2, 0, 1}), forward);
    EXPECT_EQ(ReadInOrder(it, {2, 1, 0}), forward);

    // A buffer smaller than a layer and one that holds a few: the backwards window still reads right.
    for (unsigned long buffer : {64ul, 1000ul, 5000ul})
    {
        M2DSliceContainerIterator small(path, GetParam(), true, buffer, true);
        EXPECT_EQ(ReadInOrder(small, {2, 1, 0}), forward) << buffer;
        EXPECT_EQ(ReadInOrder(small, {1, 2, 0, 1}), forward) << buffer;
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, IteratorFormats, ::testing::Values(0, 35, 4, 3));

TEST(Iterator, IndexPastTheLayersGivesAnEmptySlice)
{
    std::string const path = ThreeLayerFile(0, "past.cli");
    M2DSliceContainerIterator it(path, 0, true, 0, true);
    M2DSlice slice;
    AddContour(slice, SquarePoints(0, 0, 10));
    it.GetSlice(slice, 3);
    EXPECT_TRUE(slice.IsEmpty());
    it.GetSlice(slice, 4000000000ul);
    EXPECT_TRUE(slice.IsEmpty());
    it.GetSlice(slice, 1);
    EXPECT_EQ(slice.GetZArea().z, 2000);
}

TEST(Iterator, ReadFlagFalseSkipsHatches)
{
    std::string const path = ThreeLayerFile(0, "noflag.cli");
    M2DSliceContainerIterator it(path, 0, false, 0, true);
    M2DSlice slice;
    it.GetSlice(slice, 2);
    EXPECT_EQ(CountVectors(slice), 0u);
    EXPECT_EQ(slice.GetBorder().GetNumContours(), 1u);
}

TEST(Iterator, SliHeaderValuesReachTheParameters)
{
    std::string const path = ThreeLayerFile(3, "params.sli");
    M2DSliceContainerIterator it(path, 3, true, 0, true);
    ASSERT_TRUE(it.IsScanned());
    EXPECT_EQ(it.GetSliceIOParameters()->m_spacingX, 3000);
    EXPECT_EQ(it.GetSliceParameters()->m_hatchDistanceY, 3000);
    EXPECT_EQ(it.GetSliceParameters()->m_value3, 1000); // layer thickness
    EXPECT_EQ(it.GetSliceParameters()->m_value4, 200);  // resolution
}

TEST(Iterator, UnknownTypeOrMissingFileHasNoLayers)
{
    std::string const path = ThreeLayerFile(0, "unknown.cli");
    for (auto const& [file, code] : {std::pair<std::string, unsigned short>{path, 77},
                                     std::pair<std::string, unsigned short>{path + ".missing", 0},
                                     std::pair<std::string, unsigned short>{path, 4}})
    {
        M2DSliceContainerIterator it(file, code, true, 0, true);
        EXPECT_FALSE(it.IsScanned());
        EXPECT_EQ(it.GetNumSlices(), 0u);
        it.SetFileBufferSize(1000);
        M2DSlice slice;
        it.GetSlice(slice, 0);
        EXPECT_TRUE(slice.IsEmpty());
    }
}

TEST(SliceStackFromFile, FillsTheStackLazily)
{
    std::string const path = ThreeLayerFile(0, "stack.cli");
    M2DSliceStack stack(e2DSliceStackCachingNoTempFiles);
    TrevSDK::AM::SliceIO::InitSliceStackFromSliceFile(0, path, stack);
    ASSERT_EQ(stack.GetNumSlices(), 3u);
    EXPECT_EQ(stack.GetSliceZPosition(2), 3000);
    M2DSliceContainerIterator it(path, 0, true, 0, true);
    EXPECT_EQ(Signature(*stack.GetSlice(2ul)), ReadInOrder(it, {2})[2]);
    EXPECT_EQ(Signature(*stack.GetSlice(0ul)), ReadInOrder(it, {0})[0]);

    M2DSliceStack none(e2DSliceStackCachingNoTempFiles);
    TrevSDK::AM::SliceIO::InitSliceStackFromSliceFile(99, path, none);
    EXPECT_EQ(none.GetNumSlices(), 0u);
}

// A file whose only outline is one upright open line has an extent of no width, which is still its extent.
TEST(Iterator, AnExtentOfNoWidthIsKept)
{
    auto stack = NewStack();
    AddContour(*stack->AddSlicePosition(1000), {{500, 0}, {500, 1000}}, false);
    std::string const path = TrevTest::ScratchPath("upright.cli");
    ASSERT_TRUE(WriteStack(0, *stack, path, 1000));
    for (std::size_t keep : {std::size_t(0), M2DSliceContainerIterator::DefaultKeepBytes})
    {
        M2DSliceContainerIterator it(path, 0, true, 0, true, keep);
        ASSERT_TRUE(it.IsScanned());
        M2DSliceXYArea const area = it.GetXYArea();
        EXPECT_EQ(area.minX, 500) << keep;
        EXPECT_EQ(area.maxX, 500) << keep;
        EXPECT_EQ(area.minY, 0) << keep;
        EXPECT_EQ(area.maxY, 1000) << keep;
    }
}

// Hatch distances that differ in x and y reach the parameters each from its own header field.
TEST(Iterator, SliHatchDistancesKeepTheirAxes)
{
    auto stack = NewStack();
    AddContour(*stack->AddSlicePosition(1000), SquarePoints(0, 0, 10000));
    M2DSliceIOParameters spacing = *stack->GetSliceIOParameters();
    spacing.m_spacingX = 4000;
    spacing.m_spacingY = 2000;
    stack->SetSliceIOParameters(spacing);
    std::string const path = TrevTest::ScratchPath("axes.sli");
    ASSERT_TRUE(WriteStack(3, *stack, path, 200));
    M2DSliceContainerIterator it(path, 3, true, 0, true);
    ASSERT_TRUE(it.IsScanned());
    EXPECT_EQ(it.GetSliceIOParameters()->m_spacingX, 4000);
    EXPECT_EQ(it.GetSliceIOParameters()->m_spacingY, 2000);
    EXPECT_EQ(it.GetSliceParameters()->m_hatchDistanceX, 4000);
    EXPECT_EQ(it.GetSliceParameters()->m_hatchDistanceY, 2000);
}

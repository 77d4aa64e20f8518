// Vector blocks kept or dropped by one flag of their type info.

#include "M2DSliceStackPostProcessFlagFilter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A slice with one single-vector block per entry; the block's up-facing flag is the entry and its
// vector starts at x = the entry's index, so order survives the filter visibly.
void FillWithUpFlags(M2DSlice& slice, std::vector<bool> const& flags)
{
    auto vectors = slice.GetVectorsUpdate();
    for (std::size_t i = 0; i < flags.size(); ++i)
    {
        M2DSliceVectorBlock* b = vectors->AddNewBlock();
        M2DSliceVectorTypeInfo info(e2DSliceVectorTypeBorder);
        info.SetFlag(e2DSliceVectorTypeFlagIsUpFacing, flags[i]);
        b->SetTypeInfo(info);
        b->push_back(M2DSliceVector(std::int64_t(i), 0, std::int64_t(i), 10));
    }
}

std::vector<std::int64_t> BlockStarts(M2DSlice const& slice)
{
    std::vector<std::int64_t> out;
    for (M2DSliceVectorBlock const* b = slice.GetVectors().GetFirstBlock(); b; b = b->next)
        out.push_back(b->front().x1);
    return out;
}

struct FlagFilterRow
{
    std::vector<bool> flags;           // up-facing flag of each block
    bool value;                        // the flag value kept
    std::vector<std::int64_t> kept;    // indices of the blocks left, in order
};

class FlagFilter : public ::testing::TestWithParam<FlagFilterRow>
{
};

TEST_P(FlagFilter, KeepsOnlyBlocksWithTheValueInOrder)
{
    FlagFilterRow const& row = GetParam();
    M2DSlice slice(std::int64_t(0));
    FillWithUpFlags(slice, row.flags);
    M2DSliceStackPostProcess::FilterSliceByFlag(slice, e2DSliceVectorTypeFlagIsUpFacing, row.value);
    EXPECT_EQ(BlockStarts(slice), row.kept);
    EXPECT_EQ(slice.GetVectors().GetNumBlocks(), row.kept.size());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FlagFilter,
    ::testing::Values(FlagFilterRow{{true, false, true, false}, false, {1, 3}}, // clear flags stay
                      FlagFilterRow{{true, false, true, false}, true, {0, 2}},  // set flags stay
                      FlagFilterRow{{true, true}, false, {}},                    // every block goes
                      FlagFilterRow{{false, false}, false, {0, 1}},              // nothing goes
                      FlagFilterRow{{}, true, {}}));                             // empty slice

TEST(FlagFilter, ReadsOnlyTheNamedFlag)
{
    M2DSlice slice(std::int64_t(0));
    FillWithUpFlags(slice, {true, false});
    M2DSliceStackPostProcess::FilterSliceByFlag(slice, e2DSliceVectorTypeFlagIsDownFacing, false);
    EXPECT_EQ(BlockStarts(slice), (std::vector<std::int64_t>{0, 1}));
}
} // namespace

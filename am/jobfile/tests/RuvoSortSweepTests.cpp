// RUVO sorting by type: entries that must not take a block of their own type.

#include "RuvoTestSupport.h"

#include <functional>

using namespace RuvoTest;

// Each row adds the hatching block at x 0 before the border at x 1000, and its entry also comes
// first. Had the entry taken the block, the order would be 0, 1000; the expected 1000, 0 therefore
// shows that it did not.
TEST(RuvoSortByType, EntriesThatTakeNoBlockOfTheirType)
{
    using Mode = R::Job::SortingParameters::Mode;
    using Info = M2DSliceVectorTypeInfo;
    auto const support = [](Info& i) { i.SetFlag(e2DSliceVectorTypeFlagIsSupport, true); };
    // Index 0 counts as set. The last two rows check both directions: core 0 differs from an unset
    // core whether the entry or the block carries it.
    auto const core0 = [](Info& i) { i.SetIndex(e2DSliceVectorTypeIndexCore3D, 0); };
    auto const none = [](Info&) {};
    struct Row
    {
        char const* what;
        std::function<void(Info&)> entry, block;
    };
    Row const rows[] = {
        {"support entry, plain block", support, none},
        {"entry core 0, block core unset", core0, none},
        {"entry plain, block core 0", none, core0},
    };
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.what);
        M2DSliceStack stack;
        M2DSlice& s = *stack.AddSlicePosition(500);
        M2DSliceVectorBlock* hatching = AddVectors(s, {{0, 0, 100, 0}});
        Tag(hatching->GetTypeInfo(), e2DSliceVectorTypeHatching, 0);
        row.block(hatching->GetTypeInfo());
        Tag(AddVectors(s, {{1000, 0, 1100, 0}})->GetTypeInfo(), e2DSliceVectorTypeBorder, 0);
        Info entry(e2DSliceVectorTypeHatching);
        row.entry(entry);
        auto job = MakeRuvoJob(1);
        // The border needs its own entry: with both blocks unmatched, the hatching could stay
        // first simply because it was added first, which would look like a match.
        job->SetSortingParameters({entry, Info(e2DSliceVectorTypeBorder)}, Mode::SortByType);
        std::string error;
        ASSERT_TRUE(
            CreateJobFileAndBinaries(*job, stack, JobFolder("ruvo-entries") + "/job.xml", true, &error))
            << error;
        std::vector<std::int64_t> xs;
        for (auto const& b : job->GetLayers().Layers.at(0)->DataBlocks)
            xs.push_back(b.BlockSummary.XMin);
        // The border by its entry; the hatching, matched by none, after it.
        EXPECT_EQ(xs, (std::vector<std::int64_t>{1000, 0}));
    }
}

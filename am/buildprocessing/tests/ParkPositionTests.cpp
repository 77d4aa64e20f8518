// The park position of idle override on two-nozzle prints, and the preview's shifted stacks.

#include "BuildProcessingTestSupport.h"

#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceStack.h"

namespace
{

using namespace BuildProcessingTest;

struct ParkRow
{
    char const* what;
    bool secondNozzle;      // nozzle 2 in use
    bool idleOverride;      // the nozzle-2 material asks for idle override
    double x0, y0, x1, y1;  // the part, millimetres, on the 200 mm platform
    bool fails;
    double x, y;            // the park position, millimetres (unchanged: -1, -1)
};

class ParkPosition : public ::testing::TestWithParam<ParkRow>
{
};

TEST_P(ParkPosition, IsTheFirstSideMiddleOnTheBed)
{
    ParkRow const& row = GetParam();
    Build build;
    build.nozzles.UseNozzle2 = row.secondNozzle;
    build.nozzles.Nozzle1Material = "Unknown"; // not in the database: counts as without idle override
    build.nozzles.Nozzle2Material = "PETG";
    build.profiles.GetMaterial().GetProfile("PETG", true)->IdleOverride.Enabled = row.idleOverride;
    build.AddBoxPart("part", row.x0, row.y0, 0, row.x1, row.y1, 1);
    auto record = std::make_shared<Record>();
    auto op = build.Operator(record, TrevTest::ScratchPath("out.gcode"));
    op->_FillPlatformBuildProfile(op->_GetTotalBuildProfile());
    op->_CreateBuildInstances();
    op->_SliceBuildInstances();

    double x = -1, y = -1;
    if (row.fails)
    {
        EXPECT_THROW(op->_CalculateParkPositionForIdleOverride(x, y), Failure);
        EXPECT_EQ(record->errors, std::vector<std::string>{
                                      "Please try turn off idle override. Can't find park position for this platform."});
    }
    else
    {
        op->_CalculateParkPositionForIdleOverride(x, y);
        EXPECT_TRUE(record->errors.empty());
    }
    EXPECT_DOUBLE_EQ(x, row.x);
    EXPECT_DOUBLE_EQ(y, row.y);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ParkPosition,
    ::testing::Values(
        // one nozzle: nothing is computed whatever the materials say
        ParkRow{"one nozzle", false, true, 0, 0, 50, 80, false, -1, -1},
        // no material asks for it
        ParkRow{"no idle override", true, false, 0, 0, 50, 80, false, -1, -1},
        // -10 .. 60 x -10 .. 90 after 10 mm: the left middle is off the bed, the right middle is on it
        ParkRow{"second candidate", true, true, 0, 0, 50, 80, false, 60, 40},
        // 30 .. 130 x 20 .. 80: the lower middle
        ParkRow{"first candidate", true, true, 40, 30, 120, 70, false, 80, 20},
        // the whole bed: neither side middle is on it
        ParkRow{"no room", true, true, 0, 0, 200, 200, true, -1, -1},
        // 0 .. 60 x 10 .. 70: the left middle lies on the bed's edge, which counts
        ParkRow{"on the edge", true, true, 10, 20, 50, 60, false, 0, 40}));

// A platform whose heights do not hold 0 has no park position.
TEST(ParkPositionHeights, APlatformAboveZeroHasNone)
{
    Build build;
    build.nozzles.UseNozzle2 = true;
    build.nozzles.Nozzle2Material = "PETG";
    build.profiles.GetMaterial().GetProfile("PETG", true)->IdleOverride.Enabled = true;
    build.AddBoxPart("part", 40, 30, 0, 120, 70, 1);
    auto record = std::make_shared<Record>();
    auto op = build.Operator(record, TrevTest::ScratchPath("out.gcode"));
    op->SetPlatformBoundingBox(M3DBoundingBox<long>(0, Mm(200), 0, Mm(200), Mm(1), Mm(200)));
    op->_FillPlatformBuildProfile(op->_GetTotalBuildProfile());
    op->_CreateBuildInstances();
    op->_SliceBuildInstances();
    double x = -1, y = -1;
    EXPECT_THROW(op->_CalculateParkPositionForIdleOverride(x, y), Failure);
    EXPECT_EQ(x, -1);
}

TEST(ShiftSliceStack, MovesEveryLayerAndLeavesTheSourceAlone)
{
    boost::shared_ptr<M2DSliceStack> stack(new M2DSliceStack());
    stack->SetSliceThickness(2000);
    for (long z : {2000L, 4000L, 6000L})
    {
        M2DSlice* slice = stack->GetSliceAtPosition(z, true);
        auto update = slice->GetBorderUpdate();
        M2DSliceContour* c = update->AddNewContour();
        c->AppendPoint(0, 0);
        c->AppendPoint(0, z);
        c->AppendPoint(z, z);
        c->SetClosed(true);
    }
    auto const shifted = FabrivoProcessing::OperatorProcessing::_ShiftSliceStack(stack, 6000);
    ASSERT_EQ(shifted->GetNumSlices(), 3u);
    for (unsigned long i = 0; i < 3; ++i)
    {
        EXPECT_EQ(shifted->GetSliceZPosition(i), stack->GetSliceZPosition(i) + 6000);
        EXPECT_EQ(shifted->GetSlice(i)->GetXYArea(), stack->GetSlice(i)->GetXYArea());
    }
    EXPECT_EQ(stack->GetSliceZPosition(0), 2000);
}

TEST(PreviewFailure, AHandlerThatReturnsEndsTheRunWithoutSuccess)
{
    Build build;
    build.Slicing().ExportTrevQRXSlices = true;
    build.AddBoxPart("cube", 90, 90, 0, 110, 110, 2);
    auto record = std::make_shared<Record>();
    record->errorReturns = true;
    auto op = build.Operator(record, TrevTest::ScratchPath("out.gcode"));
    op->SetOutputTrevQRXSlicesFilePath(TrevTest::ScratchPath("no-such-folder/preview.TrevQRX"));
    EXPECT_NO_THROW(op->Operate());
    EXPECT_EQ(record->errors.size(), 1u);
    EXPECT_EQ(record->LogsAt(Handler::Error).size(), 1u);
    EXPECT_EQ(record->LogsAt(Handler::Info), std::vector<std::string>{"Exporting gcode files..."});
}

} // namespace

// The slice-stack operator on several threads: the mesh sliceable, plain and under decorators, gives on
// every thread count the stack of one thread, point for point; a sliceable without worker copies is cut
// on this thread alone; a cancelled run keeps the slices below the first one not cut. The
// ThreadSanitizer run of the tree runs these.

#include "SlicerTestSupport.h"

#include "common/shared/MInternalUnits.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicer/MOperatorCreateSliceStack.h"
#include "slices/slicer/MSliceSourcesZOptimized.h"
#include "slices/slicer/MSliceableStlBase.h"
#include "slices/slicer/SliceableDecorators.h"
#include "triangles/primitives/Tori.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::int64_t Mm(double mm)
{
    return std::int64_t(mm * TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm());
}

// Every contour of every slice, with its flags, type and points, as text: two stacks agree when the
// texts do.
std::vector<std::string> Contours(M2DSliceStack const& stack)
{
    std::vector<std::string> layers;
    for (unsigned long i = 0; i < stack.GetNumSlices(); ++i)
    {
        M2DSlice const* slice = stack.GetSlice(i);
        std::string text = std::to_string(slice->GetZArea().z) + "/" + std::to_string(slice->GetZArea().zTop);
        for (M2DSliceContour const* c = slice->GetBorder().GetFirstContour(); c != nullptr;
             c = c->GetNextContour())
        {
            text += "\n" + std::to_string(c->IsClosed()) + std::to_string(c->IsOuter()) + " " +
                    std::to_string(c->GetTypeInfo().GetTypeID()) + ":";
            M2DSliceContourPoint const* p = c->GetFirstPoint();
            for (std::uint64_t k = 0; k < c->GetNumPoints(); ++k, p = p->next)
                text += " " + std::to_string(p->x) + "," + std::to_string(p->y);
        }
        layers.push_back(std::move(text));
    }
    return layers;
}

std::vector<std::string> SliceOn(ISliceable const& sliceable, unsigned int threads)
{
    M2DSliceStack stack;
    MOperatorCreateSliceStack op;
    op.sliceable = &sliceable;
    op.SetTarget(&stack);
    op.zAreaTypeInfo.Thickness = Mm(0.2);
    op.threads = threads;
    EXPECT_TRUE(op.Operate(nullptr));
    return Contours(stack);
}

// The sliceable chains the tests cut: the mesh alone, and under the decorators the build's slicing puts
// around it.
enum class Chain
{
    Mesh,
    Decorated
};

std::shared_ptr<ISliceable const> MakeChain(MStlBase const& mesh, Chain chain)
{
    auto base = std::make_shared<MSliceableStlBase>(&mesh, nullptr);
    if (chain == Chain::Mesh)
        return base;
    auto filtered = std::make_shared<SliceableWithFiltering>(base);
    filtered->SetPointReduction(true, Mm(0.01));
    filtered->SetContourFilter(true, Mm(1), Mm(1), Mm(1));
    auto compensated = std::make_shared<SliceableWithBeamCompensation>(filtered);
    compensated->SetBeamCompensation(static_cast<long>(Mm(0.2)));
    return compensated;
}

struct Row
{
    char const* name;
    Chain chain;
};

void PrintTo(Row const& row, std::ostream* out)
{
    *out << row.name;
}

class ParallelSlicing : public ::testing::TestWithParam<Row>
{
};

TEST_P(ParallelSlicing, EveryThreadCountGivesTheStackOfOneThread)
{
    // A torus lying flat (holes, contours that split and merge) and two boxes side by side, the taller
    // one going on alone above the other.
    MStlBase torus;
    ASSERT_TRUE(
        TrevSDK::Triangles::Primitives::CreateTorus(torus, MMPoint3d<double>(30, 30, 5), 15, 5, 0.05));
    MStlBase boxes;
    SlicerTest::AddBox(boxes, Mm(0), Mm(0), Mm(0), Mm(10), Mm(10), Mm(4));
    SlicerTest::AddBox(boxes, Mm(12), Mm(0), Mm(0), Mm(20), Mm(10), Mm(9));
    // A finer torus, with enough vertices for the triangles' arrivals to be taken on several threads.
    MStlBase fine;
    ASSERT_TRUE(
        TrevSDK::Triangles::Primitives::CreateTorus(fine, MMPoint3d<double>(30, 30, 5), 15, 5, 0.001));
    ASSERT_GT(fine.GetPointList().GetNumberOfPoints(), 40000u);
    for (MStlBase const* mesh : {&torus, &boxes, &fine})
    {
        std::vector<std::string> const one = SliceOn(*MakeChain(*mesh, GetParam().chain), 1);
        ASSERT_GT(one.size(), 40u);
        for (unsigned int threads : {2u, 3u, 7u, 16u})
        {
            std::vector<std::string> const several = SliceOn(*MakeChain(*mesh, GetParam().chain), threads);
            ASSERT_EQ(several.size(), one.size()) << threads << " threads";
            for (std::size_t i = 0; i < one.size(); ++i)
                ASSERT_TRUE(several[i] == one[i]) << threads << " threads, layer " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Chains, ParallelSlicing,
                         ::testing::Values(Row{"Mesh", Chain::Mesh}, Row{"Decorated", Chain::Decorated}),
                         [](::testing::TestParamInfo<Row> const& info) {
                             return std::string(info.param.name);
                         });

TEST(ParallelSlicingVertices, TheSequenceIsThePointListInOrderForEverySize)
{
    // Tolerances from a few hundred points (one walk) to some hundred thousand (runs on several threads).
    for (double tolerance : {1.0, 0.015, 0.0001})
    {
        MStlBase torus;
        ASSERT_TRUE(TrevSDK::Triangles::Primitives::CreateTorus(torus, MMPoint3d<double>(30, 30, 5), 15, 5,
                                                                tolerance));
        TrevSDK::AM::Slicer::Detail::PointListSequence sequence;
        sequence.mesh = &torus;
        sequence.Collect();
        std::size_t k = 0;
        for (auto it = torus.BeginPoint(); it != torus.EndPoint(); ++it, ++k)
        {
            ASSERT_LT(k, sequence.entries.size());
            ASSERT_EQ(sequence.entries[k].point, &*it) << "point " << k << " at tolerance " << tolerance;
            ASSERT_EQ(sequence.entries[k].z, it->GetZ());
        }
        EXPECT_EQ(k, sequence.entries.size());
    }
}

TEST(ParallelSlicingFallback, ASliceableWithoutCopiesIsCutInOrderOnThisThread)
{
    SlicerTest::RecordingSliceable sliceable;
    M2DSliceStack stack;
    MOperatorCreateSliceStack op;
    op.sliceable = &sliceable;
    op.SetTarget(&stack);
    op.zAreaTypeInfo.Thickness = 10;
    op.threads = 8;
    ASSERT_TRUE(op.Operate(nullptr));
    // Every z area is cut: without copies the run falls back to this thread instead of cutting nothing.
    std::vector<M2DSliceZArea> areas;
    Create2DSliceZAreaList(areas, 0, 1000, op.zAreaTypeInfo);
    EXPECT_EQ(stack.GetNumSlices(), areas.size());
    ASSERT_EQ(sliceable.calls.size(), stack.GetNumSlices() + 3);
    for (unsigned long i = 0; i < stack.GetNumSlices(); ++i)
        EXPECT_EQ(sliceable.calls[i + 2], "slice:" + std::to_string(stack.GetSlice(i)->GetZArea().z));
}

// A sliceable with worker copies whose cut fails at one height.
class FailingSliceable : public ISliceable
{
public:
    std::int64_t failAt = 0;

protected:
    void _OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin, std::int64_t& yMax,
                        std::int64_t& zMin, std::int64_t& zMax) const override
    {
        xMin = yMin = zMin = 0;
        xMax = yMax = zMax = 1000;
    }
    std::shared_ptr<ISliceable const> _OnCreateWorkerCopy() const override
    {
        return std::make_shared<FailingSliceable>(*this);
    }
    bool _OnSliceContext(ContextSlice& c) const override
    {
        if (c.zArea.z == failAt)
            throw std::runtime_error("cut failed");
        for (M2DSlice* s : c.targets)
        {
            auto border = s->GetBorderUpdate();
            M2DSliceContour* q = border->AddNewContour();
            q->AppendPoint(0, 0);
            q->AppendPoint(0, 100);
            q->AppendPoint(100, 100);
            q->AppendPoint(100, 0);
        }
        return true;
    }
};

// A cut that fails on a worker reaches the caller as it was thrown, and the stack is left as one thread
// leaves it: the slices below the failed one, and that one as the cut left it.
TEST(ParallelSlicingFailure, AFailedCutLeavesTheStackOfOneThread)
{
    FailingSliceable sliceable;
    auto run = [&sliceable](unsigned int threads) {
        M2DSliceStack stack;
        MOperatorCreateSliceStack op;
        op.sliceable = &sliceable;
        op.zAreaTypeInfo.Thickness = 10;
        op.SetTarget(&stack);
        op.threads = threads;
        std::vector<M2DSliceZArea> areas;
        Create2DSliceZAreaList(areas, 0, 1000, op.zAreaTypeInfo);
        EXPECT_GT(areas.size(), 20u);
        sliceable.failAt = areas[areas.size() / 2].z;
        try
        {
            op.Operate(nullptr);
            ADD_FAILURE() << "no exception on " << threads << " threads";
        }
        catch (std::runtime_error const& e)
        {
            EXPECT_STREQ(e.what(), "cut failed");
        }
        return Contours(stack);
    };
    std::vector<std::string> const one = run(1);
    ASSERT_GT(one.size(), 10u);
    EXPECT_EQ(one.back().find('\n'), std::string::npos) << "the failed slice is empty";
    EXPECT_TRUE(run(4) == one);
}

TEST(ParallelSlicingCancel, ACancelledRunKeepsTheSlicesBelowTheFirstOneNotCut)
{
    MStlBase torus;
    ASSERT_TRUE(
        TrevSDK::Triangles::Primitives::CreateTorus(torus, MMPoint3d<double>(30, 30, 5), 15, 5, 0.05));
    MSliceableStlBase whole(&torus, nullptr);
    std::vector<std::string> const one = SliceOn(whole, 1);

    // Cancelled at the start: nothing is cut.
    for (bool atStart : {true, false})
    {
        MSliceableStlBase sliceable(&torus, nullptr);
        M2DSliceStack stack;
        MOperatorCreateSliceStack op;
        op.sliceable = &sliceable;
        op.SetTarget(&stack);
        op.zAreaTypeInfo.Thickness = Mm(0.2);
        op.threads = 4;
        auto delegate = std::make_shared<SlicerTest::CancellingDelegate>(atStart);
        // Cancelled while the threads cut: each stops before its next z area.
        std::thread canceller;
        if (!atStart)
            canceller = std::thread([&delegate] { delegate->Cancel(); });
        try
        {
            op.Operate(delegate);
            if (canceller.joinable())
                canceller.join();
            // The threads may all have finished before the cancellation came: then every slice is there.
            EXPECT_FALSE(atStart);
            EXPECT_TRUE(Contours(stack) == one);
            continue;
        }
        catch (std::runtime_error const& e)
        {
            EXPECT_STREQ(e.what(), "Slicing aborted");
        }
        if (canceller.joinable())
            canceller.join();
        // The stack keeps its empty layers at the front, which a finished run removes.
        std::vector<std::string> kept = Contours(stack);
        while (!kept.empty() && kept.front().find('\n') == std::string::npos)
            kept.erase(kept.begin());
        if (atStart)
            EXPECT_TRUE(kept.empty());
        ASSERT_LE(kept.size(), one.size());
        for (std::size_t i = 0; i < kept.size(); ++i)
            EXPECT_TRUE(kept[i] == one[i]) << "layer " << i;
    }
}
} // namespace

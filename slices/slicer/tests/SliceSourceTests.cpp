// A sliceable read by index as a slice source.
#include "SlicerTestSupport.h"

#include "slices/slicer/Source2DSlicesFromSliceable.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using SlicerTest::RecordingSliceable;

namespace
{
// Sets the thickness and leaves the other fields at their defaults. The tests pass equal settings
// to the source and to Create2DSliceZAreaList, so the expected areas come from the same input.
M2DSliceZAreaTypeInfo Layers(std::int64_t thickness)
{
    M2DSliceZAreaTypeInfo info;
    info.Thickness = thickness;
    return info;
}

TEST(SliceSource, ZAreasAreFixedAtConstructionUntilRebuilt)
{
    RecordingSliceable sliceable;
    Source2DSlicesFromSliceable source(&sliceable, Layers(100));
    std::vector<M2DSliceZArea> expected;
    Create2DSliceZAreaList(expected, 0, 1000, Layers(100));
    ASSERT_EQ(source.GetNumSlices(), expected.size());
    // Keeps the loop below from passing on an empty or very short list.
    EXPECT_GT(source.GetNumSlices(), 5u);
    for (unsigned long i = 0; i < expected.size(); ++i)
        EXPECT_EQ(source.GetSliceZPosition(i), expected[i].z);

    // Index 5 is the upper z bound, raised here from 1000 to 2000. The source keeps its old list
    // until _CreateSliceAreas reads the extremes again.
    sliceable.extremes[5] = 2000;
    EXPECT_EQ(source.GetNumSlices(), expected.size());
    source._CreateSliceAreas();
    std::vector<M2DSliceZArea> taller;
    Create2DSliceZAreaList(taller, 0, 2000, Layers(100));
    EXPECT_EQ(source.GetNumSlices(), taller.size());
}

TEST(SliceSource, FixedAnswersAndTheCurrentXYArea)
{
    RecordingSliceable sliceable;
    auto const info = Layers(100);
    Source2DSlicesFromSliceable source(&sliceable, info);
    EXPECT_EQ(source.GetSliceThickness(), -1);
    EXPECT_TRUE(source.GetAllowsRandomAccess());
    EXPECT_EQ(source.GetSliceParameters(), nullptr);
    EXPECT_EQ(source.GetSliceIOParameters(), nullptr);
    // The cast selects the const overload through the interface; the next check needs both
    // overloads to return the same pointer.
    EXPECT_NE(static_cast<ISource2DSlices const&>(source).GetProperties(), nullptr);
    EXPECT_EQ(source.GetProperties(), static_cast<ISource2DSlices const&>(source).GetProperties());
    // Changed after construction on purpose: unlike the z areas, the XY area is read from the
    // sliceable at the call, so minX becomes -50 and maxY 700 without a rebuild.
    sliceable.extremes[0] = -50;
    sliceable.extremes[3] = 700;
    M2DSliceXYArea const xy = source.GetXYArea();
    EXPECT_EQ(xy.minX, -50);
    EXPECT_EQ(xy.maxX, 1000);
    EXPECT_EQ(xy.minY, 0);
    EXPECT_EQ(xy.maxY, 700);
}

TEST(SliceSource, StartPreparesWithOneEmptyStackAndStopCallsNothing)
{
    RecordingSliceable sliceable;
    Source2DSlicesFromSliceable source(&sliceable, Layers(100));
    source.StartGettingSlices();
    ASSERT_EQ(sliceable.calls, std::vector<std::string>{"begin:1"});
    source.StopGettingSlices();
    // The log still holds just the entry from the start, so stopping added no call.
    EXPECT_EQ(sliceable.calls.size(), 1u);
}

// Records what the stack-begin hook is given.
class BeginRecorder : public RecordingSliceable
{
public:
    // Mutable because the hook that fills it is const. The initial -1 differs from the expected
    // 100, so a hook that never ran fails the test.
    mutable std::int64_t seenThickness = -1;
    mutable std::size_t seenAreas = 0;

protected:
    void _OnCreateSliceStackBegin(ContextSliceStack& c) const override
    {
        seenThickness = c.zAreaTypeInfo.Thickness;
        seenAreas = c.zAreas != nullptr ? c.zAreas->size() : 0;
        // Forwarding keeps the base class's own recording of the call.
        RecordingSliceable::_OnCreateSliceStackBegin(c);
    }
};

TEST(SliceSource, StartHandsOverTheWholeZAreaListWithItsType)
{
    BeginRecorder sliceable;
    Source2DSlicesFromSliceable source(&sliceable, Layers(100));
    source.StartGettingSlices();
    EXPECT_EQ(sliceable.seenThickness, 100);
    EXPECT_EQ(sliceable.seenAreas, source.GetNumSlices());
}

TEST(SliceSource, EachRequestSlicesAnewIntoTheCallersSlice)
{
    RecordingSliceable sliceable;
    Source2DSlicesFromSliceable source(&sliceable, Layers(100));
    source.StartGettingSlices();
    M2DSlice slice;
    source.GetSlice(slice, 3);
    EXPECT_EQ(slice.GetBorder().GetNumContours(), 1u);
    EXPECT_EQ(slice.GetZArea().z, source.GetSliceZPosition(3));
    source.GetSlice(slice, 3); // not cleared in between: the appending sliceable doubles the content
    EXPECT_EQ(slice.GetBorder().GetNumContours(), 2u);
    // One entry per request, each with a single target: the source cuts one slice at a time.
    EXPECT_EQ(sliceable.targetCounts, (std::vector<std::size_t>{1, 1}));
    auto const fresh = static_cast<ISource2DSlices const&>(source).GetSlice(4);
    EXPECT_EQ(fresh->GetBorder().GetNumContours(), 1u);
    EXPECT_EQ(fresh->GetZArea().z, source.GetSliceZPosition(4));
    EXPECT_EQ(sliceable.calls.back(),
              "slice:" + std::to_string(source.GetSliceZPosition(4))); // cut at its own z
}

TEST(SliceSource, AnIndexBeyondTheZAreasIsAClearError)
{
    RecordingSliceable sliceable;
    Source2DSlicesFromSliceable source(&sliceable, Layers(100));
    M2DSlice slice;
    // Valid indexes run from 0 to n - 1, so n is the first one refused.
    unsigned long const n = source.GetNumSlices();
    EXPECT_THROW(source.GetSlice(slice, n), std::out_of_range);
    EXPECT_THROW(source.GetSliceZPosition(n), std::out_of_range);
    // The refused request threw before adding anything to the caller's slice.
    EXPECT_EQ(slice.GetBorder().GetNumContours(), 0u);
    // A bare nullptr would fit both the raw and the shared pointer constructor; the cast picks the
    // raw one.
    EXPECT_THROW(Source2DSlicesFromSliceable(static_cast<ISliceable const*>(nullptr), Layers(100)),
                 std::invalid_argument);
}

TEST(SliceSource, SharedConstructorKeepsTheSliceableAlive)
{
    auto sliceable = std::make_shared<RecordingSliceable>();
    std::weak_ptr<RecordingSliceable> watch = sliceable;
    auto source = std::make_unique<Source2DSlicesFromSliceable>(std::shared_ptr<ISliceable const>(sliceable), Layers(250));
    // Leaves the source holding the last owning reference, as the weak pointer does not keep the
    // object alive.
    sliceable.reset();
    ASSERT_FALSE(watch.expired());
    M2DSlice slice;
    // Cuts without a prior StartGettingSlices, which shows the sliceable is still usable.
    source->GetSlice(slice, 0);
    EXPECT_EQ(slice.GetBorder().GetNumContours(), 1u);
    source.reset();
    EXPECT_TRUE(watch.expired());
}
} // namespace

#include "SliceablesTestSupport.h"

#include "am/sliceablesqrx/ITrevAMSliceable.h"
#include "am/sliceablesqrx/SliceableSupport.h"

#include <gtest/gtest.h>

using namespace TrevAM;

namespace
{

class MarkerSupport : public ISliceableSupport
{
public:
    using ISliceableSupport::ISliceableSupport;

protected:
    void _OnGetExtremes(std::int64_t& a, std::int64_t& b, std::int64_t& c, std::int64_t& d, std::int64_t& e,
                        std::int64_t& f) const override
    {
        a = b = c = d = e = f = 0;
    }
    bool _OnSliceContext(ContextSlice&) const override { return true; }
};

class RecordingFactory : public IFactorySliceableSupport
{
public:
    std::shared_ptr<ISliceableSupport> Create(MStlBase const* m, MMTransform const* t,
                                              ITrevAMSliceable::Options const& o) override
    {
        mesh = m;
        transform = t;
        made = std::make_shared<MarkerSupport>(o);
        return made;
    }
    MStlBase const* mesh = nullptr;
    MMTransform const* transform = nullptr;
    std::shared_ptr<ISliceableSupport> made;
};

} // namespace

TEST(SliceableOptions, DefaultsAtTenThousandUnitsPerMillimetre)
{
    ITrevAMSliceable::Options const o;
    EXPECT_FALSE(o.triangles.toContours);
    EXPECT_EQ(o.triangles.distance, 100);
    EXPECT_TRUE(o.graphs.toPoints);
    EXPECT_EQ(o.graphs.graphToContours.thicknessMinimum, -1);
    EXPECT_EQ(o.graphs.graphToContours.tolerance, -1);
    EXPECT_EQ(o.graphs.graphToContours.toleranceMinimal, -1);
    EXPECT_FALSE(o.composedParts.perComponent);
    EXPECT_TRUE(o.supports.flag1);
    EXPECT_TRUE(o.supports.flag2);
    EXPECT_FALSE(o.supports.flag3);
    EXPECT_EQ(o.textures.sliceZoneWidth, -1);
    EXPECT_EQ(o.textures.maxError, -1);
    EXPECT_FALSE(o.labels.ignore || o.labels.labelsOnly || o.labels.skipEngraved || o.labels.skipRaised ||
                 o.labels.skipSolid);
    EXPECT_TRUE(ITrevAMSliceable::Options(true).composedParts.perComponent);
}

TEST(SliceableOptions, OnlyPositiveThickEdgeValuesReachTheMeshSlicer)
{
    ITrevAMSliceable::Options o;
    o.triangles.toContours = true;
    o.triangles.distance = 55;
    o.graphs.toPoints = false;
    o.graphs.graphToContours = {-1, 0, 7};
    StlBaseSliceOptions out;
    out.sliceGraphToPoints = true;
    out.notSolid = true;
    StlBaseSliceOptions::GraphToContours const before = out.graphToContours;
    ITrevAMSliceable(o).ExtractStlBaseOptions(out);
    EXPECT_TRUE(out.trianglesToContours);
    EXPECT_EQ(out.triangleDistance, 55);
    EXPECT_FALSE(out.sliceGraphToPoints);
    EXPECT_TRUE(out.notSolid);
    EXPECT_EQ(out.graphToContours.thicknessMinimum, before.thicknessMinimum);
    EXPECT_EQ(out.graphToContours.tolerance, before.tolerance);
    EXPECT_EQ(out.graphToContours.toleranceMinimal, 7);

    // 0 is not above 0; 1 is.
    o.graphs.graphToContours = {1, 0, -1};
    StlBaseSliceOptions one;
    ITrevAMSliceable(o).ExtractStlBaseOptions(one);
    EXPECT_EQ(one.graphToContours.thicknessMinimum, 1);
    o.graphs.graphToContours = {-1, -1, 1};
    ITrevAMSliceable(o).ExtractStlBaseOptions(one);
    EXPECT_EQ(one.graphToContours.toleranceMinimal, 1);
    o.graphs.graphToContours = {0, 1, 0};
    StlBaseSliceOptions edge;
    ITrevAMSliceable(o).ExtractStlBaseOptions(edge);
    EXPECT_EQ(edge.graphToContours.thicknessMinimum, before.thicknessMinimum);
    EXPECT_EQ(edge.graphToContours.tolerance, 1);
    EXPECT_EQ(edge.graphToContours.toleranceMinimal, before.toleranceMinimal);
}

TEST(SliceableSupportFactory, EmptyWithoutAFactoryAndTheFactorysResultWithOne)
{
    MStlBase mesh;
    MMTransformMatrix const transform = SliceablesTest::Moved(1, 2, 3);
    ITrevAMSliceable::Options options;
    options.supports.flag3 = true;
    EXPECT_EQ(CreateSliceableSupport(&mesh, &transform, options), nullptr);

    auto factory = std::make_shared<RecordingFactory>();
    SetFactorySliceableSupport(factory);
    EXPECT_EQ(GetInstanceSliceableSupport(), factory);
    std::shared_ptr<ISliceableSupport> made = CreateSliceableSupport(&mesh, &transform, options);
    SetFactorySliceableSupport(nullptr);

    EXPECT_EQ(made, factory->made);
    EXPECT_EQ(factory->mesh, &mesh);
    EXPECT_EQ(factory->transform, &transform);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->options.supports.flag3);
    EXPECT_EQ(CreateSliceableSupport(&mesh, &transform, options), nullptr);
}

TEST(SliceableContext, NormalisingWithoutTargetsAndCurrentSliceLeavesBothEmpty)
{
    ISliceable::ContextSlice context;
    context.Align();
    EXPECT_TRUE(context.targets.empty());
    EXPECT_EQ(context.target, nullptr);
}

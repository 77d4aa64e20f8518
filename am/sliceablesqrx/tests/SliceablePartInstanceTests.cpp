#include "LabelBoxesSupport.h"
#include "SliceablesTestSupport.h"

#include "am/assemblies/AssemblyComponent.h"
#include "am/assemblies/AssemblyStlDependency.h"
#include "am/assemblies/Labels.h"

#include "am/common/objects/IDCard.h"
#include "am/common/objects/Modules.h"
#include "am/common/objects/PropertyNames.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/qrxdatabase/UniquePartSliceDataCache.h"
#include "am/sliceablesqrx/SliceablePartInstance.h"
#include "am/sliceablesqrx/SliceableSupport.h"
#include "am/sliceablesqrx/SliceableUniquePart.h"
#include "slices/slicedata/M2DSliceContour.h"
#include "slices/slicedata/M2DSliceTypeEditing.h"
#include "slices/slicedata/SliceDataCaching.h"

#include <gtest/gtest.h>

#include <optional>

using namespace TrevAM;
using namespace SliceablesTest;

namespace
{

class PartInstanceSlicing : public testing::Test
{
protected:
    void SetUp() override
    {
        AddBox(*part->GetStl(), 0, 0, 0, 1000, 1000, 10000);
        instance = platform.AddPartInstance(part);
    }

    std::shared_ptr<UniquePart> part = std::make_shared<UniquePart>();
    Platform platform;
    PartInstance* instance = nullptr;
};

// The model-index property of the instance and what the target stacks and the geometry carry.
struct ModelIndexRow
{
    std::optional<long> property; // the instance's "ModelIndex", none when absent
    long expected;
};

class PartInstanceModelIndex : public PartInstanceSlicing, public testing::WithParamInterface<ModelIndexRow>
{
};

// Writes one square into the target it is given, so that the part's second target is visible.
class SquareSupport : public ISliceableSupport
{
public:
    using ISliceableSupport::ISliceableSupport;
    mutable int begun = 0;

protected:
    void _OnGetExtremes(std::int64_t& a, std::int64_t& b, std::int64_t& c, std::int64_t& d, std::int64_t& e,
                        std::int64_t& f) const override
    {
        a = -500, b = 100, c = 0, d = 100, e = 0, f = 20000;
    }
    void _OnCreateSliceStackBegin(ContextSliceStack& context) const override
    {
        ++begun;
        context.errors.push_back("support begun");
    }
    bool _OnSliceContext(ContextSlice& context) const override
    {
        M2DSliceContour* q = context.target->GetBorderUpdate()->AddNewContour();
        q->AppendPoint(-500, 0);
        q->AppendPoint(-400, 0);
        q->AppendPoint(-400, 100);
        context.errors.push_back("support sliced");
        return true;
    }
};

class SquareFactory : public IFactorySliceableSupport
{
public:
    std::shared_ptr<ISliceableSupport> Create(MStlBase const*, MMTransform const*,
                                              ITrevAMSliceable::Options const& o) override
    {
        made = std::make_shared<SquareSupport>(o);
        return made;
    }
    std::shared_ptr<SquareSupport> made;
};

} // namespace

TEST_P(PartInstanceModelIndex, EveryTargetStackAndTheGeometryCarryIt)
{
    if (GetParam().property)
        instance->GetQRXProperties()->SetProperty<long>(PropertyNames::Slicing::ModelIndex,
                                                        *GetParam().property);
    SliceablePartInstance const sliceable(instance, ITrevAMSliceable::Options());
    M2DSliceStack first, second;
    ASSERT_TRUE(Slice(sliceable, {&first, &second}));

    std::string const guid = instance->GetIDCard()->GetGlobalID().GetString(true);
    for (M2DSliceStack* stack : {&first, &second})
    {
        long const* index = stack->GetProperties()->GetProperty<long>(PropertyNames::SliceStack::ModelIndex);
        ASSERT_NE(index, nullptr);
        EXPECT_EQ(*index, GetParam().expected);
        std::string const* text =
            stack->GetProperties()->GetProperty<std::string>(PropertyNames::SliceStack::GuidPartInstance);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(*text, guid);
    }
    ASSERT_EQ(first.GetSize(), 10u);
    M2DSlice const& slice = *first.GetSlice(5);
    ASSERT_EQ(NumContours(slice), 1u);
    M2DSliceVectorTypeInfo info;
    ASSERT_TRUE(M2DSliceUtilities::GetType(slice.GetBorder(), info));
    EXPECT_EQ(info.GetIndex(e2DSliceVectorTypeIndexModel), GetParam().expected);
    EXPECT_EQ(info.GetTypeID(), static_cast<std::int32_t>(e2DSliceVectorTypeBorder));
}

TEST_F(PartInstanceSlicing, ASetModelIndexReachesTheStacksAndTheGeometry)
{
    SliceablePartInstance sliceable(instance, ITrevAMSliceable::Options());
    sliceable.SetModelIndex(4);
    EXPECT_EQ(sliceable.GetModelIndex(), 4);
    M2DSliceStack stack;
    ASSERT_TRUE(Slice(sliceable, {&stack}));
    long const* index = stack.GetProperties()->GetProperty<long>(PropertyNames::SliceStack::ModelIndex);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(*index, 4);
    ASSERT_EQ(stack.GetSize(), 10u);
    M2DSliceVectorTypeInfo info;
    ASSERT_TRUE(M2DSliceUtilities::GetType(stack.GetSlice(5)->GetBorder(), info));
    EXPECT_EQ(info.GetIndex(e2DSliceVectorTypeIndexModel), 4);

    // Also when a slice is asked for directly, without a stack begun.
    SliceablePartInstance direct(instance, ITrevAMSliceable::Options());
    direct.SetModelIndex(6);
    DirectSlice one(5500);
    ASSERT_TRUE(direct.SliceContext(one.context));
    M2DSliceVectorTypeInfo directInfo;
    ASSERT_TRUE(M2DSliceUtilities::GetType(one.slice.GetBorder(), directInfo));
    EXPECT_EQ(directInfo.GetIndex(e2DSliceVectorTypeIndexModel), 6);
}

// Switches modules on for one test and back to what they were.
struct ModulesOn
{
    explicit ModulesOn(std::initializer_list<eModule> modules)
    {
        for (eModule module : modules)
        {
            before.emplace_back(module, Modules::GetModules().GetInfo(module).enabled);
            EnableModule(module, true);
        }
    }
    ~ModulesOn()
    {
        for (auto const& [module, enabled] : before)
            EnableModule(module, enabled);
    }
    std::vector<std::pair<eModule, bool>> before;
};

TEST_F(PartInstanceSlicing, LabelTextsTakeTheirTagsFromTheInstancesDictionary)
{
    ModulesOn const modules{eModule::Base, eModule::Labels};
    LabelGuard labels;
    Label* label = AssemblyStlDependency::GetInstance(part->GetStl(), true)
                       ->GetMainComponentUpdate()
                       .GetLabelsUpdate()
                       .AddLabel(nullptr);
    label->GetParametersUpdate().m_template = "%%Serial%%";
    label->GetParametersUpdate().m_mode3D = LabelParameters::Raised;
    PersistentProperties dictionary;
    dictionary.SetProperty<std::string>("Serial", "9");
    instance->GetQRXProperties()->SetProperty(PropertyNames::LabelDictionary, dictionary);
    SliceablePartInstance const sliceable(instance, ITrevAMSliceable::Options());
    EXPECT_EQ(Extremes(sliceable)[1], 10009) << "the raised label of the text 9 lies from x 9 to 10009";
    M2DSliceStack stack;
    ASSERT_TRUE(Slice(sliceable, {&stack}));
    PersistentProperties const* resolved =
        stack.GetProperties()->GetProperty<PersistentProperties>(PropertyNames::ResolvedLabels);
    ASSERT_NE(resolved, nullptr);
    ASSERT_NE(resolved->GetProperty<std::string>(PropertyNames::ResolvedLabel), nullptr);
    EXPECT_EQ(*resolved->GetProperty<std::string>(PropertyNames::ResolvedLabel), "9");
}

INSTANTIATE_TEST_SUITE_P(Cases, PartInstanceModelIndex,
                         testing::Values(ModelIndexRow{std::nullopt, 0}, // no property: 0
                                         ModelIndexRow{7, 7}));          // the property's value

TEST_F(PartInstanceSlicing, TwoTargetsOfAPlainMeshFillOnlyTheFirst)
{
    SliceablePartInstance const sliceable(instance, ITrevAMSliceable::Options());
    EXPECT_EQ(sliceable.GetNumPreferredTargets(), 1u);
    M2DSliceStack first, second;
    ASSERT_TRUE(Slice(sliceable, {&first, &second}));
    ASSERT_EQ(first.GetSize(), 10u);
    for (unsigned long i = 0; i < first.GetSize(); ++i)
        EXPECT_EQ(NumContours(*first.GetSlice(i)), 1u) << i;
    // Only empty slices went into the second stack; the operator trims them.
    EXPECT_EQ(second.GetSize(), 0u);
}

TEST_F(PartInstanceSlicing, APendingTransformationComesBeforeThePlacement)
{
    MMTransformMatrix scale;
    scale.MakeScale3D(2, 1, 1);
    part->SetTransformation(scale);
    instance->SetPosition(Moved(5000, 0, 0));
    SliceablePartInstance const sliceable(instance, ITrevAMSliceable::Options());
    Box const box = Extremes(sliceable);
    EXPECT_EQ(box[0], 5000);
    EXPECT_EQ(box[1], 7000);
    EXPECT_EQ(box[5], 10000);
}

TEST_F(PartInstanceSlicing, ASecondRunIsServedFromTheActivatedCache)
{
    part->GetCachedSliceData(true)->ActivateSliceCaching(true);
    instance->SetPosition(Moved(3000, 0, 0));
    SliceablePartInstance const sliceable(instance, ITrevAMSliceable::Options());
    M2DSliceStack first;
    ASSERT_TRUE(Slice(sliceable, {&first}));

    UniquePartSliceDataCache* cache = part->GetCachedSliceData(false);
    ASSERT_EQ(cache->GetSize(), 1u);
    M2DSliceStack* cached = cache->GetAllCachedStacks()[0]->GetStack();
    ASSERT_NE(cached, nullptr);
    ASSERT_GE(cached->GetSize(), first.GetSize());
    // A mark in the cached first slice shows up only when the cache answers.
    M2DSlice* firstCached = cached->GetSliceAtPosition(first.GetSlice(0)->GetZArea().z);
    ASSERT_NE(firstCached, nullptr);
    M2DSliceContour* mark = firstCached->GetBorderUpdate()->AddNewContour();
    mark->AppendPoint(0, 0);
    mark->AppendPoint(10, 0);
    mark->AppendPoint(10, 10);

    SliceablePartInstance const again(instance, ITrevAMSliceable::Options());
    M2DSliceStack second;
    ASSERT_TRUE(Slice(again, {&second}));
    ASSERT_EQ(second.GetSize(), first.GetSize());
    EXPECT_EQ(NumContours(*second.GetSlice(0)), 2u);
    EXPECT_EQ(NumContours(*second.GetSlice(1)), 1u);
    EXPECT_EQ(second.GetSlice(1)->GetXYArea().minX, 3000);
    EXPECT_EQ(first.GetSlice(1)->GetXYArea().minX, 3000);
    EXPECT_EQ(cache->GetSize(), 1u);
}

// A cache that refuses the key (slice caching not switched on) is neither filled nor asked.
TEST_F(PartInstanceSlicing, ACacheNotSwitchedOnStaysEmpty)
{
    UniquePartSliceDataCache* cache = part->GetCachedSliceData(true);
    SliceablePartInstance const sliceable(instance, ITrevAMSliceable::Options());
    M2DSliceStack stack;
    ASSERT_TRUE(Slice(sliceable, {&stack}));
    EXPECT_EQ(stack.GetSize(), 10u);
    EXPECT_EQ(cache->GetSize(), 0u);
}

TEST_F(PartInstanceSlicing, PlacementsOfAPartWithAPendingTransformationDoNotShareCachedSlices)
{
    MMTransformMatrix scale;
    scale.MakeScale3D(2, 1, 1);
    part->SetTransformation(scale);
    part->GetCachedSliceData(true)->ActivateSliceCaching(true);
    PartInstance* other = platform.AddPartInstance(part);
    other->SetPosition(Moved(8000, 0, 0));
    M2DSliceStack first, second;
    ASSERT_TRUE(Slice(SliceablePartInstance(instance, ITrevAMSliceable::Options()), {&first}));
    ASSERT_TRUE(Slice(SliceablePartInstance(other, ITrevAMSliceable::Options()), {&second}));
    ASSERT_EQ(second.GetSize(), 10u);
    EXPECT_EQ(first.GetSlice(5)->GetXYArea().minX, 0);
    EXPECT_EQ(first.GetSlice(5)->GetXYArea().maxX, 2000);
    EXPECT_EQ(second.GetSlice(5)->GetXYArea().minX, 8000);
    EXPECT_EQ(second.GetSlice(5)->GetXYArea().maxX, 10000);
}

TEST_F(PartInstanceSlicing, AnOpenContourOfASolidMeshReachesTheCaller)
{
    auto open = std::make_shared<UniquePart>();
    AddBox(*open->GetStl(), 0, 0, 0, 1000, 1000, 10000, true);
    open->GetCachedSliceData(true)->ActivateSliceCaching(true);
    PartInstance* openInstance = platform.AddPartInstance(open);
    SliceablePartInstance const sliceable(openInstance, ITrevAMSliceable::Options());
    for (int run = 0; run < 2; ++run)
    {
        DirectSlice direct(5000);
        sliceable.SliceContext(direct.context);
        ASSERT_EQ(direct.context.errors.size(), 1u) << run;
        EXPECT_EQ(direct.context.errors[0], "Unexpected open contour detected.");
    }
}

TEST_F(PartInstanceSlicing, SupportsFillTheirOwnTargetAndReportThroughTheCaller)
{
    auto factory = std::make_shared<SquareFactory>();
    SetFactorySliceableSupport(factory);
    SliceableUniquePart const sliceable(part.get(), nullptr, ITrevAMSliceable::Options());
    SetFactorySliceableSupport(nullptr);
    ASSERT_NE(factory->made, nullptr);
    EXPECT_EQ(sliceable.GetNumPreferredTargets(), 2u);
    Box const box = Extremes(sliceable);
    EXPECT_EQ(box[0], -500);
    EXPECT_EQ(box[1], 1000);
    EXPECT_EQ(box[5], 20000);

    M2DSliceStack meshStack, supportStack;
    ISliceable::ContextSliceStack stackContext;
    stackContext.targets = {&meshStack, &supportStack};
    sliceable.CreateSliceStackBegin(stackContext);
    EXPECT_EQ(factory->made->begun, 1);
    EXPECT_EQ(stackContext.errors, std::vector<std::string>{"support begun"});

    M2DSlice meshSlice{M2DSliceZArea(5000)}, supportSlice{M2DSliceZArea(5000)};
    ISliceable::ContextSlice context;
    context.targets = {&meshSlice, &supportSlice};
    context.zArea = M2DSliceZArea(5000);
    EXPECT_TRUE(sliceable.SliceContext(context));
    EXPECT_EQ(NumContours(meshSlice), 1u);
    EXPECT_EQ(NumContours(supportSlice), 1u);
    EXPECT_EQ(context.errors, std::vector<std::string>{"support sliced"});
}

// The mesh is begun on its own targets only: an assembly spread per component numbers its two stacks, and
// the support's stack after them names no component.
TEST_F(PartInstanceSlicing, TheMeshIsBegunOnItsOwnTargetsOnly)
{
    AssemblyComponent* sub =
        AssemblyStlDependency::GetInstance(part->GetStl(), true)->AddComponent(SubComponentGeneric);
    AddBox(*sub->GetShapeUpdate().GetStl(), 2000, 0, 0, 3000, 1000, 10000);
    auto factory = std::make_shared<SquareFactory>();
    SetFactorySliceableSupport(factory);
    SliceableUniquePart const sliceable(part.get(), nullptr, ITrevAMSliceable::Options(true));
    SetFactorySliceableSupport(nullptr);
    ASSERT_EQ(sliceable.GetNumPreferredTargets(), 3u);
    M2DSliceStack stacks[3];
    ISliceable::ContextSliceStack stackContext;
    stackContext.targets = {&stacks[0], &stacks[1], &stacks[2]};
    sliceable.CreateSliceStackBegin(stackContext);
    for (long i = 0; i < 2; ++i)
    {
        long const* index =
            stacks[i].GetProperties()->GetProperty<long>(PropertyNames::SliceStack::ComponentIndex);
        ASSERT_NE(index, nullptr) << i;
        EXPECT_EQ(*index, i);
    }
    EXPECT_EQ(stacks[2].GetProperties()->GetProperty<long>(PropertyNames::SliceStack::ComponentIndex),
              nullptr);
    sliceable.CreateSliceStackEnd(stackContext);
}

// Options changed after the inner sliceables were made reach them at the next hook: labels only, asked for
// late, leaves the plain mesh unsliced.
TEST_F(PartInstanceSlicing, OptionsChangedLaterReachTheMesh)
{
    SliceablePartInstance sliceable(instance, ITrevAMSliceable::Options());
    EXPECT_EQ(Extremes(sliceable)[1], 1000);
    sliceable.options.labels.labelsOnly = true;
    DirectSlice direct(5000);
    EXPECT_TRUE(sliceable.SliceContext(direct.context));
    EXPECT_TRUE(direct.slice.IsEmpty());
}

// With one target stack where the part prefers two, mesh and support are both begun on it and both
// slice into its one slice.
TEST_F(PartInstanceSlicing, OneTargetTakesTheMeshAndTheSupportTogether)
{
    auto factory = std::make_shared<SquareFactory>();
    SetFactorySliceableSupport(factory);
    SliceableUniquePart const sliceable(part.get(), nullptr, ITrevAMSliceable::Options());
    SetFactorySliceableSupport(nullptr);
    ASSERT_NE(factory->made, nullptr);
    ASSERT_EQ(sliceable.GetNumPreferredTargets(), 2u);

    M2DSliceStack stack;
    ISliceable::ContextSliceStack stackContext;
    stackContext.targets = {&stack};
    sliceable.CreateSliceStackBegin(stackContext);
    EXPECT_EQ(factory->made->begun, 1);

    DirectSlice direct(5000);
    EXPECT_TRUE(sliceable.SliceContext(direct.context));
    EXPECT_EQ(NumContours(direct.slice), 2u);
    EXPECT_EQ(direct.context.errors, std::vector<std::string>{"support sliced"});
}

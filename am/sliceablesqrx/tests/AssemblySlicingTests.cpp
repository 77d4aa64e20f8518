/*
 * Checks the slicing of assemblies, labels, textures and volume structures against numbers worked
 * out by hand. The fixtures build parts from boxes at 10000 internal units per millimetre, so
 * areas, boxes and contour counts follow by plain arithmetic. Single slices go through
 * DirectSlice, while component numbers and stack properties are checked on whole stacks. Texture
 * pre-processing runs through a process-wide factory, which Textured replaces for as long as it
 * lives.
 */
#include "LabelBoxesSupport.h"
#include "SliceablesTestSupport.h"

#include "am/assemblies/Assembly.h"
#include "am/assemblies/AssemblyComponent.h"
#include "am/assemblies/AssemblyPreprocess.h"
#include "am/assemblies/AssemblyStlDependency.h"
#include "am/assemblies/AssemblyUtilities.h"
#include "am/assemblies/LabelUtilities.h"
#include "am/assemblies/SurfaceTextures.h"
#include "am/common/objects/PropertyNames.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/sliceablesqrx/SliceableAssembly.h"
#include "am/sliceablesqrx/SliceableAssemblyComponent.h"
#include "am/sliceablesqrx/SliceableAssemblyComponentInstance.h"
#include "am/sliceablesqrx/SliceableStl.h"
#include "am/sliceablesqrx/SliceableVolumeStructure.h"
#include "math/mathcore/MMTransform.h"
#include "triangles/data/attributes/MStlTexture.h"
#include "triangles/data/attributes/MStlTextureFactory.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace TrevAM;
using namespace SliceablesTest;
using Mode = AssemblyComponentBuildMode;

namespace
{
constexpr double MM2 = 1e8; // square internal units per square millimetre

// A part whose main component is a 10 mm cube at the origin.
struct Part
{
    // The assembly is created for the mesh, and SliceableStl finds it again from there. That is
    // why some tests start from part.assembly and others from part.mesh.
    Part()
    {
        AddBox(mesh, 0, 0, 0, 100000, 100000, 100000);
        assembly = AssemblyStlDependency::CreateInstance(&mesh);
    }
    // Coordinates are internal units. The box has the height of the main cube, so any cut through
    // the cube meets the sub-component too.
    AssemblyComponent* AddSub(long x0, long y0, long x1, long y1, Mode::eModeToMain mode)
    {
        AssemblyComponent* sub = assembly->AddComponent(SubComponentGeneric);
        AddBox(*sub->GetShapeUpdate().GetStl(), x0, y0, 0, x1, y1, 100000);
        sub->GetBuildModeUpdate().SetModeToMain(mode);
        return sub;
    }
    MStlBase mesh;
    AssemblyStlDependency* assembly = nullptr;
};

struct ModeCase
{
    char const* what;
    Mode::eModeToMain mode;
    double borderArea; // mm²
    double coreArea;   // mm² among the areas
};

class BuildModeTable : public testing::TestWithParam<ModeCase>
{
};

// The sub-component covers x 5 to 15 mm and y 2 to 8 mm: 60 mm², half of it inside the main cube.
TEST_P(BuildModeTable, CombinesTheSubComponentWithItsParent)
{
    ModeCase const& c = GetParam();
    Part part;
    part.AddSub(50000, 20000, 150000, 80000, c.mode);
    SliceableAssembly const sliceable(part.assembly, nullptr, ITrevAMSliceable::Options());
    // Half the height of the boxes, away from their top and bottom faces, where a cut could count
    // as inside or outside.
    DirectSlice direct(50000);
    ASSERT_TRUE(sliceable.SliceContext(direct.context));
    EXPECT_NEAR(EnclosedArea(direct.slice.GetBorder()) / MM2, c.borderArea, 0.04) << c.what;
    EXPECT_NEAR(EnclosedArea(direct.slice.GetAreas()) / MM2, c.coreArea, 0.04) << c.what;
}

// The main cube covers 100 mm², the sub-component 60, their overlap 30. Merged outlines count the
// overlap twice, 100 + 60 = 160; subtracting leaves 100 - 30 = 70, uniting 100 + 60 - 30 = 130,
// intersecting 30. The core area leaves the border at 100 and shows its whole 60 among the areas.
INSTANTIATE_TEST_SUITE_P(Modes, BuildModeTable,
                         testing::Values(ModeCase{"merge keeps both outlines", Mode::eMerge, 160, 0},
                                         ModeCase{"subtract cuts the overlap out", Mode::eSubtract, 70, 0},
                                         ModeCase{"unite joins the outlines", Mode::eUnite, 130, 0},
                                         ModeCase{"intersect keeps the overlap", Mode::eIntersect, 30, 0},
                                         ModeCase{"core area goes to the areas only", Mode::eCoreArea, 100,
                                                  60}));

TEST(SliceableAssembly, AnIntersectedAreaComponentKeepsOnlyWhatLiesInsideItsParent)
{
    // Merged, the sub-component keeps its whole 60 mm² (160 in all); built as an intersected area only the
    // 30 mm² inside the main cube are left of it.
    Part part;
    part.AddSub(50000, 20000, 150000, 80000, Mode::eMerge)
        ->GetBuildModeUpdate()
        .SetMode(Mode::IntersectedArea);
    SliceableAssembly const sliceable(part.assembly, nullptr, ITrevAMSliceable::Options());
    DirectSlice direct(50000);
    ASSERT_TRUE(sliceable.SliceContext(direct.context));
    // 100 for the cube plus the 30 inside it. Uniting would give 130 as well, so the number tells
    // this build mode from plain merging only.
    EXPECT_NEAR(EnclosedArea(direct.slice.GetBorder()) / MM2, 130, 0.04);
}

TEST(SliceableAssembly, ACoreComponentIsUnitedAndAlsoListedAmongTheAreas)
{
    Part part;
    AssemblyComponent* core = part.AddSub(50000, 20000, 150000, 80000, Mode::eUnite);
    // The mode to the main component stays eUnite; the property alone brings the additional
    // contour among the areas.
    core->GetQRXProperties()->SetProperty<bool>(ComponentPropertyNames::IsCore, true);
    SliceableAssembly const sliceable(part.assembly, nullptr, ITrevAMSliceable::Options());
    DirectSlice direct(50000);
    ASSERT_TRUE(sliceable.SliceContext(direct.context));
    EXPECT_NEAR(EnclosedArea(direct.slice.GetBorder()) / MM2, 130, 0.04);
    ASSERT_EQ(direct.slice.GetAreas().GetNumContours(), 1u);
    M2DSliceVectorTypeInfo const& info = direct.slice.GetAreas().GetFirstContour()->GetTypeInfo();
    // The contour among the areas is marked by its core index 0, while its assembly item index is
    // expected to be -1.
    EXPECT_EQ(info.GetIndex(e2DSliceVectorTypeIndexAssemblyItem), -1);
    EXPECT_EQ(info.GetIndex(e2DSliceVectorTypeIndexCore3D), 0);
}

TEST(SliceableAssembly, EveryShapeInstanceKeepsItsGeometryInAPlainContext)
{
    Part part;
    // The component already has one shape instance at the origin, so this adds a second. Together
    // they span x 0 to 300000, with a gap between 100000 and 200000, which gives two contours and
    // twice the area of the cube.
    part.assembly->GetMainComponentUpdate().GetShapeInstancesUpdate().AddShapeInstance()->Translate(200000, 0,
                                                                                                    0);
    SliceableAssembly const sliceable(part.assembly, nullptr, ITrevAMSliceable::Options());
    EXPECT_EQ(Extremes(sliceable), (Box{0, 300000, 0, 100000, 0, 100000}));
    DirectSlice direct(50000);
    ASSERT_TRUE(sliceable.SliceContext(direct.context));
    EXPECT_EQ(NumContours(direct.slice), 2u);
    EXPECT_NEAR(EnclosedArea(direct.slice.GetBorder()) / MM2, 200, 0.04);
}

// Sliced through a plain context, the first shape instance starts the slice afresh and the second is added:
// what the slice held before is gone.
TEST(SliceableAssemblyComponent, APlainContextHoldsOnlyTheShapeInstancesGeometry)
{
    Part part;
    part.assembly->GetMainComponentUpdate().GetShapeInstancesUpdate().AddShapeInstance()->Translate(200000, 0,
                                                                                                    0);
    SliceableAssemblyComponent const sliceable(&part.assembly->GetMainComponent(), nullptr,
                                               ITrevAMSliceable::Options());
    DirectSlice direct(50000);
    // The triangle lies at x 900000, far from both cubes, so a leftover would show in the contour
    // count and in the box.
    M2DSliceContour* held = direct.slice.GetBorderUpdate()->AddNewContour();
    for (auto [x, y] : {std::pair{900000, 0}, std::pair{900000, 10000}, std::pair{910000, 10000}})
        held->AppendPoint(x, y);
    held->SetClosed(true);
    ASSERT_TRUE(sliceable.SliceContext(direct.context));
    EXPECT_EQ(NumContours(direct.slice), 2u);
    EXPECT_EQ(BorderBox(direct.slice), (std::array<std::int64_t, 4>{0, 300000, 0, 100000}));
}

// Each shape instance's geometry is moved by the component sliceable's transform first and by the shape
// instance's position after it: a cube at 0 to 10 mm, stretched twice in x, then placed 20 mm further.
TEST(SliceableAssemblyComponent, TheTransformComesBeforeTheShapeInstancesPosition)
{
    Part part;
    part.assembly->GetMainComponentUpdate().GetShapeInstancesUpdate().AddShapeInstance()->Translate(200000, 0,
                                                                                                    0);
    MMTransformMatrix stretch;
    stretch.MakeScale3D(2, 1, 1);
    SliceableAssemblyComponent const sliceable(&part.assembly->GetMainComponent(), &stretch,
                                               ITrevAMSliceable::Options());
    // The stretched cube spans 0 to 200000, and its second instance 200000 to 400000. In the other
    // order the shift would be stretched as well and the box would end at 600000.
    EXPECT_EQ(Extremes(sliceable), (Box{0, 400000, 0, 100000, 0, 100000}));
}

TEST(SliceableAssembly, DestroyedComponentSlicersAreMadeAgainFromTheAssemblyAsItIsNow)
{
    Part part;
    SliceableAssembly sliceable(part.assembly, nullptr, ITrevAMSliceable::Options());
    EXPECT_EQ(Extremes(sliceable), (Box{0, 100000, 0, 100000, 0, 100000}));
    part.AddSub(150000, 0, 250000, 100000, Mode::eUnite);
    // The first extremes call made the component slicers, and those do not notice the new
    // sub-component. Code that changes an assembly has to destroy them before it asks again.
    EXPECT_EQ(Extremes(sliceable), (Box{0, 100000, 0, 100000, 0, 100000})) << "kept until destroyed";
    sliceable._DestroyComponentSlicers();
    EXPECT_EQ(Extremes(sliceable), (Box{0, 250000, 0, 100000, 0, 100000}));

    // The same for a list of sub-components.
    Part listed;
    MStlBase first, second;
    AddBox(first, 0, 0, 0, 50000, 50000, 100000);
    AddBox(second, 0, 0, 0, 70000, 50000, 100000);
    AssemblyComponent* sub = listed.AddSub(0, 0, 10000, 10000, Mode::eUnite);
    // Replaces the box that AddSub made, so the list's largest x comes from this mesh: 50000 now,
    // 70000 once the second mesh is set and the slicers are made again.
    sub->GetShapeUpdate().SetStl(&first, false);
    SliceableSubComponents list(&listed.assembly->GetMainComponent().GetSubComponents(), nullptr,
                                ITrevAMSliceable::Options());
    EXPECT_EQ(Extremes(list)[1], 50000);
    sub->GetShapeUpdate().SetStl(&second, false);
    list._DestroyComponentSlicers();
    EXPECT_EQ(Extremes(list)[1], 70000);
}

TEST(SliceableAssembly, PerComponentEachComponentFillsItsOwnStack)
{
    Part part;
    part.AddSub(200000, 0, 300000, 100000, Mode::eMerge);
    part.AddSub(400000, 0, 500000, 100000, Mode::eMerge);
    MStlBase& mesh = part.mesh;
    // The true argument spreads the result over one target per component: the main component and
    // two sub-components make three.
    SliceableStl const sliceable(&mesh, nullptr, ITrevAMSliceable::Options(true));
    ASSERT_EQ(sliceable.GetNumPreferredTargets(), 3u);
    M2DSliceStack stacks[3];
    ASSERT_TRUE(Slice(sliceable, {&stacks[0], &stacks[1], &stacks[2]}, 10000));
    std::vector<AssemblyComponent const*> components;
    // The list's order is expected to be that of the stacks, since the test compares the two index
    // by index.
    AssemblyUtilities::GetAllComponents(*part.assembly, components);
    for (long i = 0; i < 3; ++i)
    {
        PersistentProperties const* properties = stacks[i].GetProperties();
        ASSERT_NE(properties->GetProperty<long>(PropertyNames::SliceStack::ComponentIndex), nullptr);
        EXPECT_EQ(*properties->GetProperty<long>(PropertyNames::SliceStack::ComponentIndex), i);
        ASSERT_NE(properties->GetProperty<std::string>(PropertyNames::SliceStack::GuidAssemblyComponent),
                  nullptr);
        EXPECT_EQ(*properties->GetProperty<std::string>(PropertyNames::SliceStack::GuidAssemblyComponent),
                  components[i]->GetGuid());
        ASSERT_GE(stacks[i].GetSize(), 5u);
        M2DSlice const& middle = *stacks[i].GetSlice(5);
        ASSERT_EQ(NumContours(middle), 1u) << "stack " << i;
        // The boxes start at 0, 200000 and 400000, so the left edge shows that each stack got its
        // own component and no other.
        EXPECT_EQ(BorderBox(middle)[0], 200000 * i) << "stack " << i;
    }
    // The numbers were the run's: the components hold none afterwards.
    for (AssemblyComponent const* component : components)
        EXPECT_EQ(component->GetQRXProperties()->GetProperty<long>(PropertyNames::SliceStack::ComponentIndex),
                  nullptr);
}

TEST(SliceableAssembly, IndicesTheComponentsCarriedSurviveTheRun)
{
    Part part;
    part.AddSub(200000, 0, 300000, 100000, Mode::eMerge);
    std::vector<AssemblyComponent*> components;
    AssemblyUtilities::GetAllComponents(*part.assembly, components);
    // The components carry 5 and 6 before the run. Starting away from 0 makes it visible if a run
    // puts its own numbers in their place.
    long next = 5;
    for (AssemblyComponent* component : components)
        component->GetQRXProperties()->SetProperty<long>(PropertyNames::SliceStack::ComponentIndex, next++);
    SliceableStl const sliceable(&part.mesh, nullptr, ITrevAMSliceable::Options());
    // The second run would show it if the first had removed or changed the carried numbers.
    for (int run = 0; run < 2; ++run)
    {
        M2DSliceStack stack;
        ASSERT_TRUE(Slice(sliceable, {&stack}, 10000));
        M2DSliceContour const* first = stack.GetSlice(5)->GetBorder().GetFirstContour();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexAssemblyItem), 5) << "run " << run;
        // Not spread over stacks per component: the stack names no component.
        EXPECT_EQ(stack.GetProperties()->GetProperty<long>(PropertyNames::SliceStack::ComponentIndex),
                  nullptr);
        EXPECT_EQ(
            stack.GetProperties()->GetProperty<std::string>(PropertyNames::SliceStack::GuidAssemblyComponent),
            nullptr);
    }
    next = 5;
    for (AssemblyComponent const* component : components)
    {
        long const* index =
            component->GetQRXProperties()->GetProperty<long>(PropertyNames::SliceStack::ComponentIndex);
        ASSERT_NE(index, nullptr);
        EXPECT_EQ(*index, next++);
    }
}

// These components carry no index, so the run numbers them itself: 0 for the main component and 1
// for the sub-component. The second contour must show 1 in both runs; numbers left over or counted
// on from the first run would change it.
TEST(SliceableAssembly, NumbersSetForARunAreRemovedAndSetAgainTheSameWay)
{
    Part part;
    part.AddSub(200000, 0, 300000, 100000, Mode::eMerge);
    SliceableStl const sliceable(&part.mesh, nullptr, ITrevAMSliceable::Options());
    for (int run = 0; run < 2; ++run)
    {
        M2DSliceStack stack;
        ASSERT_TRUE(Slice(sliceable, {&stack}, 10000));
        M2DSliceContour const* second = stack.GetSlice(5)->GetBorder().GetFirstContour()->GetNextContour();
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexAssemblyItem), 1) << "run " << run;
    }
}

// With nothing to slice the hook still reports success, and the target stays as empty as it was.
TEST(SliceableSubComponents, AnEmptyListGivesTheEmptyBoxAndLeavesTheParent)
{
    Part part;
    SliceableSubComponents const sliceable(&part.assembly->GetMainComponent().GetSubComponents(), nullptr,
                                           ITrevAMSliceable::Options());
    EXPECT_EQ(Extremes(sliceable), EmptyBox());
    DirectSlice direct(50000);
    EXPECT_TRUE(sliceable.SliceContext(direct.context));
    EXPECT_TRUE(direct.slice.IsEmpty());
}

Label* AddLabel(AssemblyComponent& component, long x, LabelParameters::eMode3D mode)
{
    Label* label = component.GetLabelsUpdate().AddLabel(nullptr);
    // The label's x position is handed over as its template text, so the number in the text
    // decides where its box lies. The same text comes back as the resolved label, as the stack
    // test below checks.
    label->GetParametersUpdate().m_template = std::to_string(x);
    label->GetParametersUpdate().m_mode3D = mode;
    return label;
}

struct LabelCase
{
    char const* what;
    LabelParameters::eMode3D mode;
    long x;            // label box from x to x + 1 mm
    std::int64_t xMax; // of the extremes
    double area;       // mm² of the border
};

class LabelTable : public testing::TestWithParam<LabelCase>
{
};

TEST_P(LabelTable, CombinesByRelief)
{
    LabelGuard labels;
    LabelCase const& c = GetParam();
    Part part;
    AddLabel(part.assembly->GetMainComponentUpdate(), c.x, c.mode);
    SliceableAssembly const sliceable(part.assembly, nullptr, ITrevAMSliceable::Options());
    // Index 1 is the largest x. The label boxes never start left of the cube, so this one value
    // tells whether a label widened the part.
    EXPECT_EQ(Extremes(sliceable)[1], c.xMax) << c.what;
    DirectSlice direct(50000);
    ASSERT_TRUE(sliceable.SliceContext(direct.context));
    EXPECT_NEAR(EnclosedArea(direct.slice.GetBorder()) / MM2, c.area, 0.04) << c.what;
}

// A label box covers 1 by 10 mm, so 10 mm². Raised at x 100000 it adds to the cube's 100 and moves
// the edge to 110000; engraved at 20000 it leaves 90; engraved at 120000 it meets nothing. The
// solid one at 120000 adds its 10 without touching the cube.
INSTANTIATE_TEST_SUITE_P(
    Reliefs, LabelTable,
    testing::Values(
        LabelCase{"raised outside enlarges", LabelParameters::Raised, 100000, 110000, 110},
        LabelCase{"engraved inside cuts and does not enlarge", LabelParameters::Engraved, 20000, 100000, 90},
        LabelCase{"engraved outside does not enlarge", LabelParameters::Engraved, 120000, 100000, 100},
        LabelCase{"solid beside is added apart", LabelParameters::Solid, 120000, 130000, 110}));

TEST(SliceableAssembly, ExtremesFollowTheSubComponentModesAndTheTextureMargin)
{
    Part subtracted;
    subtracted.AddSub(150000, 0, 250000, 100000, Mode::eSubtract);
    EXPECT_EQ(Extremes(SliceableAssembly(subtracted.assembly, nullptr, ITrevAMSliceable::Options())),
              (Box{0, 100000, 0, 100000, 0, 100000}))
        << "a subtracted component does not widen";
    Part intersected;
    // The sub-component spans x 50000 to 250000 and the cube 0 to 100000, so 50000 to 100000 is
    // common to both.
    intersected.AddSub(50000, 0, 250000, 100000, Mode::eIntersect);
    EXPECT_EQ(Extremes(SliceableAssembly(intersected.assembly, nullptr, ITrevAMSliceable::Options())),
              (Box{50000, 100000, 0, 100000, 0, 100000}))
        << "an intersected component narrows";

    Part textured;
    MStlTexture* texture = textured.mesh.GetTextureFactory(true)->AddTexture();
    SurfaceTexture* surface =
        textured.assembly->GetMainComponentUpdate().GetSurfaceTexturesUpdate().AddSurfaceTexture(texture);
    // The largest displacement is 3000, and the box grows by it on all six sides, whatever the
    // texture covers: 0 becomes -3000 and 100000 becomes 103000.
    surface->GetParametersUpdate().m_dispWhite = 3000;
    surface->GetParametersUpdate().m_dispBlack = 0;
    EXPECT_EQ(Extremes(SliceableAssemblyComponentInstance(&textured.assembly->GetMainComponent(), nullptr,
                                                          ITrevAMSliceable::Options())),
              (Box{-3000, 103000, -3000, 103000, -3000, 103000}));
}

TEST(SliceableAssemblyComponentInstance, ASliceStartsFromAnEmptyTarget)
{
    Part part;
    SliceableAssemblyComponentInstance const sliceable(&part.assembly->GetMainComponent(), nullptr,
                                                       ITrevAMSliceable::Options());
    DirectSlice direct(50000);
    // Stale triangles go into the border and into the areas, since the two are separate layers and
    // both have to be emptied.
    for (M2DSliceContour* stale :
         {direct.slice.GetBorderUpdate()->AddNewContour(), direct.slice.GetAreasUpdate()->AddNewContour()})
        stale->AppendPoint(500000, 0), stale->AppendPoint(510000, 0), stale->AppendPoint(510000, 10000);
    ASSERT_TRUE(sliceable.SliceContext(direct.context));
    EXPECT_EQ(NumContours(direct.slice), 1u);
    EXPECT_EQ(BorderBox(direct.slice)[1], 100000);
    EXPECT_EQ(direct.slice.GetAreas().GetNumContours(), 0u) << "nothing of what the slice held before";

    // Also when the component itself builds nothing.
    part.assembly->GetMainComponentUpdate().GetBuildModeUpdate().SetMode(Mode::Void);
    SliceableAssemblyComponentInstance const empty(&part.assembly->GetMainComponent(), nullptr,
                                                   ITrevAMSliceable::Options());
    DirectSlice held(50000);
    M2DSliceContour* stale = held.slice.GetBorderUpdate()->AddNewContour();
    stale->AppendPoint(500000, 0), stale->AppendPoint(510000, 0), stale->AppendPoint(510000, 10000);
    ASSERT_TRUE(empty.SliceContext(held.context));
    EXPECT_EQ(NumContours(held.slice), 0u);
}

TEST(SliceableAssembly, AStackBegunReachesTheLabelsOfSubComponents)
{
    LabelGuard labels;
    Part part;
    AssemblyComponent* sub = part.AddSub(0, 0, 50000, 50000, Mode::eUnite);
    AddLabel(*sub, 7, LabelParameters::Raised);
    SliceableAssembly const sliceable(part.assembly, nullptr, ITrevAMSliceable::Options());
    // The result is not needed. The call makes the component slicers, so that the stack begins on
    // existing ones.
    Extremes(sliceable);
    M2DSliceStack stack;
    ISliceable::ContextSliceStack context;
    context.targets = {&stack};
    sliceable.CreateSliceStackBegin(context);
    PersistentProperties const* resolved =
        stack.GetProperties()->GetProperty<PersistentProperties>(PropertyNames::ResolvedLabels);
    ASSERT_NE(resolved, nullptr);
    ASSERT_NE(resolved->GetProperty<std::string>(PropertyNames::ResolvedLabel), nullptr);
    // The 7 is the label's template text from AddLabel. It can arrive here only if the hook went
    // down from the main component to the sub-component.
    EXPECT_EQ(*resolved->GetProperty<std::string>(PropertyNames::ResolvedLabel), "7");
    sliceable.CreateSliceStackEnd(context);

    // So does one begun on the list of sub-components itself.
    SliceableSubComponents const list(&part.assembly->GetMainComponent().GetSubComponents(), nullptr,
                                      ITrevAMSliceable::Options());
    Extremes(list);
    M2DSliceStack listStack;
    ISliceable::ContextSliceStack listContext;
    listContext.targets = {&listStack};
    list.CreateSliceStackBegin(listContext);
    EXPECT_NE(listStack.GetProperties()->GetProperty<PersistentProperties>(PropertyNames::ResolvedLabels),
              nullptr);
}

TEST(SliceableAssembly, LabelsOnlyCollectsTheRaisedLabelsUnchanged)
{
    LabelGuard labels;
    Part part;
    // One label of each relief, at places that do not overlap. With engraved and solid skipped and
    // the cube left out, only the raised box from 120000 to 130000 may remain.
    AddLabel(part.assembly->GetMainComponentUpdate(), 120000, LabelParameters::Raised);
    AddLabel(part.assembly->GetMainComponentUpdate(), 20000, LabelParameters::Engraved);
    AddLabel(part.assembly->GetMainComponentUpdate(), 160000, LabelParameters::Solid);
    ITrevAMSliceable::Options options;
    options.labels.labelsOnly = true;
    options.labels.skipEngraved = true;
    options.labels.skipSolid = true;
    SliceableAssembly const assembly(part.assembly, nullptr, options);
    // The mesh sliceable of a mesh that carries the assembly does not skip it: only a plain mesh has no
    // labels.
    SliceableStl const mesh(&part.mesh, nullptr, options);
    for (ISliceable const* sliceable :
         {static_cast<ISliceable const*>(&assembly), static_cast<ISliceable const*>(&mesh)})
    {
        DirectSlice direct(50000);
        ASSERT_TRUE(sliceable->SliceContext(direct.context));
        ASSERT_EQ(NumContours(direct.slice), 1u);
        EXPECT_EQ(BorderBox(direct.slice), (std::array<std::int64_t, 4>{120000, 130000, 0, 100000}));
    }
}

// Options changed after the component sliceables were made reach every level of the assembly at the next
// hook: labels only, asked for late, leaves the raised label alone.
TEST(SliceableAssembly, OptionsChangedLaterReachEveryLevel)
{
    LabelGuard labels;
    Part part;
    AddLabel(part.assembly->GetMainComponentUpdate(), 120000, LabelParameters::Raised);
    // Not const, unlike the sliceables of other tests, because its options are changed below.
    SliceableStl sliceable(&part.mesh, nullptr, ITrevAMSliceable::Options());
    {
        DirectSlice direct(50000);
        ASSERT_TRUE(sliceable.SliceContext(direct.context));
        ASSERT_EQ(BorderBox(direct.slice), (std::array<std::int64_t, 4>{0, 130000, 0, 100000}));
    }
    // The inner assembly sliceable exists since the first slice. SliceableStl hands the changed
    // options on at the next call, and the cube disappears from the box, which then starts at
    // 120000 and no longer at 0.
    sliceable.options.labels.labelsOnly = true;
    DirectSlice direct(50000);
    ASSERT_TRUE(sliceable.SliceContext(direct.context));
    EXPECT_EQ(BorderBox(direct.slice), (std::array<std::int64_t, 4>{120000, 130000, 0, 100000}));
}

// Volume structures: a 2 mm unit cube tiled over a component whose mesh starts at x = y = 10 mm.
struct Lattice
{
    Lattice() : component(nullptr, nullptr, SubComponentGeneric)
    {
        // The mesh starts at 100000 in x and y but at 0 in z, so a tile origin taken from zero and
        // not from the component's corner would show in x and y.
        AddBox(*component.GetShapeUpdate().GetStl(), 100000, 100000, 0, 200000, 200000, 100000);
        structure = component.GetVolumeStructuresUpdate().AddVolumeStructure();
        structure->SetEnabled(true);
        MStlBase unit;
        AddBox(unit, 0, 0, 0, 20000, 20000, 20000);
        structure->SetUnitShape(unit);
    }
    AssemblyComponent component;
    VolumeStructure* structure = nullptr;
};

TEST(SliceableVolumeStructure, TilesCoverTheAskedRangeFromTheComponentCorner)
{
    // Both heights fall on 10000 inside the 20000 high unit; the second also covers the wrapping
    // of negative heights.
    for (std::int64_t z : {50000, -10000})
    {
        Lattice lattice;
        SliceableVolumeStructure const sliceable(lattice.structure, &lattice.component, nullptr);
        M2DSlice out(z);
        ASSERT_TRUE(sliceable.CalculateSlice(out, M2DSliceZArea(z), 110000, 150000, 110000, 130000));
        // Tiles at x = 10, 12, 14 mm and y = 10, 12 mm, unified into one rectangle.
        ASSERT_EQ(NumContours(out), 1u) << "z " << z;
        // Relative to the corner the asked x range is 10000 to 50000, which takes three tiles from
        // 0, and y is 10000 to 30000, which takes two. Whole tiles are kept, so the box reaches
        // 160000 and 140000, beyond the asked 150000 and 130000.
        EXPECT_EQ(BorderBox(out), (std::array<std::int64_t, 4>{100000, 160000, 100000, 140000})) << "z " << z;
        EXPECT_NEAR(EnclosedArea(out.GetBorder()), 60000.0 * 40000.0, 1.0);
    }
}

// A stepped unit, 2 mm wide below 1 mm and 1 mm wide above, repeats every 2 mm in z from the component's
// lower z, also below it: a wide step unites the tiles into one outline, a narrow one leaves them apart.
TEST(SliceableVolumeStructure, TheUnitRepeatsInZFromTheComponentsLowerZ)
{
    struct Row
    {
        std::int64_t z;
        std::size_t contours;
    } const rows[] = {{5000, 1}, {15000, 6}, {25000, 1}, {35000, 6}, {-5000, 6}, {-15000, 1}};
    // The unit is 20000 high, so 25000 is cut at 5000 and 35000 at 15000. Below zero the remainder
    // is wrapped: -5000 gives 15000, a narrow step, and -15000 gives 5000, a wide one. Three by
    // two tiles make the 6 separate contours.
    for (Row const& row : rows)
    {
        Lattice lattice;
        MStlBase stepped;
        AddBox(stepped, 0, 0, 0, 20000, 20000, 10000);
        AddBox(stepped, 0, 0, 10000, 10000, 10000, 20000);
        lattice.structure->SetUnitShape(stepped);
        SliceableVolumeStructure const sliceable(lattice.structure, &lattice.component, nullptr);
        M2DSlice out(row.z);
        ASSERT_TRUE(sliceable.CalculateSlice(out, M2DSliceZArea(row.z), 110000, 150000, 110000, 130000));
        EXPECT_EQ(NumContours(out), row.contours) << "z " << row.z;
    }
}

TEST(SliceableVolumeStructure, RefusesUnitsItCannotTile)
{
    struct Row
    {
        char const* what;
        void (*change)(VolumeStructure&);
        std::int64_t xMax;
    };
    // The flat unit has a z period of 0, and a unit size of 0.5 becomes 0 as an integer; both are
    // refused before tiles are counted. The last row keeps the valid unit and asks for 99995 tiles
    // in x and as many in y, about ten thousand million in all.
    Row const rows[] = {
        {"unit without height",
         [](VolumeStructure& s) {
             MStlBase flat;
             AddWall(flat, 0, 0, 20000, 0, 0, 0);
             s.SetUnitShape(flat);
         },
         150000},
        {"unit size below one unit",
         [](VolumeStructure& s) {
             s.m_useUnitSize = false;
             s.SetUnitSize(0, 0.5);
             s.SetUnitSize(1, 20000);
         },
         150000},
        {"too many tiles", [](VolumeStructure&) {}, 2000000000},
    };
    for (Row const& row : rows)
    {
        Lattice lattice;
        row.change(*lattice.structure);
        SliceableVolumeStructure const sliceable(lattice.structure, &lattice.component, nullptr);
        M2DSlice out(50000);
        EXPECT_FALSE(
            sliceable.CalculateSlice(out, M2DSliceZArea(50000), 110000, row.xMax, 110000, 2000000000))
            << row.what;
        // A refusal has to leave the output untouched, so a caller never gets part of a tiling.
        EXPECT_TRUE(out.IsEmpty()) << row.what;
    }
}

// Surface textures through a recording pre-processor that writes the component's cube into the
// working shape.
struct Recorder : IOperationAssemblyComponentPreprocess
{
    bool Operate() override
    {
        // Adds one entry per run, so the length of the list also tells how often the sliceable
        // pre-processed.
        ranges.push_back(m_properties->range);
        zoneLimited = m_properties->UnnamedFlag;
        maxErrors.clear();
        // The errors are read while the operator runs. A temporary override is visible only here
        // and is gone when the slice returns.
        for (auto const& texture : m_component->GetSurfaceTextures().GetSurfaceTextures())
            maxErrors.push_back(texture->GetParameters().m_maxError);
        // Thrown after the recording, so that a test can still compare what a failed run saw.
        if (fail)
            throw std::runtime_error("pre-processing failed");
        AddBox(*m_targetShape->GetStl(), 0, 0, 0, 100000, 100000, 100000);
        return true;
    }
    std::vector<ShapePreprocessedProperties::Range> ranges;
    std::vector<std::int64_t> maxErrors;
    bool zoneLimited = false;
    bool fail = false;
};

struct RecorderFactory : IFactoryOperationAssemblyComponentPreprocess
{
    // Hands out the same recorder on each call, which lets a test read afterwards what the
    // sliceable's operator was given.
    std::shared_ptr<IOperationAssemblyComponentPreprocess> CreateOperator() override { return recorder; }
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

// Installs the recording factory for the whole process and takes it out again in the destructor,
// so later tests run without one. Two of these must not be alive at once: the first to go would
// remove the other's factory.
struct Textured
{
    Textured() : component(nullptr, nullptr, SubComponentGeneric)
    {
        AddBox(*component.GetShapeUpdate().GetStl(), 0, 0, 0, 100000, 100000, 100000);
        std::shared_ptr<IFactoryOperationAssemblyComponentPreprocess> base = factory;
        SetFactoryOperationAssemblyComponentPreprocess(base);
    }
    ~Textured()
    {
        std::shared_ptr<IFactoryOperationAssemblyComponentPreprocess> none;
        SetFactoryOperationAssemblyComponentPreprocess(none);
    }
    void AddTexture(std::int64_t zoneWidth, std::int64_t maxError)
    {
        // No texture image is given: the recorder writes a plain cube, and only the zone width and
        // error matter.
        SurfaceTexture* texture = component.GetSurfaceTexturesUpdate().AddSurfaceTexture(nullptr);
        texture->GetParametersUpdate().m_sliceZoneWidth = zoneWidth;
        texture->GetParametersUpdate().m_maxError = maxError;
    }
    std::vector<std::int64_t> MaxErrors() const
    {
        std::vector<std::int64_t> out;
        for (auto const& texture : component.GetSurfaceTextures().GetSurfaceTextures())
            out.push_back(texture->GetParameters().m_maxError);
        return out;
    }
    std::shared_ptr<RecorderFactory> factory = std::make_shared<RecorderFactory>();
    AssemblyComponent component;
};

// 5.1 to 5.2 mm, 0.1 mm thick.
M2DSliceZArea Band()
{
    M2DSliceZArea area;
    area.Thickness = 1000;
    area.Type = 2;
    area.SetZ(51000);
    return area;
}

struct BandCase
{
    char const* what;
    std::vector<std::int64_t> zoneWidths;
    std::int64_t from, to;
};

class TextureBandTable : public testing::TestWithParam<BandCase>
{
};

TEST_P(TextureBandTable, ThePreprocessedBandFollowsTheNarrowestZone)
{
    BandCase const& c = GetParam();
    Textured textured;
    for (std::int64_t width : c.zoneWidths)
        textured.AddTexture(width, 7);
    SliceableAssemblyComponentInstance const sliceable(&textured.component, nullptr,
                                                       ITrevAMSliceable::Options());
    ISliceable::ContextSlice context;
    M2DSlice slice(Band());
    context.zArea = Band();
    context.target = &slice;
    ASSERT_TRUE(sliceable.SliceContext(context));
    ASSERT_EQ(textured.factory->recorder->ranges.size(), 1u);
    EXPECT_EQ(textured.factory->recorder->ranges[0].from, c.from) << c.what;
    EXPECT_EQ(textured.factory->recorder->ranges[0].to, c.to) << c.what;
    EXPECT_TRUE(textured.factory->recorder->zoneLimited);
    EXPECT_EQ(NumContours(slice), 1u);
    // The next layer lies inside the band: no second pre-processing.
    M2DSliceZArea next = Band();
    // Moves up one layer, to 52000 up to 53000, which still lies inside the narrowest expected
    // band, 39000 to 61000.
    ++next;
    context.zArea = next;
    ASSERT_TRUE(sliceable.SliceContext(context));
    EXPECT_EQ(textured.factory->recorder->ranges.size(), 1u);
}

// The expected band is the zone-wide step of z that holds the slice, widened by 1000 at both ends.
// At 51000 a width of 20000 gives 40000 to 60000 and so 39000 to 61000; a width of 100000 gives 0
// to 100000 and so -1000 to 101000. A width of 0 counts as 100000 and replaces a narrower one
// before it, but a later 20000 narrows the band again.
INSTANTIATE_TEST_SUITE_P(Zones, TextureBandTable,
                         testing::Values(BandCase{"2 and 3 mm: 2 mm", {20000, 30000}, 39000, 61000},
                                         BandCase{"0 after 2 mm: 10 mm", {20000, 0}, -1000, 101000},
                                         BandCase{"2 after 0 mm: 2 mm", {0, 20000}, 39000, 61000}));

TEST(TextureMaxError, IsOverriddenWhileTheOperatorRunsAndRestoredOnEveryWayOut)
{
    for (bool fail : {false, true})
    {
        Textured textured;
        textured.AddTexture(20000, 7);
        // Two textures with different errors, so that restoring one common value to both would be
        // noticed.
        textured.AddTexture(30000, 9);
        textured.factory->recorder->fail = fail;
        ITrevAMSliceable::Options options;
        options.textures.maxError = 200;
        SliceableAssemblyComponentInstance const sliceable(&textured.component, nullptr, options);
        DirectSlice direct(51000);
        if (fail)
            EXPECT_THROW(sliceable.SliceContext(direct.context), std::runtime_error);
        else
            EXPECT_TRUE(sliceable.SliceContext(direct.context));
        // During the run both textures show the 200 from the options. Afterwards each must have
        // its own value back, also when the operator throws and the exception leaves SliceContext.
        EXPECT_EQ(textured.factory->recorder->maxErrors, (std::vector<std::int64_t>{200, 200}));
        EXPECT_EQ(textured.MaxErrors(), (std::vector<std::int64_t>{7, 9}))
            << (fail ? "throwing" : "succeeding");
    }
}

// A component whose pre-processed mesh reaches beyond its own shape is cut back to the own shape when the
// pre-processed mesh came from a conversion; the converted component also lists its own outline among
// the areas. A plain pre-processed mesh is sliced as it is.
TEST(SliceableAssemblyComponentInstance, AConvertedPreprocessedShapeIsCutBackToTheOwnShape)
{
    for (bool converted : {false, true})
    {
        AssemblyComponent component(nullptr, nullptr, SubComponentGeneric);
        AddBox(*component.GetShapeUpdate().GetStl(), 0, 0, 0, 100000, 100000, 100000);
        component._InitShapePreprocessed(true, false);
        // The pre-processed box is shifted by half a cube: it spans x 50000 to 150000 against the
        // component's own 0 to 100000. Cut back, 50000 to 100000 is left; uncut, the right edge
        // stays at 150000.
        AddBox(*component._GetShapePreprocessed()->GetStl(), 50000, 0, 0, 150000, 100000, 100000);
        if (converted)
            component.GetQRXProperties()->SetProperty<bool>(PropertyNames::Zavel::IsZavelConverted, true);
        SliceableAssemblyComponentInstance const sliceable(&component, nullptr, ITrevAMSliceable::Options());
        DirectSlice direct(50000);
        ASSERT_TRUE(sliceable.SliceContext(direct.context));
        SCOPED_TRACE(converted ? "converted" : "plain");
        EXPECT_EQ(BorderBox(direct.slice),
                  (std::array<std::int64_t, 4>{50000, converted ? 100000 : 150000, 0, 100000}));
        ASSERT_EQ(direct.slice.GetAreas().GetNumContours(), converted ? 1u : 0u);
        // The areas hold the component's full 10 by 10 mm outline, not the 50 mm² that are left in
        // the border.
        if (converted)
            EXPECT_NEAR(EnclosedArea(direct.slice.GetAreas()) / MM2, 100, 0.04);
    }
}

TEST(SliceableAssemblyComponentInstance, NamesFallBackToTheMeshName)
{
    AssemblyComponent component(nullptr, nullptr, SubComponentGeneric);
    component.GetShapeUpdate().GetStl()->SetName("mesh");
    // The name is looked up at each call and not stored at construction, so the same sliceable
    // follows when the component is named later.
    SliceableAssemblyComponentInstance const unnamed(&component, nullptr, ITrevAMSliceable::Options());
    EXPECT_EQ(unnamed.GetName(), "mesh");
    component.SetName("wheel");
    EXPECT_EQ(unnamed.GetName(), "wheel");
}
} // namespace

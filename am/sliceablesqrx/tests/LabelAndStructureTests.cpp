/*
 * Checks label slicing, label-to-part combination and lattice-filled components by cutting small
 * box meshes and comparing areas, contour counts and extents. Lengths are internal units, 10000 to
 * the millimetre, so dividing an area by 1e8 gives mm². Most tests build a component, wrap it in a
 * sliceable, cut it through the context of a DirectSlice and then measure that slice. The label
 * text creator, the pre-process factory and the gap fix are process-wide settings; small fixtures
 * install them and put them back in their destructors, so tests can follow one another in any
 * order.
 */
#include "LabelBoxesSupport.h"
#include "SliceablesTestSupport.h"

#include "am/assemblies/AssemblyComponent.h"
#include "am/assemblies/AssemblyPreprocess.h"
#include "am/assemblies/LabelUtilities.h"
#include "am/common/objects/PropertyNames.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/sliceablesqrx/SliceableApplyLabels.h"
#include "am/sliceablesqrx/SliceableAssemblyComponentInstance.h"
#include "am/sliceablesqrx/SliceableLabel.h"
#include "am/sliceablesqrx/SliceableStl.h"
#include "am/sliceablesqrx/SliceableVolumeStructure.h"
#include "triangles/data/topology/MStlFeature.h"
#include "triangles/data/topology/MStlGraph.h"

#include <gtest/gtest.h>

using namespace TrevAM;
using namespace SliceablesTest;

namespace
{

// The guard is declared before the component, so the box text creator is in place before any label
// exists and is taken away only after the component is destroyed.
struct Labelled
{
    Labelled() : component(nullptr, nullptr, SubComponentGeneric) {}
    // The text ends up in std::stol inside BoxLabels, so once its tags are resolved it must begin
    // with a number, which becomes the left edge of the label's box in internal units.
    Label* Add(std::string const& text, LabelParameters::eMode3D mode)
    {
        Label* label = component.GetLabelsUpdate().AddLabel(nullptr);
        label->GetParametersUpdate().m_template = text;
        label->GetParametersUpdate().m_mode3D = mode;
        return label;
    }
    LabelGuard guard;
    AssemblyComponent component;
};

// With Serial set to "1" the templates resolve to "10" and "15". Both labels write to the same
// property of the same stack, so the value left behind tells which of them wrote last.
TEST(SliceableLabel, TheLastLabelBegunNamesTheResolvedText)
{
    Labelled labelled;
    Label* first = labelled.Add("%%Serial%%0", LabelParameters::Raised);
    Label* second = labelled.Add("%%Serial%%5", LabelParameters::Raised);
    PersistentProperties tags;
    tags.SetProperty<std::string>("Serial", "1");
    SliceableLabel a(first, nullptr), b(second, nullptr);
    a.m_sourceProperties = &tags;
    b.m_sourceProperties = &tags;
    M2DSliceStack stack;
    // A deleted set from an earlier run is brought back, not duplicated.
    stack.GetProperties()->SetProperty<PersistentProperties>(PropertyNames::ResolvedLabels, PersistentProperties());
    stack.GetProperties()->RemoveProperty(PropertyNames::ResolvedLabels, true);
    ISliceable::ContextSliceStack context;
    context.targets = {&stack};
    a.CreateSliceStackBegin(context);
    // The order of these two calls decides the result: were b begun first, the stack would be left
    // with "10".
    b.CreateSliceStackBegin(context);
    PersistentProperties const* resolved =
        stack.GetProperties()->GetProperty<PersistentProperties>(PropertyNames::ResolvedLabels);
    ASSERT_NE(resolved, nullptr);
    ASSERT_NE(resolved->GetProperty<std::string>(PropertyNames::ResolvedLabel), nullptr);
    EXPECT_EQ(*resolved->GetProperty<std::string>(PropertyNames::ResolvedLabel), "15");
    // The box starts at x = 15 and is 10000 wide, so the resolved text also reached the mesh. The
    // raw template would make std::stol throw, as it starts with a percent sign.
    EXPECT_EQ(Extremes(b), (Box{15, 10015, 0, 100000, 0, 100000}));
}

TEST(SliceableLabel, TheLabelComponentIndexTagsItsGeometry)
{
    Labelled labelled;
    Label* label = labelled.Add("0", LabelParameters::Solid);
    // The index is set on the label's own properties before the sliceable is made; the contour's
    // type info must carry the same 4 after the cut.
    label->GetPropertiesUpdate().SetProperty<long>(PropertyNames::Slicing::ComponentIndex, 4);
    SliceableLabel const sliceable(label, nullptr);
    // A height of 50000 is 5 mm, halfway up the 10 mm tall label box, well away from its top and
    // bottom faces.
    DirectSlice direct(50000);
    ASSERT_TRUE(sliceable.SliceContext(direct.context));
    ASSERT_EQ(NumContours(direct.slice), 1u);
    EXPECT_EQ(direct.slice.GetBorder().GetFirstContour()->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexAssemblyItem), 4);
}

// A 10 mm square part with a raised label beyond it, an engraved one in it and a solid one beside it.
struct ApplyCase
{
    char const* what;
    LabelParameters::eMode3D mode;
    // Left edge of the label box, as text because it goes through the label's template. "95000"
    // gives a box from 9.5 mm to 10.5 mm.
    std::string x;
    double area;         // mm²
    std::uint64_t count; // contours
};

class ApplyLabelsTable : public testing::TestWithParam<ApplyCase>
{
};

// The part comes from a plain mesh and the labels from a component with no mesh of its own, so the
// change in area against the part's 100 mm² is due to the label alone.
TEST_P(ApplyLabelsTable, CombinesThePartWithEachRelief)
{
    ApplyCase const& c = GetParam();
    Labelled labelled;
    labelled.Add(c.x, c.mode);
    MStlBase part;
    AddBox(part, 0, 0, 0, 100000, 100000, 100000);
    SliceableStl const source(&part, nullptr, ITrevAMSliceable::Options());
    SliceableAssemblyComponentInstance labels(&labelled.component, nullptr, ITrevAMSliceable::Options());
    SliceableApplyLabels apply(ITrevAMSliceable::Options{});
    apply.SetSource(&source);
    // The same object is passed twice: first as what is to be sliced, then as the writable
    // instance whose label options can be changed. With a null second argument the slicing fails,
    // as WithoutLabelOptionsNothingIsSliced shows.
    apply.SetSourceLabels(&labels, &labels);
    DirectSlice direct(50000);
    ASSERT_TRUE(apply.SliceContext(direct.context));
    EXPECT_NEAR(EnclosedArea(direct.slice.GetBorder()) / 1e8, c.area, 0.04) << c.what;
    EXPECT_EQ(NumContours(direct.slice), c.count) << c.what;
    // Read from the test's own object, not from a copy: handing it to the apply step leaves its
    // options changed, so a caller should not expect to reuse it with the options it was built
    // with.
    EXPECT_TRUE(labels.options.labels.labelsOnly);
}

// Each label is 1 mm wide and spans the part's full 10 mm depth. Raised at 9.5 mm sticks out by
// 0.5 mm, adding 5 mm² to the one outline. Engraved from 2 to 3 mm removes 10 mm² and splits the
// part into pieces of 20 and 70 mm². Solid from 12 to 13 mm adds 10 mm² as a separate contour.
INSTANTIATE_TEST_SUITE_P(Reliefs, ApplyLabelsTable,
                         testing::Values(ApplyCase{"raised grows the part", LabelParameters::Raised, "95000", 105, 1},
                                         ApplyCase{"engraved cuts it", LabelParameters::Engraved, "20000", 90, 2},
                                         ApplyCase{"solid is added apart", LabelParameters::Solid, "120000", 110, 2}));

// Both sources are set and could be cut at this height, yet the missing options make the call
// fail. The slice must stay empty as well, so no half result with only the part is left in it.
TEST(SliceableApplyLabels, WithoutLabelOptionsNothingIsSliced)
{
    MStlBase part;
    AddBox(part, 0, 0, 0, 100000, 100000, 100000);
    SliceableStl const source(&part, nullptr, ITrevAMSliceable::Options());
    SliceableApplyLabels apply(ITrevAMSliceable::Options{});
    apply.SetSource(&source);
    apply.SetSourceLabels(&source, nullptr);
    DirectSlice direct(50000);
    EXPECT_FALSE(apply.SliceContext(direct.context));
    EXPECT_TRUE(direct.slice.IsEmpty());
}

// Ownership is watched through weak pointers: a source given as a shared pointer is kept alive by
// the apply step, and a later raw pointer for the same role must release it.
TEST(SliceableApplyLabels, PrefersOneTargetWithoutASourceAndABorrowedSourceDropsTheSharedOne)
{
    SliceableApplyLabels apply(ITrevAMSliceable::Options{});
    EXPECT_EQ(apply.GetNumPreferredTargets(), 1u);

    MStlBase part;
    AddBox(part, 0, 0, 0, 1000, 1000, 1000);
    auto made = std::make_shared<SliceableStl>(&part, nullptr, ITrevAMSliceable::Options());
    std::weak_ptr<ISliceable const> const watched = made;
    // Moved, not copied: a second owner left in this test would keep the object alive and the
    // later expired check could not succeed.
    std::shared_ptr<ISliceable const> shared = std::move(made);
    apply.SetSourceLabels(shared, nullptr);
    // From here on the apply step holds the only strong reference, so the weak pointer reports
    // exactly what it keeps.
    shared.reset();
    EXPECT_FALSE(watched.expired()) << "the shared labels are kept";
    SliceableStl const borrowed(&part, nullptr, ITrevAMSliceable::Options());
    apply.SetSourceLabels(&borrowed, nullptr);
    EXPECT_TRUE(watched.expired());

    // The same for the source.
    auto source = std::make_shared<SliceableStl>(&part, nullptr, ITrevAMSliceable::Options());
    std::weak_ptr<ISliceable const> const watchedSource = source;
    std::shared_ptr<ISliceable const> sharedSource = std::move(source);
    apply.SetSource(sharedSource);
    sharedSource.reset();
    EXPECT_FALSE(watchedSource.expired());
    EXPECT_EQ(apply.GetNumPreferredTargets(), 1u);
    apply.SetSource(&borrowed);
    // Setting the labels earlier did not touch this source; each role holds its own shared pointer
    // and drops it only when that role is set again.
    EXPECT_TRUE(watchedSource.expired());

    // The extremes hold the source and the labels.
    MStlBase far;
    AddBox(far, 500000, 0, 0, 600000, 1000, 1000);
    SliceableStl const labels(&far, nullptr, ITrevAMSliceable::Options());
    apply.SetSourceLabels(&labels, nullptr);
    // The source covers x from 0 to 1000 and the labels 500000 to 600000, so the joined range runs
    // from 0 to 600000, with the empty gap between them included. In y and z both cover 0 to 1000.
    EXPECT_EQ(Extremes(apply), (Box{0, 600000, 0, 1000, 0, 1000}));
}

// Positioned lattices: a fake pre-processor places two cells of the unit cube, 1 mm apart in x and 1 mm
// up.
struct CellPlacer : IOperationAssemblyComponentPreprocess
{
    // The pointer refers to a member of the factory that makes this operator, so the factory must
    // outlive it.
    explicit CellPlacer(ShapePreprocessedProperties* asked) : m_asked(asked) {}
    bool Operate() override
    {
        // The request is copied out because the operator may be gone by the time the test looks at
        // it. Without properties the record keeps what it held before.
        if (m_properties != nullptr)
            *m_asked = *m_properties;
        m_targetInstances->AddShapeInstance();
        // The first instance stays at the origin, so the 2 mm unit cubes cover x 0 to 20000 and
        // 10000 to 30000, and z 0 to 20000 and 10000 to 30000. They overlap in both directions.
        m_targetInstances->AddShapeInstance()->Translate(10000, 0, 10000);
        return true;
    }
    ShapePreprocessedProperties* m_asked; // what the operator was asked to apply
};

// All operators made by one factory write into the same record, so it shows the latest request.
struct CellFactory : IFactoryOperationAssemblyComponentPreprocess
{
    std::shared_ptr<IOperationAssemblyComponentPreprocess> CreateOperator() override
    {
        return std::make_shared<CellPlacer>(&asked);
    }
    ShapePreprocessedProperties asked;
};

// Installs the fake factory for its lifetime. The destructor removes it and sets the gap fix back
// to 10, the value the test below expects to find at its start.
struct PositionedLattice
{
    PositionedLattice() : component(nullptr, nullptr, SubComponentGeneric)
    {
        std::shared_ptr<IFactoryOperationAssemblyComponentPreprocess> factory = cells;
        SetFactoryOperationAssemblyComponentPreprocess(factory);
        AddBox(*component.GetShapeUpdate().GetStl(), 0, 0, 0, 100000, 100000, 100000);
        structure = component.GetVolumeStructuresUpdate().AddVolumeStructure();
        structure->SetEnabled(true);
        MStlBase unit;
        AddBox(unit, 0, 0, 0, 20000, 20000, 20000);
        structure->SetUnitShape(unit);
        // The expected boxes follow from the instances CellPlacer adds; this offset does not show
        // up in them.
        structure->m_positioning.Offset.x = 1;
    }
    ~PositionedLattice()
    {
        std::shared_ptr<IFactoryOperationAssemblyComponentPreprocess> none;
        SetFactoryOperationAssemblyComponentPreprocess(none);
        SliceableVolumeStructure::SetGapFix(10);
    }
    // Initialised before the constructor body runs, which is needed because the body installs it
    // as the factory.
    std::shared_ptr<CellFactory> cells = std::make_shared<CellFactory>();
    AssemblyComponent component;
    VolumeStructure* structure = nullptr;
};

// Height 15000 lies in the overlap of both cells, so the cut meets two squares that share x 10000
// to 20000 and must merge into one contour. The outline is 0 to 30000 by 0 to 20000; a gap fix of
// 10 then moves each side out by 10 units, giving -10 to 30010 and -10 to 20010.
TEST(SliceableVolumeStructure, PositionedCellsAreMergedThenGrownByTheGapFix)
{
    struct Row
    {
        std::int64_t gap;
        std::array<std::int64_t, 4> box;
    };
    EXPECT_EQ(SliceableVolumeStructure::GetGapFix(), 10);
    for (Row const& row : {Row{10, {-10, 30010, -10, 20010}}, Row{0, {0, 30000, 0, 20000}}})
    {
        PositionedLattice lattice;
        // Set after the fixture is built and undone by its destructor at the end of each pass, so
        // the second row's zero does not leak into later tests.
        SliceableVolumeStructure::SetGapFix(row.gap);
        SliceableVolumeStructure const sliceable(lattice.structure, &lattice.component, nullptr);
        M2DSlice out(15000);
        // The range is not used for placed cells.
        ASSERT_TRUE(sliceable.CalculateSlice(out, M2DSliceZArea(15000), 1, 0, 1, 0));
        ASSERT_EQ(NumContours(out), 1u) << "gap " << row.gap;
        EXPECT_EQ(BorderBox(out), row.box) << "gap " << row.gap;
        // The operator is asked for the structures over the whole range.
        EXPECT_TRUE(lattice.cells->asked.StructuresApplied);
        // The two limits are those of a signed 32-bit integer, so no height is left out.
        EXPECT_EQ(lattice.cells->asked.range.from, -2147483648LL);
        EXPECT_EQ(lattice.cells->asked.range.to, 2147483647LL);
    }
}
} // namespace

namespace
{
// A 10 mm cube component filled with a lattice of 2 mm cubes that covers it exactly.
struct Filled
{
    Filled() : component(nullptr, nullptr, SubComponentGeneric)
    {
        AddBox(*component.GetShapeUpdate().GetStl(), 0, 0, 0, 100000, 100000, 100000);
    }
    // Call order matters: structures are added one after another, and the mode tests depend on
    // which comes first. The unit mesh is local to this call, so callers must reach it through the
    // structure.
    VolumeStructure* AddStructure(bool enabled, VolumeStructure::ePostProcess mode)
    {
        VolumeStructure* structure = component.GetVolumeStructuresUpdate().AddVolumeStructure();
        MStlBase unit;
        AddBox(unit, 0, 0, 0, 20000, 20000, 20000);
        structure->SetUnitShape(unit);
        structure->SetEnabled(enabled);
        structure->m_modePostProcess = mode;
        return structure;
    }
    AssemblyComponent component;
};

struct StructureModeCase
{
    char const* what;
    bool firstEnabled;
    // Both modes are always filled in, but the second is used only when the first structure is
    // disabled.
    VolumeStructure::ePostProcess first, second; // second: none when first is enabled
    double area;                                  // mm² left of the component
};

class StructureModeTable : public testing::TestWithParam<StructureModeCase>
{
};

// One structure is enabled in each case. If the first is disabled, a second enabled one is added
// behind it, and the area shows whose mode was applied.
TEST_P(StructureModeTable, TheSlicedStructureDecidesHowItCombines)
{
    StructureModeCase const& c = GetParam();
    Filled filled;
    filled.AddStructure(c.firstEnabled, c.first);
    if (!c.firstEnabled)
        filled.AddStructure(true, c.second);
    SliceableAssemblyComponentInstance const sliceable(&filled.component, nullptr, ITrevAMSliceable::Options());
    DirectSlice direct(50000);
    ASSERT_TRUE(sliceable.SliceContext(direct.context));
    EXPECT_NEAR(EnclosedArea(direct.slice.GetBorder()) / 1e8, c.area, 0.04) << c.what;
}

TEST(SliceableVolumeStructure, ACutAtAWholeNumberOfUnitsSlicesTheUnitAtItsBottom)
{
    // The lattice starts at the component's lower corner; 40 mm up is two whole units of 20 mm, so the unit
    // is cut at its own bottom, as the cube it fills is.
    for (std::int64_t z : {40000, 50000})
    {
        Filled filled;
        filled.AddStructure(true, VolumeStructure::Trim);
        SliceableAssemblyComponentInstance const sliceable(&filled.component, nullptr,
                                                           ITrevAMSliceable::Options());
        // 50000 falls 10000 into the third unit, an ordinary cut through the middle of a cell, as
        // a check beside the boundary height. Both must give the full 100 mm².
        DirectSlice direct(z);
        ASSERT_TRUE(sliceable.SliceContext(direct.context));
        EXPECT_NEAR(EnclosedArea(direct.slice.GetBorder()) / 1e8, 100, 0.04) << "z " << z;
    }
}

TEST(SliceableAssemblyComponentInstance, TheStructuresPointsJoinTheSlice)
{
    // A unit cell with one upright line through its middle: each of the 25 cells of the 10 mm cube gives
    // the cut one point.
    Filled filled;
    VolumeStructure* structure = filled.AddStructure(true, VolumeStructure::Trim);
    // Changes the structure's own unit mesh in place, so the cell holds the cube and the line
    // together and the trim still has a solid to work with.
    MStlBase& unit = *structure->m_unitShape.GetStl();
    MStlGraph* graph = unit.GetGraphsFeature()->AddNewGraph();
    // The line spans the full height of the cell, so a cut inside a cell crosses it once. At 50000
    // the cut is 10000 up in the cell, and 5 by 5 cells across the part make 25 points.
    graph->GetEdgeList().AddEdge(unit.AddPoint(10000L, 10000L, 0L, false),
                                 unit.AddPoint(10000L, 10000L, 20000L, false));
    SliceableAssemblyComponentInstance const sliceable(&filled.component, nullptr,
                                                       ITrevAMSliceable::Options());
    DirectSlice direct(50000);
    ASSERT_TRUE(sliceable.SliceContext(direct.context));
    EXPECT_EQ(direct.slice.GetPoints().GetNumPointsTotal(), 25u);
}

// The lattice covers the whole 100 mm² section, so trimming keeps 100 and subtracting leaves 0.
// That makes the third row decisive: had the disabled structure's Subtract been used, the area
// would be 0 and not 100.
INSTANTIATE_TEST_SUITE_P(
    Modes, StructureModeTable,
    testing::Values(StructureModeCase{"trim keeps what the lattice covers", true, VolumeStructure::Trim,
                                      VolumeStructure::Trim, 100},
                    StructureModeCase{"subtract removes it", true, VolumeStructure::Subtract, VolumeStructure::Trim, 0},
                    StructureModeCase{"a disabled first structure's mode does not count", false,
                                      VolumeStructure::Subtract, VolumeStructure::Trim, 100}));

TEST(SliceableAssemblyComponentInstance, ASubtractedOpenSurfaceLeavesTheBorderAndAddsItsVectors)
{
    AssemblyComponent parent(nullptr, nullptr, SubComponentGeneric);
    AddBox(*parent.GetShapeUpdate().GetStl(), 0, 0, 0, 100000, 100000, 100000);
    AssemblyComponent* sub = parent.GetSubComponentsUpdate().AddComponent(SubComponentGeneric);
    // An open wall across the part: cut into a line, it has no area to take away.
    MStlBase& mesh = *sub->GetShapeUpdate().GetStl();
    // The wall runs from x = -5 mm to 15 mm at y = 5 mm, past the part on both sides, and stands
    // over its full height, so the cut line crosses the whole section.
    AddWall(mesh, -50000, 50000, 150000, 50000, 0, 100000);
    // Marks the mesh as a surface, not a solid; its cut is then expected among the slice's vectors
    // while the border keeps its 100 mm².
    sub->GetShapeUpdate().GetPropertiesUpdate().IsSupposedSolid = false;
    sub->GetBuildModeUpdate().SetModeToMain(AssemblyComponentBuildMode::eSubtract);
    SliceableAssemblyComponentInstance const sliceable(&parent, nullptr, ITrevAMSliceable::Options());
    DirectSlice direct(50000);
    ASSERT_TRUE(sliceable.SliceContext(direct.context));
    EXPECT_NEAR(EnclosedArea(direct.slice.GetBorder()) / 1e8, 100, 0.04);
    // Only a lower bound, so the test does not depend on how the line is divided into blocks.
    EXPECT_GE(direct.slice.GetVectors().GetNumBlocks(), 1u);
}
} // namespace

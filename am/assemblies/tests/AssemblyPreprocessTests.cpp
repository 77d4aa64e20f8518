/*
 * Exercises how an assembly component obtains, keeps, adopts and drops a pre-processed shape, and
 * how the render shapes follow it. A request goes through PreProcess to an operator made by the
 * installed factory; the result sits beside the component's own shape until it is undone or
 * adopted. The factory is shared between tests, so each test that installs or removes one holds a
 * PreprocessorGuard, directly or through Fixture. Results are mostly recognised by mesh and shape
 * addresses rather than by geometry, and the fake's run counter shows whether a request was
 * answered from an earlier result. The first two tests cover only the properties record and its
 * trip through XML.
 */
#include "AssemblyFixtures.h"

#include "triangles/data/mesh/MValidity.h"
#include "triangles/data/persistence/MSaxStlBase.h"

#include <stdexcept>

using namespace TrevAM;
using namespace AssembliesTest;

namespace
{

// Structures only, over the full signed 32-bit range. It serves both as the request the structure
// preview is expected to make and as a value that differs from the defaults.
ShapePreprocessedProperties RenderProperties()
{
    ShapePreprocessedProperties p;
    p.StructuresApplied = true;
    // The suffix makes the literal a 64-bit signed value before the minus is applied, because
    // 2147483648 does not fit in a 32-bit int.
    p.range.from = -2147483648LL;
    p.range.to = 2147483647;
    return p;
}

// A component with a tetrahedron, one volume structure and one surface texture.
struct Fixture
{
    // AddTexture puts the texture on the mesh first, and what it returns is then registered with
    // the component, so mesh and surface texture refer to the same entry.
    Fixture() : component(nullptr, nullptr, SubComponentGeneric)
    {
        AddTetrahedron(*component.GetShapeUpdate().GetStl(), 0);
        component.GetVolumeStructuresUpdate().AddVolumeStructure();
        component.GetSurfaceTexturesUpdate().AddSurfaceTexture(
            AddTexture(*component.GetShapeUpdate().GetStl(), "Rough"));
    }
    // Declared before the component, so it is constructed first and destroyed last, and the
    // component lives entirely within the guard's lifetime.
    PreprocessorGuard guard;
    AssemblyComponent component;
};

} // namespace

TEST(PreprocessedProperties, EqualityIgnoresTheUnnamedFlag)
{
    ShapePreprocessedProperties a, b;
    b.UnnamedFlag = true;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == RenderProperties());
    // Differs from the reference only in the upper bound, 5 against 2147483647, which proves that
    // the range takes part in the comparison.
    ShapePreprocessedProperties c = RenderProperties();
    c.range.to = 5;
    EXPECT_FALSE(c == RenderProperties());

    // Assignment takes every compared field.
    ShapePreprocessedProperties all;
    all.LabelsApplied = true;
    all.ToLabel = true;
    all.TexturesApplied = true;
    all.range.from = -7;
    ShapePreprocessedProperties assigned;
    assigned = all;
    EXPECT_TRUE(assigned == all);
}

// Writes a target mesh and two pre-processed shapes, then reads them back. The owning shape must
// carry its mesh inline, while the borrowing one must store only an ID that resolves to the target
// on reading.
TEST(PreprocessedProperties, ElementsRestoreTheRangeAndTheOwnershipDecidesMeshOrReference)
{
    MStlBase mesh;
    AddTetrahedron(mesh, 0);
    ShapePreprocessed owning(true, false), borrowing(false, false);
    AddTetrahedron(*owning.GetStl(), 50000);
    owning.GetPropertiesUpdate() = RenderProperties();
    owning.GetPropertiesUpdate().LabelsApplied = true;
    // The second argument withholds ownership: the mesh stays with this test and has to outlive
    // the borrowing shape.
    borrowing.SetStl(&mesh, false);
    borrowing.GetPropertiesUpdate().ToLabel = true;
    RootObject root;
    // The target goes out first, so a reader has already met the mesh when it reaches the
    // reference in P2. Each later step puts ok last in its chain, so P1 and P2 are still attempted
    // after a failure and the failure is still returned.
    root.write = [&](MSAXWriter& w) {
        MSaxStlBase target(&mesh);
        target.GetOptions().writeReferenceID = true;
        bool ok = w.WriteStartTag("Target") && target.Write(w) && w.WriteEndTag("Target");
        ok = w.WriteStartTag("P1") && owning.Write(w) && w.WriteEndTag("P1") && ok;
        return w.WriteStartTag("P2") && borrowing.Write(w) && w.WriteEndTag("P2") && ok;
    };
    std::string const path = ScratchPath("preprocessed.xml");
    ASSERT_TRUE(Save(path, root, true));
    // These checks look at the raw file and are skipped where the tool is absent; the reading
    // below runs either way.
    if (HaveTool("xmllint"))
    {
        EXPECT_EQ(RunTool("xmllint --noout '" + path + "'").status, 0);
        EXPECT_EQ(XPath(path, "count(//P1/Shape//Mesh)").output, "1");
        EXPECT_EQ(XPath(path, "count(//P1/Shape//MeshID)").output, "0");
        EXPECT_EQ(XPath(path, "count(//P2/Shape//MeshID)").output, "1");
        EXPECT_EQ(XPath(path, "count(//P2/Shape//Mesh)").output, "0");
        EXPECT_EQ(XPath(path, "string(//P1/Properties/RangeFrom)").output, "-2147483648");
        // The position tests pin the order of the elements, not just their presence: ToLabel comes
        // first and RangeTo sixth.
        EXPECT_EQ(XPath(path, "name(//P1/Properties/*[1])").output, "ToLabel");
        EXPECT_EQ(XPath(path, "name(//P1/Properties/*[6])").output, "RangeTo");
    }
    MStlBase readMesh;
    ShapePreprocessed first(false, false), second(false, false);
    RootObject reader;
    // The mesh helper is created with new and never deleted here, whereas first and second are
    // locals passed by address, so the reader must not free those two.
    reader.handle = [&](std::string const& tag, MSAXReader& r) {
        if (tag == "Target")
            r.PushTagHandlerHelper(new MSaxStlBase(&readMesh));
        else if (tag == "P1")
            r.PushTagHandler(&first);
        else if (tag == "P2")
            r.PushTagHandler(&second);
        else
            return false;
        return true;
    };
    ASSERT_TRUE(Load(path, reader));
    EXPECT_TRUE(first.GetProperties() == owning.GetProperties());
    EXPECT_EQ(first.GetProperties().range.from, -2147483648LL);
    EXPECT_EQ(first.GetProperties().range.to, 2147483647);
    ASSERT_NE(first.GetStl(), nullptr);
    EXPECT_EQ(first.GetStl()->GetProperties().GetNumTriangles(), 4u);
    EXPECT_TRUE(second.GetProperties().ToLabel);
    // Comparing addresses shows that the reference resolved to the very mesh read under Target,
    // not to a copy with equal content.
    EXPECT_EQ(second.GetStl(), &readMesh);
}

TEST(Preprocessing, SameRequestRunsTheOperatorOnce)
{
    Fixture f;
    auto factory = InstalledPreprocessor::Install(FakePreprocessor::Writes);
    // The first argument asks for textures and the second for structures, as the properties
    // checked below show.
    f.component.PreProcess(true, false);
    f.component.PreProcess(true, false);
    EXPECT_EQ(factory->runs, 1);
    ShapePreprocessedProperties p;
    ASSERT_TRUE(f.component.IsPreprocessed(&p));
    EXPECT_TRUE(p.TexturesApplied);
    EXPECT_FALSE(p.StructuresApplied);
    EXPECT_EQ(p.range.from, -2147483648LL);
    EXPECT_EQ(p.range.to, 2147483647LL);
    EXPECT_FALSE(p.LabelsApplied);
    ShapePreprocessedProperties most_properties;
    f.component.GetShapeMostProcessed(&most_properties);
    EXPECT_TRUE(most_properties == p) << "the pre-processed shape's properties";
    Shape const& most = f.component.GetShapeMostProcessed(nullptr);
    EXPECT_NE(&most, &f.component.GetShape());
    EXPECT_EQ(most.GetStl()->GetProperties().GetNumTriangles(), 4u);
    EXPECT_EQ(most.GetStl()->GetXMin(), 1000000);
    // This asks for structures where the stored result has textures, so the result cannot be
    // reused and the count goes from 1 to 2.
    f.component.GetShapePreprocessed(RenderProperties());
    EXPECT_EQ(factory->runs, 2);

    // Without a pre-processed shape the properties are the defaults.
    f.component.UndoPreprocess();
    // Filled with non-default values beforehand, so the check fails if the call leaves the output
    // untouched.
    ShapePreprocessedProperties none = RenderProperties();
    f.component.GetShapeMostProcessed(&none);
    EXPECT_TRUE(none == ShapePreprocessedProperties());
}

TEST(Preprocessing, RequestsAndUndoMarkTheAssemblyAndAdoptingStructuresMarksTheComponent)
{
    PreprocessorGuard guard;
    auto factory = InstalledPreprocessor::Install(FakePreprocessor::Writes);
    Assembly assembly;
    AssemblyComponent* c = assembly.AddComponent(SubComponentGeneric);
    AddTetrahedron(*c->GetShapeUpdate().GetStl(), 0);
    c->GetVolumeStructuresUpdate().AddVolumeStructure();
    // The bits work as change detectors: each is set validated just before the step under test, so
    // finding it invalid afterwards means that this step marked the object.
    MValidityBit assemblyBit(&assembly.GetValidity());
    assemblyBit.SetValidated();
    c->PreProcess(false, true);
    EXPECT_FALSE(assemblyBit.IsValid()) << "a request that runs the operator";
    assemblyBit.SetValidated();
    c->UndoPreprocess();
    EXPECT_FALSE(assemblyBit.IsValid()) << "dropping the pre-processed shape";

    // Adopting a result with the structures applied marks the component and its structures, labels or not.
    c->PreProcess(false, true);
    MValidityBit global(&c->GetValidity().global), structures(&c->GetValidity().structures);
    // Validated only after the request has run, so that just the adoption below can invalidate the
    // two bits.
    global.SetValidated();
    structures.SetValidated();
    c->ReplaceShapeByShapePreprocessed(false);
    EXPECT_FALSE(global.IsValid());
    EXPECT_FALSE(structures.IsValid());
}

// Failures of a request: no factory, an empty operator, a throwing operator.
struct FailureCase
{
    char const* what;
    bool install;
    // Has an effect only when install is true; without a factory there is no operator to leave
    // out.
    bool emptyOperator;
    char const* message;
};

class PreprocessingFailures : public ::testing::TestWithParam<FailureCase>
{
};

// Each row runs twice: first with no result present, where the component must fall back to its own
// shape, then after a successful request, whose result must survive.
TEST_P(PreprocessingFailures, LeaveNoEmptyShapeBehindAndKeepAnEarlierResult)
{
    FailureCase const& row = GetParam();
    Fixture f;
    // Called twice, because the second half installs a working factory in between and then has to
    // bring the failure back.
    auto const fail = [&] {
        if (row.install)
            InstalledPreprocessor::Install(FakePreprocessor::Throws, row.emptyOperator);
        else
            InstalledPreprocessor::Uninstall();
    };
    fail();
    try
    {
        f.component.PreProcess(true, true);
        ADD_FAILURE() << "no exception";
    }
    catch (std::runtime_error const& e)
    {
        EXPECT_STREQ(e.what(), row.message);
    }
    EXPECT_FALSE(f.component.IsPreprocessed(nullptr));
    EXPECT_EQ(&f.component.GetShapeMostProcessed(nullptr), &f.component.GetShape());

    // An earlier result survives a failing later request.
    InstalledPreprocessor::Install(FakePreprocessor::Writes);
    f.component.PreProcess(true, false);
    MStlBase const* earlier = f.component.GetShapeMostProcessed(nullptr).GetStl();
    fail();
    // The request differs from the stored one, structures instead of textures, so it cannot be
    // answered from the earlier result and really reaches the failure.
    EXPECT_THROW(f.component.PreProcess(false, true), std::runtime_error);
    ShapePreprocessedProperties p;
    ASSERT_TRUE(f.component.IsPreprocessed(&p));
    EXPECT_TRUE(p.TexturesApplied);
    // The same mesh address means the earlier result was kept in place, not discarded and rebuilt.
    EXPECT_EQ(f.component.GetShapeMostProcessed(nullptr).GetStl(), earlier);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PreprocessingFailures,
    ::testing::Values(FailureCase{"no factory", false, false, "Could not create a pre-processor."},
                      FailureCase{"empty operator", true, true, "Could not create a pre-processor."},
                      FailureCase{"operator throws", true, false, "operator failed"}),
    CaseName());

TEST(Preprocessing, CreateOperatorWithoutFactoryIsEmpty)
{
    PreprocessorGuard guard;
    InstalledPreprocessor::Uninstall();
    // The nested form checks two things at once: a missing factory yields a null operator, and it
    // does so without an exception.
    EXPECT_NO_THROW(EXPECT_EQ(CreateOperator(), nullptr));
    InstalledPreprocessor::Install(FakePreprocessor::Writes);
    EXPECT_NE(CreateOperator(), nullptr);
}

TEST(Preprocessing, AnUnchangedResultSharesTheMeshAndAdoptingItStillClearsWhatWasApplied)
{
    Fixture f;
    InstalledPreprocessor::Install(FakePreprocessor::ChangesNothing);
    MStlBase* own = f.component.GetShape().GetStl();
    f.component.PreProcess(true, true);
    ASSERT_TRUE(f.component.IsPreprocessed(nullptr));
    EXPECT_EQ(f.component.GetShapeMostProcessed(nullptr).GetStl(), own);
    // The mesh still belongs to the component's own shape, so the pre-processed shape must not own
    // it too, or it would be deleted twice.
    EXPECT_FALSE(f.component._GetShapePreprocessed()->GetOwnsStl());
    f.component.ReplaceShapeByShapePreprocessed(false);
    EXPECT_FALSE(f.component.IsPreprocessed(nullptr));
    EXPECT_EQ(f.component.GetShape().GetStl(), own);
    // Both kinds were requested, so both lists are emptied although the mesh itself never changed.
    EXPECT_TRUE(f.component.GetVolumeStructures().GetVolumeStructures().empty());
    EXPECT_TRUE(f.component.GetSurfaceTextures().GetSurfaceTextures().empty());
}

TEST(Preprocessing, DeferredReplacementAdoptsAtTheNextUse)
{
    Fixture f;
    // With no pre-processed shape there is nothing to adopt, so a deferred request leaves nothing
    // pending.
    f.component.ReplaceShapeByShapePreprocessed(true);
    EXPECT_FALSE(f.component.GetReplacePending());

    InstalledPreprocessor::Install(FakePreprocessor::Writes);
    f.component.PreProcess(false, true);
    MStlBase* result = f.component._GetShapePreprocessed()->GetStl();
    f.component.ReplaceShapeByShapePreprocessed(true);
    EXPECT_TRUE(f.component.GetReplacePending());
    EXPECT_TRUE(f.component.IsPreprocessed(nullptr));
    // This call carries out the pending replacement: it returns the component's own shape, which
    // now holds the result mesh and owns it.
    Shape const& most = f.component.GetShapeMostProcessed(nullptr);
    EXPECT_EQ(&most, &f.component.GetShape());
    EXPECT_EQ(most.GetStl(), result);
    EXPECT_TRUE(most.GetOwnsStl());
    EXPECT_FALSE(f.component.IsPreprocessed(nullptr));
    EXPECT_TRUE(f.component.GetVolumeStructures().GetVolumeStructures().empty());
    // Only structures were applied, so the surface texture is still outstanding and has to stay.
    EXPECT_EQ(f.component.GetSurfaceTextures().GetSurfaceTextures().size(), 1u);

    f.component.UndoPreprocess(); // nothing left to drop
    EXPECT_EQ(f.component.GetShape().GetStl(), result);
}

TEST(Preprocessing, AssemblyLevelTouchesOnlyTheDirectSubComponents)
{
    PreprocessorGuard guard;
    Assembly assembly;
    BuildFixtureTree(assembly);
    assembly.GetComponentUpdate(1)->UndoPreprocess();
    EXPECT_FALSE(assembly.IsPreprocessed(nullptr));
    auto factory = InstalledPreprocessor::Install(FakePreprocessor::Writes);
    assembly.PreProcess(true, false);
    // One run for the main component and one for each direct sub-component; the component nested
    // below the first one stays untouched, as checked further down.
    EXPECT_EQ(factory->runs, 3);
    ShapePreprocessedProperties p;
    EXPECT_TRUE(assembly.IsPreprocessed(&p));
    EXPECT_TRUE(p.TexturesApplied);
    EXPECT_FALSE(assembly.GetComponent(0)->GetSubComponents().GetComponent(0)->IsPreprocessed(nullptr));
    // Every component is asked: the properties are those of the last one that is pre-processed.
    assembly.GetMainComponentUpdate().UndoPreprocess();
    ShapePreprocessedProperties last;
    // A main component without a result is enough to make the answer false, yet the properties are
    // still filled in from the sub-components.
    EXPECT_FALSE(assembly.IsPreprocessed(&last));
    EXPECT_TRUE(last.TexturesApplied);

    // The assembly operations make the part's mesh compute its extremes again.
    MStlBase& main = *assembly.GetMainComponentUpdate().GetShapeUpdate().GetStl();
    std::int64_t const xMax = main.GetProperties().GetExtremes()[1];
    // Plants a wrong cached maximum. Reading the true value again afterwards shows that the
    // operation dropped the cache; otherwise the result would be 12345 too large.
    main.GetProperties()._GetExtremesRecord()[1] = xMax + 12345; // a stale cache
    assembly.UndoPreprocess();
    EXPECT_EQ(main.GetProperties().GetExtremes()[1], xMax);
    main.GetProperties()._GetExtremesRecord()[1] = xMax + 12345;
    assembly.PreProcess(true, false);
    EXPECT_EQ(main.GetProperties().GetExtremes()[1], xMax);

    assembly.UndoPreprocess();
    EXPECT_FALSE(assembly.GetMainComponent().IsPreprocessed(nullptr));
    EXPECT_FALSE(assembly.GetComponent(1)->IsPreprocessed(nullptr));

    // Adopting the results: the main component and each direct sub-component take their own.
    assembly.PreProcess(true, false);
    // The addresses are taken before adoption, while the pre-processed shapes still exist. Index 0
    // is the main component, so sub-component i is found at i + 1.
    std::vector<MStlBase*> results{assembly.GetMainComponentUpdate()._GetShapePreprocessed()->GetStl()};
    for (unsigned long i = 0; i < assembly.GetNumComponents(); ++i)
        results.push_back(assembly.GetComponentUpdate(i)->_GetShapePreprocessed()->GetStl());
    assembly.ReplaceShapeByShapePreprocessed();
    EXPECT_FALSE(assembly.IsPreprocessed(nullptr));
    EXPECT_EQ(assembly.GetMainComponent().GetShape().GetStl(), results[0]);
    for (unsigned long i = 0; i < assembly.GetNumComponents(); ++i)
    {
        EXPECT_FALSE(assembly.GetComponent(i)->IsPreprocessed(nullptr)) << i;
        EXPECT_EQ(assembly.GetComponent(i)->GetShape().GetStl(), results[i + 1]) << i;
    }
}

TEST(RenderShapes, ShowTheMostProcessedShapeUnlessTheOperatorPreviewsStructures)
{
    Fixture f;
    InstalledPreprocessor::Uninstall();
    RenderShapes const& off = f.component.GetRenderShapes();
    ASSERT_EQ(off.GetNumShapeInstances(), 1u);
    EXPECT_EQ(off.GetShapeInstances()[0]->GetShape(), &f.component.GetShape());

    // Preview on without an operator: the preview stays empty rather than showing the plain geometry.
    f.component.GetRenderShapesUpdate(false).EnableStructurePreview(true);
    f.component.GetRenderShapesUpdate(false).Invalidate();
    // Passing false hands out the render shapes as they are, so the old single instance is still
    // there after Invalidate; passing true rebuilds them first.
    EXPECT_EQ(f.component.GetRenderShapesUpdate(false).GetNumShapeInstances(), 1u)
        << "not brought up to date";
    EXPECT_EQ(f.component.GetRenderShapesUpdate(true).GetNumShapeInstances(), 0u) << "brought up to date";
    ASSERT_FALSE(f.component.GetVolumeStructures().GetVolumeStructures().empty());
    EXPECT_EQ(f.component.GetRenderShapes().GetNumShapeInstances(), 0u);

    auto factory = InstalledPreprocessor::Install(FakePreprocessor::Writes);
    // Asking for write access is enough to count as a change; nothing is actually modified here.
    f.component.GetVolumeStructuresUpdate(); // a change of the structures invalidates
    EXPECT_EQ(f.component.GetRenderShapes().GetNumShapeInstances(), 2u);
    EXPECT_EQ(factory->runs, 1);
    EXPECT_TRUE(factory->asked == RenderProperties()) << "structures over the whole range";
    // The bounds are repeated as literals so that the check does not rest on RenderProperties
    // alone.
    EXPECT_EQ(factory->asked.range.from, -2147483648LL);
    EXPECT_EQ(factory->asked.range.to, 2147483647LL);
    f.component.GetRenderShapes();
    EXPECT_EQ(factory->runs, 1); // unchanged: not rebuilt

    // Preview on, no structures: one instance again.
    f.component.GetVolumeStructuresUpdate().Clear();
    // The list still has an entry after Clear, which is why index 0 can be used here; removing
    // that entry is what empties it.
    f.component.GetVolumeStructuresUpdate().RemoveVolumeStructure(
        *f.component.GetVolumeStructuresUpdate().GetVolumeStructures()[0]);
    ASSERT_EQ(f.component.GetRenderShapes().GetNumShapeInstances(), 1u);
    // Without structures the preview has nothing to ask the operator for, so the count stays at 1.
    EXPECT_EQ(factory->runs, 1);

    // A pre-processed shape is what the view draws.
    f.component.PreProcess(true, false);
    ASSERT_EQ(f.component.GetRenderShapes().GetNumShapeInstances(), 1u);
    // The view refers to the pre-processed shape itself, not to a copy, so it has to be rebuilt
    // once that shape is dropped.
    EXPECT_EQ(f.component.GetRenderShapes().GetShapeInstances()[0]->GetShape(),
              &f.component.GetShapeMostProcessed(nullptr));

    // Once the pre-processed shape is dropped, the view draws the component's own shape again.
    f.component.UndoPreprocess();
    ASSERT_EQ(f.component.GetRenderShapes().GetNumShapeInstances(), 1u);
    EXPECT_EQ(f.component.GetRenderShapes().GetShapeInstances()[0]->GetShape(), &f.component.GetShape());
}

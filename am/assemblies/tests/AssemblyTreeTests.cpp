/*
 * Covers the assembly tree itself: what a new assembly contains, how components are named,
 * removed, cleared and assigned, and which validity fields each operation marks. The marking tests
 * share one pattern: build the tree, create a Marks object to validate the watched fields, perform
 * one operation, then compare the letters of the fields that turned invalid. Order matters there,
 * because building the tree marks fields too. The last tests take a component's type info and
 * build mode through their text, XML and binary forms.
 */
#include "AssemblyFixtures.h"

#include "am/common/objects/PropertyNames.h"
#include "am/common/properties/PersistentProperties.h"
#include "triangles/data/mesh/MValidity.h"

#include <regex>
#include <stdexcept>

using namespace TrevAM;
using namespace AssembliesTest;

namespace
{

// A missing property gives a readable marker, so the comparison fails with a message and no null
// pointer is dereferenced.
std::string StringProperty(Object const& object, std::string const& name)
{
    std::string const* value = object.GetQRXProperties()->GetProperty<std::string>(name);
    return value != nullptr ? *value : "<missing>";
}

bool IsGuidText(std::string const& text)
{
    // regex_match has to match the whole text, so extra characters fail as well as lower-case
    // digits. The form has 32 digits, 4 hyphens and 2 braces, 38 characters in total.
    return std::regex_match(
        text, std::regex(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\})"));
}

// A validity bit per field, validated at construction, so a test sees which fields an operation marked.
struct Marks
{
    // Takes constant references and uses the constant accessors, so that watching a component does
    // not itself mark it. Create it after the set-up, since marks made earlier are wiped here.
    // Without an assembly the last bit is tied to no field.
    explicit Marks(AssemblyComponent const& c, Assembly const* assembly = nullptr)
        : global(&c.GetValidity().global), structures(&c.GetValidity().structures),
          textures(&c.GetValidity().textures), labels(&c.GetValidity().labels),
          assemblyBit(assembly != nullptr ? &assembly->GetValidity() : nullptr)
    {
        for (MValidityBit* bit : {&global, &structures, &textures, &labels, &assemblyBit})
            bit->SetValidated();
    }
    // "G", "S", "T", "L", "A" for each marked field, in that order.
    std::string Marked() const
    {
        std::string out;
        if (!global.IsValid())
            out += 'G';
        if (!structures.IsValid())
            out += 'S';
        if (!textures.IsValid())
            out += 'T';
        if (!labels.IsValid())
            out += 'L';
        // An unregistered bit watches nothing, so its state is ignored and the letter A can appear
        // just when an assembly was given.
        if (assemblyBit.IsRegisteredBit() && !assemblyBit.IsValid())
            out += 'A';
        return out;
    }
    MValidityBit global, structures, textures, labels, assemblyBit;
};

} // namespace

TEST(AssemblyTree, NewAssemblyHasANamedMainComponentWithAnUpperCaseGuid)
{
    Assembly assembly;
    AssemblyComponent const& main = assembly.GetMainComponent();
    EXPECT_EQ(main.GetName(), "Root");
    EXPECT_EQ(main.GetTypeInfo().GetType(), MainComponent);
    EXPECT_EQ(main.GetParent(), nullptr);
    EXPECT_EQ(main.GetAssembly(), &assembly);
    EXPECT_TRUE(assembly.GetComments().empty());
    EXPECT_EQ(assembly.GetNumComponents(), 0u);
    EXPECT_EQ(StringProperty(assembly, PropertyNames::ObjectType), "TypeAssembly");
    EXPECT_EQ(StringProperty(main, PropertyNames::ObjectType), "TypeAssemblyComponent");
    EXPECT_EQ(main.GetGuid().size(), 38u);
    EXPECT_TRUE(IsGuidText(main.GetGuid())) << main.GetGuid();
    ASSERT_NE(main.GetShape().GetStl(), nullptr);
    // Without a mesh given, the assembly makes one and owns it. The assembly built on an existing
    // mesh below refers to it and does not own it.
    EXPECT_TRUE(main.GetShape().GetOwnsStl());

    MStlBase mesh;
    Assembly forMesh(&mesh);
    EXPECT_EQ(forMesh.GetMainComponent().GetShape().GetStl(), &mesh);
    EXPECT_FALSE(forMesh.GetMainComponent().GetShape().GetOwnsStl());
    // The main component made for a part's mesh is named, typed and identified as any other.
    AssemblyComponent const& forMeshMain = forMesh.GetMainComponent();
    EXPECT_EQ(forMeshMain.GetName(), "Root");
    EXPECT_EQ(forMeshMain.GetTypeInfo().GetType(), MainComponent);
    EXPECT_EQ(StringProperty(forMesh, PropertyNames::ObjectType), "TypeAssembly");
    EXPECT_EQ(StringProperty(forMeshMain, PropertyNames::ObjectType), "TypeAssemblyComponent");
    EXPECT_TRUE(IsGuidText(forMeshMain.GetGuid())) << forMeshMain.GetGuid();
    // The main component gets a GUID of its own in each assembly, although name and type are the
    // same.
    EXPECT_NE(forMeshMain.GetGuid(), main.GetGuid());
    EXPECT_EQ(forMeshMain.GetRenderShapes().GetNumShapeInstances(), 1u);
}

TEST(AssemblyTree, AddedComponentsAreNamedByTheCountAfterInsertion)
{
    Assembly assembly;
    AssemblyComponent* first = assembly.AddComponent(SubComponentGeneric);
    assembly.AddComponent(SubComponentLabel);
    assembly.AddComponent(SubComponentSupport);
    EXPECT_EQ(assembly.GetComponent(0)->GetName(), "Component1");
    EXPECT_EQ(assembly.GetComponent(1)->GetName(), "Component2");
    EXPECT_EQ(assembly.GetComponent(2)->GetName(), "Component3");
    EXPECT_EQ(assembly.GetComponent(1)->GetTypeInfo().GetType(), SubComponentLabel);
    EXPECT_EQ(first->GetParent(), &assembly.GetMainComponent());
    // Names come from a counter, so it is the GUID that tells components apart.
    EXPECT_NE(first->GetGuid(), assembly.GetComponent(1)->GetGuid());

    assembly.GetComponentsUpdate().RemoveComponent(first);
    ASSERT_EQ(assembly.GetNumComponents(), 2u);
    // The remaining components keep their names after a removal; nothing is renumbered.
    EXPECT_EQ(assembly.GetComponent(0)->GetName(), "Component2");
    // Two components remain, so the new one is the third and is called Component3, although the
    // component now at index 1 already has that name. Names are therefore not unique, and code
    // that needs one certain component should look it up by GUID.
    EXPECT_EQ(assembly.AddComponent(SubComponentGeneric)->GetName(), "Component3");
}

TEST(AssemblyTree, RemovingAForeignComponentChangesAndMarksNothing)
{
    Assembly assembly, other;
    assembly.AddComponent(SubComponentGeneric);
    AssemblyComponent* foreign = other.AddComponent(SubComponentGeneric);
    Marks marks(assembly.GetMainComponent(), &assembly);
    // Watches the box of the main component's mesh, which a real removal would make be computed
    // again.
    MValidityBit extremes(assembly.GetMainComponentUpdate().GetShape().GetStl()->GetValidity()._IndexToPtr(
        MStlValidity::Extremes));
    extremes.SetValidated();
    // Fetching the mesh through GetMainComponentUpdate has just marked the assembly, so its bit
    // must be validated again before the operation under test.
    marks.assemblyBit.SetValidated();
    // The component belongs to the other assembly. Removal has to find the pointer among its own
    // children first and do nothing when it is not there.
    assembly.GetMainComponentUpdate().GetSubComponentsUpdate().RemoveComponent(foreign);
    EXPECT_EQ(assembly.GetNumComponents(), 1u);
    EXPECT_TRUE(extremes.IsValid());
    marks.assemblyBit.SetValidated(); // GetMainComponentUpdate above marks the assembly by design
    // The letter G is absent as well, so GetMainComponentUpdate marks the assembly but not the
    // main component's own fields.
    EXPECT_EQ(marks.Marked(), "");
}

TEST(AssemblyTree, ClearingRemovesTheComponentsAndKeepsTheMainComponentsShape)
{
    MStlBase mesh;
    Assembly assembly(&mesh);
    assembly.AddComponent(SubComponentGeneric);
    assembly.AddComponent(SubComponentLabel)->GetSubComponentsUpdate().AddComponent(SubComponentGeneric);
    AssemblyComponent const* main = &assembly.GetMainComponent();
    std::string const guid = main->GetGuid();
    // Created after the components are added, so that what it reports comes from Clear.
    Marks marks(*main, &assembly);
    assembly.Clear();
    EXPECT_EQ(assembly.GetNumComponents(), 0u);
    // Just the assembly is marked. The main component is neither replaced nor marked, and it keeps
    // its address, GUID and mesh, so pointers to it stay usable across Clear.
    EXPECT_EQ(marks.Marked(), "A");
    EXPECT_EQ(&assembly.GetMainComponent(), main);
    EXPECT_EQ(main->GetGuid(), guid);
    EXPECT_EQ(main->GetShape().GetStl(), &mesh);
    // Numbering follows the count, which is 1 again after this insertion, so it starts over.
    EXPECT_EQ(assembly.AddComponent(SubComponentGeneric)->GetName(), "Component1");
}

TEST(AssemblyTree, IndexAtTheCountThrowsOutOfRange)
{
    Assembly assembly;
    assembly.AddComponent(SubComponentGeneric);
    // With one component the valid index is 0, and an index equal to the count is already out of
    // range. The three ways in must agree on that, and they throw instead of returning null.
    EXPECT_THROW(assembly.GetComponent(1), std::out_of_range);
    EXPECT_THROW(assembly.GetComponentUpdate(1), std::out_of_range);
    EXPECT_THROW(assembly.GetComponentsUpdate().GetComponentUpdate(1), std::out_of_range);
    EXPECT_NO_THROW(assembly.GetComponentUpdate(0));
}

// Which validity fields each accessor for change marks.
struct AccessorCase
{
    char const* what;
    // Receives the component without const, as the accessors for change require, and discards what
    // they return: asking for access is already what marks.
    std::function<void(AssemblyComponent&)> access;
    char const* marked; // see Marks::Marked
};

class AssemblyAccessors : public ::testing::TestWithParam<AccessorCase>
{
};

TEST_P(AssemblyAccessors, MarkTheirFields)
{
    Assembly assembly;
    AssemblyComponent* component = assembly.AddComponent(SubComponentGeneric);
    // Has to follow AddComponent, because an addition marks the assembly and would put an A in
    // each row.
    Marks marks(*component, &assembly);
    GetParam().access(*component);
    // The letters must match exactly, so a field marked needlessly fails the row just like one
    // that was missed.
    EXPECT_EQ(marks.Marked(), GetParam().marked);
}

// Parts with a field of their own (structures, textures, labels) mark it together with the global
// one, while shape, type info and build mode mark the global one alone. The empty rows hand out
// access without marking. For sub-components the mark comes later, when something is added. The
// root row shows A and no G because the bits watch the added component, while the global mark
// falls on the main component.
INSTANTIATE_TEST_SUITE_P(
    Table, AssemblyAccessors,
    ::testing::Values(
        AccessorCase{"shape", [](AssemblyComponent& c) { c.GetShapeUpdate(); }, "G"},
        AccessorCase{"type info", [](AssemblyComponent& c) { c.GetTypeInfoUpdate(); }, "G"},
        AccessorCase{"build mode", [](AssemblyComponent& c) { c.GetBuildModeUpdate(); }, "G"},
        AccessorCase{"structures", [](AssemblyComponent& c) { c.GetVolumeStructuresUpdate(); }, "GS"},
        AccessorCase{"textures", [](AssemblyComponent& c) { c.GetSurfaceTexturesUpdate(); }, "GT"},
        AccessorCase{"labels", [](AssemblyComponent& c) { c.GetLabelsUpdate(); }, "GL"},
        AccessorCase{"instances", [](AssemblyComponent& c) { c.GetShapeInstancesUpdate(); }, ""},
        AccessorCase{"sub components", [](AssemblyComponent& c) { c.GetSubComponentsUpdate(); }, ""},
        AccessorCase{"assembly", [](AssemblyComponent& c) { c.GetAssemblyUpdate(); }, ""},
        AccessorCase{"root", [](AssemblyComponent& c) { c.GetRootComponentUpdate(); }, "A"}),
    CaseName());

TEST(AssemblyTree, RootAccessMarksTheMainComponent)
{
    Assembly assembly;
    AssemblyComponent* component = assembly.AddComponent(SubComponentGeneric);
    // Watches the main component this time and leaves the assembly out, so the expected text is G
    // alone.
    Marks marks(assembly.GetMainComponent());
    EXPECT_EQ(component->GetRootComponentUpdate(), &assembly.GetMainComponent());
    EXPECT_EQ(marks.Marked(), "G");
}

TEST(AssemblyTree, AssignmentCopiesTheTreeButKeepsIdentities)
{
    Assembly source;
    BuildFixtureTree(source);
    Assembly target;
    AssemblyComponent* existing = target.AddComponent(SubComponentGeneric);
    std::string const targetGuid = target.GetComponent(0)->GetGuid();
    // Component A of the source assigned onto the target's first component.
    *existing = *source.GetComponent(0);
    // Identity stays with the target: its GUID survives the assignment, while name, parameter sets
    // and build mode come from the source.
    EXPECT_EQ(existing->GetGuid(), targetGuid);
    EXPECT_EQ(existing->GetName(), "A");
    EXPECT_EQ(existing->GetProcessParameterSet(), "Fine");
    EXPECT_EQ(existing->GetPostProcessParameterSet(), "Polish");
    EXPECT_EQ(existing->GetBuildMode().GetModeToMain(), AssemblyComponentBuildMode::eIntersect);
    EXPECT_EQ(existing->GetTypeInfo().GetPartID(), 0u);
    ASSERT_EQ(existing->GetSubComponents().GetNumComponents(), 2u);
    AssemblyComponent const* a1 = existing->GetSubComponents().GetComponent(0);
    EXPECT_EQ(a1->GetName(), "A1");
    // Child components are made anew in the target, each with a fresh GUID, so source and copy can
    // exist side by side without sharing identities.
    EXPECT_NE(a1->GetGuid(), source.GetComponent(0)->GetSubComponents().GetComponent(0)->GetGuid());
    // The parent and assembly links must lead into the target. Links copied as they are would
    // still lead to the source tree.
    EXPECT_EQ(a1->GetParent(), existing);
    EXPECT_EQ(a1->GetAssembly(), &target);
    EXPECT_TRUE(a1->GetTypeInfo().GetIsSupport());
    EXPECT_FALSE(existing->GetSubComponents().GetComponent(1)->GetVisible());
    // The owned mesh is copied; textures and labels point into the copy.
    MStlBase const* mesh = existing->GetShape().GetStl();
    ASSERT_NE(mesh, nullptr);
    // An owned mesh is duplicated, not shared, so either side can be changed or destroyed alone.
    // The four triangles are those of the fixture's tetrahedron.
    EXPECT_NE(mesh, source.GetComponent(0)->GetShape().GetStl());
    EXPECT_EQ(mesh->GetProperties().GetNumTriangles(), 4u);
    ASSERT_EQ(existing->GetSurfaceTextures().GetSurfaceTextures().size(), 1u);
    MStlTexture const* texture = existing->GetSurfaceTextures().GetSurfaceTextures()[0]->GetTexture();
    ASSERT_NE(texture, nullptr);
    // The texture reference is translated to the copied mesh, so it does not depend on the
    // source's mesh staying alive.
    EXPECT_EQ(texture->GetStl(), mesh);
    ASSERT_EQ(existing->GetLabels().GetLabels().size(), 1u);
    EXPECT_EQ(existing->GetVolumeStructures().GetVolumeStructures().size(), 1u);

    // The whole assembly, by the assembly assignment.
    Assembly copy;
    copy = source;
    EXPECT_EQ(copy.GetName(), "Bracket assembly");
    EXPECT_EQ(copy.GetComments(), source.GetComments());
    EXPECT_EQ(copy.GetNumComponents(), 2u);
    // Assigning a whole assembly follows the same rule as for a component: content is taken over,
    // and the main component keeps its own GUID.
    EXPECT_NE(copy.GetMainComponent().GetGuid(), source.GetMainComponent().GetGuid());
}

TEST(AssemblyTree, AssigningABorrowedMeshGivesTheTargetNoMeshAndNoMark)
{
    MStlBase mesh;
    AddTetrahedron(mesh, 0);
    // Built on a mesh that it borrows, and without parent or assembly, so the case depends on
    // ownership alone.
    AssemblyComponent source(nullptr, nullptr, &mesh);
    // The cast selects the constructor that takes a mesh pointer and leaves the component without
    // a mesh.
    AssemblyComponent target(nullptr, nullptr, static_cast<MStlBase*>(nullptr));
    Marks marks(target);
    target = source;
    // A borrowed mesh is neither copied nor shared on assignment, so the target's shape stays
    // without one, and with nothing changed the global field stays valid.
    EXPECT_EQ(target.GetShape().GetStl(), nullptr);
    EXPECT_EQ(marks.Marked(), "");

    // A source that owns its mesh marks the target, which then owns a copy.
    AssemblyComponent owning(nullptr, nullptr, SubComponentGeneric);
    AddTetrahedron(*owning.GetShapeUpdate().GetStl(), 0);
    AssemblyComponent marked(nullptr, nullptr, static_cast<MStlBase*>(nullptr));
    Marks markedMarks(marked);
    marked = owning;
    ASSERT_NE(marked.GetShape().GetStl(), nullptr);
    // The same assignment from an owner changes the target's shape, so the global field is marked.
    EXPECT_EQ(markedMarks.Marked(), "G");
}

TEST(AssemblyTree, ChangesBelowTheTopMarkTheAssembly)
{
    Assembly assembly;
    AssemblyComponent* a = assembly.AddComponent(SubComponentGeneric);
    Marks marks(*a, &assembly);
    a->GetSubComponentsUpdate().AddComponent(SubComponentGeneric);
    // The mark goes to the assembly and skips component a, whose global field stays valid although
    // it gained a child.
    EXPECT_EQ(marks.Marked(), "A") << "an addition two levels down";
    Marks byIndex(*a, &assembly);
    EXPECT_EQ(assembly.GetComponentUpdate(0), a);
    // Fetching by index for change marks both the component handed out and the assembly, unlike
    // the addition before it.
    EXPECT_EQ(byIndex.Marked(), "GA");
}

TEST(ComponentTypeInfo, SupportFollowsTheMeshMark)
{
    AssemblyComponent component(nullptr, nullptr, SubComponentGeneric);
    // The flag is set on the mesh directly, so reading it through the type info shows that the
    // mesh's flag is the one consulted.
    component.GetShapeUpdate().GetStl()->GetProperties().SetIsSupport(true);
    EXPECT_TRUE(component.GetTypeInfo().GetIsSupport());
    component.GetTypeInfoUpdate().SetIsSupport(false);
    EXPECT_FALSE(component.GetTypeInfo().GetIsSupport());
    // Writing goes the same way: clearing support through the type info clears it on the mesh, so
    // the two cannot disagree.
    EXPECT_FALSE(component.GetShape().GetStl()->GetProperties().GetIsSupport());

    // With no component behind it the type info has no mesh to ask and keeps the support flag
    // itself.
    AssemblyComponentTypeInfo free(SubComponentSupport, nullptr);
    free.SetIsSupport(true);
    EXPECT_TRUE(free.GetIsSupport());
    free.SetPartID(7);
    AssemblyComponentTypeInfo other(nullptr);
    other.SetPartID(9);
    other = free;
    EXPECT_EQ(other.GetType(), SubComponentSupport);
    EXPECT_TRUE(other.GetIsSupport());
    // Assignment takes over type and support flag but not the part ID: 9 stays, and the source's 7
    // is ignored.
    EXPECT_EQ(other.GetPartID(), 9u);
}

TEST(ComponentTypeInfo, TextFormsOfTheEnumerations)
{
    EXPECT_EQ(ConvertToSaxString(SubComponentLabel), "SubComponentLabel");
    EXPECT_EQ(ConvertToSaxString(static_cast<AssemblyComponentType>(4)), "");
    AssemblyComponentBuildMode mode;
    EXPECT_EQ(mode._ConvertToModeToMain("eIntersect"), AssemblyComponentBuildMode::eIntersect);
    EXPECT_EQ(mode._ConvertToModeToMain("eUnite"), AssemblyComponentBuildMode::eUnite);
    // The comparison is case-sensitive, and a text that matches no mode falls back to eMerge, so
    // reading cannot fail on it.
    EXPECT_EQ(mode._ConvertToModeToMain("eunite"), AssemblyComponentBuildMode::eMerge);
    EXPECT_EQ(mode._ConvertToMode("IntersectedArea"), AssemblyComponentBuildMode::IntersectedArea);
    // An unknown mode text falls back to Void.
    EXPECT_EQ(mode._ConvertToMode("Full"), AssemblyComponentBuildMode::Void);
    EXPECT_EQ(mode._ConvertToSaxString(AssemblyComponentBuildMode::eIntersect), "eIntersect");
    EXPECT_EQ(mode._ConvertToSaxString(static_cast<AssemblyComponentBuildMode::eMode>(3)), "");
}

TEST(ComponentTypeInfo, ElementsRoundTripAndUnknownTextsFallBack)
{
    AssemblyComponent component(nullptr, nullptr, SubComponentLabel);
    // Set on the mesh, so the value written for the component has to be taken from there.
    component.GetShapeUpdate().GetStl()->GetProperties().SetIsSupport(true);
    // Larger than 32 bits can hold (4294967295 at most), so narrowing anywhere on the way out or
    // in would change it.
    component.GetTypeInfoUpdate().SetPartID(1234567890123ULL);
    // A value outside the enumeration, to see what the writer makes of it.
    AssemblyComponentTypeInfo outside(static_cast<AssemblyComponentType>(9), nullptr);
    AssemblyComponentBuildMode mode;
    mode.SetModeToMain(AssemblyComponentBuildMode::eCoreArea);
    mode.SetMode(AssemblyComponentBuildMode::Void);
    RootObject root;
    // The lambda captures by reference and runs inside Save, so the objects above must still exist
    // then.
    root.write = [&](MSAXWriter& w) {
        bool ok =
            w.WriteStartTag("TypeInfo") && component.GetTypeInfo().Write(w) && w.WriteEndTag("TypeInfo");
        // The earlier result stands last in the chain, so this element is written even if the one
        // before failed, while the failure is still passed on to the end.
        ok = w.WriteStartTag("Outside") && outside.Write(w) && w.WriteEndTag("Outside") && ok;
        ok = w.WriteStartTag("Unknown") && w.WriteValue("Type", std::string("Gadget")) &&
             w.WriteEndTag("Unknown") && ok;
        return w.WriteStartTag("BuildMode") && mode.Write(w) && w.WriteEndTag("BuildMode") && ok;
    };
    std::string const path = ScratchPath("typeinfo.xml");
    ASSERT_TRUE(Save(path, root, true));
    // These checks on the raw XML are skipped where the tool is not installed. The reading part
    // below runs either way.
    if (HaveTool("xmllint"))
    {
        EXPECT_EQ(XPath(path, "string(//TypeInfo/Type)").output, "SubComponentLabel");
        EXPECT_EQ(XPath(path, "string(//TypeInfo/PartID)").output, "1234567890123");
        EXPECT_EQ(XPath(path, "string(//TypeInfo/IsSupport)").output, "true");
        // The element is present even for a type outside the enumeration, so the writer does not
        // leave it out.
        EXPECT_EQ(XPath(path, "count(//Outside/Type)").output, "1");
        EXPECT_EQ(XPath(path, "string(//Outside/Type)").output, "");
        EXPECT_EQ(XPath(path, "string(//BuildMode/ModeToMain)").output, "eCoreArea");
    }
    // Starts with a different type from the one stored, so the label type found later must come
    // from the file.
    AssemblyComponent read(nullptr, nullptr, SubComponentGeneric);
    // Starts as a support type. Ending as MainComponent shows that the unknown text Gadget sets
    // the fallback type and does not leave the old value in place.
    AssemblyComponentTypeInfo unknown(SubComponentSupport, nullptr);
    AssemblyComponentBuildMode readMode;
    RootObject reader;
    // Chooses the object that reads the contents of each child element. The Outside element is not
    // listed, so false is returned for it, and Load must still succeed.
    reader.handle = [&](std::string const& tag, MSAXReader& r) {
        if (tag == "TypeInfo")
            r.PushTagHandler(&read.GetTypeInfoUpdate());
        else if (tag == "Unknown")
            r.PushTagHandler(&unknown);
        else if (tag == "BuildMode")
            r.PushTagHandler(&readMode);
        else
            return false;
        return true;
    };
    ASSERT_TRUE(Load(path, reader));
    EXPECT_EQ(read.GetTypeInfo().GetType(), SubComponentLabel);
    EXPECT_EQ(read.GetTypeInfo().GetPartID(), 1234567890123ULL);
    // The flag read through the type info lands on this component's mesh, mirroring how it was
    // written.
    EXPECT_TRUE(read.GetShape().GetStl()->GetProperties().GetIsSupport());
    EXPECT_EQ(unknown.GetType(), MainComponent);
    EXPECT_EQ(readMode.GetModeToMain(), AssemblyComponentBuildMode::eCoreArea);
    EXPECT_EQ(readMode.GetMode(), AssemblyComponentBuildMode::Void);
}

TEST(ComponentTypeInfo, BuildModeRecordIsTwoIntegersAndTypeInfoRecordIsEmpty)
{
    AssemblyComponentBuildMode mode;
    AssemblyComponentTypeInfo info(SubComponentSupport, nullptr);
    auto file = WriteMemory([&](MFile& f) {
        // Written first on purpose of the byte check: any output from the type info would come
        // ahead of the build mode's and shift it.
        EXPECT_TRUE(info.WriteFileIO(f));
        EXPECT_TRUE(mode.WriteFileIO(f));
    });
    // Two 32-bit integers with the low byte first, 0 and 2, which belong to a default build mode.
    // The type info has added no bytes.
    EXPECT_EQ(Bytes(*file), (std::vector<unsigned char>{0, 0, 0, 0, 2, 0, 0, 0}));
    AssemblyComponentBuildMode read;
    // Both values are moved away from the defaults that were written, so finding the defaults
    // after reading proves that the record was applied.
    read.SetModeToMain(AssemblyComponentBuildMode::eSubtract);
    read.SetMode(AssemblyComponentBuildMode::Void);
    EXPECT_TRUE(read.ReadFileIO(*file));
    EXPECT_EQ(read.GetModeToMain(), AssemblyComponentBuildMode::eMerge);
    EXPECT_EQ(read.GetMode(), AssemblyComponentBuildMode::Complete);
    // The first read used up the eight bytes. A further one has to report failure at the end of
    // the data.
    EXPECT_FALSE(read.ReadFileIO(*file)); // nothing left
}

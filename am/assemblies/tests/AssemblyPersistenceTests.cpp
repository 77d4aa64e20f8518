/*
 * Saves assemblies as XML elements, as a binary record and inside a native mesh file, reads them
 * back, and checks what survives. The element tests go through PartWriter, Save, Load and
 * PartReader, so the assembly travels with the mesh it hangs on; the binary tests call the read
 * and write classes directly on memory files. ExpectEqualAssemblies does the comparison, with a
 * flag for the element form, which keeps more. Further tests edit the saved text or bytes to
 * provoke defaults and refusals. Records that contain component meshes need InstalledStlFileIO
 * alive during both writing and reading.
 */
#include "AssemblyFixtures.h"

#include "am/assemblies/AssemblyPersistence.h"
#include "am/assemblies/AssemblyStlDependency.h"
#include "am/assemblies/AssemblyUtilities.h"
#include "am/common/objects/ObjectPersistence.h"
#include "testsupport/ChildProcess.h"
#include "triangles/data/persistence/MSaxStlBase.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <regex>

using namespace TrevAM;
using namespace AssembliesTest;

namespace
{

// A part mesh carrying the fixture tree.
struct Part
{
    Part()
    {
        // The mesh gets its triangles before the assembly is asked for, because the main
        // component's shape is this very mesh and not a mesh of its own.
        AddTetrahedron(mesh, 0);
        mesh.SetName("Part");
        // With true the instance is created when the mesh has none. The readers further down pass
        // false, so that they see only what the load itself created.
        assembly = AssemblyStlDependency::GetInstance(&mesh, true);
        BuildFixtureTree(*assembly);
    }
    // The assembly is reached through this mesh, so the pointer below is valid only while the Part
    // lives, and nothing here deletes it.
    MStlBase mesh;
    AssemblyStlDependency* assembly;
};

// The mesh element (with its "AssemblyInfo") under "Part".
RootObject PartWriter(MStlBase& mesh)
{
    RootObject root;
    // The lambda keeps a reference to the mesh, so the mesh must outlive the returned RootObject
    // and every save made with it.
    root.write = [&mesh](MSAXWriter& w) {
        MSaxStlBase persister(&mesh);
        // Asks for the mesh's ID to be written; the first test looks for a single MeshID below the
        // main component's Shape.
        persister.GetOptions().writeReferenceID = true;
        // The chain stops at the first step that fails, and the false reaches Save as its result.
        return w.WriteStartTag("Part") && persister.Write(w) && w.WriteEndTag("Part");
    };
    return root;
}

// Counterpart of PartWriter: loads the "Part" element into the given mesh, which must outlive the
// returned object. An assembly found in the element is afterwards fetched from that mesh with
// GetInstance(&mesh, false).
RootObject PartReader(MStlBase& mesh)
{
    RootObject root;
    root.handle = [&mesh](std::string const& tag, MSAXReader& r) {
        if (tag != "Part")
            return false;
        // The handler is made on the heap because it has to work on after this lambda has
        // returned, while the children of "Part" are read.
        r.PushTagHandlerHelper(new MSaxStlBase(&mesh));
        return true;
    };
    return root;
}

// What the binary form keeps of a component (and the element form keeps more).
void ExpectEqualComponents(AssemblyComponent const& a, AssemblyComponent const& b, bool elementForm)
{
    // The traces nest with the recursion, so a failure in A2 is reported together with the names
    // of A and the main component above it.
    SCOPED_TRACE(a.GetName());
    EXPECT_EQ(a.GetName(), b.GetName());
    EXPECT_EQ(a.GetGuid(), b.GetGuid());
    EXPECT_EQ(a.GetVisible(), b.GetVisible());
    EXPECT_EQ(a.GetProcessParameterSet(), b.GetProcessParameterSet());
    EXPECT_EQ(a.GetPostProcessParameterSet(), b.GetPostProcessParameterSet());
    EXPECT_EQ(a.GetBuildMode().GetModeToMain(), b.GetBuildMode().GetModeToMain());
    EXPECT_EQ(a.GetBuildMode().GetMode(), b.GetBuildMode().GetMode());
    EXPECT_EQ(a.GetLabels().GetLabels().size(), b.GetLabels().GetLabels().size());
    EXPECT_EQ(a.GetSurfaceTextures().GetSurfaceTextures().size(),
              b.GetSurfaceTextures().GetSurfaceTextures().size());
    EXPECT_EQ(a.GetVolumeStructures().GetVolumeStructures().size(),
              b.GetVolumeStructures().GetVolumeStructures().size());
    // A failed ASSERT in a helper leaves only this call, not the test; here it keeps the lines
    // below from using a mesh that just one side has.
    ASSERT_EQ(a.GetShape().GetStl() != nullptr, b.GetShape().GetStl() != nullptr);
    if (a.GetShape().GetStl() != nullptr)
    {
        // Only the number of triangles is compared, so moved points would go unnoticed here.
        EXPECT_EQ(a.GetShape().GetStl()->GetProperties().GetNumTriangles(),
                  b.GetShape().GetStl()->GetProperties().GetNumTriangles());
    }
    // IsPreprocessed fills these with the properties of the pre-processed shape. They are compared
    // only for the element form, since the binary form brings them back as defaults.
    ShapePreprocessedProperties pa, pb;
    ASSERT_EQ(a.IsPreprocessed(&pa), b.IsPreprocessed(&pb));
    if (a._GetShapePreprocessed() != nullptr)
    {
        // The mesh of a is used unchecked, which relies on the fixture: B, its one pre-processed
        // component, does have such a mesh.
        ASSERT_NE(b._GetShapePreprocessed()->GetStl(), nullptr);
        // The position tells the two meshes of B apart where a triangle count could not: both get
        // four triangles, but its own starts at x = -200000 and the pre-processed one at -400000.
        EXPECT_EQ(a._GetShapePreprocessed()->GetStl()->GetXMin(),
                  b._GetShapePreprocessed()->GetStl()->GetXMin());
    }
    if (elementForm)
    {
        EXPECT_TRUE(pa == pb);
        EXPECT_EQ(a.GetTypeInfo().GetType(), b.GetTypeInfo().GetType());
        EXPECT_EQ(a.GetTypeInfo().GetPartID(), b.GetTypeInfo().GetPartID());
        EXPECT_EQ(a.GetTypeInfo().GetIsSupport(), b.GetTypeInfo().GetIsSupport());
        EXPECT_EQ(a.GetShapeInstances().GetNumShapeInstances(), b.GetShapeInstances().GetNumShapeInstances());
    }
    // The counts must agree before the loop, which uses a's count to index b's components as well.
    ASSERT_EQ(a.GetSubComponents().GetNumComponents(), b.GetSubComponents().GetNumComponents());
    for (unsigned long i = 0; i < a.GetSubComponents().GetNumComponents(); ++i)
        ExpectEqualComponents(*a.GetSubComponents().GetComponent(i), *b.GetSubComponents().GetComponent(i),
                              elementForm);
}

void ExpectEqualAssemblies(Assembly const& a, Assembly const& b, bool elementForm)
{
    EXPECT_EQ(a.GetName(), b.GetName());
    EXPECT_EQ(a.GetComments(), b.GetComments());
    ExpectEqualComponents(a.GetMainComponent(), b.GetMainComponent(), elementForm);
}

} // namespace

// Checks the element form twice over: first its layout through xmllint, when that tool is there,
// then a full round trip as plain XML and as a zip container.
TEST(AssemblyPersistence, ElementStreamPassesXmllintAndReadsBackEqual)
{
    Part part;
    std::string const path = ScratchPath("assembly.xml");
    ASSERT_TRUE(Save(path, PartWriter(part.mesh), true));
    if (HaveTool("xmllint"))
    {
        EXPECT_EQ(RunTool("xmllint --noout '" + path + "'").status, 0);
        EXPECT_EQ(XPath(path, "count(//AssemblyInfo/MainComponent)").output, "1");
        // The tree is Root(A(A1, A2), B). The root's children A and B are written as Component
        // elements beside MainComponent, which is why the next line expects no SubComponents
        // inside it.
        EXPECT_EQ(XPath(path, "count(//AssemblyInfo/Component)").output, "2");
        EXPECT_EQ(XPath(path, "count(//AssemblyInfo/MainComponent/SubComponents)").output, "0");
        // XPath counts from one, so Component[1] is A, with A1 and A2 below it, and Component[2]
        // is B.
        EXPECT_EQ(XPath(path, "count(//AssemblyInfo/Component[1]/SubComponents/SubComponent)").output, "2");
        EXPECT_EQ(
            XPath(path, "string(//AssemblyInfo/Component[1]/SubComponents/SubComponent[2]/Name)").output,
            "A2");
        EXPECT_EQ(XPath(path, "count(//AssemblyInfo/Component[2]/Preprocessed/Shape)").output, "1");
        EXPECT_EQ(XPath(path, "count(//AssemblyInfo/Component[1]/Labels/Label)").output, "1");
        EXPECT_EQ(XPath(path, "count(//AssemblyInfo/Component[1]/SurfaceTextures/SurfaceTexture)").output,
                  "1");
        EXPECT_EQ(XPath(path, "count(//AssemblyInfo/MainComponent/VolumeStructures)").output, "1");
        EXPECT_EQ(XPath(path, "count(//AssemblyInfo/MainComponent/Shape//MeshID)").output, "1");
        EXPECT_EQ(XPath(path, "name(//AssemblyInfo/*[1])").output, "Name");
        // The comments hold a line break in the middle, which has to survive. The XPath helper
        // strips only trailing line breaks, and this text has none.
        EXPECT_EQ(XPath(path, "string(//AssemblyInfo/Comments)").output, part.assembly->GetComments());
    }
    for (bool plainXML : {true, false})
    {
        SCOPED_TRACE(plainXML ? "xml" : "zip");
        std::string const file = ScratchPath(plainXML ? "a.xml" : "a.zip");
        ASSERT_TRUE(Save(file, PartWriter(part.mesh), plainXML));
        MStlBase read;
        RootObject reader = PartReader(read);
        ASSERT_TRUE(Load(file, reader));
        AssemblyStlDependency* back = AssemblyStlDependency::GetInstance(&read, false);
        ASSERT_NE(back, nullptr);
        // Compares addresses: the main component must show the mesh being loaded, not a copy of
        // it.
        EXPECT_EQ(back->GetMainComponent().GetShape().GetStl(), &read);
        ExpectEqualAssemblies(*part.assembly, *back, true);
        // Textures and labels point into the meshes read.
        AssemblyComponent const* a = back->GetComponent(0);
        ASSERT_NE(a->GetSurfaceTextures().GetSurfaceTextures()[0]->GetTexture(), nullptr);
        // The texture has to belong to the mesh of the A that was read; a pointer into the source
        // part would fail here.
        EXPECT_EQ(a->GetSurfaceTextures().GetSurfaceTextures()[0]->GetTexture()->GetStl(),
                  a->GetShape().GetStl());
    }
}

// With structureOnly set, the components must come back without their triangles while the tree
// keeps its shape.
TEST(AssemblyPersistence, AStructureOnlyMeshWriteLeavesOutTheGeometryOfTheComponents)
{
    // The triangles of every component's own mesh, the main component's (the part's mesh) aside.
    std::function<unsigned long(AssemblyComponent const&)> triangles = [&](AssemblyComponent const& c) {
        // The lambda calls itself through the std::function it captures by reference.
        // Pre-processed shapes are not counted, only the shapes of the components.
        unsigned long n = 0;
        for (unsigned long i = 0; i < c.GetSubComponents().GetNumComponents(); ++i)
        {
            AssemblyComponent const& sub = *c.GetSubComponents().GetComponent(i);
            if (sub.GetShape().GetStl() != nullptr)
                n += sub.GetShape().GetStl()->GetProperties().GetNumTriangles();
            n += triangles(sub);
        }
        return n;
    };
    Part part;
    // The fixture adds four triangles each to A, A1, A2 and B. Without this check a tree with no
    // geometry would pass the final comparison with zero for no reason.
    ASSERT_GT(triangles(part.assembly->GetMainComponent()), 0u);
    RootObject root;
    root.write = [&](MSAXWriter& w) {
        MSaxStlBase persister(&part.mesh);
        persister.GetOptions().writeReferenceID = true;
        persister.GetOptions().structureOnly = true;
        return w.WriteStartTag("Part") && persister.Write(w) && w.WriteEndTag("Part");
    };
    std::string const path = ScratchPath("structure-only.xml");
    ASSERT_TRUE(Save(path, root, true));
    MStlBase read;
    RootObject reader = PartReader(read);
    ASSERT_TRUE(Load(path, reader));
    AssemblyStlDependency* back = AssemblyStlDependency::GetInstance(&read, false);
    ASSERT_NE(back, nullptr);
    // Shows that the zero below comes from empty meshes and not from components that got lost.
    EXPECT_EQ(back->GetMainComponent().GetSubComponents().GetNumComponents(),
              part.assembly->GetMainComponent().GetSubComponents().GetNumComponents());
    EXPECT_EQ(triangles(back->GetMainComponent()), 0u);
}

// Components read without a Guid element take entries of FixedComponentGuids in tree order, so
// loading the same file again yields the same identifiers.
TEST(AssemblyPersistence, FilesWithoutGuidsGetTheFixedGuids)
{
    Part part;
    std::string const path = ScratchPath("assembly.xml");
    ASSERT_TRUE(Save(path, PartWriter(part.mesh), true));
    std::string const stripped = ScratchPath("noguid.xml");
    // Works on the file's text, so the save above has to be plain XML; in a zip container the
    // pattern could not be relied on to match.
    TrevTest::WriteBytes(stripped,
                         std::regex_replace(TrevTest::ReadBytes(path), std::regex("<Guid>[^<]*</Guid>"), ""));
    MStlBase read;
    RootObject reader = PartReader(read);
    ASSERT_TRUE(Load(stripped, reader));
    AssemblyStlDependency* back = AssemblyStlDependency::GetInstance(&read, false);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetMainComponent().GetGuid(), "{6C316DE8-0E54-4808-A804-409B2CA7E1AA}");
    EXPECT_EQ(back->GetComponent(0)->GetGuid(), "{D3E339A9-A0F9-4A0B-9176-91EBD0E1E328}");
    // A's two sub-components come before B in the tree: B takes index 4.
    EXPECT_EQ(back->GetComponent(1)->GetGuid(), FixedComponentGuids[4]);
    std::vector<AssemblyComponent const*> all;
    // The cast to const selects the overload that fills a vector of const pointers.
    AssemblyUtilities::GetAllComponents(static_cast<Assembly const&>(*back), all);
    std::string guids;
    for (auto const* c : all)
        guids += " '" + c->GetGuid() + "'";
    for (char const* guid : FixedComponentGuids)
        guids += std::string(" '") + guid + "'";
    // The skip comes after the comparisons above, so those have run even on a machine without
    // python3.
    if (!HaveTool(Python()))
        GTEST_SKIP() << "python3 is not available";
    // uuid.UUID raises an error on malformed text but accepts missing braces and lower case, hence
    // the extra checks. The length 38 is 32 hex digits, 4 hyphens and 2 braces. A failed check
    // ends the script with a nonzero status.
    auto const result = RunPython("import sys, uuid\n"
                                  "for text in sys.argv[1:]:\n"
                                  "    uuid.UUID(text)\n"
                                  "    assert len(text) == 38 and text[0] == '{' and text[-1] == '}', text\n"
                                  "    assert text == text.upper(), text\n"
                                  "print(len(sys.argv) - 1)\n",
                                  guids);
    EXPECT_EQ(result.status, 0) << result.output;
    // The five components of the tree (main, A, A1, A2, B) and the 20 entries of the table make 25
    // arguments.
    EXPECT_EQ(result.output, "25\n");
}

TEST(AssemblyPersistence, TopLevelComponentsFromTwentyOnKeepTheirRandomGuids)
{
    MStlBase mesh;
    AddTetrahedron(mesh, 0);
    AssemblyStlDependency* assembly = AssemblyStlDependency::GetInstance(&mesh, true);
    for (int i = 0; i < 21; ++i)
        assembly->AddComponent(SubComponentGeneric);
    std::string const path = ScratchPath("many.xml");
    ASSERT_TRUE(Save(path, PartWriter(mesh), true));
    TrevTest::WriteBytes(path,
                         std::regex_replace(TrevTest::ReadBytes(path), std::regex("<Guid>[^<]*</Guid>"), ""));
    MStlBase read;
    RootObject reader = PartReader(read);
    ASSERT_TRUE(Load(path, reader));
    AssemblyStlDependency* back = AssemblyStlDependency::GetInstance(&read, false);
    ASSERT_EQ(back->GetNumComponents(), 21u);
    // In a flat tree the main component comes first, so top-level component i takes entry i + 1:
    // component 18 gets entry 19, the last of the table's 20.
    EXPECT_EQ(back->GetComponent(18)->GetGuid(), FixedComponentGuids[19]);
    // Components 19 and 20 would need entries 20 and 21, which do not exist, so their identifiers
    // must differ from the whole table.
    for (unsigned long i : {19ul, 20ul})
        for (char const* fixed : FixedComponentGuids)
            EXPECT_NE(back->GetComponent(i)->GetGuid(), fixed);
    // Default names count from one, so the component at index 20 is the 21st.
    EXPECT_EQ(back->GetComponent(20)->GetName(), "Component21");
}

TEST(AssemblyPersistence, ElementNestingIsCapped)
{
    Part part;
    std::string const path = ScratchPath("deep.xml");
    ASSERT_TRUE(Save(path, PartWriter(part.mesh), true));
    std::string text = TrevTest::ReadBytes(path);
    // The closing bracket in the search text matters: it skips "<SubComponents>" and finds the
    // first single element, which is A1.
    std::size_t const at = text.find("<SubComponent>");
    ASSERT_NE(at, std::string::npos);
    std::string open, close;
    for (int i = 0; i < kMaxAssemblyNesting + 2; ++i)
    {
        // Each round adds one level of components, and the closing tags grow by the same number,
        // so the text stays well formed and the load can fail on depth alone.
        open += "<SubComponents><SubComponent>";
        close += "</SubComponent></SubComponents>";
    }
    // The new levels go directly behind A1's opening tag. A1 already lies below A, so the total
    // depth is beyond the cap by more than the two extra rounds.
    text.insert(at + std::strlen("<SubComponent>"), open + close);
    TrevTest::WriteBytes(path, text);
    MStlBase read;
    RootObject reader = PartReader(read);
    EXPECT_FALSE(Load(path, reader));
}

// The binary form loses component types, part numbers and pre-processing properties. Reading the
// record a second time into the same assembly must reuse the components it holds.
TEST(AssemblyPersistence, BinaryRecordKeepsTheTreeButNotTypesAndKeepsMatchingComponents)
{
    InstalledStlFileIO io;
    Part part;
    auto file =
        WriteMemory([&](MFile& f) { EXPECT_TRUE(AssemblySaxWrite(part.assembly, {}).WriteFileIO(f)); });
    MStlBase mesh;
    // The target's main component shows this mesh, and the comparison counts its triangles, so it
    // gets the same tetrahedron as the part.
    AddTetrahedron(mesh, 0);
    Assembly back(&mesh);
    ASSERT_TRUE(AssemblySaxRead(&back, {}).ReadFileIO(*file));
    ExpectEqualAssemblies(*part.assembly, back, false);
    // B was added as SubComponentSupport and comes back generic; likewise A's part number 42 comes
    // back as 0.
    EXPECT_EQ(back.GetComponent(1)->GetTypeInfo().GetType(), SubComponentGeneric);
    EXPECT_EQ(back.GetComponent(0)->GetTypeInfo().GetPartID(), 0u);
    // B's properties were set in the fixture (StructuresApplied and a range), yet after the binary
    // read they must equal those of a default object.
    EXPECT_FALSE(
        back.GetComponent(1)->IsPreprocessed(nullptr) &&
        !(back.GetComponent(1)->_GetShapePreprocessed()->GetProperties() == ShapePreprocessedProperties()));

    AssemblyComponent const* kept = back.GetComponent(0);
    // The first read has used up the file, so it is opened again to start from its first byte.
    file->OPEN_READ(0, nullptr);
    ASSERT_TRUE(AssemblySaxRead(&back, {}).ReadFileIO(*file));
    // The same address shows that A was updated in place. Had the second read appended, the count
    // would be 4 and not 2.
    EXPECT_EQ(back.GetComponent(0), kept);
    EXPECT_EQ(back.GetNumComponents(), 2u);
}

// Tries the cap from both sides, for writing and for reading, and then shows that the starting
// level handed to a component reader counts towards it.
TEST(AssemblyPersistence, BinaryNestingIsCapped)
{
    MStlBase mesh;
    Assembly assembly(&mesh);
    std::vector<AssemblyComponent*> chain;
    AssemblyComponent* c = &assembly.GetMainComponentUpdate();
    // Makes one level too many: chain[0] is a top-level component at level 1, and the last one
    // sits at level kMaxAssemblyNesting + 1.
    for (int i = 0; i < kMaxAssemblyNesting + 1; ++i)
    {
        c = c->GetSubComponentsUpdate().AddComponent(SubComponentGeneric);
        // Without meshes the components need no mesh file hook, and this test installs none.
        c->GetShapeUpdate().SetStl(nullptr, false);
        chain.push_back(c);
    }
    auto refused =
        WriteMemory([&](MFile& f) { EXPECT_FALSE(AssemblySaxWrite(&assembly, {}).WriteFileIO(f)); });
    // A tree just within the cap is written and read back whole.
    chain[kMaxAssemblyNesting - 1]->GetSubComponentsUpdate().Clear();
    auto deepest =
        WriteMemory([&](MFile& f) { EXPECT_TRUE(AssemblySaxWrite(&assembly, {}).WriteFileIO(f)); });
    Assembly readBack(&mesh);
    EXPECT_TRUE(AssemblySaxRead(&readBack, {}).ReadFileIO(*deepest));
    std::vector<AssemblyComponent const*> all;
    AssemblyUtilities::GetAllComponents(static_cast<Assembly const&>(readBack), all);
    // The chain now holds kMaxAssemblyNesting components, and the main component adds one.
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kMaxAssemblyNesting) + 1);
    // Sixty levels below a top-level component are within the cap, but not below a reader that starts
    // ten levels down.
    chain[59]->GetSubComponentsUpdate().Clear();
    auto file = WriteMemory(
        [&](MFile& f) { EXPECT_TRUE(AssemblyComponentSaxWrite(chain[0], {}, 1).WriteFileIO(f)); });
    AssemblyComponent target(nullptr, nullptr, SubComponentGeneric);
    EXPECT_TRUE(AssemblyComponentSaxRead(&target, {}, 1).ReadFileIO(*file));
    EXPECT_EQ(target.GetSubComponents().GetNumComponents(), 1u);
    file->OPEN_READ(0, nullptr);
    AssemblyComponent deep(nullptr, nullptr, SubComponentGeneric);
    // Starting at 1, the sixtieth component is at level 60; starting at 10, it is at level 69. The
    // two results hold together only while the cap is at least 60 and below 69.
    EXPECT_FALSE(AssemblyComponentSaxRead(&deep, {}, 10).ReadFileIO(*file));
}

namespace
{

// The native mesh file of a part as bytes.
std::string NativeBytes(MStlBase& mesh)
{
    return TrevTest::ReadBytes(SaveNativeFile(mesh, "part.native"));
}

// Loads bytes as a native mesh file into `mesh`; the container's code.
int LoadNative(std::string const& bytes, MStlBase& mesh, char const* name)
{
    std::string const path = ScratchPath(name);
    TrevTest::WriteBytes(path, bytes);
    return LoadNativeFile(path, mesh);
}

// The offset of the main component's sub-component count inside the assembly record.
std::size_t MainCountOffset(Assembly const& assembly)
{
    // Measures the size of the base object's part by writing it to a memory file, so this sum does
    // not depend on that part's layout.
    auto objectBytes = [](Object const* object) {
        auto f = WriteMemory([&](MFile& file) { ObjectSaxWrite(object).WriteFileIO(file); });
        return static_cast<std::size_t>(f->SIZE());
    };
    AssemblyComponent const& main = assembly.GetMainComponent();
    // Adds up the fields in the order they are written, beginning with the one-byte start tag. A
    // text takes two bytes for its length plus its characters: the fixture's comments have 41
    // characters and take 43 bytes. A change to the record's layout before the count must be
    // repeated here.
    return 1 + objectBytes(&assembly) + 2 + assembly.GetComments().size() + 1 + objectBytes(&main) + 2 +
           main.GetGuid().size() + 1 + 2 + main.GetPostProcessParameterSet().size() + 2 +
           main.GetProcessParameterSet().size() + 8 + 2;
}

} // namespace

// Damages a native file in two ways, by cutting it short and by planting a huge sub-component
// count, and checks that both are handled without a crash or a large allocation.
TEST(AssemblyPersistence, NativeFileRoundTripsAndDamagedCopiesFailWithoutACrash)
{
    InstalledStlFileIO io;
    Part part;
    std::string const bytes = NativeBytes(part.mesh);
    {
        MStlBase read;
        ASSERT_EQ(LoadNative(bytes, read, "back.native"), 0);
        AssemblyStlDependency* back = AssemblyStlDependency::GetInstance(&read, false);
        ASSERT_NE(back, nullptr);
        ExpectEqualAssemblies(*part.assembly, *back, false);
        EXPECT_EQ(back->GetMainComponent().GetShape().GetStl(), &read);
    }

    // The assembly record inside the file (after the first section type "AssemblyInfo", the frame end and
    // the has-assembly byte; the sub-meshes' own files come later), and its count of main sub-components.
    auto record = WriteMemory([&](MFile& f) { AssemblySaxWrite(part.assembly, {}).WriteFileIO(f); });
    // The same assembly written on its own serves as the reference for locating its record inside
    // the native file.
    std::vector<unsigned char> const recordBytes = Bytes(*record);
    std::size_t const typeAt = bytes.find("AssemblyInfo");
    ASSERT_NE(typeAt, std::string::npos);
    // Twelve is the length of the word "AssemblyInfo", so the record starts 21 bytes after the
    // place where the word was found.
    std::size_t const recordAt = typeAt + 12 + 8 + 1;
    std::size_t const countAt = recordAt + MainCountOffset(*part.assembly);
    // Confirms both computed offsets before any byte is changed; with a wrong offset the test
    // would damage some other field and prove nothing.
    ASSERT_EQ(bytes.substr(recordAt, countAt - recordAt),
              std::string(recordBytes.begin(), recordBytes.begin() + (countAt - recordAt)));
    // The main component has two children, A and B, stored as an eight-byte number with the low
    // byte first. The length is given because a plain C string would end at the first zero byte.
    ASSERT_EQ(bytes.substr(countAt, 8), std::string("\x02\0\0\0\0\0\0\0", 8));
    std::string huge = bytes;
    std::uint64_t const count = std::uint64_t(1) << 40;
    // Overwrites the count in place with 2^40, so the size and the position of everything else
    // stay the same. memcpy uses the machine's byte order, which agrees with the stored one on
    // little-endian hosts.
    std::memcpy(&huge[countAt], &count, 8);
    {
        // Cuts out the damaged record alone and reads it directly: it must be refused and leave no
        // components behind.
        std::string const hugeRecord(huge.substr(recordAt, recordBytes.size()));
        auto file = WriteMemory([&](MFile& f) { f.WRITE(hugeRecord.data(), hugeRecord.size()); });
        Assembly target;
        EXPECT_FALSE(AssemblySaxRead(&target, {}).ReadFileIO(*file));
        EXPECT_EQ(target.GetNumComponents(), 0u);
    }

    // In a child process with a bounded address space: every truncated copy is refused, the huge count
    // is read without allocating for it.
    pid_t const child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // AddressSanitizer reserves far more address space than this limit allows, so the limit is
        // left out in such builds.
        if (!TrevTest::kAddressSanitizer)
        {
            // 2^30 bytes is 1 GiB, set as both the soft and the hard limit; allocating for 2^40
            // components could not succeed within it.
            rlimit limit{rlim_t(1) << 30, rlim_t(1) << 30};
            setrlimit(RLIMIT_AS, &limit);
        }
        int failures = 0;
        // Tries roughly a hundred lengths whatever the file size. For 9700 bytes the step is 100
        // and the cuts are 1, 101 and so on up to 9601, which makes 97 copies. The minimum step of
        // 1 keeps the loop moving for files under 97 bytes.
        for (std::size_t cut = 1; cut < bytes.size(); cut += std::max<std::size_t>(1, bytes.size() / 97))
        {
            MStlBase target;
            // Code 0 means the load succeeded, which for a shortened file counts as a failure.
            if (LoadNative(bytes.substr(0, bytes.size() - cut), target, "cut.native") == 0)
                ++failures;
        }
        MStlBase target;
        LoadNative(huge, target, "huge.native");
        AssemblyStlDependency* assembly = AssemblyStlDependency::GetInstance(&target, false);
        // The load's own code is ignored here; what counts is that the assembly exists and holds
        // no components.
        if (assembly == nullptr || assembly->GetNumComponents() != 0)
            ++failures;
        // _exit skips exit handlers and the flushing of buffers copied from the parent, so the
        // child neither repeats the parent's output nor runs on into the other tests.
        _exit(failures == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status, so this must hold before the status is read
    // below.
    ASSERT_TRUE(WIFEXITED(status)) << "the child crashed (signal "
                                   << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// An assembly of its main component alone writes no component elements, and the main component only the
// elements it always has.
TEST(AssemblyPersistence, OnlyAMainComponentWritesTheElementsItAlwaysHas)
{
    if (!HaveTool("xmllint"))
        GTEST_SKIP() << "xmllint is not available";
    MStlBase mesh;
    AddTetrahedron(mesh, 0);
    // Called only for its effect: it attaches an assembly with just a main component to the mesh.
    AssemblyStlDependency::GetInstance(&mesh, true);
    std::string const path = ScratchPath("main-only.xml");
    ASSERT_TRUE(Save(path, PartWriter(mesh), true));
    struct Row
    {
        char const* expression;
        char const* count;
    };
    // Each expression counts, so a missing element prints 0 and not an empty result.
    for (Row const& row :
         {Row{"count(//AssemblyInfo/Properties)", "1"}, Row{"count(//AssemblyInfo/Comments)", "1"},
          Row{"count(//AssemblyInfo/MainComponent)", "1"}, Row{"count(//AssemblyInfo/Component)", "0"},
          Row{"count(//AssemblyInfo/MainComponent/SubComponents)", "0"},
          Row{"count(//AssemblyInfo/MainComponent/SurfaceTextures)", "0"},
          Row{"count(//AssemblyInfo/MainComponent/Labels)", "0"},
          Row{"count(//AssemblyInfo/MainComponent/Preprocessed)", "0"},
          Row{"count(//AssemblyInfo/MainComponent/VolumeStructures)", "1"}})
        EXPECT_EQ(XPath(path, row.expression).output, row.count) << row.expression;
}

// A component element read into a component that already holds sub-components and instances: the
// sub-components read are appended (one without a name is called by the count it got), the instances
// read replace those held.
TEST(AssemblyPersistence, ReadSubComponentsAppendAndReadInstancesReplace)
{
    MStlBase part;
    AddTetrahedron(part, 0);
    Assembly source(&part);
    AssemblyComponent* a = source.AddComponent(SubComponentGeneric);
    a->GetShapeUpdate().SetStl(nullptr, false);
    for (char const* name : {"A1", "A2"})
    {
        AssemblyComponent* sub = a->GetSubComponentsUpdate().AddComponent(SubComponentGeneric);
        sub->GetShapeUpdate().SetStl(nullptr, false);
        sub->SetName(name);
    }
    a->GetShapeInstancesUpdate().AddShapeInstance()->Translate(1, 2, 3);
    // The number is asked for and not written as a constant, because a new component already comes
    // with an instance before one is added.
    std::size_t const written = a->GetShapeInstances().GetNumShapeInstances();
    RootObject root;
    root.write = [&](MSAXWriter& w) {
        // The "Held" element is needed because LoadInto hands the children of the root to the
        // reader, which then handles the component's fields inside that child.
        return w.WriteStartTag("Held") && AssemblyComponentSaxWrite(a, {}).Write(w) && w.WriteEndTag("Held");
    };
    std::string const path = ScratchPath("component.xml");
    ASSERT_TRUE(Save(path, root, true));
    std::string const text = TrevTest::ReadBytes(path);
    // Makes sure the removal below has something to remove; otherwise A1 would keep its name and
    // the naming rule would go untested.
    ASSERT_NE(text.find("<Name>A1</Name>"), std::string::npos);
    TrevTest::WriteBytes(path, std::regex_replace(text, std::regex("<Name>A1</Name>"), ""));

    MStlBase mesh;
    AddTetrahedron(mesh, 0);
    Assembly target(&mesh);
    AssemblyComponent* held = target.AddComponent(SubComponentGeneric);
    held->GetSubComponentsUpdate().AddComponent(SubComponentGeneric)->SetName("Kept");
    for (int i = 0; i < 4; ++i)
        held->GetShapeInstancesUpdate().AddShapeInstance();
    // The counts before the read must differ, or keeping the old instances could not be told from
    // replacing them.
    ASSERT_NE(held->GetShapeInstances().GetNumShapeInstances(), written);
    AssemblyComponentSaxRead reader(held, {});
    ASSERT_TRUE(LoadInto(path, reader));

    std::vector<std::string> names;
    for (unsigned long i = 0; i < held->GetSubComponents().GetNumComponents(); ++i)
        names.push_back(held->GetSubComponents().GetComponent(i)->GetName());
    // "Kept" stays first. The unnamed one becomes the second sub-component and is called
    // "Component2", although it was first in the file.
    EXPECT_EQ(names, (std::vector<std::string>{"Kept", "Component2", "A2"}));
    ASSERT_EQ(held->GetShapeInstances().GetNumShapeInstances(), written);
    // Flattens the 4 by 4 position matrix into 16 numbers, so that two instances can be compared
    // as vectors.
    auto elements = [](ShapeInstance const& instance) {
        std::vector<double> e;
        for (unsigned short row = 0; row < 4; ++row)
            for (unsigned short column = 0; column < 4; ++column)
                e.push_back(instance.GetPosition().GetElement(row, column, false));
        return e;
    };
    // The last instance is the one moved by (1, 2, 3), so equal matrices show that positions are
    // read and not just the number of instances.
    EXPECT_EQ(elements(*held->GetShapeInstances().GetShapeInstances().back()),
              elements(*a->GetShapeInstances().GetShapeInstances().back()));

    // A single moved instance is written too, and comes back in place of the target's own.
    AssemblyComponent* single = source.AddComponent(SubComponentGeneric);
    single->GetShapeUpdate().SetStl(nullptr, false);
    // Moves the instance the component was created with, so the count stays at one and only the
    // position differs from a new component.
    single->GetShapeInstancesUpdate().GetShapeInstances().front()->Translate(4, 5, 6);
    root.write = [&](MSAXWriter& w) {
        return w.WriteStartTag("Held") && AssemblyComponentSaxWrite(single, {}).Write(w) &&
               w.WriteEndTag("Held");
    };
    ASSERT_TRUE(Save(path, root, true));
    AssemblyComponent* placed = target.AddComponent(SubComponentGeneric);
    AssemblyComponentSaxRead placedReader(placed, {});
    ASSERT_TRUE(LoadInto(path, placedReader));
    ASSERT_EQ(placed->GetShapeInstances().GetNumShapeInstances(), 1u);
    EXPECT_EQ(elements(*placed->GetShapeInstances().GetShapeInstances().front()),
              elements(*single->GetShapeInstances().GetShapeInstances().front()));

    // A "Preprocessed" element whose shape holds no mesh gives a pre-processed shape without one.
    TrevTest::WriteBytes(
        path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root><Held><Preprocessed><Properties>"
              "<TexturesApplied>true</TexturesApplied></Properties></Preprocessed></Held></Root>\n");
    AssemblyComponent* bare = target.AddComponent(SubComponentGeneric);
    AssemblyComponentSaxRead bareReader(bare, {});
    ASSERT_TRUE(LoadInto(path, bareReader));
    // A component can thus count as pre-processed while its pre-processed mesh is null, so code
    // that uses this mesh has to test the pointer.
    ASSERT_TRUE(bare->IsPreprocessed(nullptr));
    EXPECT_EQ(bare->_GetShapePreprocessed()->GetStl(), nullptr);
    EXPECT_TRUE(bare->_GetShapePreprocessed()->GetProperties().TexturesApplied);
}

// In the binary form a pre-processed shape that showed the component's own mesh shows the mesh of the
// component it is read into.
TEST(AssemblyPersistence, ABinaryPreprocessedShapeOfTheOwnMeshRefersToTheReadersMesh)
{
    InstalledStlFileIO io;
    // Declared before the factory is installed, so the factory is removed even when an ASSERT
    // leaves the test early.
    PreprocessorGuard guard;
    // With this outcome the operator returns false and adds no triangles, which leaves the
    // pre-processed shape showing the component's own mesh.
    InstalledPreprocessor::Install(FakePreprocessor::ChangesNothing);
    AssemblyComponent source(nullptr, nullptr, SubComponentGeneric);
    AddTetrahedron(*source.GetShapeUpdate().GetStl(), 0);
    source.PreProcess(true, false);
    ASSERT_EQ(source.GetShapeMostProcessed(nullptr).GetStl(), source.GetShape().GetStl());
    auto file =
        WriteMemory([&](MFile& f) { EXPECT_TRUE(AssemblyComponentSaxWrite(&source, {}).WriteFileIO(f)); });
    AssemblyComponent target(nullptr, nullptr, SubComponentGeneric);
    ASSERT_TRUE(AssemblyComponentSaxRead(&target, {}).ReadFileIO(*file));
    ASSERT_TRUE(target.IsPreprocessed(nullptr));
    ASSERT_NE(target.GetShape().GetStl(), nullptr);
    EXPECT_EQ(target._GetShapePreprocessed()->GetStl(), target.GetShape().GetStl());
    // Two shapes now show one mesh, so the pre-processed one must not own it, or it would be
    // deleted twice.
    EXPECT_FALSE(target._GetShapePreprocessed()->GetOwnsStl());
}

// With the read context's option set, a component read with a pre-processed shape is marked to take it in
// place of its shape at the next use; without it, nothing is marked.
TEST(AssemblyPersistence, LoadTimeReplacementFollowsTheReadOption)
{
    InstalledStlFileIO io;
    Part part;
    AssemblyComponent const* b = part.assembly->GetComponent(1);
    ASSERT_TRUE(b->IsPreprocessed(nullptr));
    auto file = WriteMemory([&](MFile& f) { EXPECT_TRUE(AssemblyComponentSaxWrite(b, {}).WriteFileIO(f)); });
    for (bool replace : {false, true})
    {
        AssemblyComponent target(nullptr, nullptr, SubComponentGeneric);
        QRXFileContextRead context;
        context.assemblyComponents.replaceByPreprocessed = replace;
        file->OPEN_READ(0, nullptr);
        {
            // The inner block ends the reader's life between the two checks: the mark is set only
            // then, not by ReadFileIO.
            AssemblyComponentSaxRead reader(&target, context);
            ASSERT_TRUE(reader.ReadFileIO(*file));
            EXPECT_FALSE(target.GetReplacePending()) << "marked only when the reader ends";
        }
        EXPECT_EQ(target.GetReplacePending(), replace);
    }
}

// A binary record that does not start with its tag is refused before anything is read; one whose last byte
// is not the end tag is refused after its fields were read.
TEST(AssemblyPersistence, BinaryRecordsCheckTheirStartAndEndTags)
{
    MStlBase mesh;
    AddTetrahedron(mesh, 0);
    Assembly source(&mesh);
    source.SetComments("Written.");
    AssemblyComponent* written = source.AddComponent(SubComponentGeneric);
    written->GetShapeUpdate().SetStl(nullptr, false);
    written->SetName("Written");
    written->SetProcessParameterSet("Fine");

    // Takes the bytes by value, so the change stays in this copy and the next round starts from
    // the intact record.
    auto withByte = [](std::vector<unsigned char> bytes, std::size_t at, unsigned char value) {
        bytes[at] = value;
        return WriteMemory([&](MFile& f) { f.WRITE(bytes.data(), bytes.size()); });
    };
    std::vector<unsigned char> const component = Bytes(
        *WriteMemory([&](MFile& f) { EXPECT_TRUE(AssemblyComponentSaxWrite(written, {}).WriteFileIO(f)); }));
    ASSERT_EQ(component.front(), 0);
    ASSERT_EQ(component.back(), 255);
    for (bool atStart : {true, false})
    {
        AssemblyComponent target(nullptr, nullptr, SubComponentGeneric);
        target.SetProcessParameterSet("Kept");
        // Turns the start tag 0 into 1, or the end tag 255 into 254, and leaves the rest of the
        // record as written.
        auto file = withByte(component, atStart ? 0 : component.size() - 1, atStart ? 1 : 254);
        EXPECT_FALSE(AssemblyComponentSaxRead(&target, {}).ReadFileIO(*file)) << atStart;
        // A refused read is not rolled back: with a wrong end tag the target already carries
        // "Fine", so callers must not take false to mean unchanged.
        EXPECT_EQ(target.GetProcessParameterSet(), atStart ? "Kept" : "Fine") << atStart;
        // The identifier follows the same pattern: it equals the written one only when the start
        // tag was accepted.
        EXPECT_EQ(target.GetGuid() == written->GetGuid(), !atStart) << atStart;
    }

    std::vector<unsigned char> const assembly =
        Bytes(*WriteMemory([&](MFile& f) { EXPECT_TRUE(AssemblySaxWrite(&source, {}).WriteFileIO(f)); }));
    ASSERT_EQ(assembly.front(), 0);
    ASSERT_EQ(assembly.back(), 255);
    for (bool atStart : {true, false})
    {
        MStlBase other;
        AddTetrahedron(other, 0);
        Assembly target(&other);
        target.SetComments("Kept.");
        auto file = withByte(assembly, atStart ? 0 : assembly.size() - 1, atStart ? 1 : 254);
        EXPECT_FALSE(AssemblySaxRead(&target, {}).ReadFileIO(*file)) << atStart;
        // The assembly record behaves like the component record: a wrong first byte leaves the old
        // comments, a wrong last byte leaves the new ones.
        EXPECT_EQ(target.GetComments(), atStart ? "Kept." : "Written.") << atStart;
    }
}

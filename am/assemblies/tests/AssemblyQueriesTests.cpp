/*
 * Checks what can be asked of a whole assembly tree: flat component lists, lookups by name or
 * GUID, bounding boxes and the property text, and then the registry of debug exporters. The tree
 * tests build a small assembly, add meshes with known spans where a box is wanted, and compare
 * with values worked out by hand. The exporter tests depend on the order of construction and
 * destruction, because an exporter is registered for as long as it lives.
 */
#include "AssemblyFixtures.h"

#include "am/assemblies/AssemblyUtilities.h"
#include "triangles/data/mesh/MValidity.h"

#include <fstream>
#include <sstream>

extern "C" char const* TrevTestDataDir();

using namespace TrevAM;
using namespace AssembliesTest;

namespace
{

// Reduces the list to names so that one comparison covers both order and content. Each pointer is
// dereferenced, so the list must hold no nulls.
std::vector<std::string> Names(std::vector<AssemblyComponent const*> const& components)
{
    std::vector<std::string> names;
    for (auto const* c : components)
        names.push_back(c->GetName());
    return names;
}

std::string ReadFile(std::string const& path)
{
    // Binary mode keeps line endings as stored, which an exact text comparison needs. A file that
    // cannot be opened gives an empty string, which the caller has to check for.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A triangle from (x0, 0, 0) to (x1, 10, 10).
void AddSpan(MStlBase& mesh, long x0, long x1)
{
    // The third corner sits above x0, so the box is x0 to x1 in x and 0 to 10 in both y and z.
    mesh.AddTriangle(x0, 0, 0, x1, 0, 0, x0, 10, 10, nullptr);
}

} // namespace

TEST(AssemblyQueries, ListsArePreOrderAndStartEmpty)
{
    Assembly lone;
    // Two stale entries go in, so a result of one name shows that the list was replaced and not
    // appended to. The cast in the call selects the overload for a constant assembly.
    std::vector<AssemblyComponent const*> list{&lone.GetMainComponent(), &lone.GetMainComponent()};
    AssemblyUtilities::GetAllComponents(static_cast<Assembly const&>(lone), list);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Root"}));

    Assembly assembly;
    BuildFixtureTree(assembly);
    AssemblyUtilities::GetAllComponents(static_cast<Assembly const&>(assembly), list);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Root", "A", "A1", "A2", "B"}));

    // The changing form reaches every component for change.
    AssemblyComponent const* a2 = list[3];
    // Index 3 is A2, after Root, A and A1. The bit watches a component two levels down, so it
    // turns invalid only if the changing overload marks nested components too.
    MValidityBit bit(&a2->GetValidity().global);
    bit.SetValidated();
    std::vector<AssemblyComponent*> changing{&lone.GetMainComponentUpdate()};
    AssemblyUtilities::GetAllComponents(assembly, changing);
    EXPECT_EQ(changing.front(), &assembly.GetMainComponent()) << "the list given is emptied first";
    EXPECT_EQ(changing.size(), 5u);
    EXPECT_FALSE(bit.IsValid());

    std::vector<AssemblyComponent const*> direct;
    // With false, just the direct children are added: A1 and A2 under A stay out.
    AddSubComponents(assembly.GetMainComponent(), direct, false);
    EXPECT_EQ(Names(direct), (std::vector<std::string>{"A", "B"}));
}

TEST(AssemblyQueries, FindReturnsTheFirstInPreOrder)
{
    Assembly assembly;
    BuildFixtureTree(assembly);
    AssemblyComponent* a1 = assembly.GetComponentUpdate(0)->GetSubComponentsUpdate().GetComponentUpdate(0);
    AssemblyComponent* b = assembly.GetComponentUpdate(1);
    // B now shares both name and GUID with A1. A1 comes earlier in pre-order (Root, A, A1, A2, B),
    // so each lookup must return it, even when asked with B's GUID.
    b->SetName("A1");
    b->SetGuid(a1->GetGuid());
    Assembly const& constant = assembly;
    EXPECT_EQ(AssemblyUtilities::FindComponentWithName(constant, "A1"), a1);
    EXPECT_EQ(AssemblyUtilities::FindComponentWithName(assembly, "A1"), a1);
    EXPECT_EQ(AssemblyUtilities::FindComponentWithGuid(constant, a1->GetGuid()), a1);
    EXPECT_EQ(AssemblyUtilities::FindComponentWithGuid(assembly, b->GetGuid()), a1);
    EXPECT_EQ(AssemblyUtilities::FindComponentWithName(constant, ""), nullptr);
    EXPECT_EQ(AssemblyUtilities::FindComponentWithName(constant, "A"), assembly.GetComponent(0));
    // Names are compared exactly, so a trailing space is enough to miss A.
    EXPECT_EQ(AssemblyUtilities::FindComponentWithName(constant, "A "), nullptr);
    EXPECT_EQ(AssemblyUtilities::FindComponentWithGuid(assembly, "{00000000-0000-0000-0000-000000000000}"),
              nullptr);
}

TEST(AssemblyBoxes, CentreTruncatesTowardZeroAndSubTreesAreOptional)
{
    Assembly assembly;
    AddSpan(*assembly.GetMainComponentUpdate().GetShapeUpdate().GetStl(), -5, 2);
    AssemblyComponent* a = assembly.AddComponent(SubComponentGeneric);
    AddSpan(*a->GetShapeUpdate().GetStl(), 100, 200);
    AssemblyComponent* nested = a->GetSubComponentsUpdate().AddComponent(SubComponentGeneric);
    AddSpan(*nested->GetShapeUpdate().GetStl(), -300, -250);

    AssemblyComponentBoundingBox const own(&assembly.GetMainComponent(), false);
    EXPECT_EQ(own.m_min[0], -5);
    EXPECT_EQ(own.m_max[0], 2);
    // (-5 + 2) / 2 is -1.5, which integer division cuts to -1. Rounding down would give -2.
    EXPECT_EQ(own.m_center[0], -1);
    EXPECT_EQ(own.m_center[2], 5);

    AssemblyComponentBoundingBox const withoutTree(a, false);
    EXPECT_EQ(withoutTree.m_min[0], 100);
    AssemblyComponentBoundingBox const withTree(a, true);
    EXPECT_EQ(withTree.m_min[0], -300);
    EXPECT_EQ(withTree.m_max[0], 200);
    // The nested span starts at -300 and A's own ends at 200, so the centre is (-300 + 200) / 2 =
    // -50.
    EXPECT_EQ(withTree.m_center[0], -50);

    AssemblyBoundingBox const whole(&assembly);
    EXPECT_EQ(whole.m_min[0], -300);
    EXPECT_EQ(whole.m_max[0], 200);
    EXPECT_EQ(whole.m_assembly, &assembly);

    // A box that has taken in nothing is inverted, with the minimum at the top of the 32-bit range
    // and the maximum at the bottom, so that a first point would replace both.
    AssemblyBoundingBox const empty;
    EXPECT_EQ(empty.m_min[1], 2147483647);
    EXPECT_EQ(empty.m_max[1], -2147483648LL);
    EXPECT_EQ(empty.m_center[1], 0);
}

TEST(AssemblyBoxes, ComponentsWithoutMeshOrWithAnEmptyMeshAddNothing)
{
    Assembly assembly;
    AddSpan(*assembly.GetMainComponentUpdate().GetShapeUpdate().GetStl(), 10, 20);
    AssemblyComponent* meshless = assembly.AddComponent(SubComponentGeneric);
    meshless->GetShapeUpdate().SetStl(nullptr, false);
    AssemblyComponent* nested = meshless->GetSubComponentsUpdate().AddComponent(SubComponentGeneric);
    // The parent has no mesh, yet the walk must still go on to its children: the maximum of 40
    // below can come from this component alone.
    AddSpan(*nested->GetShapeUpdate().GetStl(), 30, 40);
    assembly.AddComponent(SubComponentGeneric); // an empty mesh

    AssemblyBoundingBox const whole(&assembly);
    EXPECT_EQ(whole.m_min[0], 10);
    EXPECT_EQ(whole.m_max[0], 40);
    EXPECT_EQ(whole.m_max[2], 10);

    // The values go in as minimum and maximum per axis, starting inverted so that the call has to
    // set them. The 40 read back shows that this path also descends to the nested component.
    long box[6] = {2147483647, -2147483648L, 2147483647, -2147483648L, 2147483647, -2147483648L};
    assembly.GetMainComponent().UpdateBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5], nullptr);
    EXPECT_EQ(box[0], 10);
    EXPECT_EQ(box[1], 40);
}

TEST(AssemblyPropertyText, FixtureTreeMatchesTheCheckedInText)
{
    Assembly assembly;
    BuildFixtureTree(assembly);
    // The old content must be overwritten, since anything left of it would break the exact
    // comparison.
    std::string text = "replaced";
    assembly.MakeStringOfProperties(text);
    std::string const expected = ReadFile(std::string(TrevTestDataDir()) + "/assemblies/property_text.txt");
    // The text made is left beside the other scratch files for comparison when it differs.
    std::string const actualPath = ScratchPath("property_text.txt");
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // check below can fail and name it.
    std::ofstream(actualPath, std::ios::binary) << text;
    // An empty text here means the expected file was not read, which is reported apart from a real
    // difference.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(text, expected) << "made: " << actualPath;
}

TEST(AssemblyPropertyText, ASupportSaysYes)
{
    Assembly assembly;
    assembly.AddComponent(SubComponentGeneric)->GetTypeInfoUpdate().SetIsSupport(true);
    std::string text;
    assembly.MakeStringOfProperties(text);
    // The newlines on both sides tie the match to a whole line, padding before the colon included.
    EXPECT_NE(text.find("\nIsSupport                : yes\n"), std::string::npos) << text;
}

TEST(AssemblyPropertyText, AnEmptyAssemblyEndsAtTheAsterisks)
{
    Assembly assembly;
    std::string text;
    assembly.MakeStringOfProperties(text);
    std::string const equals(46, '='), hyphens(46, '-'), asterisks(46, '*');
    // The full text is compared, so a main component without sub-components must add no section of
    // its own.
    EXPECT_EQ(text, equals + "\nAssembly: \"\"\n" + equals + "\n\n* Design comments\n" + hyphens +
                        "\n\n\n\n" + asterisks + "\n");
}

namespace
{

// Writes each call to a shared log as "name:call", so one vector shows which exporter was reached
// and in what order. Registration comes with the base class.
struct RecordingExporter : AssemblyDebugUtilities::IDebugExport
{
    explicit RecordingExporter(std::vector<std::string>& log, char const* name) : log(log), name(name) {}
    void SetCurrentProject(std::string const& project) override
    {
        log.push_back(name + ":project " + project);
        if (passOn)
            IDebugExport::SetCurrentProject(project);
    }
    void Add(MStlBase const&, std::string const& mesh) override { log.push_back(name + ":add " + mesh); }
    void Flush(bool) override { log.push_back(name + ":flush"); }
    // Held by reference, so the log must be declared before the exporters that use it and outlive
    // them.
    std::vector<std::string>& log;
    std::string name;
    bool passOn = false; // an older exporter hands the project on to the newest
};

} // namespace

TEST(AssemblyDebugExport, CallsGoToTheNewestAndExportersLeaveInAnyOrder)
{
    std::vector<std::string> log;
    AssemblyDebugUtilities::Flush(true); // nobody registered: nothing happens
    // Later counts are compared with this one and not with fixed numbers.
    std::size_t const before = AssemblyDebugUtilities::GetNumDebuggers();
    auto first = std::make_unique<RecordingExporter>(log, "first");
    auto second = std::make_unique<RecordingExporter>(log, "second");
    MStlBase mesh;
    // Both exporters are registered here, but the log may show just the second, which is the
    // newest.
    AssemblyDebugUtilities::SetCurrentProject("P");
    AssemblyDebugUtilities::Add(mesh, "m");
    // Destroying the older one first must not leave the newer one unregistered or a dangling entry.
    first.reset();
    EXPECT_EQ(AssemblyDebugUtilities::GetNumDebuggers(), before + 1);
    AssemblyDebugUtilities::Flush(false);
    second.reset();
    EXPECT_EQ(AssemblyDebugUtilities::GetNumDebuggers(), before);
    // With both exporters gone this call must leave no trace, so the log holds one flush and not
    // two.
    AssemblyDebugUtilities::Flush(false);
    EXPECT_EQ(log, (std::vector<std::string>{"second:project P", "second:add m", "second:flush"}));

    // The exporters' own SetCurrentProject, called by an older exporter, reaches the newest one.
    log.clear();
    RecordingExporter older(log, "older");
    older.passOn = true;
    RecordingExporter newest(log, "newest");
    // The older exporter logs the call itself, then its base class hands it to the newest. That
    // one has passOn unset, so the chain ends after two entries.
    older.SetCurrentProject("Q");
    EXPECT_EQ(log, (std::vector<std::string>{"older:project Q", "newest:project Q"}));
}

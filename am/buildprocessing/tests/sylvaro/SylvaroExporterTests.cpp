// The hatching operator's exporters read back through the QRX reader (meshes counted by admesh), the
// exporter collection, and the thinning of support layers.

#include "SylvaroTestSupport.h"

#include "am/assemblies/AssemblyComponent.h"
#include "am/assemblies/AssemblyStlDependency.h"
#include "am/common/objects/PropertyNames.h"
#include "am/qrxfileio/QRXFileReader.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "testsupport/Admesh.h"

namespace
{

using namespace SylvaroTest;

// What the tests compare of one part instance. The defaults stand for something absent, so a part
// without a stack and one without a mesh can be told from parts that have them.
struct ReadPart
{
    std::string name;
    unsigned long slices = 0; // layers of its stack (0 without one)
    long facets = -1;         // admesh's count of its mesh written back (-1 without a mesh)
};

// Problems are recorded as non-fatal failures and the list gathered so far is returned. Callers
// therefore assert its size before they index into it.
std::vector<ReadPart> ReadBack(std::string const& path)
{
    TrevAM::Database read;
    TrevAM::QRXFileReader reader;
    reader.m_database = &read;
    EXPECT_TRUE(reader.ReadFile(path)) << path << ": " << reader.GetResult();
    std::vector<ReadPart> parts;
    // The loop below reads only the first platform, so a file with none or several is reported
    // here instead of being read in part.
    if (read.m_platforms.size() != 1)
    {
        ADD_FAILURE() << path << " holds " << read.m_platforms.size() << " platforms";
        return parts;
    }
    int index = 0;
    for (auto const& instance : read.m_platforms[0]->GetPartInstanceList())
    {
        ReadPart part;
        part.name = instance->GetName();
        EXPECT_EQ(instance->GetUniquePart()->GetName(), part.name);
        if (M2DSliceStack const* stack = instance->GetUniquePart()->GetSliceStack())
            part.slices = stack->GetNumSlices();
        if (MStlBase const* mesh = instance->GetUniquePart()->GetStl(); mesh != nullptr && mesh->GetNumTriangles() > 0)
        {
            // The running index gives each mesh of the file an STL file of its own.
            std::string const stl = TrevTest::ScratchPath("readback" + std::to_string(index++) + ".stl");
            EXPECT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::WriteStlMM(mesh, stl));
            std::string report;
            // When admesh is missing or does not return 0, the mesh's own triangle count is taken,
            // so the comparisons also work on machines without the tool.
            if (TrevTest::HaveTool("admesh") && TrevTest::RunAdmesh(stl, &report) == 0)
                part.facets = TrevTest::ParseAdmeshReport(report).facets;
            else
                part.facets = long(mesh->GetNumTriangles());
        }
        parts.push_back(part);
    }
    return parts;
}

// Each exporter writes a file of its own into the same folder: the slice stacks go to
// SliceStacks.TrevQRX and the part meshes to Platform.TrevQRX.
std::unique_ptr<SylvaroProcessing::IExporter> BothExporters()
{
    return std::make_unique<SylvaroProcessing::ExporterCollection>(
        std::initializer_list<std::shared_ptr<SylvaroProcessing::IExporter>>{
            std::make_shared<SylvaroProcessing::TrevQRXSliceStackExporter>(),
            std::make_shared<SylvaroProcessing::PlatformExporter>()});
}

TEST(SylvaroExport, AnOpenscadPartReadsBackFromBothFiles)
{
    std::string const stl = OpenScadStl("sylvaro-tube", "difference(){cylinder(h=2,r=10,$fn=48);"
                                                        "translate([0,0,-1])cylinder(h=4,r=3,$fn=48);}");
    if (stl.empty())
        GTEST_SKIP() << "openscad is not available";
    Scene setup;
    MStlBase* mesh = setup.database.AddStl();
    ASSERT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(mesh, stl));
    mesh->GetProperties().SetIsSupposedSolid(true);
    // Counted before the run, as the reference for the mesh read back from the platform file.
    long const facets = long(mesh->GetNumTriangles());
    TrevAM::PartInstance* instance = setup.platform->AddPartInstance(mesh);
    instance->SetName("tube");
    auto record = std::make_shared<Record>();
    auto op = setup.Operator(record, BothExporters());
    ASSERT_NO_THROW(op->Operate()) << (record->errors.empty() ? "" : record->errors[0]);

    auto const stacks = ReadBack(setup.folder + "/SliceStacks.TrevQRX");
    ASSERT_EQ(stacks.size(), 1u);
    EXPECT_EQ(stacks[0].name, "SliceStack_Part_tube");
    // The tube is 2 mm high, so 20 layers means one for every 0.1 mm.
    EXPECT_EQ(stacks[0].slices, 20u);
    // The content is split between the files: the slice file brings back no mesh, and the platform
    // file below brings back no layers.
    EXPECT_EQ(stacks[0].facets, -1);
    auto const platform = ReadBack(setup.folder + "/Platform.TrevQRX");
    ASSERT_EQ(platform.size(), 1u);
    EXPECT_EQ(platform[0].name, "tube");
    EXPECT_EQ(platform[0].facets, facets);
    EXPECT_EQ(platform[0].slices, 0u);
}

TEST(SylvaroExport, AnAssemblyWithASolidSupportGivesOnePartPerComponent)
{
    Scene setup;
    MStlBase* mesh = setup.database.AddStl();
    AddBox(*mesh, 0, 0, 0, 10, 10, 2);
    mesh->GetProperties().SetIsSupposedSolid(true);
    setup.platform->AddPartInstance(mesh)->SetName("bracket");
    TrevAM::AssemblyStlDependency* assembly = TrevAM::AssemblyStlDependency::CreateInstance(mesh);
    TrevAM::AssemblyComponent* support = assembly->AddComponent(TrevAM::SubComponentGeneric);
    // The GUID is what marks this component as a solid support; it was added as a generic one.
    support->SetGuid(TrevAM::PropertyIDs::IDComponentSolidSupport);
    // The support stands apart from the bracket and is only 1 mm high, half the bracket's height.
    // It should therefore give 10 layers against 20, which shows that each stack was made from its
    // own component.
    AddBox(*support->GetShapeUpdate().GetStl(), 20, 0, 0, 25, 5, 1);

    /// Names the support instances apart.
    class Names : public SylvaroProcessing::DefaultPartNameProvider
    {
    public:
        // Without the suffix the two instances would have the same name, since both come from the
        // part instance "bracket".
        std::string GetPartName(std::shared_ptr<BuildInstance> const& instance) override
        {
            return DefaultPartNameProvider::GetPartName(instance) + (instance->m_isSupport ? "-support" : "");
        }
    };
    auto record = std::make_shared<Record>();
    auto op = setup.Operator(record, BothExporters());
    op->SetParameterProvider(std::make_unique<PerComponentProvider>());
    op->SetPartNameProvider(std::make_unique<Names>());
    ASSERT_NO_THROW(op->Operate()) << (record->errors.empty() ? "" : record->errors[0]);

    auto const stacks = ReadBack(setup.folder + "/SliceStacks.TrevQRX");
    ASSERT_EQ(stacks.size(), 2u);
    EXPECT_EQ(stacks[0].name, "SliceStack_Part_bracket");
    EXPECT_EQ(stacks[0].slices, 20u);
    EXPECT_EQ(stacks[1].name, "SliceStack_Part_bracket-support");
    EXPECT_EQ(stacks[1].slices, 10u);
    auto const platform = ReadBack(setup.folder + "/Platform.TrevQRX");
    ASSERT_EQ(platform.size(), 2u);
    EXPECT_EQ(platform[0].name, "bracket");
    EXPECT_EQ(platform[1].name, "bracket-support");
    EXPECT_EQ(platform[0].facets, 12); // both carry the part's own mesh, a box of 12 triangles
    EXPECT_EQ(platform[1].facets, 12);
}

TEST(SylvaroExport, InstancesWithoutLayersOrMeshAndEmptyFolders)
{
    Scene setup;
    TrevAM::PartInstance* part = setup.AddBoxPart("box", 0, 0, 0, 4, 4, 1);
    // This instance is put together by hand, without a run of the operator. Init(1) gives it the
    // one stack that is filled below.
    auto layered = std::make_shared<BuildInstance>();
    layered->m_partInstance = part;
    // The slice stack exporter takes its part name from here: the stack reads back as
    // SliceStack_Part_A123, although the part instance was added as "box".
    layered->m_name = "A123";
    layered->Init(1);
    layered->m_sliceStacks[0]->SetSliceThickness(1000);
    // The true makes the stack create the layer at this height, since it does not have one yet.
    layered->m_sliceStacks[0]->GetSliceAtPosition(1000, true);
    auto bare = std::make_shared<BuildInstance>(); // no part instance, an empty stack
    bare->m_name = "bare";
    bare->Init(1);
    std::vector<std::shared_ptr<BuildInstance>> instances = {layered, bare};

    SylvaroProcessing::TrevQRXSliceStackExporter stacks;
    SylvaroProcessing::PlatformExporter platform;
    ASSERT_TRUE(stacks.Export(instances, setup.folder, nullptr));
    ASSERT_TRUE(platform.Export(instances, setup.folder, nullptr));
    auto const readStacks = ReadBack(setup.folder + "/SliceStacks.TrevQRX");
    // The instance with the empty stack is left out of the slice file. The platform file keeps it
    // as a part without a mesh, which is why that file holds two.
    ASSERT_EQ(readStacks.size(), 1u);
    EXPECT_EQ(readStacks[0].name, "SliceStack_Part_A123");
    EXPECT_EQ(readStacks[0].slices, 1u);
    auto const readPlatform = ReadBack(setup.folder + "/Platform.TrevQRX");
    ASSERT_EQ(readPlatform.size(), 2u);
    EXPECT_EQ(readPlatform[0].facets, 12);
    EXPECT_EQ(readPlatform[1].name, "bare");
    EXPECT_EQ(readPlatform[1].facets, -1);

    // An empty folder name makes both exporters return false, and so does a folder that does not
    // exist for the platform exporter.
    EXPECT_FALSE(stacks.Export(instances, {}, nullptr));
    EXPECT_FALSE(platform.Export(instances, {}, nullptr));
    EXPECT_FALSE(platform.Export(instances, setup.folder + "/no/such/folder", nullptr));
}

// An empty collection counts as success. The case {false, true} matters most: the second exporter
// must still be called once after the first has failed, so the results may not be joined with a
// short-circuiting &&.
TEST(SylvaroExport, ACollectionRunsEveryExporterAndAndsTheirResults)
{
    struct Case
    {
        std::vector<bool> results;
        bool expected;
    } const cases[] = {{{}, true}, {{true}, true}, {{false, true}, false}, {{true, false}, false}, {{true, true}, true}};
    for (Case const& c : cases)
    {
        SylvaroProcessing::ExporterCollection collection;
        std::vector<std::shared_ptr<RecordingExporter>> exporters;
        for (bool result : c.results)
        {
            // The test keeps its own pointer to each exporter in order to read the call count
            // afterwards.
            exporters.push_back(std::make_shared<RecordingExporter>(result));
            collection.AddExporter(exporters.back());
        }
        std::vector<std::shared_ptr<BuildInstance>> instances;
        EXPECT_EQ(collection.Export(instances, "/somewhere", nullptr), c.expected);
        for (auto const& exporter : exporters)
            EXPECT_EQ(exporter->calls, 1);
    }
}

// A layer's number is its height divided by the slice thickness, and a support keeps the layers
// whose number is a multiple of skip + 1. With skip 2 and thickness 500, the heights 500, 1000,
// 1500 and 3000 are layers 1, 2, 3 and 6, of which 3 and 6 are kept. The place in the stack does
// not count, as those two are neighbours there. Layers below the platform keep their content, and
// so do all layers when the thickness or the skip is 0.
TEST(SkipSupportLayers, KeepsEveryNthLayerOfSupportsOnly)
{
    struct Case
    {
        char const* what;
        bool support;
        std::uint64_t skip;
        long thickness;
        std::vector<long> zs;       // layer positions, internal units
        std::vector<bool> kept;     // layers that keep their content
    } const cases[] = {
        {"0.05 mm, skip 1", true, 1, 500, {0, 500, 1000, 1500, 2000, 2500}, {true, false, true, false, true, false}},
        {"skip 2", true, 2, 500, {500, 1000, 1500, 3000}, {false, false, true, true}},
        {"not a support", false, 1, 500, {500, 1000}, {true, true}},
        {"skip 0", true, 0, 500, {500, 1000}, {true, true}},
        {"no thickness", true, 1, 0, {500, 1000}, {true, true}},
        {"below the platform", true, 1, 500, {-500, 0, 500}, {true, true, false}},
    };
    for (Case const& c : cases)
    {
        BuildInstance instance;
        instance.m_isSupport = c.support;
        instance.Init(1);
        M2DSliceStack& stack = *instance.m_sliceStacks[0];
        stack.SetSliceThickness(c.thickness);
        for (long z : c.zs)
            stack.GetSliceAtPosition(z, true)->GetBorderUpdate()->AddNewContour()->AppendPoint(1, 2);
        SylvaroProcessing::SkipSupportLayers(c.skip).Operate(instance);
        // Thinning empties layers but does not remove them, so the stack keeps its size and index
        // i still belongs to height zs[i].
        ASSERT_EQ(stack.GetNumSlices(), c.zs.size()) << c.what;
        for (std::size_t i = 0; i < c.zs.size(); ++i)
            EXPECT_EQ(stack.GetSlice(i)->GetBorder().GetNumContours() > 0, c.kept[i]) << c.what << " z " << c.zs[i];
    }
}

} // namespace

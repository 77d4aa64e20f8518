// The build project's file form: what is written, in which order, and what reading keeps.

#include "BuildTestSupport.h"

#include "am/build/BuildProjectSax.h"

#include <gtest/gtest.h>

#include <regex>

using namespace FDMProcessing;
using namespace BuildTest;

namespace
{
/// The element names directly inside "Record" and "Instance" that the build form uses, in order.
std::vector<std::string> Elements(std::string const& xml)
{
    // The character after the name has to be a space, a slash or a closing bracket, so
    // SlicesSupport is not taken for Slices and Instances not for Instance. Closing tags start
    // with a slash and never match. Matches count at any depth, so the parameters of a project and
    // those of its instance both appear in the list.
    std::vector<std::string> names;
    std::regex const tag(
        "<(Parameters|Instances|Instance|Slices|SlicesSupport|Toolpath|ToolpathSupport)[ />]");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), tag); it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1].str());
    return names;
}

// Each call overwrites the same scratch file; the text is read back at once, so a later call
// cannot disturb an earlier result.
std::string Written(ISAXPersist const& handler)
{
    std::string const path = TrevTest::ScratchPath("project.xml");
    EXPECT_TRUE(WriteRecord(path, handler));
    return TrevTest::ReadBytes(path);
}

TEST(ProjectSax, WritesParametersAndInstancesByOption)
{
    BuildProject project;
    EXPECT_EQ(Elements(Written(BuildProjectSax(&project, BuildProjectSax::Options(false)))),
              (std::vector<std::string>{"Parameters"}));
    // With instances switched on, the Instances element is written even for an empty list, so an
    // empty list in the file differs from a file without instances.
    std::string const empty = Written(BuildProjectSax(&project, BuildProjectSax::Options(true)));
    EXPECT_EQ(Elements(empty), (std::vector<std::string>{"Parameters", "Instances"}));

    project.m_instances.push_back(Instance(Block(0, 0, 10, 0.4)));
    // The second Parameters belongs to the instance: its strategy comes before its stacks, and the
    // three null stacks leave no element behind.
    EXPECT_EQ(Elements(Written(BuildProjectSax(&project, BuildProjectSax::Options(true)))),
              (std::vector<std::string>{"Parameters", "Instances", "Instance", "Parameters", "Slices"}));
}

TEST(ProjectSax, InstanceWritesOnlyTheStacksItHas)
{
    DataInstance instance = Instance(Block(0, 0, 10, 0.4));
    // The cast to a pointer to const selects the constructor for writing; the reading tests pass a
    // pointer to a modifiable instance.
    EXPECT_EQ(Elements(Written(DataInstanceSax(static_cast<DataInstance const*>(&instance)))),
              (std::vector<std::string>{"Parameters", "Slices"}));
    // The stacks are assigned in the reverse of the file order, and the list below shows that the
    // written order is fixed and does not depend on this.
    instance.m_toolpathSupport = Block(0, 0, 5, 0.2);
    instance.m_toolpath = Block(0, 0, 5, 0.2);
    instance.m_slicesSupport = Block(0, 0, 5, 0.2);
    EXPECT_EQ(
        Elements(Written(DataInstanceSax(static_cast<DataInstance const*>(&instance)))),
        (std::vector<std::string>{"Parameters", "Slices", "SlicesSupport", "Toolpath", "ToolpathSupport"}));
}

TEST(ProjectSax, RoundTripKeepsStrategiesAndStacks)
{
    BuildProject project;
    project.m_strategy = Strategy();
    project.m_strategy.SupportAndRaft.Skirt.Enabled = true;
    project.m_strategy.SupportAndRaft.Skirt.Extension = Mm(3);
    // The instance gets its own strategy with nozzle index 2, so reading the project's strategy
    // into the instance by mistake would fail the comparison.
    GenericBuildParametersFDM::TotalStrategy part = Strategy();
    part.ToolpathPart.Volume.Extrusion.NozzleIndex = 2;
    project.m_instances.push_back(Instance(Block(0, 0, 10, 0.6), part));
    project.m_instances.back().m_toolpath = Block(1, 1, 4, 0.4);
    // The flag is set here and expected to be false after reading: it is not part of the file
    // form, so a caller that needs it has to set it again.
    project.m_instances.back().m_isAuxiliaryStructure = true;
    std::string const path = TrevTest::ScratchPath("roundtrip.xml");
    ASSERT_TRUE(WriteRecord(path, BuildProjectSax(&project, BuildProjectSax::Options(true))));

    BuildProject read;
    ASSERT_TRUE(ReadRecord(path, [&read] { return new BuildProjectSax(&read); }));
    EXPECT_EQ(read.m_strategy, project.m_strategy);
    ASSERT_EQ(read.m_instances.size(), 1u);
    DataInstance const& instance = read.m_instances[0];
    EXPECT_EQ(instance.m_strategy, part);
    EXPECT_FALSE(instance.m_isAuxiliaryStructure);
    ASSERT_TRUE(instance.m_slices);
    // Layers lie 0.2 mm apart, so a block of 0.6 mm has three and the one at index 2 sits at 0.6
    // mm. The toolpath of 0.4 mm has two.
    EXPECT_EQ(instance.m_slices->GetNumSlices(), 3u);
    EXPECT_EQ(instance.m_slices->GetSliceZPosition(2), Mm(0.6));
    ASSERT_TRUE(instance.m_toolpath);
    EXPECT_EQ(instance.m_toolpath->GetNumSlices(), 2u);
    // A missing "Toolpath" element would leave the toolpath to a later processing run.
    EXPECT_FALSE(instance.m_toolpathSupport);
    EXPECT_FALSE(instance.m_slicesSupport);
    EXPECT_FALSE(read.m_lowestSlice);
    EXPECT_FALSE(read.m_gcodeOutput);
}

// Every stack of an instance comes back in its own place, and an element the instance does not know is
// skipped with its content.
TEST(ProjectSax, EveryStackOfAnInstanceComesBackInItsPlace)
{
    // The heights rise from 0.2 to 0.8 mm, which gives the four stacks 1, 2, 3 and 4 layers. The
    // layer count alone then tells which stack landed in which place.
    DataInstance instance = Instance(Block(0, 0, 10, 0.2));
    instance.m_slicesSupport = Block(0, 0, 5, 0.4);
    instance.m_toolpath = Block(0, 0, 5, 0.6);
    instance.m_toolpathSupport = Block(0, 0, 5, 0.8);
    std::string const path = TrevTest::ScratchPath("stacks.xml");
    ASSERT_TRUE(WriteRecord(path, DataInstanceSax(static_cast<DataInstance const*>(&instance))));
    std::string xml = TrevTest::ReadBytes(path);
    std::size_t const end = xml.find("</Record>");
    ASSERT_NE(end, std::string::npos);
    // The unknown element goes in last and holds names that the instance does know. A reader that
    // entered it could replace the stacks already read, and the counts 1 and 3 below would no
    // longer hold.
    xml.insert(end, "<Extra><Slices/><Toolpath/></Extra>");
    TrevTest::WriteBytes(path, xml);

    DataInstance read;
    ASSERT_TRUE(ReadRecord(path, [&read] { return new DataInstanceSax(&read); }));
    ASSERT_TRUE(read.m_slices && read.m_slicesSupport && read.m_toolpath && read.m_toolpathSupport);
    EXPECT_EQ(read.m_slices->GetNumSlices(), 1u);
    EXPECT_EQ(read.m_slicesSupport->GetNumSlices(), 2u);
    EXPECT_EQ(read.m_toolpath->GetNumSlices(), 3u);
    EXPECT_EQ(read.m_toolpathSupport->GetNumSlices(), 4u);
    EXPECT_EQ(read.m_strategy, instance.m_strategy);
}

// Writes a project file whose record holds the given elements and reads it back into read.
bool ReadProjectRecord(std::string const& name, std::string const& record, BuildProject& read)
{
    // The record text is pasted in as it stands, so it has to be well-formed XML. This lets a test
    // feed in element sequences that the writer does not produce.
    std::string const path = TrevTest::ScratchPath(name);
    TrevTest::WriteBytes(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<Trev:TestBuildProject xmlns:Trev=\"urn:Trevalis\"><Record>" +
                                   record + "</Record></Trev:TestBuildProject>\n");
    return ReadRecord(path, [&read] { return new BuildProjectSax(&read); });
}

TEST(ProjectSax, SecondInstancesElementReplacesTheFirst)
{
    BuildProject read;
    ASSERT_TRUE(ReadProjectRecord("twice.xml",
                                  "<Instances><Instance/><Instance/></Instances>"
                                  "<Unknown><Instance/></Unknown>"
                                  "<Instances><Instance/></Instances>",
                                  read));
    // The first list has two instances, the unknown element one and the last list one. Appending
    // would give three, or four with the unknown element entered; one means that the second list
    // started afresh.
    ASSERT_EQ(read.m_instances.size(), 1u);
    EXPECT_FALSE(read.m_instances[0].m_toolpath);
    EXPECT_FALSE(read.m_instances[0].m_slices);
}

// An element the project does not know is skipped with everything inside it, instances included.
TEST(ProjectSax, AnUnknownElementIsSkippedWithItsContent)
{
    BuildProject read;
    ASSERT_TRUE(ReadProjectRecord("unknown.xml",
                                  "<Instances><Instance/></Instances>"
                                  "<Unknown><Instance/><Instances/></Unknown>",
                                  read));
    // Both inner elements would show if they were read: a stray Instance could raise the count to
    // 2, and an empty Instances could reset it to 0.
    EXPECT_EQ(read.m_instances.size(), 1u);
}

// Each instance element reads into the instance it appended: several instances come back in order.
TEST(ProjectSax, InstancesComeBackInTheirOrder)
{
    BuildProject project;
    for (int i = 0; i < 3; ++i)
    {
        GenericBuildParametersFDM::TotalStrategy part = Strategy();
        part.ToolpathPart.Volume.Extrusion.NozzleIndex = i + 1;
        // Only Value is set here, yet the test ends by checking PrimeValue: reading fills it from
        // Value, 0.3 mm for the third instance. Together with the nozzle index and the layer
        // count, each instance has three marks of its own.
        part.ProcessAndMaterial.Material.Nozzle[0].Retraction.Value = Mm(0.1 * (i + 1));
        project.m_instances.push_back(Instance(Block(0, 0, 10, 0.2 * (i + 1)), part));
    }
    std::string const path = TrevTest::ScratchPath("order.xml");
    ASSERT_TRUE(WriteRecord(path, BuildProjectSax(&project, BuildProjectSax::Options(true))));
    BuildProject read;
    ASSERT_TRUE(ReadRecord(path, [&read] { return new BuildProjectSax(&read); }));
    ASSERT_EQ(read.m_instances.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_TRUE(read.m_instances[i].m_slices);
        // Heights of 0.2, 0.4 and 0.6 mm give 1, 2 and 3 layers, so the count equals the position
        // plus one.
        EXPECT_EQ(read.m_instances[i].m_slices->GetNumSlices(), i + 1);
        EXPECT_EQ(read.m_instances[i].m_strategy.ToolpathPart.Volume.Extrusion.NozzleIndex, long(i + 1));
        // set once the whole file is read
        EXPECT_EQ(read.m_instances[i].m_strategy.ProcessAndMaterial.Material.Nozzle[0].Retraction.PrimeValue,
                  Mm(0.1 * double(i + 1)));
    }
}

// Copying an instance copies its strategy by value but its stacks as shared pointers. Code that
// wants to change the layers of one copy alone has to make a new stack first.
TEST(ProjectSax, CopiedInstanceSharesItsStacks)
{
    DataInstance first = Instance(Block(0, 0, 10, 0.4));
    DataInstance copy = first;
    copy.m_strategy.Resolution.ResolutionZ = Mm(0.3);
    {
        auto update = copy.m_slices->GetSlice(0)->GetBorderUpdate();
        update->Clear();
    }
    EXPECT_EQ(first.m_slices->GetSlice(0)->GetBorder().GetFirstContour(), nullptr);
    EXPECT_EQ(first.m_strategy.Resolution.ResolutionZ, Mm(0.2));
}
} // namespace

// A build project carried on a platform of the build database and back, in memory and through a QRX
// project file, down to the G-code it gives.

#include "BuildTestSupport.h"

#include "am/build/OperatorConvertPlatformToProject.h"
#include "am/build/OperatorConvertProjectToPlatform.h"
#include "am/build/OperatorExportGcode.h"
#include "am/build/OperatorProcessing.h"
#include "am/common/objects/SaxUtilities.h"
#include "am/common/properties/FileContent.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "am/qrxfileio/FileIO.h"
#include "am/qrxfileio/QRXFileWriter.h"
#include "testsupport/WithoutDates.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

using namespace FDMProcessing;
using namespace BuildTest;

namespace
{

// Gives write access to the object's own properties, not to a copy, so the tests can change marks
// on a platform or part instance between the two conversions.
PersistentProperties& Props(TrevAM::Object& object)
{
    return *object.GetQRXProperties();
}

// A property that is absent comes back as -999, which no test here expects, so a lost mark shows
// as a failed comparison instead of a crash on a null pointer.
std::int64_t Integer(TrevAM::Object const& object, char const* key)
{
    std::int64_t const* value = object.GetQRXProperties()->GetProperty<std::int64_t>(key);
    return value != nullptr ? *value : -999;
}

// As with Integer, an absent text turns into a value that no expectation uses, so it can be
// compared and printed without a null check.
std::string Text(TrevAM::Object const& object, char const* key)
{
    std::string const* value = object.GetQRXProperties()->GetProperty<std::string>(key);
    return value != nullptr ? *value : "<missing>";
}

/// A strategy that differs from the default in fields of several groups, told apart by `n`.
GenericBuildParametersFDM::TotalStrategy NumberedStrategy(int n)
{
    // The layer height is the same for all n; the wire width and line distance move with it. For n
    // = 1 they are 0.45 mm and 3 mm, for n = 7 they are 0.75 mm and 9 mm, so a strategy that lands
    // in the wrong place compares unequal.
    GenericBuildParametersFDM::TotalStrategy s = Strategy();
    s.Resolution.ResolutionZ = Mm(0.2);
    s.Resolution.WireWidthDefault = Mm(0.4 + 0.05 * n);
    s.ToolpathPart.Volume.LineDistance = Mm(2 + n);
    return s;
}

/// Two instances: the first with all four stacks, the second with part slices only.
BuildProject FullProject()
{
    // The project and its two instances get strategies 0, 1 and 2, so a mix-up between them is
    // visible. The stacks differ in place, size or height for the same reason. The second instance
    // leaves three stacks null, which lets the tests check that a missing stack stays missing.
    BuildProject project;
    project.m_strategy = NumberedStrategy(0);
    DataInstance first = Instance(Block(10, 10, 10, 2), NumberedStrategy(1));
    first.m_slicesSupport = Block(30, 10, 5, 1);
    first.m_toolpath = Block(10, 10, 10, 1);
    first.m_toolpathSupport = Block(30, 10, 5, 0.6);
    project.m_instances.push_back(first);
    project.m_instances.push_back(Instance(Block(50, 50, 8, 1.2), NumberedStrategy(2)));
    return project;
}

// The platform parameter works both ways: a null pointer lets the converter add a platform to the
// database, a given one is filled. It is read back after Operate because the new platform exists
// only then, and it is set whether or not the conversion succeeded.
bool ToPlatform(BuildProject const& project, TrevAM::Database& database, TrevAM::Platform*& platform)
{
    OperatorConvertProjectToPlatform convert;
    convert.SetProject(&project);
    convert.SetDestination(&database, platform);
    bool const ok = convert.Operate();
    platform = convert.GetPlatform();
    return ok;
}

// The project is filled in place, so what it held before the call matters: the tests below preload
// it to see what a failed conversion leaves untouched.
bool ToProject(TrevAM::Database& database, TrevAM::Platform* platform, BuildProject& project)
{
    OperatorConvertPlatformToProject convert;
    convert.SetProject(&project);
    convert.SetSource(&database, platform);
    return convert.Operate();
}

/// The z positions of the stack's layers, space-separated (empty for no stack).
std::string Heights(boost::shared_ptr<M2DSliceStack> const& stack)
{
    // A null stack and a stack without layers both give the empty text, so a comparison of heights
    // cannot tell them apart.
    std::ostringstream out;
    if (stack)
        for (unsigned long i = 0; i < stack->GetNumSlices(); ++i)
            out << stack->GetSliceZPosition(i) << ' ';
    return out.str();
}

// Compares the z positions of the layers and not their contours. It serves stacks that were read
// from a file: those are new objects, so the pointer comparison used by the in-memory tests cannot
// work for them.
void ExpectSameStacks(DataInstance const& a, DataInstance const& b)
{
    EXPECT_EQ(Heights(a.m_slices), Heights(b.m_slices));
    EXPECT_EQ(Heights(a.m_slicesSupport), Heights(b.m_slicesSupport));
    EXPECT_EQ(Heights(a.m_toolpath), Heights(b.m_toolpath));
    EXPECT_EQ(Heights(a.m_toolpathSupport), Heights(b.m_toolpathSupport));
}

using TrevTest::WithoutDates;

// Processing changes the project, so comparisons of its input have to come before this call. The
// checks are EXPECT and not ASSERT because a function that returns a value cannot use the fatal
// macros of GoogleTest; a failure is recorded and the function carries on.
std::string ProcessAndExport(BuildProject& project, std::string const& name)
{
    OperatorProcessing processing;
    processing.SetProject(&project);
    EXPECT_TRUE(processing.Operate(nullptr));
    OperatorExportGcode exporter;
    exporter.SetProject(&project);
    std::string const path = TrevTest::ScratchPath(name);
    EXPECT_TRUE(exporter.WriteFile(path));
    std::string const text = TrevTest::ReadBytes(path);
    std::remove(path.c_str());
    // Dates would differ between two runs of the same project, so they are taken out before the
    // texts are compared.
    return WithoutDates(text);
}

} // namespace

TEST(ProjectToPlatform, OneInstanceOfPartSlicesGivesOnePartInstance)
{
    BuildProject project;
    project.m_strategy = Strategy();
    project.m_instances.push_back(Instance(Block(10, 10, 10, 1)));
    TrevAM::Database database;
    // Null asks the converter for a platform of its own; the check for exactly one platform in the
    // database confirms that it was added.
    TrevAM::Platform* platform = nullptr;
    ASSERT_TRUE(ToPlatform(project, database, platform));
    ASSERT_NE(platform, nullptr);
    ASSERT_EQ(database.m_platforms.size(), 1u);
    EXPECT_EQ(Integer(*platform, "FDMProject.NumInstances"), 1);
    ASSERT_NE(Props(*platform).GetProperty<TrevAM::FileContent>("FDMProject.Parameters"), nullptr);
    ASSERT_EQ(platform->GetNumPartInstances(), 1u);
    TrevAM::PartInstance const& instance = *platform->GetPartInstanceList()[0];
    EXPECT_EQ(Integer(instance, "FDMProject.IndexOfInstance"), 0);
    EXPECT_EQ(Text(instance, "FDMProject.TypeOfSliceStack"), "PartSlices");
    TrevAM::UniquePart const& part = *instance.GetUniquePart();
    EXPECT_EQ(part.GetStl(), nullptr);
    // The part points at the project's own stack and does not own it, so the project has to
    // outlive the use of the platform. If the part also claimed ownership, the stack would be
    // freed twice.
    EXPECT_EQ(part.GetSliceStack(), project.m_instances[0].m_slices.get());
    EXPECT_FALSE(part.GetOwnsSliceStack());
    // The strategy file is a document of its own kind.
    TrevAM::FileContent const* content =
        Props(*platform).GetProperty<TrevAM::FileContent>("FDMProject.Parameters");
    ASSERT_TRUE(content->GetTempFile());
    // Picks the name of the root element: only that tag has an empty parent, so tags nested deeper
    // cannot overwrite the name once it is set.
    struct Root : ISAXPersist
    {
        bool HandleTag(std::string const& tag, MSAXReader& reader) override
        {
            if (reader.GetParentTag(1).empty())
                name = tag;
            return false;
        }
        std::string name;
    } root;
    ASSERT_TRUE(TrevAM::SaxUtilities::ReadFile(content->GetTempFile()->GetPath(), root));
    EXPECT_EQ(root.name, "Trev:FDMParameters");
}

// A part instance without an instance index belongs to the first instance; only the part slices' part
// instance brings the instance's strategy.
TEST(PlatformToProject, AMissingIndexMeansTheFirstInstanceAndOnlyPartSlicesBringAStrategy)
{
    BuildProject const project = FullProject();
    TrevAM::Database database;
    TrevAM::Platform* platform = nullptr;
    ASSERT_TRUE(ToPlatform(project, database, platform));
    // A second project in the same database supplies a strategy file with number 7, a strategy
    // that FullProject never uses.
    BuildProject other;
    other.m_instances.push_back(Instance(Block(10, 10, 10, 1), NumberedStrategy(7)));
    TrevAM::Platform* otherPlatform = nullptr;
    ASSERT_TRUE(ToPlatform(other, database, otherPlatform));
    TrevAM::FileContent const* foreign = Props(*otherPlatform->GetPartInstanceList()[0])
                                             .GetProperty<TrevAM::FileContent>("FDMProject.Parameters");
    ASSERT_NE(foreign, nullptr);
    // Two changes are made on the first platform. The part instance of the toolpath gets the
    // foreign strategy file, and the four part instances of index 0 lose their index. The part
    // instance of index 1 keeps its mark, so the two project instances can still be told apart.
    for (auto const& instance : platform->GetPartInstanceList())
    {
        if (Text(*instance, "FDMProject.TypeOfSliceStack") == "PartToolpath")
            Props(*instance).SetProperty("FDMProject.Parameters", *foreign);
        if (Integer(*instance, "FDMProject.IndexOfInstance") == 0)
            Props(*instance).RemoveProperty("FDMProject.IndexOfInstance", false);
    }

    BuildProject back;
    ASSERT_TRUE(ToProject(database, platform, back));
    // The size comes from the instance count stored on the platform, which the loop above did not
    // touch, and not from the indices that are left.
    ASSERT_EQ(back.m_instances.size(), 2u);
    EXPECT_EQ(back.m_instances[0].m_slices, project.m_instances[0].m_slices);
    EXPECT_EQ(back.m_instances[0].m_toolpath, project.m_instances[0].m_toolpath);
    EXPECT_EQ(back.m_instances[0].m_strategy, project.m_instances[0].m_strategy);
    // Had the toolpath's part instance brought its strategy too, number 7 with its 0.75 mm wire
    // width could have replaced number 1 with 0.45 mm.
    EXPECT_NE(back.m_instances[0].m_strategy, NumberedStrategy(7));
}

TEST(ProjectToPlatform, EveryStackTravelsAndComesBackSharedWithItsStrategy)
{
    BuildProject const project = FullProject();
    TrevAM::Database database;
    // The platform exists before the conversion, unlike in the first test, so this covers the path
    // where the caller chooses the destination.
    TrevAM::Platform* platform = database.AddPlatform().get();
    ASSERT_TRUE(ToPlatform(project, database, platform));
    ASSERT_EQ(database.m_platforms.size(), 1u); // the given platform is used
    // Collects the marks in list order, so the comparison covers the order of the part instances
    // as well as their content: instance by instance, and within one instance part slices, support
    // slices, part toolpath, support toolpath. The three null stacks of the second instance give
    // no entry, which makes five in all and not eight.
    std::vector<std::pair<std::int64_t, std::string>> marks;
    for (auto const& instance : platform->GetPartInstanceList())
        marks.emplace_back(Integer(*instance, "FDMProject.IndexOfInstance"),
                           Text(*instance, "FDMProject.TypeOfSliceStack"));
    std::vector<std::pair<std::int64_t, std::string>> const expected = {
        {0, "PartSlices"}, {0, "SupportSlices"}, {0, "PartToolpath"}, {0, "SupportToolpath"}, {1, "PartSlices"}};
    EXPECT_EQ(marks, expected);

    BuildProject back;
    ASSERT_TRUE(ToProject(database, platform, back));
    ASSERT_EQ(back.m_instances.size(), 2u);
    EXPECT_EQ(back.m_strategy, project.m_strategy);
    for (std::size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(back.m_instances[i].m_strategy, project.m_instances[i].m_strategy);
        // The very stacks, shared with the first project: nothing copied, nothing owned twice.
        EXPECT_EQ(back.m_instances[i].m_slices, project.m_instances[i].m_slices);
        EXPECT_EQ(back.m_instances[i].m_toolpathSupport, project.m_instances[i].m_toolpathSupport);
        EXPECT_EQ(back.m_instances[i].m_slicesSupport, project.m_instances[i].m_slicesSupport);
        EXPECT_EQ(back.m_instances[i].m_toolpath, project.m_instances[i].m_toolpath);
    }
    // Two null pointers also compare equal in the loop above; this line makes sure that the
    // missing stack really is null on the way back.
    EXPECT_FALSE(back.m_instances[1].m_slicesSupport);
}

TEST(PlatformToProject, TheInstanceCountDecidesTheList)
{
    struct Case
    {
        char const* what;
        bool setCount;
        std::int64_t count;
        bool ok;
        std::size_t instances; ///< after the conversion; a refusal leaves the project's three
    };
    // The source holds one instance. A count of 2 therefore has to create an instance that no part
    // instance fills, and a missing count means zero even though a part instance of index 0 is
    // still there. The refused values lie just outside the range at both ends: -1 and one more
    // than MaxInstances.
    Case const cases[] = {
        {"no count empties the list", false, 0, true, 0},
        {"count 2 with stacks of index 0 only", true, 2, true, 2},
        {"a negative count is refused", true, -1, false, 3},
        {"a count above the cap is refused", true, OperatorConvertPlatformToProject::MaxInstances + 1, false, 3},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        BuildProject source;
        source.m_strategy = Strategy();
        source.m_instances.push_back(Instance(Block(10, 10, 10, 1), NumberedStrategy(3)));
        TrevAM::Database database;
        TrevAM::Platform* platform = nullptr;
        ASSERT_TRUE(ToPlatform(source, database, platform));
        // The conversion has just stored the true count of 1, so each case either overwrites it or
        // removes it.
        if (c.setCount)
            Props(*platform).SetProperty<std::int64_t>("FDMProject.NumInstances", c.count);
        else
            Props(*platform).RemoveProperty("FDMProject.NumInstances", true);

        BuildProject target;
        // Three empty instances stand in the target beforehand. A successful conversion replaces
        // this number by the stored count, while a refused one leaves all three, which shows that
        // the count is checked before the list is resized.
        target.m_instances.resize(3);
        EXPECT_EQ(ToProject(database, platform, target), c.ok);
        ASSERT_EQ(target.m_instances.size(), c.instances);
        // With a count of 2, index 0 gets the stack and strategy of the source. Index 1 has no
        // part instance and keeps a default strategy and a null stack.
        if (c.instances == 2)
        {
            EXPECT_EQ(target.m_instances[0].m_slices, source.m_instances[0].m_slices);
            EXPECT_EQ(target.m_instances[0].m_strategy, source.m_instances[0].m_strategy);
            EXPECT_FALSE(target.m_instances[1].m_slices);
            EXPECT_EQ(target.m_instances[1].m_strategy, GenericBuildParametersFDM::TotalStrategy());
        }
        // After a refusal the three instances must still be empty, so no stack was handed over
        // before the count was rejected. With a list of size 0 the loop has nothing to check.
        for (DataInstance const& data : target.m_instances)
            if (c.instances != 2)
                EXPECT_FALSE(data.m_slices);
    }
}

TEST(PlatformToProject, PartInstancesOfOtherTypesOrIndicesAreIgnored)
{
    struct Case
    {
        char const* what;
        std::function<void(PersistentProperties&)> mark;
    };
    // Each entry spoils one mark of an otherwise valid part instance. The list has a single
    // instance, so 0 is the one valid index, and 1 and -1 are its nearest neighbours on both
    // sides.
    Case const cases[] = {
        {"unknown type", [](PersistentProperties& p) { p.SetProperty<std::string>("FDMProject.TypeOfSliceStack", "Raft"); }},
        {"missing type", [](PersistentProperties& p) { p.RemoveProperty("FDMProject.TypeOfSliceStack", false); }},
        {"index past the list", [](PersistentProperties& p) { p.SetProperty<std::int64_t>("FDMProject.IndexOfInstance", 1); }},
        {"negative index", [](PersistentProperties& p) { p.SetProperty<std::int64_t>("FDMProject.IndexOfInstance", -1); }},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        BuildProject source;
        source.m_instances.push_back(Instance(Block(10, 10, 10, 1)));
        TrevAM::Database database;
        TrevAM::Platform* platform = nullptr;
        ASSERT_TRUE(ToPlatform(source, database, platform));
        c.mark(Props(*platform->GetPartInstanceList()[0]));
        BuildProject target;
        // An unusable mark is not an error: the conversion succeeds and the instance stays in the
        // list, since its number comes from the stored count, but it receives no slices.
        EXPECT_TRUE(ToProject(database, platform, target));
        ASSERT_EQ(target.m_instances.size(), 1u);
        EXPECT_FALSE(target.m_instances[0].m_slices);
    }
}

TEST(ProjectToPlatform, ADeletedStrategyPropertyComesBackWithTheNewStrategy)
{
    TrevAM::Database database;
    TrevAM::Platform* platform = database.AddPlatform().get();
    // Puts a text under the key that the strategy file uses, so the lookups below have to go by
    // type as well as by key.
    Props(*platform).SetProperty<std::string>("FDMProject.Parameters", "a text of another type stays");
    TrevAM::FileContent old;
    old.SetFileName("old.xml");
    Props(*platform).SetProperty("FDMProject.Parameters", old);
    // Removal with true hides the file property from GetProperty but keeps its entry, as the file
    // name found again after the conversion shows.
    Props(*platform).RemoveProperty("FDMProject.Parameters", true);
    ASSERT_EQ(Props(*platform).GetProperty<TrevAM::FileContent>("FDMProject.Parameters"), nullptr);

    BuildProject project;
    project.m_strategy = NumberedStrategy(4);
    ASSERT_TRUE(ToPlatform(project, database, platform));
    std::vector<TrevAM::FileContent const*> contents;
    Props(*platform).GetProperties("FDMProject.Parameters", contents);
    // A single file entry that still carries the name old.xml means that the hidden entry was
    // revived and given new content. Had the converter added a fresh property beside it, the old
    // name would not be there.
    ASSERT_EQ(contents.size(), 1u);
    EXPECT_EQ(contents[0]->GetFileName(), "old.xml");
    EXPECT_TRUE(contents[0]->HasEmbeddedContent());
    // The name alone could come from the old, empty property; a file with bytes in it shows that
    // the new strategy was written.
    EXPECT_GT(std::filesystem::file_size(contents[0]->GetTempFile()->GetPath()), 0u);

    BuildProject back;
    ASSERT_TRUE(ToProject(database, platform, back));
    EXPECT_EQ(back.m_strategy, project.m_strategy);
}

TEST(PlatformToProject, AStrategyFileThatDoesNotReadFailsTheConversionAndKeepsTheStrategy)
{
    BuildProject source;
    source.m_strategy = NumberedStrategy(5);
    source.m_instances.push_back(Instance(Block(10, 10, 10, 1)));
    TrevAM::Database database;
    TrevAM::Platform* platform = nullptr;
    ASSERT_TRUE(ToPlatform(source, database, platform));
    TrevAM::FileContent const* content = Props(*platform).GetProperty<TrevAM::FileContent>("FDMProject.Parameters");
    ASSERT_NE(content, nullptr);
    // Cuts the strategy file off inside its root tag, so the XML parser has to fail. The property
    // and its temporary file are still there, which makes this a read error and not a missing
    // strategy.
    TrevTest::WriteBytes(content->GetTempFile()->GetPath(), "<?xml version=\"1.0\"?><Trev:FDMParameters");

    BuildProject target;
    target.m_strategy = NumberedStrategy(6);
    EXPECT_FALSE(ToProject(database, platform, target));
    // The target started with number 6 and the source had 5, so an unchanged 6 shows that neither
    // the source strategy nor a default was put in its place.
    EXPECT_EQ(target.m_strategy, NumberedStrategy(6));
    ASSERT_EQ(target.m_instances.size(), 1u);
    EXPECT_EQ(target.m_instances[0].m_slices, source.m_instances[0].m_slices); // the rest is converted
}

TEST(PlatformToProject, OwnedStacksMoveIntoSharedOwnershipAndBorrowedOnesStayTheirOwners)
{
    // The database is held by pointer so that the test can destroy it while the project is still
    // alive.
    auto database = std::make_unique<TrevAM::Database>();
    TrevAM::Platform* platform = database->AddPlatform().get();
    Props(*platform).SetProperty<std::int64_t>("FDMProject.NumInstances", 2);
    M2DSliceStack* borrowed = database->AddSliceStack(); // the database owns it
    struct Entry
    {
        M2DSliceStack* stack;
        bool owned;
        std::int64_t index;
    };
    // Created with plain new and handed to a part that is told to own it; after the conversion the
    // project's shared pointer is what releases it.
    auto* owned = new M2DSliceStack();
    for (Entry const& e : {Entry{owned, true, 0}, Entry{borrowed, false, 1}})
    {
        auto part = database->AddUniquePart();
        // The part must carry a slice stack and no STL, as the parts made by the forward
        // conversion do.
        part->SetStl(nullptr, false);
        part->SetSliceStack(e.stack, e.owned);
        TrevAM::PartInstance* instance = platform->AddPartInstance(part);
        Props(*instance).SetProperty<std::int64_t>("FDMProject.IndexOfInstance", e.index);
        Props(*instance).SetProperty<std::string>("FDMProject.TypeOfSliceStack", "PartToolpath");
    }

    BuildProject project;
    ASSERT_TRUE(ToProject(*database, platform, project));
    ASSERT_EQ(project.m_instances.size(), 2u);
    EXPECT_EQ(project.m_instances[0].m_toolpath.get(), owned);
    EXPECT_EQ(project.m_instances[1].m_toolpath.get(), borrowed);
    TrevAM::UniquePart const& first = *platform->GetPartInstanceList()[0]->GetUniquePart();
    // The part gives up ownership but keeps the pointer, so it still finds the stack while the
    // shared pointer in the project is the one that deletes it.
    EXPECT_FALSE(first.GetOwnsSliceStack());
    EXPECT_EQ(first.GetSliceStack(), owned);

    // The owned stack outlives the database in the project; the borrowed one is released by the
    // database only, once the project has let go of it (the sanitizer build checks both).
    project.m_instances[1].m_toolpath.reset();
    database.reset();
    // Reads through the stack after the database is gone. The count is 0 because no layer was ever
    // added to it.
    EXPECT_EQ(project.m_instances[0].m_toolpath->GetNumSlices(), 0u);
}

TEST(ProjectThroughQRXFile, GivesTheSameGcodeAndStacks)
{
    // The same project goes once through the archive form and once through the plain XML form,
    // chosen by passedOnFlag on the writer.
    for (bool const plain : {false, true})
    {
        SCOPED_TRACE(plain ? "plain XML" : "archive");
        BuildProject project = FullProject();
        // Toolpaths are made again by processing; the file carries the slices and strategies they come from.
        for (DataInstance& data : project.m_instances)
        {
            data.m_toolpath.reset();
            data.m_toolpathSupport.reset();
            data.m_slicesSupport.reset();
        }
        std::string const qrx = TrevTest::ScratchPath(plain ? "project-plain.TrevQRX" : "project.TrevQRX");
        {
            TrevAM::Database database;
            TrevAM::Platform* platform = nullptr;
            ASSERT_TRUE(ToPlatform(project, database, platform));
            TrevAM::QRXFileWriter writer;
            writer.m_database = &database;
            writer.general.passedOnFlag = plain;
            ASSERT_TRUE(writer.WriteFile(qrx));
        }
        TrevAM::Database opened;
        std::int32_t result = -1;
        ASSERT_TRUE(TrevAM::FileIO::ReadTrevQRX(qrx, opened, &result)) << result;
        ASSERT_EQ(opened.m_platforms.size(), 1u);
        BuildProject back;
        ASSERT_TRUE(ToProject(opened, opened.m_platforms[0].get(), back));
        ASSERT_EQ(back.m_instances.size(), project.m_instances.size());
        EXPECT_EQ(back.m_strategy, project.m_strategy);
        // Strategies and stacks are compared before either project is processed, because
        // processing adds toolpaths to both.
        for (std::size_t i = 0; i < back.m_instances.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(back.m_instances[i].m_strategy, project.m_instances[i].m_strategy);
            ExpectSameStacks(back.m_instances[i], project.m_instances[i]);
        }
        std::string const original = ProcessAndExport(project, "original.gcode");
        std::string const reopened = ProcessAndExport(back, "reopened.gcode");
        EXPECT_FALSE(original.empty());
        // Compared with == inside EXPECT_TRUE, so a difference reports one short message and does
        // not print two whole G-code texts.
        EXPECT_TRUE(original == reopened) << "the G-code of the reopened project differs";
        std::remove(qrx.c_str());
    }
}

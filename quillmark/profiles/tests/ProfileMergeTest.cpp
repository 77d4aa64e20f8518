/*
 * Tests merging one profile database into another, and the operations built around it: probing a
 * file for name clashes, importing, saving and exporting chosen profiles. The merge tests work on
 * two default databases in memory, while the fixture tests go through real files with a fake
 * network and a test queue. Profiles clash by name within a group, whereas an id belongs to one
 * profile object, so the tests compare ids or addresses where equal names could hide a wrong
 * result. The last test saves in a child process, because the limit it sets applies to a whole
 * process.
 */
#include "FakeNetwork.h"
#include "ProfileTestSupport.h"
#include "RecordingChannel.h"

#include "app/frameworkqt/PlatformServices.h"
#include "quillmark/profiles/Context.h"
#include "quillmark/profiles/ProfileFile.h"
#include "quillmark/profiles/ProfileMerge.h"

#include <csignal>
#include <filesystem>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ProfileParameters;
using ProfileTest::LeafAt;
using ProfileTest::ShippedMeta;

namespace
{

Group& GroupOf(Database& database, std::string const& name)
{
    Group* group = database.FindGroup(name);
    if (!group)
        throw std::runtime_error("no group " + name);
    return *group;
}

// The group holds its profiles through smart pointers, so the returned reference stays valid when
// more profiles are added. It ends when the profile is removed or replaced.
Profile& AddNamed(Database& database, std::string const& group, std::string const& name)
{
    Profile* profile = GroupOf(database, group).AddDefaultProfile();
    profile->m_name = name;
    return *profile;
}

// Keeps the group's order, since the merge cases also check the position of a profile.
std::vector<std::string> Names(Group const& group)
{
    std::vector<std::string> names;
    for (auto const& profile : group.m_profiles)
        names.push_back(profile->m_name);
    return names;
}

struct MergeCase
{
    char const* what;
    EMergeOption option;
    std::vector<std::string> target;   // Material profiles before
    std::vector<std::string> source;   // Material profiles of the file
    std::vector<std::string> expected; // after the merge
};

// Needs no state of its own and only hands each table row to the test below.
class MergeOptions : public ::testing::TestWithParam<MergeCase>
{
};

TEST_P(MergeOptions, NamedProfilesMergeByTheOption)
{
    auto target = CreateDefaultDatabase(ShippedMeta(), "");
    auto source = CreateDefaultDatabase(ShippedMeta(), "");
    for (auto const& name : GetParam().target)
        AddNamed(*target, "Material", name);
    for (auto const& name : GetParam().source)
        AddNamed(*source, "Material", name);
    // Of the two flags, the first lets the machine settings be merged and the second the named
    // profiles.
    MergeDatabase(*target, *source, GetParam().option, true, true);
    EXPECT_EQ(Names(GroupOf(*target, "Material")), GetParam().expected) << GetParam().what;
}

// Each source profile is compared with the target as it stands by then, including those just
// added. With {"x", "x"} and an empty target, the first x is appended and the second clashes with
// it: Replace leaves one, KeepBoth renames the second. In the last row both "x" and "x - (imported
// copy)" are taken, so the new name gets " (2)" as well.
INSTANTIATE_TEST_SUITE_P(
    Table, MergeOptions,
    ::testing::Values(
        MergeCase{"new names are appended", DontImport, {"a"}, {"b", "c"}, {"a", "b", "c"}},
        MergeCase{"clash not imported", DontImport, {"a", "b"}, {"b"}, {"a", "b"}},
        MergeCase{"replace keeps the position", Replace, {"a", "b", "c"}, {"b"}, {"a", "b", "c"}},
        MergeCase{"two of one name: the second replaces the first", Replace, {}, {"x", "x"}, {"x"}},
        MergeCase{"keep both of one name", KeepBoth, {}, {"x", "x"}, {"x", "x - (imported copy)"}},
        MergeCase{"keep both twice stays unique",
                  KeepBoth,
                  {"x", "x - (imported copy)"},
                  {"x"},
                  {"x", "x - (imported copy)", "x - (imported copy) (2)"}}));

TEST(ProfileMergeTest, DontImportKeepsTheTargetsOwnProfileOfAClashingName)
{
    auto target = CreateDefaultDatabase(ShippedMeta(), "");
    auto source = CreateDefaultDatabase(ShippedMeta(), "");
    Profile& own = AddNamed(*target, "Material", "PLA");
    AddNamed(*source, "Material", "PLA");
    MergeDatabase(*target, *source, DontImport, true, true);
    Group const& material = GroupOf(*target, "Material");
    ASSERT_EQ(material.m_profiles.size(), 1u);
    // Both profiles are called PLA, so only the address shows that the target's own one stayed.
    EXPECT_EQ(material.m_profiles[0].get(), &own);
}

TEST(ProfileMergeTest, ReplaceGivesANewIdAndTheImportedFlags)
{
    auto target = CreateDefaultDatabase(ShippedMeta(), "");
    auto source = CreateDefaultDatabase(ShippedMeta(), "");
    // The id is taken as a plain value, so the check below does not touch the old profile after
    // the merge has replaced it.
    int const oldId = AddNamed(*target, "Material", "PLA").GetId();
    Profile& imported = AddNamed(*source, "Material", "PLA");
    imported.m_readOnly = true;
    imported.m_canBeDeleted = false;
    LeafAt(imported, "PrintSpeed").m_value = "42";
    MergeDatabase(*target, *source, Replace, false, true);
    Profile const& now = *GroupOf(*target, "Material").m_profiles.at(0);
    // The result is a copy with an id of its own, equal neither to the profile it replaced nor to
    // the one it was copied from. Flags and values come from the imported side.
    EXPECT_NE(now.GetId(), oldId);
    EXPECT_NE(now.GetId(), imported.GetId());
    EXPECT_TRUE(now.m_readOnly);
    EXPECT_FALSE(now.m_canBeDeleted);
    EXPECT_EQ(LeafAt(now, "PrintSpeed").m_value, "42");
}

TEST(ProfileMergeTest, MachineSettingsOnlyWhenAsked)
{
    auto target = CreateDefaultDatabase(ShippedMeta(), "");
    auto source = CreateDefaultDatabase(ShippedMeta(), "");
    LeafAt(*GroupOf(*source, "MachineSettings").m_default, "JumpSpeed").m_value = "250";
    AddNamed(*source, "Slicing", "fine");
    Profile const* before = GroupOf(*target, "MachineSettings").m_default.get();
    // With both flags off nothing changes, neither the machine settings nor the named profile
    // "fine", although the option is Replace.
    MergeDatabase(*target, *source, Replace, false, false);
    EXPECT_EQ(GroupOf(*target, "MachineSettings").m_default.get(), before);
    EXPECT_TRUE(GroupOf(*target, "Slicing").m_profiles.empty());
    MergeDatabase(*target, *source, Replace, true, false);
    EXPECT_EQ(LeafAt(*GroupOf(*target, "MachineSettings").m_default, "JumpSpeed").m_value, "250");
    // replaced even when nothing differs
    Profile const* replaced = GroupOf(*target, "MachineSettings").m_default.get();
    // The values are equal by now, so only the changed address can show that a replacement took
    // place.
    MergeDatabase(*target, *source, Replace, true, false);
    EXPECT_NE(GroupOf(*target, "MachineSettings").m_default.get(), replaced);
    // the default profile of a multi-profile group is never merged
    Profile const* slicingDefault = GroupOf(*target, "Slicing").m_default.get();
    MergeDatabase(*target, *source, Replace, true, true);
    EXPECT_EQ(GroupOf(*target, "Slicing").m_default.get(), slicingDefault);
}

class ImportFixture : public ::testing::Test
{
protected:
    std::string WriteFile(Database const& database)
    {
        std::string const path = TrevTest::ScratchPath("import.bpprof");
        // A failed export is recorded, but the path is still returned, because a fatal assertion
        // is not possible in a function with a return value.
        EXPECT_TRUE(ExportDatabase(database, path));
        return path;
    }

    // As fixture members, these outlive the updaters and contexts that the test bodies create from
    // them.
    FakeNetwork network;
    TestUIQueue ui;
};

TEST_F(ImportFixture, TryLoadReportsConflictsOfNamedProfilesOnly)
{
    DatabaseUpdater updater(network, *ui.queue);
    auto target = CreateDefaultDatabase(ShippedMeta(), "");
    AddNamed(*target, "Material", "PLA");
    auto file = CreateDefaultDatabase(ShippedMeta(), "");
    std::string const path = WriteFile(*file); // only defaults and machine settings
    // Starts as true, so the false checked below must have been set by the call. Both sides have
    // default profiles and machine settings, and these do not count as conflicts.
    bool conflicts = true;
    ASSERT_TRUE(updater.TryLoadDatabase(conflicts, path, *target));
    EXPECT_FALSE(conflicts);
    AddNamed(*file, "Material", "PLA");
    // Overwrites the file that path already names, so the returned path is not needed.
    WriteFile(*file);
    ASSERT_TRUE(updater.TryLoadDatabase(conflicts, path, *target));
    EXPECT_TRUE(conflicts);

    // Reset after the real conflict, so the last check shows that neither failed load reports one.
    conflicts = false;
    TrevTest::WriteBytes(path, "<not well formed");
    EXPECT_FALSE(updater.TryLoadDatabase(conflicts, path, *target));
    EXPECT_FALSE(updater.TryLoadDatabase(conflicts, path + ".missing", *target));
    EXPECT_FALSE(conflicts);
}

TEST_F(ImportFixture, ImportMergesAndRebuilds)
{
    DatabaseUpdater updater(network, *ui.queue);
    int rebuilt = 0;
    // The counter shows how often an import calls the handler: once for a successful merge, and
    // not at all when the file cannot be parsed.
    updater.SetUpdateDatabaseHandler([&] { ++rebuilt; });
    auto target = CreateDefaultDatabase(ShippedMeta(), "");
    auto file = CreateDefaultDatabase(ShippedMeta(), "");
    Profile& locked = AddNamed(*file, "Support", "locked");
    locked.m_readOnly = true;
    std::string const path = WriteFile(*file);
    ASSERT_TRUE(updater.ImportDatabase(*target, path, KeepBoth, false, true));
    EXPECT_EQ(rebuilt, 1);
    ASSERT_EQ(GroupOf(*target, "Support").m_profiles.size(), 1u);
    // The read-only flag has passed through the file and the merge unchanged.
    EXPECT_TRUE(GroupOf(*target, "Support").m_profiles[0]->m_readOnly);

    // The file breaks off inside Support. The import fails as a whole, so the target keeps its one
    // profile and the handler is not called again.
    TrevTest::WriteBytes(path, "<FabrivoBuildParameterFile><Support>");
    EXPECT_FALSE(updater.ImportDatabase(*target, path, KeepBoth, true, true));
    EXPECT_EQ(rebuilt, 1);
    EXPECT_EQ(GroupOf(*target, "Support").m_profiles.size(), 1u);
    // well-formed without a database merges nothing
    TrevTest::WriteBytes(path, "<Other/>");
    EXPECT_TRUE(updater.ImportDatabase(*target, path, KeepBoth, true, true));
    EXPECT_EQ(GroupOf(*target, "Support").m_profiles.size(), 1u);
}

TEST_F(ImportFixture, SaveTellsTheMainProgramOnlyAfterASuccessfulWrite)
{
    std::string const path = TrevTest::ScratchPath("saved.bpprof");
    RecordingChannel channel;
    // The context takes over the database, and the path stored in it is where SaveDatabase writes.
    Context context(CreateDefaultDatabase(ShippedMeta(), path), network, *ui.queue, &channel);
    EXPECT_TRUE(context.SaveDatabase());
    EXPECT_EQ(channel.sent, std::vector<std::string>{"Quillmark.ProfileUpdated " + path});
    EXPECT_TRUE(PlatformServices::FileExists(path));

    // A null channel is allowed: the save succeeds without telling anyone.
    Context noChannel(CreateDefaultDatabase(ShippedMeta(), path), network, *ui.queue, nullptr);
    EXPECT_TRUE(noChannel.SaveDatabase());

    // The kernel does not let ordinary folders or files be created under /proc, so this save fails
    // even for root.
    Context unwritable(CreateDefaultDatabase(ShippedMeta(), "/proc/no/such/folder/fdm.bpprof"), network,
                       *ui.queue, &channel);
    EXPECT_FALSE(unwritable.SaveDatabase());
    // The one message is still that of the first save; the failed save added none.
    EXPECT_EQ(channel.sent.size(), 1u);
}

TEST_F(ImportFixture, ExportWritesTheTickedProfiles)
{
    auto database = CreateDefaultDatabase(ShippedMeta(), "");
    // The id must be read now, as the database is moved into the context two statements later.
    int const id = AddNamed(*database, "Slicing", "one").GetId();
    AddNamed(*database, "Slicing", "two");
    Context context(std::move(database), network, *ui.queue, nullptr);
    std::string const path = TrevTest::ScratchPath("export.bpprof");
    ASSERT_TRUE(context.ExportProfile(path, {id}));
    auto const read = ParseDatabase(ShippedMeta(), path);
    EXPECT_EQ(Names(GroupOf(*read, "Slicing")), std::vector<std::string>{"one"});
    int calls = 0;
    context.SetValidityChangedListener([&] { ++calls; });
    // A call to Validate notifies the listener once, even though no value was edited.
    context.GetDatabase().Validate();
    EXPECT_EQ(calls, 1);
}

// A 1 MB save in a child under a 64 KiB file-size limit.
TEST_F(ImportFixture, SaveUnderFileSizeLimitFailsWithoutMessage)
{
    std::string const path = TrevTest::ScratchPath("limited.bpprof");
    auto database = CreateDefaultDatabase(ShippedMeta(), path);
    // Puts a small, valid file in place first. Its content and checksum are what must still be
    // there after the failed save.
    ASSERT_TRUE(ExportDatabase(*database, path));
    std::string const before = TrevTest::ReadBytes(path);
    std::string const sha1 = TrevTest::CommandOutput("sha1sum < '" + path + "'");
    while (GroupOf(*database, "BuildStrategy").m_profiles.size() < 350)
        GroupOf(*database, "BuildStrategy").AddDefaultProfile();
    std::string const big = TrevTest::ScratchPath("big.bpprof");
    ASSERT_TRUE(ExportDatabase(*database, big));
    // Proves that the database is far larger than the limit of 65536 bytes, so the save in the
    // child cannot fit.
    EXPECT_GT(std::filesystem::file_size(big), 1000000u);
    RecordingChannel channel;
    Context context(std::move(database), network, *ui.queue, &channel);
    // The limit is set in a child, so that the parent can go on writing files; an unprivileged
    // process could not raise a lowered hard limit again.
    pid_t const child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // By default SIGXFSZ ends the process. When it is ignored, the oversized write fails with
        // an error instead, and SaveDatabase gets the chance to handle it.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The child has its own copy of channel, so the outcome must travel back as an exit code:
        // 0 for a failed save without a message, 1 for a reported success, 2 for a message despite
        // failure. Using _exit skips exit handlers and the flushing of buffers inherited from the
        // parent.
        bool const saved = context.SaveDatabase();
        ::_exit(saved ? 1 : channel.sent.empty() ? 0 : 2);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // False if a signal ended the child, in which case there would be no exit code to read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: reported success, 2: sent a message";
    EXPECT_EQ(TrevTest::CommandOutput("sha1sum < '" + path + "'"), sha1);
    EXPECT_EQ(TrevTest::ReadBytes(path), before);
    std::string const folder = std::filesystem::path(path).parent_path().string();
    std::string const stem = std::filesystem::path(path).filename().string();
    for (auto const& entry : std::filesystem::directory_iterator(folder))
    {
        std::string const name = entry.path().filename().string();
        // A name passes if it does not begin with the target's name or is exactly that name.
        // Anything longer, such as a temporary file with a suffix, is reported.
        EXPECT_TRUE(name.rfind(stem, 0) != 0 || name == stem) << "left behind: " << name;
    }
}

} // namespace

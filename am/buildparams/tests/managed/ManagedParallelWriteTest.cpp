// A long profile list is written by worker threads: the file must be the one a single thread writes,
// whatever the thread settings, and a failure anywhere in the list must still leave the earlier file.

#include "am/buildparams/managed/ParameterFiles.h"
#include "am/common/properties/FileContent.h"

#include "common/threads/Manager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>

using namespace ManagedBPParameters;
using TrevSDK::Common::Threads::Manager;

namespace
{

/// Profiles holding values of every kind written as text, a file attachment, a nested group, a nested
/// profile list and a list; a file attachment beside the profiles.
struct ProfilesLayout : ParameterLayout
{
    // AddProfiles and the spoil callbacks find nodes by these exact names, so a node renamed here
    // must be renamed there too.
    ProfilesLayout()
    {
        m_pQuillmark->AddNode("File", eFileAttachment, "")->m_value.m_allowNull = true;
        LayoutNode* profiles = m_pQuillmark->AddNode("Profiles");
        profiles->SetProfile(true, "Profile");
        profiles->AddNode<int>("Count", eInteger, 2);
        profiles->AddNode<double>("Value", eDouble, 1.5);
        profiles->AddNode<bool>("Flag", eBool, false);
        profiles->AddNode("Mode", eString, "Above");
        profiles->AddNode("Attachment", eFileAttachment, "")->m_value.m_allowNull = true;
        LayoutNode* group = profiles->AddNode("Group");
        group->AddNode<double>("Length", eDistance, 0.25);
        LayoutNode* inner = group->AddNode("Inner");
        inner->SetProfile(true, "Item");
        inner->AddNode<int>("Step", eInteger, 1);
        LayoutNode* ranges = profiles->AddNode("Ranges");
        ranges->SetList(true, "Range");
        // A formatted list starts with as many items as its multiplicity, one here; AddProfiles
        // adds zero to three more.
        ranges->m_container.m_multiplicity = 1;
        ranges->AddNode<double>("Begin", eDouble, 0.0);
    }
};

// Reads in binary so that files are compared byte for byte. A file that cannot be opened gives an
// empty string, just like an empty file, so the first test asserts that a file was written before
// reading it.
std::string Slurp(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class ManagedParallelWrite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and the test name keep runs side by side, and the tests of this fixture,
        // out of each other's files.
        m_dir = std::filesystem::temp_directory_path() /
                ("trev-managed-parallel-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    // Thread mode and limit are set through static calls and outlive a test. gtest runs this after
    // a failed ASSERT too, so the next test starts with threads on and the largest limit, wherever
    // the body stopped.
    void TearDown() override
    {
        Manager::SetThreadMode(true);
        Manager::SetMaximumNumberOfThreads(static_cast<unsigned long>(-1));
        std::filesystem::remove_all(m_dir);
    }

    std::string Path(std::string const& name) const { return (m_dir / name).string(); }

    /// `count` profiles whose values, flags and nested entries differ from one to the next.
    static void AddProfiles(ParameterDatabase& database, int count)
    {
        ParameterNode profiles = database.GetQuillmark().Get("Profiles");
        for (int i = 0; i < count; ++i)
        {
            // Adding 1000 keeps the names equally long, p1000 to p1256 for 257 profiles, so order
            // by name is also order by index. The second test builds the same names to find a
            // profile.
            std::string const name = "p" + std::to_string(1000 + i);
            ParameterNode profile = profiles.AddProfile(name.c_str(), true);
            // Values run from negative to positive: -500 for i = 0, -19 for i = 13, 18 for i = 14.
            profile.Get("Count").GetSet()->SetProperty<long>(_PropValue, i * 37 - 500);
            // Sevenths mostly have no finite decimal form, so the text depends on how the writer
            // rounds. NaN falls on i = 5, 18, 31 and minus infinity on i = 6, 19, 32.
            double value = i / 7.0;
            if (i % 13 == 5)
                value = std::numeric_limits<double>::quiet_NaN();
            else if (i % 13 == 6)
                value = -std::numeric_limits<double>::infinity();
            profile.Get("Value").GetSet()->SetProperty<double>(_PropValue, value);
            profile.Get("Flag").GetSet()->SetProperty<bool>(_PropValue, i % 2 == 0);
            // These cover XML markup characters, a trailing space and non-ASCII UTF-8. A reader
            // that trimmed the space would make the rewritten file differ from the first.
            std::string const modes[] = {"Above", "a&b<c>\"d\"", "", "trailing ", "\xC3\xA9t\xC3\xA9"};
            profile.Get("Mode").GetSet()->SetProperty<std::string>(_PropValue, modes[i % 5]);
            // Read-only marks are spread by index. Length gets one at multiples of 3. The leaves
            // below get theirs by the ASCII code of their first letter: C is 67 and M is 77, so
            // Count and Mode match at i % 5 == 3, Value (86) at 4 and Flag (70) at 0.
            if (i % 3 == 0)
                profile.Get("Group").Get("Length").SetReadOnly(true);
            // A read-only value of each kind takes the writer's other way, value by value.
            for (char const* leaf : {"Count", "Value", "Flag", "Mode"})
                if ((i + leaf[0]) % 5 == 0)
                    profile.Get(leaf).SetReadOnly(true);
            if (i % 7 == 3)
            {
                auto& content = profile.Get("Attachment")._GetReference<TrevAM::FileContent>();
                content.SetFileName("notes-" + std::to_string(i) + ".txt");
                content.SetContentBase64("bm90ZXMK");
            }
            if (i % 4 == 1)
                profile.SetNameReadOnly(true);
            if (i % 6 == 2)
                profile.SetCanBeDeleted(false);
            ParameterNode inner = profile.Get("Group").Get("Inner");
            for (int k = 0; k < i % 3; ++k)
                inner.AddProfile(("i" + std::to_string(k)).c_str(), true);
            ParameterNode ranges = profile.Get("Ranges");
            // Items added here begin at 0.5, 1.5 and 2.5, apart from the default 0.0; i = 3 gets
            // all three.
            for (int k = 0; k < i % 4; ++k)
                ranges.AddListNode(true).Get("Begin").GetSet()->SetProperty<double>(_PropValue, k + 0.5);
        }
        // Deleted profiles are passed by.
        for (int i = 3; i < count; i += 17)
            profiles.GetSet()->RemoveProperty("p" + std::to_string(1000 + i), true);
    }

    std::filesystem::path m_dir;
};

} // namespace

TEST_F(ManagedParallelWrite, FileIsTheOneASingleThreadWrites)
{
    struct Settings
    {
        char const* name;
        bool threads;
        unsigned long most;
    };
    Settings const settings[] = {
        {"no limit", true, static_cast<unsigned long>(-1)},
        {"two threads", true, 2},
        {"three threads", true, 3},
    };
    ProfilesLayout layout;
    // Around the shortest list given to workers and around the size of their pieces.
    for (int count : {1, 31, 32, 33, 40, 41, 100, 257})
    {
        ParameterDatabase database(&layout);
        // The count is the number added, not the number left: of 33 profiles, p1003 and p1020 are
        // deleted again and 31 remain.
        AddProfiles(database, count);
        // The previous round leaves threads on, so they are switched off again before the
        // reference file is written.
        Manager::SetThreadMode(false);
        std::string const single = Path("single-" + std::to_string(count) + ".xml");
        ASSERT_TRUE(WriteFile(database, single));
        std::string const expected = Slurp(single);
        for (Settings const& s : settings)
        {
            SCOPED_TRACE(std::string(s.name) + ", " + std::to_string(count) + " profiles");
            Manager::SetThreadMode(s.threads);
            Manager::SetMaximumNumberOfThreads(s.most);
            std::string const path = Path("threaded.xml");
            ASSERT_TRUE(WriteFile(database, path));
            EXPECT_EQ(Slurp(path), expected);
            // Reading back and rewriting run under the same thread settings. Comparing text
            // instead of values also works for NaN, which is not equal to itself.
            ParameterDatabase loaded(&layout);
            ASSERT_TRUE(ReadFile(loaded, path));
            ASSERT_TRUE(WriteFile(loaded, Path("again.xml")));
            EXPECT_EQ(Slurp(Path("again.xml")), expected);
        }
    }
}

// A profile that cannot be written, early, in the middle or last of a long list, fails the whole write
// and leaves the earlier file, with one thread or several.
TEST_F(ManagedParallelWrite, AFailingProfileLeavesTheEarlierFile)
{
    struct Case
    {
        char const* name;
        std::function<void(ParameterNode const&)> spoil;
    };
    Case const cases[] = {
        {"value of another kind",
         [](ParameterNode const& profile) {
             // The layout declares Value as a double; storing a long in its place makes value and
             // layout disagree.
             ParameterNode value = profile.Get("Value");
             value.GetSet()->RemoveProperty(_PropValue, false);
             value.GetSet()->SetProperty<long>(_PropValue, 2);
         }},
        {"missing group",
         [](ParameterNode const& profile) { profile.GetSet()->RemoveProperty("Group", false); }},
        {"missing nested profile value",
         [](ParameterNode const& profile) {
             ParameterNode item = profile.Get("Group").Get("Inner").AddProfile("bad", true);
             item.Get("Step").GetSet()->RemoveProperty(_PropValue, true);
         }},
        {"character XML cannot carry",
         [](ParameterNode const& profile) {
             // The escape ends at z, which is no hex digit, so the text is a, U+0001, z. XML 1.0
             // does not allow that character even as a reference.
             profile.Get("Mode").GetSet()->SetProperty<std::string>(_PropValue, "a\x01z");
         }},
    };
    ProfilesLayout layout;
    for (Case const& c : cases)
    {
        // These indexes must not be among the deleted ones, which are 3, 20, 37, 54, 71 and 88 for
        // 100 profiles: a deleted profile is passed by, and its damage would not make the write
        // fail.
        for (int spoiled : {0, 45, 99})
        {
            ParameterDatabase database(&layout);
            AddProfiles(database, 100);
            c.spoil(database.GetQuillmark()
                        .Get("Profiles")
                        .GetProfile(("p" + std::to_string(1000 + spoiled)).c_str()));
            for (bool threads : {false, true})
            {
                SCOPED_TRACE(std::string(c.name) + ", profile " + std::to_string(spoiled) +
                             (threads ? ", threads" : ", one thread"));
                Manager::SetThreadMode(threads);
                std::string const path = Path("params.xml");
                // The temporary stream is closed at the end of this statement, so the earlier text
                // is in the file before WriteFile runs.
                std::ofstream(path, std::ios::binary) << "earlier";
                EXPECT_FALSE(WriteFile(database, path));
                EXPECT_EQ(Slurp(path), "earlier");
            }
        }
    }
}

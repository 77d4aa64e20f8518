// The user's profile database at start: copied from the installed default when missing, set aside under a
// free name when it cannot be read, never touched when it reads.
#include "PrinterTestSupport.h"

#include "am/buildparams/fabrivo/ParameterDatabase.h"
#include "app/printer/ProfileDatabaseSetup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{

using Printer::ProvidedProfileDatabase;
using State = ProvidedProfileDatabase::State;

// Opens in binary mode so the comparisons see the exact bytes, byte order mark and line ends
// included. A path that cannot be opened gives an empty string, just as an empty file does.
std::string Read(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The path members build on one another in declaration order: `profiles` needs `folder`, and
// `database` needs `profiles`. `installed` lies outside `profiles`, so a test can wipe the user's
// folder and keep the default.
struct ProfileDatabaseSetupTest : ::testing::Test
{
    std::filesystem::path folder = PrinterTest::ScratchFolder();
    std::filesystem::path profiles = folder / "Profiles";
    std::filesystem::path database = profiles / "fdm.bpprof";
    std::filesystem::path installed = folder / "installed" / "fdm.bpprof";
    std::string defaults;

    void SetUp() override
    {
        std::filesystem::create_directories(profiles);
        std::filesystem::create_directories(installed.parent_path());
        // From here on this local hides the path member `profiles`, so the folders have to be
        // created above it.
        FabrivoBuildParameters::ParameterDatabase profiles;
        profiles.GetSlicing().GetProfile("Default", true);
        ASSERT_TRUE(profiles.Save(installed.string(), false));
        // The expected bytes come from the file just saved, so the tests hold whatever layout
        // `Save` writes.
        defaults = Read(installed);
    }
    // Builds its arguments from the members at each call, so calling it again acts as the next
    // program start on the same files.
    ProvidedProfileDatabase Provide() { return Printer::ProvideProfileDatabase(database.string(), installed.string()); }
};

TEST_F(ProfileDatabaseSetupTest, ANewUserGetsTheDefaultDatabase)
{
    ProvidedProfileDatabase const provided = Provide();
    EXPECT_EQ(provided.state, State::Copied);
    EXPECT_TRUE(provided.setAside.empty());
    EXPECT_EQ(Read(database), defaults);
    EXPECT_TRUE(Printer::IsReadableProfileDatabase(database.string()));
    // The next start finds it and leaves it.
    EXPECT_EQ(Provide().state, State::Kept);
}

TEST_F(ProfileDatabaseSetupTest, AReadableDatabaseIsNeverTouched)
{
    // Both writers' forms: the editor's (UTF-16, prefix declared) and the build parameters' own.
    FabrivoBuildParameters::ParameterDatabase own;
    own.GetMaterial().GetProfile("PLA", true);
    ASSERT_TRUE(own.Save(database.string(), false));
    std::string const before = Read(database);
    EXPECT_EQ(Provide().state, State::Kept);
    EXPECT_EQ(Read(database), before);

    // UTF-16 little-endian text of a minimal editor file.
    std::string const text = "<?xml version=\"1.0\" encoding=\"UTF-16\" ?><FabrivoBuildParameterFile "
                             "xmlns:Trev=\"urn:Trevalis\" Version=\"0.0\"><Slicing></Slicing></FabrivoBuildParameterFile>";
    std::string utf16("\xFF\xFE", 2);
    // Widens each ASCII character to two bytes, low byte first: '<' becomes 3C 00. The braces
    // matter, as they build a string of exactly these two characters, the zero included.
    for (char const c : text)
        utf16 += std::string{c, '\0'};
    // The temporary stream closes at the end of the statement, so the bytes are on disk before
    // `Provide` reads them.
    std::ofstream(database, std::ios::binary) << utf16;
    EXPECT_EQ(Provide().state, State::Kept);
    EXPECT_EQ(Read(database), utf16);
}

TEST_F(ProfileDatabaseSetupTest, AnUnreadableDatabaseIsSetAsideUnderAFreeName)
{
    struct Row
    {
        char const* what;
        std::string content;
    };
    // The third row is well-formed XML, so parsing alone does not make a database readable. In the
    // last row the space after \x02 ends the escape; a 'b' directly behind it would be read as
    // another hex digit.
    for (Row const& row : {Row{"cut off", "<FabrivoBuildParameterFile Version=\"1.0\"><Slicing>"},
                           Row{"empty", ""},
                           Row{"another root", "<Profiles Version=\"1.0\"/>"},
                           Row{"no XML", "\x01\x02 binary"}})
    {
        // Each row starts from an empty folder. Otherwise the previous row's
        // "fdm.damaged-2.bpprof" would still hold the name this row expects to be free.
        std::filesystem::remove_all(profiles);
        std::filesystem::create_directories(profiles);
        // An earlier damaged database keeps its name too.
        std::ofstream(profiles / "fdm.damaged.bpprof") << "set aside before";
        std::ofstream(database, std::ios::binary) << row.content;
        ProvidedProfileDatabase const provided = Provide();
        EXPECT_EQ(provided.state, State::SetAside) << row.what;
        EXPECT_EQ(provided.setAside, (profiles / "fdm.damaged-2.bpprof").string()) << row.what;
        EXPECT_EQ(Read(profiles / "fdm.damaged-2.bpprof"), row.content) << row.what;
        EXPECT_EQ(Read(profiles / "fdm.damaged.bpprof"), "set aside before") << row.what;
        EXPECT_EQ(Read(database), defaults) << row.what;
        EXPECT_EQ(Provide().state, State::Kept) << row.what << ": set aside once";
    }
}

TEST_F(ProfileDatabaseSetupTest, WithoutAnInstalledDefaultNothingIsLost)
{
    std::filesystem::remove(installed);
    EXPECT_EQ(Provide().state, State::Failed);
    EXPECT_FALSE(std::filesystem::exists(database));

    std::ofstream(database) << "damaged";
    ProvidedProfileDatabase const provided = Provide();
    EXPECT_EQ(provided.state, State::Failed);
    // Reading through `setAside` also requires the failed result to name the moved file: an empty
    // name would read as an empty string.
    EXPECT_EQ(Read(provided.setAside), "damaged");
}

} // namespace

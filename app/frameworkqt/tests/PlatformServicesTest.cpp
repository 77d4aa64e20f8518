/*
 * Checks the file and folder functions of PlatformServices against the real file system. Tests
 * that write files work in a folder emptied beforehand and compare results through
 * std::filesystem, plain streams or the sha1sum tool, not through the code under test. The stored
 * sub-folder is state of the whole process, so the test that sets it also clears it. Copy and move
 * take the destination first and the source second.
 */
#include "app/frameworkqt/PlatformServices.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace
{
// Removes what an earlier run left under the same name, so a test starts from an empty folder. Two
// tests must not share a name if they may run at the same time.
fs::path FreshFolder(char const* name)
{
    char const* tmp = std::getenv("TEST_TMPDIR");
    fs::path folder = fs::path(tmp ? tmp : "/tmp") / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// The stream is a temporary that closes at the end of the statement, so the text is in the file
// before the next call reads it.
void WriteFile(fs::path const& path, std::string const& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened gives an empty text, the same as an empty file.
std::string ReadFile(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The checksum by a tool of its own, not by our code.
std::string Sha1Sum(fs::path const& path)
{
    std::string const command = "sha1sum '" + path.string() + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    // 40 hex digits and the closing zero. A short read gives an empty string, and the caller
    // checks for 40 characters so that two failed runs do not compare as equal.
    char digest[41] = {};
    if (pipe == nullptr || std::fread(digest, 1, 40, pipe) != 40)
        digest[0] = 0;
    if (pipe != nullptr)
        pclose(pipe);
    return digest;
}
}

TEST(PlatformServicesTest, DirectoryPart)
{
    struct Row
    {
        char const* path;
        char const* part;
    };
    // The path is cut at its last separator, be it a slash or a backslash: "a/b\c.txt" loses
    // "\c.txt", and "a\b/c" loses "/c". Without a separator the whole path comes back, and a
    // separator in first place leaves an empty part.
    for (Row const row : {Row{"a/b\\c.txt", "a/b"}, Row{"c.txt", "c.txt"}, Row{"/c.txt", ""}, Row{"a\\b/c", "a\\b"}})
        EXPECT_EQ(PlatformServices::GetDirectoryPart(row.path), row.part) << row.path;
}

TEST(PlatformServicesTest, UserDataFolderAndDirectories)
{
    // With true the result is the base folder, a slash and the stored sub-folder, so an empty
    // sub-folder shows as a slash at the end.
    std::string const bare = PlatformServices::GetUserDataFolder(true);
    ASSERT_FALSE(bare.empty());
    EXPECT_EQ(bare.back(), '/') << "no sub-folder stored yet";
    EXPECT_NE(PlatformServices::GetUserDataFolder(false).back(), '/');

    // Neither x nor y exists yet, so the call has to create the parent as well.
    fs::path const folder = FreshFolder("platform-dirs") / "x" / "y";
    EXPECT_TRUE(PlatformServices::CreateDirectoryT(folder.string()));
    EXPECT_TRUE(PlatformServices::CreateDirectoryT(folder.string())) << "an existing folder";
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_FALSE(PlatformServices::FileExists((folder / "none").string()));
}

TEST(PlatformServicesTest, TheStoredSubFolderFollowsTheUserDataFolder)
{
    std::string const base = PlatformServices::GetUserDataFolder(false);
    // The folder may already be on the machine, so its state is noted first and compared
    // afterwards instead of being expected to be absent.
    bool const existed = fs::exists(base + "/Maker/Edition");
    PlatformServices::Initialize("Maker/Edition");
    EXPECT_EQ(PlatformServices::GetUserDataFolder(true), base + "/Maker/Edition");
    EXPECT_EQ(PlatformServices::GetUserDataFolder(false), base);
    EXPECT_EQ(fs::exists(base + "/Maker/Edition"), existed) << "nothing is created";
    PlatformServices::Initialize(""); // as at start-up, for the other tests of this process
    EXPECT_EQ(PlatformServices::GetUserDataFolder(true), base + "/");
}

TEST(PlatformServicesTest, CopyAndMove)
{
    fs::path const folder = FreshFolder("platform-copy");
    fs::path const source = folder / "source";
    fs::path const destination = folder / "destination";
    WriteFile(source, "new");
    WriteFile(destination, "old");

    // Without the overwrite flag an existing destination makes the copy fail, and both files keep
    // their text.
    EXPECT_FALSE(PlatformServices::CopyFile(destination.string(), source.string(), false));
    EXPECT_EQ(ReadFile(destination), "old");
    EXPECT_EQ(ReadFile(source), "new");

    EXPECT_FALSE(PlatformServices::CopyFile(destination.string(), (folder / "missing").string(), true));
    EXPECT_EQ(ReadFile(destination), "old") << "a failed overwrite keeps the destination";

    EXPECT_TRUE(PlatformServices::CopyFile(destination.string(), source.string(), true));
    EXPECT_EQ(ReadFile(destination), "new");
    EXPECT_TRUE(PlatformServices::FileExists(destination.string()));

    // The failed move must not leave a file named "moved" behind: the next move may not overwrite
    // and would fail on it.
    EXPECT_FALSE(PlatformServices::MoveFile((folder / "moved").string(), (folder / "missing").string(), false));
    EXPECT_TRUE(PlatformServices::MoveFile((folder / "moved").string(), source.string(), false));
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(ReadFile(folder / "moved"), "new");
    EXPECT_TRUE(PlatformServices::DeleteFile((folder / "moved").string()));
    EXPECT_FALSE(PlatformServices::DeleteFile((folder / "moved").string()));
}

// A source that copies but cannot be removed (a file of /proc, which no one may unlink): the move fails and
// the copy stays.
TEST(PlatformServicesTest, AMoveWhoseSourceCannotBeRemovedFailsAndKeepsTheCopy)
{
    std::string const source = "/proc/self/status";
    if (!PlatformServices::FileExists(source))
        GTEST_SKIP() << "no /proc";
    fs::path const destination = FreshFolder("platform-move") / "status";
    EXPECT_FALSE(PlatformServices::MoveFile(destination.string(), source, false));
    EXPECT_TRUE(fs::exists(destination));
    EXPECT_TRUE(PlatformServices::FileExists(source));
}

// A copy made anew and one that replaces a file both end with the source's permissions, as QFile::copy
// gives them.
TEST(PlatformServicesTest, ACopyTakesTheSourcesPermissions)
{
    fs::path const folder = FreshFolder("platform-permissions");
    fs::path const source = folder / "source";
    WriteFile(source, "private");
    // The source is open to its owner alone, while the file to be replaced is readable by all. A
    // copy that kept the old file's permissions would make the private text readable to others.
    fs::permissions(source, fs::perms::owner_read | fs::perms::owner_write);
    struct Row
    {
        char const* name;
        bool existing;
    };
    for (Row const row : {Row{"new", false}, Row{"replaced", true}})
    {
        fs::path const destination = folder / row.name;
        if (row.existing)
        {
            WriteFile(destination, "readable by all");
            fs::permissions(destination, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                             fs::perms::others_read);
        }
        ASSERT_TRUE(PlatformServices::CopyFile(destination.string(), source.string(), true)) << row.name;
        EXPECT_EQ(ReadFile(destination), "private") << row.name;
        EXPECT_EQ(fs::status(destination).permissions(), fs::status(source).permissions()) << row.name;
    }
}

// The source is 1 MiB and the limit 64 KiB, so the copy breaks off partway. It must report the
// failure, leave the destination's bytes as they were and leave no extra file in the folder.
TEST(PlatformServicesTest, CopyCutShortByAFileSizeLimitKeepsTheDestination)
{
    fs::path const folder = FreshFolder("platform-limit");
    fs::path const source = folder / "big";
    fs::path const destination = folder / "kept";
    WriteFile(source, std::string(1 << 20, 'x'));
    WriteFile(destination, "the destination before the copy");
    std::string const before = Sha1Sum(destination);
    ASSERT_EQ(before.size(), 40u);

    // The limit holds for a whole process, and an unprivileged one cannot raise its hard limit
    // again. A child takes it on, so the test process can go on writing files of any size.
    pid_t const child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error that
        // the copy can report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit const limit{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        bool const copied = PlatformServices::CopyFile(destination.string(), source.string(), true);
        // _exit leaves without running the exit handlers or flushing the buffers inherited from
        // the parent. Code 0 stands for the expected result, a copy that reported failure.
        _exit(copied ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal has no exit code to read, so that case stops the test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the copy must report its failure";
    EXPECT_EQ(Sha1Sum(destination), before);
    for (auto const& entry : fs::directory_iterator(folder))
        EXPECT_TRUE(entry.path() == source || entry.path() == destination) << "left behind: " << entry.path();
}

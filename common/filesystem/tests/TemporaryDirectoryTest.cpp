/*
 * Checks against the real file system how temporary folders are created, shared, named and
 * removed. Some cases use the default root, others a root below a ScratchFolder, and one helper
 * checks name, parent and permissions for both kinds. Handles are compared through the paths they
 * report, so sharing shows up as equal strings. Removal happens at process exit, which a test
 * cannot observe from inside its own process, so the last case forks a child and inspects the disk
 * after the child has ended.
 */
#include "common/filesystem/TemporaryDirectory.h"

#include "FileTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using TrevSDK::FileIO::FileSystem::GetDefaultRoot;
using TrevSDK::FileIO::FileSystem::TemporaryDirectory;
using namespace FileTestSupport;
namespace fs = std::filesystem;

namespace
{

std::string FolderName(std::string const& path)
{
    return fs::path(path).filename().string();
}

/// The folder is "Trevalis_" and six characters, directly inside root, owner-only.
void ExpectUniqueFolderUnder(std::string const& folder, std::string const& root)
{
    // Path equality here compares spelling, not the folder on disk, so root must be passed without
    // a trailing separator.
    EXPECT_EQ(fs::path(folder).parent_path(), fs::path(root));
    std::string const name = FolderName(folder);
    EXPECT_EQ(name.size(), 15u) << name;
    // With a start position of 0, rfind can match only at the beginning, which makes this a prefix
    // test.
    EXPECT_EQ(name.rfind("Trevalis_", 0), 0u) << name;
    EXPECT_TRUE(fs::is_directory(folder));
    struct stat status
    {
    };
    ASSERT_EQ(stat(folder.c_str(), &status), 0);
    // The mask drops the file type bits that st_mode also carries, leaving only the permission
    // bits to compare.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST(TemporaryDirectoryTest, DefaultHandlesShareOneFolder)
{
    TemporaryDirectory first;
    TemporaryDirectory second;
    EXPECT_EQ(first.GetPath(), second.GetPath());
    EXPECT_EQ(first.GetRoot(), GetDefaultRoot());
    ExpectUniqueFolderUnder(first.GetPath(), GetDefaultRoot());
    // Sharing a folder must not mean sharing file names: two handles on one folder still hand out
    // different paths.
    EXPECT_NE(first.GetTemporaryFilePath(), second.GetTemporaryFilePath());
    // Copies are plain values.
    TemporaryDirectory copy = first;
    EXPECT_EQ(copy.GetPath(), first.GetPath());
}

TEST(TemporaryDirectoryTest, DefaultRootLivesInAPrivateFolder)
{
    std::string const root = GetDefaultRoot();
    EXPECT_EQ(FolderName(root), "Trevalis");
    fs::path const privateFolder = fs::path(root).parent_path();
    // The same folder, however TMPDIR is spelt (a trailing separator, as on macOS).
    EXPECT_TRUE(fs::equivalent(privateFolder.parent_path(), fs::temp_directory_path()))
        << privateFolder << " under " << fs::temp_directory_path();
    struct stat status
    {
    };
    ASSERT_EQ(stat(privateFolder.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_EQ(status.st_uid, getuid());
}

TEST(TemporaryDirectoryTest, FilePathsAreVersionFourUuids)
{
    TemporaryDirectory directory;
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i)
    {
        std::string const path = directory.GetTemporaryFilePath();
        ASSERT_EQ(path.rfind(directory.GetPath() + "/", 0), 0u);
        // The prefix check above has to pass first; the extra 1 skips the separator, leaving the
        // bare file name.
        std::string const uuid = path.substr(directory.GetPath().size() + 1);
        // Fatal on purpose, because the fixed positions 14 and 19 are read below.
        ASSERT_EQ(uuid.size(), 36u);
        for (std::size_t k = 0; k < uuid.size(); ++k)
        {
            // The groups are 8-4-4-4-12 digits long, which puts the hyphens at 8, 13, 18 and 23.
            // isxdigit also accepts capitals, hence the extra isupper check on the other
            // positions.
            if (k == 8 || k == 13 || k == 18 || k == 23)
                EXPECT_EQ(uuid[k], '-');
            else
                EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(uuid[k])) &&
                            !std::isupper(static_cast<unsigned char>(uuid[k])))
                    << uuid;
        }
        // The version is the first digit of the third group, and the variant the first digit of
        // the fourth, where the leading bits 10 allow only 8, 9, a or b.
        EXPECT_EQ(uuid[14], '4') << uuid;
        EXPECT_NE(std::string("89ab").find(uuid[19]), std::string::npos) << uuid;
        EXPECT_FALSE(fs::exists(path)); // no file is made
        EXPECT_TRUE(seen.insert(uuid).second);
    }
}

TEST(TemporaryDirectoryTest, RelativeOrEmptyRootMeansTheDefault)
{
    TemporaryDirectory byDefault;
    // The last value equals the final component of the default root, yet it is still a relative
    // path and gets no special treatment.
    for (std::string root : {"", "relative/folder", "Trevalis"})
    {
        TemporaryDirectory handle(root);
        EXPECT_EQ(handle.GetRoot(), GetDefaultRoot()) << root;
        EXPECT_EQ(handle.GetPath(), byDefault.GetPath()) << root;
    }
}

TEST(TemporaryDirectoryTest, ExplicitRootIsMadeWithItsParents)
{
    ScratchFolder scratch;
    std::string const root = (scratch.Path() / "a" / "b").string();
    TemporaryDirectory handle(root);
    EXPECT_EQ(handle.GetRoot(), root);
    ExpectUniqueFolderUnder(handle.GetPath(), root);
    // Another spelling of the same folder is another root.
    TemporaryDirectory other(root + "/");
    EXPECT_NE(other.GetPath(), handle.GetPath());
    // A second handle with the identical spelling joins the existing folder, so the root string
    // decides what is shared.
    EXPECT_EQ(TemporaryDirectory(root).GetPath(), handle.GetPath());
}

TEST(TemporaryDirectoryTest, UnusableRootFallsBackToTheDefault)
{
    ScratchFolder scratch;
    std::string const file = scratch.File("plain-file");
    WriteAll(file, std::string("x"));
    // No directory can be created below a regular file, so making this root fails whatever the
    // permissions are.
    TemporaryDirectory handle(file + "/below");
    EXPECT_EQ(handle.GetRoot(), GetDefaultRoot());
    EXPECT_EQ(handle.GetPath(), TemporaryDirectory().GetPath());
    // A root that is itself a file cannot hold the folder either.
    EXPECT_EQ(TemporaryDirectory(file).GetRoot(), GetDefaultRoot());
}

TEST(TemporaryDirectoryTest, ConcurrentFirstUsesMakeOneFolder)
{
    ScratchFolder scratch;
    std::string const root = (scratch.Path() / "shared").string();
    // Sized before the threads start, so each thread writes its own element and no lock or
    // reallocation is involved.
    std::vector<std::string> paths(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < paths.size(); ++i)
        threads.emplace_back([&, i] { paths[i] = TemporaryDirectory(root).GetPath(); });
    for (auto& thread : threads)
        thread.join();
    for (auto const& path : paths)
        EXPECT_EQ(path, paths[0]);
    // Equal paths alone would not reveal a surplus folder made by a thread that lost the race, so
    // the directories on disk are counted too.
    std::size_t folders = 0;
    for (auto const& entry : fs::directory_iterator(root))
        folders += entry.is_directory() ? 1 : 0;
    EXPECT_EQ(folders, 1u);
}

// A child process that ends normally removes its folders and keeps the root;
// it does not touch the folders of the parent it was forked from.
TEST(TemporaryDirectoryTest, FoldersAreRemovedAtProcessExit)
{
    ScratchFolder scratch;
    std::string const root = (scratch.Path() / "root").string();
    // Taken before the fork, so the child inherits a process state in which this folder already
    // exists.
    std::string const parentFolder = TemporaryDirectory().GetPath();
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // Text still buffered at the fork would exist in both processes and be printed twice, since
    // std::exit flushes the child's copy.
    std::fflush(nullptr);
    pid_t const child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        close(pipeEnds[0]);
        TemporaryDirectory handle(root);
        std::string const path = handle.GetPath();
        WriteAll(handle.GetTemporaryFilePath(), std::string("content"));
        // A nested folder with a file in it means that removal has to be recursive to succeed.
        fs::create_directory(path + "/nested");
        WriteAll(path + "/nested/file", std::string("more"));
        bool const written =
            write(pipeEnds[1], path.data(), path.size()) == static_cast<ssize_t>(path.size());
        close(pipeEnds[1]);
        // std::exit runs the exit handlers and static destructors but does not destroy locals, so
        // the cleanup seen by the parent cannot come from the destructor of handle. It also keeps
        // the child from returning into the test runner.
        std::exit(written ? 0 : 1);
    }
    // While the parent holds a write end open, the read loop below would never see end of file.
    close(pipeEnds[1]);
    std::string reported;
    char chunk[256];
    ssize_t got;
    while ((got = read(pipeEnds[0], chunk, sizeof chunk)) > 0)
        reported.append(chunk, static_cast<std::size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    // Waiting ensures that the child's exit cleanup has finished before the disk is inspected.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(fs::path(reported).parent_path(), fs::path(root));
    EXPECT_EQ(FolderName(reported).rfind("Trevalis_", 0), 0u);
    EXPECT_FALSE(fs::exists(reported));
    EXPECT_TRUE(fs::is_directory(root));
    EXPECT_TRUE(fs::is_directory(parentFolder));
}

} // namespace

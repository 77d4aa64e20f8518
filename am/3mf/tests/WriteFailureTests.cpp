// Writing that fails reports false, leaves an earlier package as it was and no temporary files.

#include "ThreeMFTestSupport.h"
#include "common/filesystem/TemporaryDirectory.h"
#include "testsupport/ChildProcess.h"

#include <boost/filesystem.hpp>

using namespace ThreeMFTest;

namespace
{

// Counts only the direct entries, folders included, and gives 0 when the folder cannot be opened.
std::size_t CountFiles(std::string const& folder)
{
    std::size_t count = 0;
    boost::system::error_code error;
    for (boost::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        ++count;
    return count;
}

// A mesh whose XML is far larger than a few kilobytes: a row of boxes.
std::unique_ptr<MStlBase> MakeRowOfBoxes(int count)
{
    auto mesh = std::make_unique<MStlBase>();
    // Each box is 10000 units wide and starts 20000 after the one before, so neighbours never
    // touch.
    for (int i = 0; i < count; ++i)
        TrevTest::AddBox(*mesh, i * 20000L, 0, 0, i * 20000L + 10000, 10000, 10000);
    return mesh;
}

} // namespace

TEST(WriteFailure, FileSizeLimitGivesFalseAndKeepsTheEarlierPackage)
{
    // A folder of its own: tests running beside this one write into the scratch folder too.
    std::string const folder = TrevTest::ScratchPath("limited");
    // A folder left by an earlier run would make create_directory answer false and stop the test.
    boost::filesystem::remove_all(folder);
    ASSERT_TRUE(boost::filesystem::create_directory(folder));
    std::string const path = folder + "/limited.3mf";
    auto small = MakeBox();
    ASSERT_TRUE(WriteMeshes(path, {small.get()}));
    // The small package is written without a limit, and its bytes are the reference for both
    // rounds.
    std::string const before = TrevTest::ReadBytes(path);
    std::size_t const filesBefore = CountFiles(folder);

    for (bool binary : {false, true})
    {
        SCOPED_TRACE(binary ? "binary" : "xml");
        // The limit caps the size of each file the process writes, so it is set in a child and the
        // test itself can go on writing. The child reports through its status: 0 for the expected
        // failure, 1 when the write succeeded, 2 when no error was recorded, 3 when the number of
        // temporary files changed.
        int const status = TrevTest::RunInLimitedChild(RLIMIT_FSIZE, 16384, [&] {
            auto large = MakeRowOfBoxes(400);
            Format_3MF::ModelFileStlBase model;
            model.AddStl(large.get());
            Format_3MF::PackageWriteOptions options;
            options.unofficial.binaryMesh = binary;
            Format_3MF::PackageWrite writer(&model, options);
            std::string const temporary = TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetPath();
            // Counted after the writer is made and compared while it still exists, so Write itself
            // must remove its temporary files, not the destructor.
            std::size_t const temporaryBefore = CountFiles(temporary);
            bool const written = writer.Write(path);
            if (written)
                return 1;
            if (writer.GetErrors().empty())
                return 2;
            return CountFiles(temporary) == temporaryBefore ? 0 : 3;
        });
        EXPECT_EQ(status, 0);
        // Checked in the parent after each round: the target must still hold the small package
        // byte for byte, with nothing new beside it.
        EXPECT_EQ(TrevTest::ReadBytes(path), before);
        EXPECT_EQ(CountFiles(folder), filesBefore);
    }
}

TEST(WriteFailure, TargetInMissingFolderGivesFalse)
{
    auto box = MakeBox();
    Format_3MF::ModelFileStlBase model;
    model.AddStl(box.get());
    Format_3MF::PackageWrite writer(&model, {});
    // The writer does not create the folder of its target, so the archive cannot be opened.
    EXPECT_FALSE(writer.Write(TrevTest::ScratchPath("no-such-folder") + "/box.3mf"));
    ASSERT_FALSE(writer.GetErrors().empty());
    EXPECT_NE(writer.GetErrors().front().text.find("Could not create 3mf archive"), std::string::npos);
}

TEST(WriteFailure, MissingThumbnailFileGivesFalse)
{
    auto box = MakeBox();
    // A folder of its own, so that nothing the writer leaves beside the target goes unseen.
    std::string const folder = TrevTest::ScratchPath("thumbless");
    boost::filesystem::remove_all(folder);
    ASSERT_TRUE(boost::filesystem::create_directory(folder));
    std::string const path = folder + "/thumbless.3mf";
    Format_3MF::ModelFileStlBase model;
    model.AddStl(box.get());
    Format_3MF::PackageWriteOptions options;
    // This file is never created, so the write fails at the thumbnail and not at the target, whose
    // folder exists.
    options.thumbnails.path = TrevTest::ScratchPath("absent.png");
    Format_3MF::PackageWrite writer(&model, options);
    EXPECT_FALSE(writer.Write(path));
    EXPECT_FALSE(boost::filesystem::exists(path));
    EXPECT_EQ(CountFiles(folder), 0u) << "the unfinished archive is removed";
    ASSERT_FALSE(writer.GetErrors().empty());
    // The first error names the part inside the package, not the path of the absent image.
    EXPECT_NE(writer.GetErrors().front().text.find("Metadata/thumbnail.png"), std::string::npos);
}

// Long vertex and triangle lists are laid out on worker threads: the package is the same, byte for byte,
// as the one written on one thread, and a write that fails still answers false.

#include "MarkupPieces.h"
#include "MaterialsTestSupport.h"
#include "common/threads/Manager.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/SAXWriter.h"
#include "testsupport/ChildProcess.h"

#include <boost/filesystem.hpp>

#include <stdexcept>

using namespace ThreeMFTest;
using TrevSDK::Common::Threads::Manager;

namespace
{

// The bytes of the package of the meshes, written with several threads allowed or with one.
std::string Written(std::vector<MStlBase*> const& meshes, bool binary, bool threads, std::string const& path)
{
    // Turning the thread mode off sets the maximum to 1; it is put back afterwards.
    unsigned long const maximum = Manager::GetMaximumNumberOfThreads();
    Manager::SetThreadMode(threads);
    Format_3MF::PackageWriteOptions options;
    options.unofficial.binaryMesh = binary;
    bool const ok = WriteMeshes(path, meshes, options);
    Manager::SetThreadMode(true);
    Manager::SetMaximumNumberOfThreads(maximum);
    EXPECT_TRUE(ok);
    return TrevTest::ReadBytes(path);
}

struct Case
{
    char const* name;
    std::vector<int> boxes; ///< the boxes of each mesh
    bool paint;
    bool binary;
};

} // namespace

TEST(ThreadedMarkup, PackageIsTheSameAsWrittenOnOneThread)
{
    Case const cases[] = {
        {"one long mesh", {6000}, false, false},
        {"a list just past the threaded length", {2731}, false, false},
        {"long coloured mesh", {6000}, true, false},
        {"many small meshes and a long one", {1, 2, 3, 5000, 1, 1, 4, 2, 1, 1}, true, false},
        {"short meshes only", {10, 200, 1000}, true, false},
        {"binary form", {6000}, true, true},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<MStlBase>> owned;
        std::vector<MStlBase*> meshes;
        for (int boxes : c.boxes)
        {
            owned.push_back(RowOfBoxes(boxes, c.paint));
            meshes.push_back(owned.back().get());
        }
        std::string const path = TrevTest::ScratchPath("threaded.3mf");
        std::string const one = Written(meshes, c.binary, false, path);
        std::string const several = Written(meshes, c.binary, true, path);
        ASSERT_FALSE(one.empty());
        EXPECT_TRUE(one == several) << "sizes " << one.size() << " and " << several.size();
        // The package reads back to meshes of all the triangles.
        ReadResult const read = ReadMeshes(path);
        ASSERT_TRUE(read.ok) << (read.errors.empty() ? "" : read.errors.front());
        ASSERT_EQ(read.meshes.size(), meshes.size());
        for (std::size_t m = 0; m < meshes.size(); ++m)
            EXPECT_EQ(read.meshes[m]->GetNumTriangles(), meshes[m]->GetNumTriangles());
    }
}

TEST(ThreadedMarkup, FileSizeLimitGivesFalse)
{
    std::string const folder = TrevTest::ScratchPath("threaded-limited");
    boost::filesystem::remove_all(folder);
    ASSERT_TRUE(boost::filesystem::create_directory(folder));
    std::string const path = folder + "/limited.3mf";
    // Past the limit in the vertices and in the triangles.
    for (rlim_t limit : {rlim_t{16384}, rlim_t{4} << 20})
    {
        SCOPED_TRACE(limit);
        int const status = TrevTest::RunInLimitedChild(RLIMIT_FSIZE, limit, [&] {
            auto large = RowOfBoxes(6000, true);
            Format_3MF::ModelFileStlBase model;
            model.AddStl(large.get());
            Format_3MF::PackageWrite writer(&model, {});
            if (writer.Write(path))
                return 1;
            return writer.GetErrors().empty() ? 2 : 0;
        });
        EXPECT_EQ(status, 0);
        EXPECT_FALSE(boost::filesystem::exists(path));
    }
}

namespace
{

// The element of item `i`: its number as an attribute.
std::string Item(std::size_t i)
{
    return "<v i=\"" + std::to_string(i) + "\"></v>";
}

} // namespace

// The pieces come out in order whatever the threads and the lengths; an exception of a piece reaches the
// caller, and nothing of the pieces after it is written.
TEST(ThreadedMarkup, PiecesAreWrittenInOrderAndAFailureStopsThem)
{
    struct Case
    {
        std::size_t count;
        std::size_t perPiece;
        unsigned threads;
        std::size_t throwAt; ///< the item whose piece throws (SIZE_MAX: none)
    };
    Case const cases[] = {
        {0, 4, 3, SIZE_MAX},    {1, 4, 3, SIZE_MAX},    {4, 4, 3, SIZE_MAX},
        {1003, 7, 1, SIZE_MAX}, {1003, 7, 5, SIZE_MAX}, {5000, 16, 8, SIZE_MAX},
        {1003, 7, 5, 500},      {1003, 7, 1, 0},        {1003, 7, 5, 1002},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.count) + " by " + std::to_string(c.perPiece) + " on " +
                     std::to_string(c.threads) + " throwing at " + std::to_string(c.throwAt));
        std::string const path = TrevTest::ScratchPath("pieces.xml");
        TrevSAX::SAXWriter writer(nullptr);
        writer.SetXMLEncoding(TrevSAX::eXMLEncodingUTF8);
        writer.SetProjectTag("");
        ASSERT_TRUE(writer.OpenXMLBase64(path.c_str()));
        bool threw = false;
        {
            MSAXTagWriter root(writer, "r");
            try
            {
                EXPECT_TRUE(
                    Format_3MF::WriteMarkupInPieces(writer, c.count, c.perPiece, c.threads,
                                                    [&](std::size_t from, std::size_t to, std::string& out) {
                                                        for (std::size_t i = from; i < to; ++i)
                                                        {
                                                            if (i == c.throwAt)
                                                                throw std::runtime_error("piece");
                                                            out += Item(i);
                                                        }
                                                    }));
            }
            catch (std::runtime_error const&)
            {
                threw = true;
            }
        }
        EXPECT_TRUE(writer.Close());
        EXPECT_EQ(threw, c.throwAt != SIZE_MAX);
        std::size_t const written = std::min(c.count, c.throwAt / c.perPiece * c.perPiece);
        std::string expected = "<r>";
        for (std::size_t i = 0; i < written; ++i)
            expected += Item(i);
        expected += "</r>";
        std::string const text = TrevTest::ReadBytes(path);
        EXPECT_EQ(text.substr(text.find("<r")), c.count == 0 ? "<r></r>" : expected);
    }
}

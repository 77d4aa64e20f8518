// Damaged and hostile packages that python3 builds: each fails to read with a message and leaves
// nothing behind.

#include "ThreeMFTestSupport.h"
#include "common/filesystem/TemporaryDirectory.h"
#include "testsupport/RowName.h"

#include <boost/filesystem.hpp>

using namespace ThreeMFTest;

namespace
{

struct HostileRow
{
    std::string what;    ///< the case of make_package.py
    std::string message; ///< a piece of the error the reader must give
};

class Hostile : public ::testing::TestWithParam<HostileRow>
{
};

} // namespace

TEST_P(Hostile, ReadFailsWithMessageAndLeavesNoFiles)
{
    HostileRow const& row = GetParam();
    std::string const path = MakePackage(row.what);
    std::string const temporary = TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetPath();
    std::size_t const before = CountFilesBelow(temporary);
    {
        ReadResult read = ReadMeshes(path);
        EXPECT_FALSE(read.ok);
        EXPECT_TRUE(read.meshes.empty());
        ASSERT_FALSE(read.errors.empty());
        EXPECT_NE(read.errors.front().find(row.message), std::string::npos) << read.errors.front();
    }
    EXPECT_EQ(CountFilesBelow(temporary), before);
    EXPECT_FALSE(boost::filesystem::exists(boost::filesystem::path(path).parent_path() / "escape.model"));
    EXPECT_FALSE(boost::filesystem::exists(boost::filesystem::path(path).parent_path() / "x.bin"));
}

INSTANTIATE_TEST_SUITE_P(
    Packages, Hostile,
    ::testing::Values(
        HostileRow{"path-dotdot", "Refused 3mf part name"}, HostileRow{"path-backslash", "Refused"},
        HostileRow{"path-drive", "Refused"}, HostileRow{"path-absolute", "Refused"},
        HostileRow{"rels-dotdot", "Refused"}, HostileRow{"rels-empty", "Refused"},
        HostileRow{"binary-escape", "Refused"}, HostileRow{"dtd", "document type declaration"},
        HostileRow{"id-zero", "out of range"}, HostileRow{"id-huge", "out of range"},
        HostileRow{"id-twice", "given twice"}, HostileRow{"coordinate-nan", "outside the mesh's range"},
        HostileRow{"coordinate-text", "is not a number"},
        HostileRow{"coordinate-far", "outside the mesh's range"},
        HostileRow{"index-outside", "lies outside its 4 vertices"},
        HostileRow{"index-text", "is not a number"},
        HostileRow{"binary-past-end", "past the end of the binary part"},
        HostileRow{"binary-nan", "outside the mesh's range"},
        // the binary data part is checked whole before the read succeeds, and it is required
        HostileRow{"binary-crc", "\"3D/3dmodel.model.bin\" could not be extracted"},
        HostileRow{"binary-missing", "\"3D/3dmodel.model.bin\" is missing"},
        HostileRow{"truncated", "could not be parsed"},
        HostileRow{"missing-related", "\"3D/Objects/gone.model\" is missing"},
        HostileRow{"missing-root", "\"3D/3dmodel.model\" is missing"},
        HostileRow{"components-deep", "nest deeper"},
        // placements whose points the coordinates cannot hold, refused before they are made
        HostileRow{"transform-huge", "build item 1 places its mesh outside the coordinate range"},
        HostileRow{"translation-huge", "build item 1 places its mesh outside the coordinate range"},
        HostileRow{"component-transform-huge", "build item 1 places its mesh outside the coordinate range"},
        // a declaration past the start of a part, and in the parts read before the model
        HostileRow{"dtd-late", "\"3D/3dmodel.model\" holds a document type declaration"},
        HostileRow{"dtd-content-types", "\"[Content_Types].xml\" holds a document type declaration"},
        HostileRow{"dtd-rels", "\"_rels/.rels\" holds a document type declaration"},
        // which of two entries of one name is meant cannot be told
        HostileRow{"entry-twice", "3mf package holds two entries named \"3D/3dmodel.model\""},
        HostileRow{"entry-twice-case", "3mf package holds two entries named \"3d/3DModel.model\""},
        HostileRow{"unsupported-extension", "Unsupported 3mf extension found"}),
    TrevTest::RowName{});

TEST(Hostile, NotAZipArchiveFailsToOpen)
{
    std::string const path = TrevTest::ScratchPath("plain.3mf");
    TrevTest::WriteBytes(path, "this is no zip archive");
    ReadResult read = ReadMeshes(path);
    EXPECT_FALSE(read.ok);
    ASSERT_EQ(read.errors.size(), 1u);
    EXPECT_EQ(read.errors.front(), "Could not open 3mf archive");
}

TEST(Hostile, PartsThatNameEachOtherAreReadOnce)
{
    ReadResult read = ReadMeshes(MakePackage("loop"));
    ASSERT_TRUE(read.ok) << (read.errors.empty() ? "" : read.errors.front());
    // The root's own item; the related part's items place objects the mesh list does not follow.
    ASSERT_EQ(read.meshes.size(), 1u);
    EXPECT_EQ(read.meshes[0]->GetNumTriangles(), 4u);

    // The items of the related part place objects of the parts met first: the root and itself.
    Format_3MF::ModelFileStlBase model;
    Format_3MF::PackageRead reader(&model, {});
    ASSERT_TRUE(reader.Read(MakePackage("loop")));
    for (MStlBase* mesh : model.TakeStls())
        delete mesh;
    ASSERT_EQ(model.GetModelFiles().size(), 1u);
    Format_3MF::ModelFile const* const b = model.GetModelFiles()[0].get();
    EXPECT_TRUE(b->GetModelFiles().empty()) << "no part is made twice";
    ASSERT_EQ(b->build.items.size(), 2u);
    EXPECT_EQ(b->build.items[0].model, &model);
    EXPECT_EQ(b->build.items[1].model, b);
}

TEST(Hostile, UnsupportedRequiredExtensionFailsUnlessTheCallerOptsOut)
{
    std::string const path = MakePackage("unsupported-extension");
    ReadResult refused = ReadMeshes(path);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.meshes.empty());
    ASSERT_EQ(refused.errors.size(), 1u);
    EXPECT_EQ(refused.errors.front(), "Unsupported 3mf extension found: urn:unknown");
    Format_3MF::PackageReadOptions lenient;
    lenient.package.strict = false;
    ReadResult read = ReadMeshes(path, lenient);
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.meshes.size(), 1u);
    ASSERT_EQ(read.warnings.size(), 1u);
    EXPECT_EQ(read.warnings.front(), "Unsupported 3mf extension found: urn:unknown");
}

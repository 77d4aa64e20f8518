// Model parts are read from their zip entry as it is decompressed. Against the same packages read
// through a model part extracted to a file first: the same meshes, the same warnings, and for damaged
// packages the same errors, with nothing left behind.

#include "ThreeMFTestSupport.h"
#include "common/filesystem/TemporaryDirectory.h"
#include "testsupport/RowName.h"


using namespace ThreeMFTest;

namespace
{

// A model whose parts (and related parts) are extracted to a file before they are read.
class ExtractedModel : public Format_3MF::ModelFileStlBase
{
protected:
    bool _OnReadsPieces() const override { return false; }
    std::unique_ptr<Format_3MF::ModelFile> _CreateModelFile() override { return std::make_unique<ExtractedModel>(); }
};

// What a read gave, with each mesh as its sorted corners.
struct Read
{
    bool ok = false;
    std::vector<std::vector<std::string>> meshes;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};

Read ReadWith(Format_3MF::ModelFileStlBase& model, std::string const& path)
{
    Read result;
    Format_3MF::PackageRead reader(&model, Format_3MF::PackageReadOptions());
    result.ok = reader.Read(path);
    for (MStlBase* mesh : model.TakeStls())
    {
        std::unique_ptr<MStlBase> const owned(mesh);
        result.meshes.push_back(SortedCorners(*mesh));
    }
    for (auto const& message : reader.GetContext().errors)
        result.errors.push_back(message.text);
    for (auto const& message : reader.GetContext().warnings)
        result.warnings.push_back(message.text);
    return result;
}

Read Streamed(std::string const& path)
{
    Format_3MF::ModelFileStlBase model;
    return ReadWith(model, path);
}

Read Extracted(std::string const& path)
{
    ExtractedModel model;
    return ReadWith(model, path);
}

// Packages written by us: XML and binary meshes, UTF-16 parts, one part per object.
std::string WriteOurs(std::string const& what)
{
    std::unique_ptr<MStlBase> const box = MakeBox();
    std::unique_ptr<MStlBase> const other = MakeBox(200000, 0, 0);
    Format_3MF::PackageWriteOptions options;
    options.unofficial.binaryMesh = what == "ours-binary";
    options.unofficial.utf16 = what == "ours-utf16";
    options.objects.separateParts = what == "ours-separate";
    std::string const path = TrevTest::ScratchPath(what + ".3mf");
    EXPECT_TRUE(WriteMeshes(path, {box.get(), other.get()}, options));
    return path;
}

} // namespace

TEST(StreamedPart, ReadsAsTheExtractedPart)
{
    std::vector<std::string> paths;
    for (char const* name : {"prusa_two.3mf", "prusa_sphere.3mf"})
        paths.push_back(std::string(TREV_TESTDATA_DIR) + "/3mf/" + name);
    for (char const* what : {"inch", "placed", "production", "loop"})
        paths.push_back(MakePackage(what));
    for (char const* what : {"ours-xml", "ours-binary", "ours-utf16", "ours-separate"})
        paths.push_back(WriteOurs(what));
    for (std::string const& path : paths)
    {
        SCOPED_TRACE(path);
        Read const streamed = Streamed(path);
        EXPECT_TRUE(streamed.ok) << (streamed.errors.empty() ? "" : streamed.errors.front());
        EXPECT_FALSE(streamed.meshes.empty());
        ExpectSameRead(streamed, Extracted(path));
    }
}

namespace
{

struct DamagedRow
{
    std::string what;    ///< the case of make_package.py
    std::string message; ///< a piece of the error both reads give
};

class StreamedPartDamaged : public ::testing::TestWithParam<DamagedRow>
{
};

} // namespace

TEST_P(StreamedPartDamaged, FailsWithTheErrorOfTheExtractedPart)
{
    DamagedRow const& row = GetParam();
    std::string const path = MakePackage(row.what);
    std::string const temporary = TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetPath();
    std::size_t const before = CountFilesBelow(temporary);
    Read const streamed = Streamed(path);
    EXPECT_EQ(CountFilesBelow(temporary), before);
    EXPECT_FALSE(streamed.ok);
    EXPECT_TRUE(streamed.meshes.empty());
    ASSERT_EQ(streamed.errors.size(), 1u);
    EXPECT_NE(streamed.errors.front().find(row.message), std::string::npos) << streamed.errors.front();
    ExpectSameRead(streamed, Extracted(path));
}

// "-large" parts hold over a megabyte of deflated data, which is decompressed beside the parser.
INSTANTIATE_TEST_SUITE_P(
    Packages, StreamedPartDamaged,
    ::testing::Values(
        DamagedRow{"entry-crc", "could not be extracted: Error while decompressing (3D/3dmodel.model)"},
        DamagedRow{"entry-crc-large", "could not be extracted: Error while decompressing (3D/3dmodel.model)"},
        DamagedRow{"entry-short", "could not be extracted: Entry data ends before its declared size"},
        DamagedRow{"entry-short-large", "could not be extracted: Entry data ends before its declared size"},
        DamagedRow{"entry-long", "could not be extracted: Entry data runs past its declared size"},
        DamagedRow{"entry-long-large", "could not be extracted: Entry data runs past its declared size"},
        DamagedRow{"entry-flipped", "\"3D/3dmodel.model\" could not be extracted"},
        DamagedRow{"entry-flipped-large", "\"3D/3dmodel.model\" could not be extracted"},
        DamagedRow{"entry-bomb", "could not be extracted: Entry expands to more than 100 times"},
        DamagedRow{"dtd", "holds a document type declaration"}, DamagedRow{"truncated", "could not be parsed"},
        DamagedRow{"index-outside", "lies outside its 4 vertices"},
        DamagedRow{"missing-root", "\"3D/3dmodel.model\" is missing"},
        DamagedRow{"missing-related", "\"3D/Objects/gone.model\" is missing"},
        DamagedRow{"binary-past-end", "past the end of the binary part"}),
    TrevTest::RowName{});

TEST(StreamedPart, APartThatClaimsPiecesWithoutReadingThemFails)
{
    class Claims : public Format_3MF::IPackageFile
    {
    protected:
        bool _OnReadsPieces() const override { return true; }
        void _OnRead(std::string const&, Format_3MF::PackageReadContext*) override {}
        bool _OnWrite(std::string const&, Format_3MF::PackageWriteContext*) override { return true; }
    };
    Claims part;
    part.SetName("3D/other.model");
    EXPECT_TRUE(part.ReadsPieces());
    EXPECT_THROW(part.ReadPieces([](Format_3MF::PartPieces const&) {}, nullptr), Format_3MF::Exception);
    Format_3MF::ModelFileStlBase model;
    EXPECT_TRUE(model.ReadsPieces());
}

// Reading STL files into meshes of every storage and writing them; the compact and on-disk storages.
#include "StlMeshSupport.h"
#include "StlTestSupport.h"

#include "triangles/data/masks/MStlColorMasks.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/storage/MStlCompactHybrid.h"
#include "triangles/data/storage/MStlOnDisk.h"
#include "triangles/io/MStlBaseFileUtilities.h"
#include "triangles/io/MStlRawTriangleStlBase.h"

#include <algorithm>
#include <climits>
#include <cstring>

using namespace StlTest;
using TrevSDK::Triangles::IO::MStlBaseFileUtilities;

namespace
{

// A binary file has an 80-byte header and a 4-byte count, then records of 50 bytes whose last two
// are the attribute: record 1 has it at 84 + 50 + 48 = 182. There is no range check, so callers
// compare the file size first.
std::uint16_t AttributeOf(std::string const& bytes, std::size_t record)
{
    std::size_t const at = 84 + 50 * record + 48;
    // The casts to unsigned char keep a byte such as 0xFF from being sign-extended and filling the
    // high byte.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// Copies the bytes because record offsets such as 134 are not aligned for a float. They are taken
// in host order, which fits the little-endian floats of STL on a little-endian host.
float FloatAt(std::string const& bytes, std::size_t at)
{
    float f;
    std::memcpy(&f, bytes.data() + at, 4);
    return f;
}

// The colour of every triangle of a mesh outside standard storage in index order (0x80000000 for
// undefined), read through the storage holder; empty when the storage keeps no colours.
std::vector<unsigned int> StorageColors(MStlBase& mesh)
{
    std::vector<unsigned int> out;
    MStlHybrid& storage = mesh.GetHybrid();
    EXPECT_TRUE(storage.OpenRead());
    // When this returns false the loop is skipped and the list stays empty, but the storage is
    // still closed below.
    if (storage.StartGettingTriangleColors())
        for (unsigned long i = 0; i < storage.GetNumTriangles(); ++i)
        {
            MStlColor c;
            EXPECT_TRUE(storage.GetColor(i, c));
            out.push_back(c.IsDefined() ? c.GetValue() : 0x80000000u);
        }
    EXPECT_TRUE(storage.Close());
    return out;
}

// The storages other than the standard one.
std::vector<MStlHybrid::MState> OtherStorages()
{
    return {MStlHybrid::Compact, MStlHybrid::OnDisk};
}

// Gives the name suffix of a test instance. Everything except Compact is called OnDisk, so a third
// state in OtherStorages needs a name here too: gtest does not accept duplicate names in one
// suite.
std::string StorageName(::testing::TestParamInfo<MStlHybrid::MState> const& info)
{
    return info.param == MStlHybrid::Compact ? "Compact" : "OnDisk";
}

// The two halves of a square in the plane z = 0, joined along the diagonal from (1000, 0, 0) to
// (0, 1000, 0). Tests rely on the details: six corners at four distinct points, both triangles
// counter-clockwise seen from +z, and a side of 1000 units, which is 0.1 mm.
std::vector<MStlRawTriangle> TwoTrianglesSharingAnEdge()
{
    return {Triangle({0, 0, 0, 1000, 0, 0, 0, 1000, 0}), Triangle({1000, 0, 0, 1000, 1000, 0, 0, 1000, 0})};
}

} // namespace

class StlStorageSource : public ::testing::TestWithParam<MStlHybrid::MState>
{
};

TEST_P(StlStorageSource, GivesTheTrianglesTheMeshHadBeforeTheSwitch)
{
    MStlBase mesh;
    AddCube(mesh, nullptr, 0, 1000);
    mesh.AddNewSurface(); // an empty surface between the two is passed over
    AddCube(mesh, mesh.AddNewSurface(), 9000, 2000);
    std::vector<std::array<long, 9>> before = StorageCorners(mesh);
    ASSERT_TRUE(mesh.GetHybrid().SwitchTo(GetParam())) << mesh.GetHybrid().GetLastError();
    std::vector<std::array<long, 9>> after = StorageCorners(mesh);
    // Two cubes of twelve triangles each. The fixed number also keeps the comparison below from
    // passing on two empty lists.
    ASSERT_EQ(24u, after.size());
    // Sorting both lists leaves the order of the triangles out of the comparison; the nine
    // coordinates of each triangle still have to match.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(before, after);

    MStlBase empty;
    PutInStorage(empty, GetParam());
    EXPECT_TRUE(StorageCorners(empty).empty());
}

INSTANTIATE_TEST_SUITE_P(Storages, StlStorageSource, ::testing::ValuesIn(OtherStorages()), StorageName);

// The facade target takes the storage the mesh has at each start: one target appends to a standard mesh and,
// once the mesh has left standard storage, replaces what the other storage holds.
class StlStorageFacadeTarget : public ::testing::TestWithParam<MStlHybrid::MState>
{
};

TEST_P(StlStorageFacadeTarget, FollowsTheStorageTheMeshHasAtEachStart)
{
    MStlBase mesh;
    MStlRawTriangleTargetStlBase target(&mesh);
    Feed(target, TwoTrianglesSharingAnEdge(), false);
    Feed(target, TwoTrianglesSharingAnEdge(), false);
    ASSERT_EQ(4u, mesh.GetHybrid().GetNumTriangles());
    ASSERT_TRUE(mesh.GetHybrid().SwitchTo(GetParam())) << mesh.GetHybrid().GetLastError();
    // Shows that the switch itself keeps the content, so the drop to two triangles below comes
    // from the next run and not from the switch.
    ASSERT_EQ(4u, mesh.GetHybrid().GetNumTriangles());
    // The same target object is used again after the switch. Had it kept to the appending it did
    // before, the mesh would now hold 4 + 2 = 6 triangles.
    Feed(target, TwoTrianglesSharingAnEdge(), false);
    EXPECT_EQ(2u, mesh.GetHybrid().GetNumTriangles());
    EXPECT_EQ(2u, StorageCorners(mesh).size());
}

INSTANTIATE_TEST_SUITE_P(Storages, StlStorageFacadeTarget, ::testing::ValuesIn(OtherStorages()), StorageName);

// Vertex sharing of the compact target follows the storage's share-on-add flag.
struct CompactSharingCase
{
    char const* name;
    bool shareOnAdd;
    // The second triangle brings one new point besides the two on the common edge, so sharing
    // gives 3 + 1 = 4 vertices and no sharing gives 2 * 3 = 6.
    unsigned long vertices;
    bool shared;
};

class StlCompactTargetSharing : public ::testing::TestWithParam<CompactSharingCase>
{
};

TEST_P(StlCompactTargetSharing, MakesSharedOrOwnVertices)
{
    CompactSharingCase const& c = GetParam();
    MStlBase mesh;
    PutInStorage(mesh, MStlHybrid::Compact);
    MStlCompactHybrid& storage = mesh.GetHybrid().GetCompact();
    // Set before the run starts, because the vertices are made during the run.
    storage.SetImportSharing(c.shareOnAdd);
    MStlRawTriangleTargetStlBase target(&mesh);
    Feed(target, TwoTrianglesSharingAnEdge(), false);
    EXPECT_EQ(2u, storage.GetNumTriangles());
    EXPECT_EQ(c.vertices, storage.GetNumVertices());
    EXPECT_EQ(c.shared, storage.AreVerticesShared());
    EXPECT_FALSE(storage.IsVertexSharingEnabled()); // the sorted set is gone after the run
    // The box is read as three minima followed by three maxima, so index 0 is the lowest x, 3 the
    // highest x and 4 the highest y.
    std::int64_t const* box = storage.GetBoundingBox();
    EXPECT_EQ(0, box[0]);
    EXPECT_EQ(1000, box[3]);
    EXPECT_EQ(1000, box[4]);
}

INSTANTIATE_TEST_SUITE_P(Flags, StlCompactTargetSharing,
                         ::testing::Values(CompactSharingCase{"ShareOnAdd", true, 4, true},
                                           CompactSharingCase{"OwnVertices", false, 6, false}),
                         [](auto const& info) { return std::string(info.param.name); });

TEST(StlOnDiskTarget, GivesEveryTriangleVerticesOfItsOwn)
{
    MStlBase mesh;
    PutInStorage(mesh, MStlHybrid::OnDisk);
    MStlRawTriangleTargetStlBase target(&mesh);
    Feed(target, TwoTrianglesSharingAnEdge(), true);
    EXPECT_EQ("", target.GetStorageError());
    MStlOnDisk const& storage = mesh.GetHybrid().GetOnDisk();
    EXPECT_EQ(2u, storage.GetNumTriangles());
    // Three vertices for each of the two triangles: the points on the common edge are stored
    // twice.
    EXPECT_EQ(6u, storage.GetNumVertices());
    EXPECT_FALSE(storage.GetVerticesShared());
    EXPECT_TRUE(storage.AreColorsStored());
    // Nothing in this test closes the storage, so the end of the run has to do it.
    EXPECT_EQ(MStlOnDisk::Closed, storage.GetOpenMode());
    std::int64_t const* box = storage.GetBoundingBox();
    EXPECT_EQ(0, box[0]);
    EXPECT_EQ(1000, box[3]);
}

class StlStorageTarget : public ::testing::TestWithParam<MStlHybrid::MState>
{
};

TEST_P(StlStorageTarget, KeepsDegenerateTrianglesAllInTheFirstSurface)
{
    MStlBase mesh;
    MStlSurface* first = mesh.GetMainSurface();
    // The second surface exists before the triangles arrive, so the counts below can tell whether
    // any of them went there.
    MStlSurface* second = mesh.AddNewSurface();
    PutInStorage(mesh, GetParam());
    MStlRawTriangleTargetStlBase target(&mesh);
    std::vector<MStlRawTriangle> triangles = TwoTrianglesSharingAnEdge();
    // Two equal corners give this triangle no area.
    triangles.push_back(Triangle({5, 5, 5, 5, 5, 5, 7, 7, 7}));
    MStlRawTrianglesContext context;
    // The target is driven by hand, in the order start, surface, triangles, stop, so that the
    // result of each call can be checked. The refused surface must not keep the triangles after it
    // from being accepted.
    target.StartAddingTriangles(context);
    EXPECT_FALSE(target.AddSurface("ignored")); // these storages keep no surface names
    for (MStlRawTriangle const& t : triangles)
        EXPECT_TRUE(target.AddTriangle(t, MStlFileTriangle()));
    target.StopAddingTriangles();
    MStlHybrid& storage = mesh.GetHybrid();
    EXPECT_EQ(3u, storage.GetNumTriangles()); // nothing is refused
    ASSERT_TRUE(storage.OpenRead());
    // The call returns how many triangles the surface has; it is made between OpenRead and Close.
    EXPECT_EQ(3u, storage.StartGettingSurfaceTriangles(first));
    EXPECT_EQ(0u, storage.StartGettingSurfaceTriangles(second));
    EXPECT_TRUE(storage.Close());
    // The refused surface name must not have added a third surface.
    EXPECT_EQ(2u, mesh.GetNumSurfaces());
}

INSTANTIATE_TEST_SUITE_P(Storages, StlStorageTarget, ::testing::ValuesIn(OtherStorages()), StorageName);

// Standard storage appends what a file holds; the other storages replace their content with it.
struct RereadCase
{
    char const* name;
    MStlHybrid::MState storage;
    // Triangles after both reads: two_shells.stl has 24 and cube_ascii.stl 12, so appending gives
    // 36 and replacing leaves the 12 of the last file.
    unsigned long triangles;
};

class StlStorageReread : public ::testing::TestWithParam<RereadCase>
{
};

TEST_P(StlStorageReread, AppendsOrReplaces)
{
    MStlBase mesh;
    PutInStorage(mesh, GetParam().storage);
    // The larger file comes first, so triangles left over from it would show as a count above 12.
    for (char const* file : {"two_shells.stl", "cube_ascii.stl"})
        ASSERT_TRUE(MStlBaseFileUtilities::ReadStlMM(&mesh, Fixture(file))) << file;
    EXPECT_EQ(GetParam().triangles, mesh.GetHybrid().GetNumTriangles());
    // Reading must not move the mesh to another storage.
    EXPECT_EQ(GetParam().storage, mesh.GetHybrid().GetState());
    // A storage that replaces its content keeps it in the surface the first read made.
    if (GetParam().storage != MStlHybrid::Standard)
        EXPECT_EQ(1u, mesh.GetNumSurfaces());
    // The mesh's extremes are those of what it holds now.
    long lo[3] = {LONG_MAX, LONG_MAX, LONG_MAX}, hi[3] = {LONG_MIN, LONG_MIN, LONG_MIN};
    // The nine numbers are x, y, z of three corners in turn, so i % 3 is the axis: number 7 is the
    // y of the third corner.
    for (auto const& t : StorageCorners(mesh))
        for (int i = 0; i < 9; ++i)
        {
            lo[i % 3] = std::min(lo[i % 3], t[i]);
            hi[i % 3] = std::max(hi[i % 3], t[i]);
        }
    // The test does not ask the mesh to update its extremes, so the read must leave them current.
    // Extremes that still covered replaced triangles would show here wherever they reach beyond
    // the new ones.
    EXPECT_EQ(lo[0], mesh.GetXMin());
    EXPECT_EQ(hi[0], mesh.GetXMax());
    EXPECT_EQ(lo[2], mesh.GetZMin());
    EXPECT_EQ(hi[2], mesh.GetZMax());
}

INSTANTIATE_TEST_SUITE_P(Storages, StlStorageReread,
                         ::testing::Values(RereadCase{"Standard", MStlHybrid::Standard, 36},
                                           RereadCase{"Compact", MStlHybrid::Compact, 12},
                                           RereadCase{"OnDisk", MStlHybrid::OnDisk, 12}),
                         [](auto const& info) { return std::string(info.param.name); });

// Which imports give a mesh outside standard storage triangle colours, and which.
struct StorageColourCase
{
    char const* file;
    bool colours; // binary files have colours only with "COLOR=" in the header; ASCII files always
};

// gtest finds this overload through the type's namespace. Without it a case would be printed as
// raw bytes, including a pointer value that can differ from run to run.
inline void PrintTo(StorageColourCase const& c, std::ostream* os)
{
    PrintCaseName(os, c.file);
}

class StlStorageColours : public ::testing::TestWithParam<std::tuple<StorageColourCase, MStlHybrid::MState>>
{
};

TEST_P(StlStorageColours, OnlyWhenTheFileCarriesColours)
{
    auto const& [c, state] = GetParam();
    std::string const path = Fixture(c.file);
    // The same file read into standard storage serves as the reference for colours and material.
    MStlBase standard;
    ASSERT_TRUE(MStlBaseFileUtilities::ReadStlMM(&standard, path));
    MStlBase mesh;
    PutInStorage(mesh, state);
    ASSERT_TRUE(MStlBaseFileUtilities::ReadStlMM(&mesh, path));
    if (state == MStlHybrid::Compact)
    {
        // In compact storage the mesh's main triangle colour mask must exist exactly when the file
        // has colours; a mask without need would fail as well.
        EXPECT_EQ(c.colours, mesh.GetColorMasks().GetMainTriangleColorMask() != nullptr);
    }
    // Stays empty for a file without colours, and StorageColors then has to return an empty list
    // too, not a list of undefined colours.
    std::vector<unsigned int> expected;
    if (c.colours)
        for (Facet const& f : Facets(standard))
            expected.push_back(f.color);
    // The lists are compared position by position, so the triangles must also come in the same
    // order in both storages.
    EXPECT_EQ(expected, StorageColors(mesh));
    EXPECT_EQ(standard.GetMaterial().m_diffuse, mesh.GetMaterial().m_diffuse);
}

// Three files combined with two storages give six tests.
INSTANTIATE_TEST_SUITE_P(Files, StlStorageColours,
                         ::testing::Combine(::testing::Values(StorageColourCase{"colored_binary.stl", true},
                                                              StorageColourCase{"cube_admesh_binary.stl",
                                                                                false},
                                                              StorageColourCase{"cube_ascii.stl", true}),
                                            ::testing::ValuesIn(OtherStorages())));

class StlStorageReplacedColours : public ::testing::TestWithParam<MStlHybrid::MState>
{
};

TEST_P(StlStorageReplacedColours, AFileWithoutColoursDoesNotInheritThem)
{
    MStlBase mesh;
    PutInStorage(mesh, GetParam());
    ASSERT_TRUE(MStlBaseFileUtilities::ReadStlMM(&mesh, Fixture("colored_binary.stl")));
    // Makes sure that the first file did leave colours behind, without which the rest would prove
    // nothing. at() throws on an empty list where an index would read past its end.
    ASSERT_EQ(0x0000F8u, StorageColors(mesh).at(0));
    ASSERT_TRUE(MStlBaseFileUtilities::ReadStlMM(&mesh, Fixture("cube_admesh_binary.stl")));
    // No colours at all, or (compact, whose mask stays) undefined ones.
    std::vector<unsigned int> const colours = StorageColors(mesh);
    if (!colours.empty())
    {
        EXPECT_EQ(std::vector<unsigned int>(12, 0x80000000u), colours);
    }
}

INSTANTIATE_TEST_SUITE_P(Storages, StlStorageReplacedColours, ::testing::ValuesIn(OtherStorages()),
                         StorageName);

class StlStorageWriter : public ::testing::TestWithParam<MStlHybrid::MState>
{
};

TEST_P(StlStorageWriter, WritesEveryTriangleWithNormalsFromTheCorners)
{
    MStlBase mesh;
    mesh.SetName("flat");
    PutInStorage(mesh, GetParam());
    MStlRawTriangleTargetStlBase target(&mesh);
    std::vector<MStlRawTriangle> triangles = TwoTrianglesSharingAnEdge();
    triangles.push_back(Triangle({5, 5, 5, 5, 5, 5, 7, 7, 7})); // collapsed: written on this path
    Feed(target, triangles, false);
    TempFolder folder;
    std::string const file = folder.File("storage.stl");
    ASSERT_TRUE(
        MStlBaseFileUtilities::WriteStl(&mesh, file, MStlWriteOptions(1e-4, true, false, false), nullptr));
    std::string const bytes = ReadAll(file);
    // Three records make 84 + 150 = 234 bytes, so the collapsed triangle is counted, and the fixed
    // offsets used below lie inside the file.
    ASSERT_EQ(84u + 3 * 50, bytes.size());
    // Byte 80 is the lowest byte of the little-endian triangle count.
    EXPECT_EQ(3, static_cast<unsigned char>(bytes[80]));
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(0xFFFF, AttributeOf(bytes, i)) << i;
    // The collapsed third triangle is left out because its corners define no normal.
    for (std::size_t i = 0; i < 2; ++i)
    {
        // A record begins with its normal, so offset 0 is the x component and offset 8 the z
        // component.
        EXPECT_FLOAT_EQ(0.0f, FloatAt(bytes, 84 + 50 * i));
        EXPECT_FLOAT_EQ(1.0f, FloatAt(bytes, 84 + 50 * i + 8)); // counter-clockwise in xy: +z
    }
    // Offset 158: 84 before the records, 50 for the first record, 12 for the normal and 12 for the
    // first corner. The x there is 1000 units, and the factor 1e-4 makes it 0.1.
    EXPECT_FLOAT_EQ(0.1f, FloatAt(bytes, 84 + 50 + 12 + 12)); // second corner of the second triangle, mm

    std::string const ascii = folder.File("storage_ascii.stl");
    ASSERT_TRUE(
        MStlBaseFileUtilities::WriteStl(&mesh, ascii, MStlWriteOptions(1e-4, false, false, true), nullptr));
    std::string const text = ReadAll(ascii);
    // The position has to be 0, because the closing line "endsolid flat" contains the same text.
    EXPECT_EQ(0u, text.find("solid flat\n"));
    EXPECT_NE(std::string::npos, text.find("endsolid flat\n"));
    MStlBase back;
    ASSERT_TRUE(MStlBaseFileUtilities::ReadStlMM(&back, ascii));
    EXPECT_EQ(2u, back.GetNumTriangles()); // the standard storage refuses the collapsed one
}

TEST_P(StlStorageWriter, ColoursRoundTrip)
{
    MStlBase mesh;
    PutInStorage(mesh, GetParam());
    std::string const source = ReadAll(Fixture("colored_binary.stl"));
    ASSERT_TRUE(MStlBaseFileUtilities::ReadStlMM(&mesh, Fixture("colored_binary.stl")));
    TempFolder folder;
    std::string const file = folder.File("colours.stl");
    ASSERT_TRUE(MStlBaseFileUtilities::WriteStlMM(&mesh, file));
    std::string const bytes = ReadAll(file);
    // Equal sizes are required first, since AttributeOf reads both files at the same offsets
    // without a check.
    ASSERT_EQ(source.size(), bytes.size());
    EXPECT_EQ(source.substr(0, 42), bytes.substr(0, 42)); // "COLOR=", the material, the flags
    // The attributes must return bit for bit, so a colour that only comes close after its way
    // through the storage fails.
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(AttributeOf(source, i), AttributeOf(bytes, i)) << i;

    MStlBase back;
    ASSERT_TRUE(MStlBaseFileUtilities::ReadStlMM(&back, file));
    MStlBase direct;
    ASSERT_TRUE(MStlBaseFileUtilities::ReadStlMM(&direct, Fixture("colored_binary.stl")));
    // Both files are read into standard storage and compared as facets, which covers what the raw
    // comparison of header and attributes leaves out.
    EXPECT_EQ(Facets(direct), Facets(back));
}

INSTANTIATE_TEST_SUITE_P(Storages, StlStorageWriter, ::testing::ValuesIn(OtherStorages()), StorageName);

TEST(StlOnDiskStorage, MovesWaitingForTheContentApplyToItButNotToANewFile)
{
    MStlBase mesh;
    PutInStorage(mesh, MStlHybrid::OnDisk);
    ASSERT_TRUE(MStlBaseFileUtilities::ReadStlMM(&mesh, Fixture("cube_admesh_binary.stl")));
    std::vector<std::array<long, 9>> const read = StorageCorners(mesh);
    long lowest = read.front()[0];
    // Numbers 0, 3 and 6 are the x coordinates of the three corners, the axis along which the mesh
    // is moved below.
    for (auto const& t : read)
        lowest = std::min({lowest, t[0], t[3], t[6]});
    // Starts a source and stops it again without taking a triangle, since the box is already in
    // the context after the start. Each call makes a new source and so sees the mesh as it is at
    // that moment.
    auto boxOf = [&mesh] {
        MStlRawTriangleSourceStlBase source(&mesh);
        MStlRawTrianglesContext context;
        EXPECT_TRUE(source.StartGeneratingTriangles(context));
        source.StopGeneratingTriangles();
        return context.box;
    };
    ASSERT_TRUE(boxOf().valid);
    EXPECT_EQ(lowest, boxOf().min[0]);
    mesh.Translate(10000, 0, 0);
    EXPECT_FALSE(boxOf().valid); // the stored box is not where the moved corners are
    // The box is no longer given, but the corners read from the storage must already include the
    // move.
    std::vector<std::array<long, 9>> const moved = StorageCorners(mesh);
    ASSERT_EQ(read.size(), moved.size());
    // Compares index by index, so a waiting move must not change the order of the triangles
    // either.
    for (std::size_t i = 0; i < read.size(); ++i)
        EXPECT_EQ(read[i][0] + 10000, moved[i][0]) << i;

    TempFolder folder;
    std::string const file = folder.File("moved.stl");
    ASSERT_TRUE(
        MStlBaseFileUtilities::WriteStl(&mesh, file, MStlWriteOptions(1e-4, true, false, false), nullptr));
    MStlBase back;
    ASSERT_TRUE(MStlBaseFileUtilities::ReadStlMM(&back, file));
    // The extremes are brought up to date before GetXMin is asked for them.
    back.UpdateExtremes(true);
    EXPECT_EQ(lowest + 10000, back.GetXMin()); // the export holds the moved mesh

    // Reading a file replaces the content, and the waiting move with it.
    ASSERT_TRUE(MStlBaseFileUtilities::ReadStlMM(&mesh, Fixture("cube_admesh_binary.stl")));
    // If the move survived the replacement, each x here would be 10000 too high.
    EXPECT_EQ(read, StorageCorners(mesh));
}

TEST(StlOnDiskStorage, DamagedFilesFailTheWriteAndTheRead)
{
    MStlBase mesh;
    PutInStorage(mesh, MStlHybrid::OnDisk);
    ASSERT_TRUE(MStlBaseFileUtilities::ReadStlMM(&mesh, Fixture("two_shells.stl")));
    std::string const vertices = mesh.GetHybrid().GetOnDisk().GetVertexFileName();
    // An empty name would make the resizing below work on no file, so the test ends here in that
    // case.
    ASSERT_FALSE(vertices.empty());
    // Half the vertices are lost.
    std::filesystem::resize_file(vertices, std::filesystem::file_size(vertices) / 2);
    TempFolder folder;
    // Binary and ASCII output must both notice that corners are missing.
    for (bool binary : {true, false})
    {
        std::string const file = folder.File(binary ? "lost.stl" : "lost_ascii.stl");
        EXPECT_FALSE(MStlBaseFileUtilities::WriteStl(&mesh, file, MStlWriteOptions(1e-4, binary, true, false),
                                                     nullptr))
            << binary;
        // A failed write must not leave a partial file that could be taken for a complete one.
        EXPECT_FALSE(std::filesystem::exists(file)) << binary;
    }
    std::string const raw = folder.File("raw.stl");
    // The overload that takes a source has to report the same failure; here the broken storage is
    // reached only through the source.
    EXPECT_FALSE(MStlBaseFileUtilities::WriteStlMM(std::make_shared<MStlRawTriangleSourceStlBase>(&mesh),
                                                   MStlFileWriterSolidInfo(), raw));
    EXPECT_FALSE(std::filesystem::exists(raw));

    // A vertex file that cannot be created makes the next read (which writes the spare files) fail with the
    // storage's reason.
    std::string const spare = mesh.GetHybrid().GetOnDisk().GetSpareFileName(0);
    // The file has to go first, because a directory cannot be created under a name that a file
    // holds. A directory in its place makes opening the file for writing fail even for a user whom
    // file permissions do not stop.
    std::filesystem::remove(spare);
    std::filesystem::create_directory(spare);
    MStlReadResults results;
    EXPECT_FALSE(MStlBaseFileUtilities::ReadStlMM(&mesh, Fixture("cube_ascii.stl"), &results));
    // The reason must reach the caller through the read results, not just the false return value.
    EXPECT_NE(std::string::npos, results.error.find("storage")) << results.error;
    std::filesystem::remove(spare);
}

// The on-disk source gives the extent of the stored corners in its context at the start, and refuses to start
// when its files cannot be opened.
TEST(StlOnDiskStorage, TheSourceGivesTheBoxOfTheCornersAndRefusesFilesThatCannotBeOpened)
{
    MStlBase mesh;
    PutInStorage(mesh, MStlHybrid::OnDisk);
    ASSERT_TRUE(MStlBaseFileUtilities::ReadStlMM(&mesh, Fixture("two_shells.stl")));
    long lo[3] = {LONG_MAX, LONG_MAX, LONG_MAX}, hi[3] = {LONG_MIN, LONG_MIN, LONG_MIN};
    for (auto const& t : StorageCorners(mesh))
        for (int i = 0; i < 9; ++i)
        {
            lo[i % 3] = std::min(lo[i % 3], t[i]);
            hi[i % 3] = std::max(hi[i % 3], t[i]);
        }
    {
        // This source lives only inside the block, so it is gone before the vertex file is removed
        // below.
        MStlRawTriangleSourceStlBase source(&mesh);
        MStlRawTrianglesContext context;
        ASSERT_TRUE(source.StartGeneratingTriangles(context));
        source.StopGeneratingTriangles();
        // Checked before the limits, which mean something only in a valid box.
        ASSERT_TRUE(context.box.valid);
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_EQ(lo[axis], context.box.min[axis]) << axis;
            EXPECT_EQ(hi[axis], context.box.max[axis]) << axis;
        }
    }
    std::filesystem::remove(mesh.GetHybrid().GetOnDisk().GetVertexFileName());
    MStlRawTriangleSourceStlBase source(&mesh);
    MStlRawTrianglesContext context;
    EXPECT_FALSE(source.StartGeneratingTriangles(context));
    // Stopping is also done after a refused start, and the error text must still be there
    // afterwards.
    source.StopGeneratingTriangles();
    EXPECT_NE(std::string::npos, source.GetStorageError().find("cannot open")) << source.GetStorageError();
}

// A read that fails inside a triangle ends the triangles there: no triangle made of what was read before
// is given.
TEST(StlOnDiskStorage, ADamagedVertexFileEndsTheTrianglesAtTheFirstOneThatCannotBeRead)
{
    MStlBase mesh;
    PutInStorage(mesh, MStlHybrid::OnDisk);
    ASSERT_TRUE(MStlBaseFileUtilities::ReadStlMM(&mesh, Fixture("two_shells.stl")));
    // Runs the whole conversion once and returns the triangles that reached the target. The
    // concrete pointers are kept beside the interface pointers because the error text and the
    // recorded triangles are read through them afterwards.
    auto drain = [&mesh](std::string& error) {
        auto source = std::make_shared<MStlRawTriangleSourceStlBase>(&mesh);
        auto target = std::make_shared<RecordingTarget>();
        std::shared_ptr<IStlRawTriangleSource> from = source;
        std::shared_ptr<IStlRawTriangleTarget> to = target;
        ConvertRawTriangles(from, to);
        error = source->GetStorageError();
        return target->raw;
    };
    std::string error;
    // Taken while the files are intact, as the reference for the shortened run.
    std::vector<MStlRawTriangle> const whole = drain(error);
    ASSERT_EQ(24u, whole.size());
    ASSERT_TRUE(error.empty()) << error;
    std::string const vertices = mesh.GetHybrid().GetOnDisk().GetVertexFileName();
    std::filesystem::resize_file(vertices, std::filesystem::file_size(vertices) / 2);
    std::vector<MStlRawTriangle> const given = drain(error);
    // Since fewer triangles alone look like a normal end, the error text is what tells a caller
    // that the source stopped early.
    EXPECT_FALSE(error.empty());
    // Fewer triangles than before also keeps the index into whole in range below.
    ASSERT_LT(given.size(), whole.size());
    for (std::size_t i = 0; i < given.size(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(whole[i].corners[k], given[i].corners[k]) << i << " " << k;
}

// The standard target reserves room for a count of up to 999 999 triangles, known to be exact or not,
// and for no larger count. The room is there once the run enters its first triangle (a thread of the run
// may still be making it right after the start).
struct ReservationCase
{
    char const* name;
    bool countKnown;
    // The cases lie on both sides of the limit: 999999 still gets its room, 1000000 does not.
    unsigned long long announced;
    bool reserves;
};

class StlStandardTargetReservation : public ::testing::TestWithParam<ReservationCase>
{
};

TEST_P(StlStandardTargetReservation, ReservesOnlyModestCounts)
{
    MStlBase mesh;
    MStlRawTriangleTargetStandard target(&mesh);
    MStlRawTrianglesContext context;
    context.countKnown = GetParam().countKnown;
    context.numberOfTriangles = GetParam().announced;
    target.StartAddingTriangles(context);
    ASSERT_TRUE(target.AddTriangle(StlTest::Triangle({0, 0, 0, 10, 0, 0, 0, 10, 0}), MStlFileTriangle()));
    // One is added for the triangle just entered, which has left the free list: with room for
    // exactly 999999, 999998 are free and the sum is 999999 again.
    unsigned long const free = mesh.GetMemoryPool().GetTrianglePool().GetFreeList()->GetCount() + 1;
    // Tests both directions: a modest count must find its full room, and a larger one must not, so
    // a reservation made for 1000000 fails the test as well.
    EXPECT_EQ(GetParam().reserves, free >= GetParam().announced) << free;
    target.StopAddingTriangles();
}

INSTANTIATE_TEST_SUITE_P(Counts, StlStandardTargetReservation,
                         ::testing::Values(ReservationCase{"KnownLargest", true, 999999, true},
                                           ReservationCase{"KnownMillion", true, 1000000, false},
                                           ReservationCase{"KnownThreeMillion", true, 3000001, false},
                                           ReservationCase{"AnnouncedLargest", false, 999999, true},
                                           ReservationCase{"AnnouncedTooMany", false, 1000000, false}),
                         [](auto const& info) { return std::string(info.param.name); });

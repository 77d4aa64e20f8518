// A read that fails (truncated or corrupt input) leaves the mesh as it was,
// whatever its storage.
#include "StlMeshSupport.h"
#include "StlTestSupport.h"

#include "common/progress/IProgressDelegate.h"
#include "triangles/data/attributes/MStlMaterial.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/storage/MStlOnDisk.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <stdexcept>

using namespace StlTest;
using TrevSDK::Triangles::IO::MStlBaseFileUtilities;

namespace
{

enum class Fault
{
    TruncatedBinary,
    BrokenAsciiFacet,
    NanCoordinate,
    CountLargerThanFile,
    NoTriangle,
    OutOfRange
};

void PutFloat(std::string& out, float f)
{
    char b[4];
    std::memcpy(b, &f, 4);
    out.append(b, 4);
}

void PutU32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A binary STL file of `records` triangles (a strip in the plane z = 1), its header declaring `declared`;
// record `nanAt` (when below `records`) gets `bad` (NaN by default) as one corner coordinate.
std::string BinaryFile(std::uint32_t declared, std::uint32_t records, std::uint32_t nanAt,
                       float bad = std::numeric_limits<float>::quiet_NaN())
{
    std::string out(80, ' ');
    PutU32(out, declared);
    for (std::uint32_t i = 0; i < records; ++i)
    {
        float const x = static_cast<float>(i);
        float const corners[9] = {x, 0, 1, x + 1, 0, 1, x, 1, 1};
        for (int n = 0; n < 3; ++n)
            PutFloat(out, n == 2 ? 1.0f : 0.0f);
        for (int c = 0; c < 9; ++c)
            PutFloat(out, i == nanAt && c == 4 ? bad : corners[c]);
        out.append(2, '\0');
    }
    return out;
}

std::string FileFor(Fault fault)
{
    switch (fault)
    {
    case Fault::TruncatedBinary: {
        // Twelve records declared, the file ends in the middle of the sixth.
        std::string const whole = BinaryFile(12, 12, 99);
        return whole.substr(0, 84 + 50 * 5 + 20);
    }
    case Fault::NanCoordinate:
        return BinaryFile(8, 8, 5);
    case Fault::CountLargerThanFile:
        return BinaryFile(100, 12, 99);
    case Fault::OutOfRange:
        // 1e30 file units do not fit the internal range at 10 000 units per file unit.
        return BinaryFile(8, 8, 5, 1e30f);
    case Fault::NoTriangle: {
        // Records behind a count of 0, and a header with a colour, a material and the support word that
        // must not reach the mesh either.
        std::string file = BinaryFile(0, 3, 99);
        std::string const header = std::string("COLOR=\x10\x20\x30\xFF", 10) +
                                   ",MATERIAL=" + std::string(16, '\x11') + ";ISSUP;FACES";
        file.replace(0, header.size(), header);
        return file;
    }
    case Fault::BrokenAsciiFacet:
    default: {
        std::ostringstream s;
        s << "solid part\n";
        for (int i = 0; i < 4; ++i)
            s << "facet normal 0 0 1\nouter loop\nvertex " << i << " 0 1\nvertex " << i + 1 << " 0 1\nvertex "
              << i << " 1 1\nendloop\nendfacet\n";
        // Two corners only.
        s << "facet normal 0 0 1\nouter loop\nvertex 9 0 1\nvertex 10 0 "
             "1\nendloop\nendfacet\n";
        s << "endsolid part\n";
        return s.str();
    }
    }
}

// What must survive a failed read.
struct Snapshot
{
    unsigned long triangles = 0;
    unsigned long points = 0;
    std::uint64_t checksum = 0;
    long extremes[6] = {};
    unsigned long surfaces = 0;

    bool operator==(Snapshot const& o) const
    {
        return triangles == o.triangles && points == o.points && checksum == o.checksum &&
               surfaces == o.surfaces && std::equal(extremes, extremes + 6, o.extremes);
    }
};

void PrintTo(Snapshot const& s, std::ostream* os)
{
    *os << s.triangles << " triangles, " << s.points << " points, " << s.surfaces << " surfaces, checksum "
        << s.checksum << ", x " << s.extremes[0] << ".." << s.extremes[1] << ", z " << s.extremes[4] << ".."
        << s.extremes[5];
}

Snapshot Take(MStlBase& mesh)
{
    Snapshot s;
    s.triangles = mesh.GetProperties().GetNumTriangles();
    s.points = mesh.GetProperties().GetNumPoints();
    s.surfaces = mesh.GetMainFeature()->GetNumSurfaces(false);
    // Order-dependent mix of every corner coordinate, in the order the storage
    // gives them.
    for (auto const& c : StorageCorners(mesh))
        for (long v : c)
            s.checksum = (s.checksum ^ static_cast<std::uint64_t>(v)) * 0x100000001B3ull + 0x9E37u;
    if (s.triangles > 0)
    {
        mesh.UpdateExtremes(true);
        long const e[6] = {mesh.GetXMin(), mesh.GetXMax(), mesh.GetYMin(),
                           mesh.GetYMax(), mesh.GetZMin(), mesh.GetZMax()};
        std::copy(e, e + 6, s.extremes);
    }
    return s;
}

struct AtomicCase
{
    MStlHybrid::MState storage;
    Fault fault;
    bool withContent;
};

std::string CaseName(::testing::TestParamInfo<AtomicCase> const& info);

void PrintTo(AtomicCase const& c, std::ostream* os)
{
    *os << CaseName(::testing::TestParamInfo<AtomicCase>(c, 0));
}

std::string CaseName(::testing::TestParamInfo<AtomicCase> const& info)
{
    static char const* const storages[] = {"Standard", "Compact", "OnDisk"};
    static char const* const faults[] = {"TruncatedBinary",     "BrokenAsciiFacet", "NanCoordinate",
                                         "CountLargerThanFile", "NoTriangle",       "OutOfRange"};
    return std::string(storages[info.param.storage]) + "_" + faults[static_cast<int>(info.param.fault)] +
           (info.param.withContent ? "_WithContent" : "_Empty");
}

std::vector<AtomicCase> AllCases()
{
    std::vector<AtomicCase> out;
    for (MStlHybrid::MState storage : ReadableStorages())
        for (Fault fault : {Fault::TruncatedBinary, Fault::BrokenAsciiFacet, Fault::NanCoordinate,
                            Fault::CountLargerThanFile, Fault::NoTriangle, Fault::OutOfRange})
            for (bool withContent : {false, true})
                out.push_back({storage, fault, withContent});
    return out;
}

MStlReadOptions Options()
{
    return MStlReadOptions(10000, false, MStlReadOptions::eKeepCoordinates, MMPoint3d<double>());
}

} // namespace

class StlFailedRead : public ::testing::TestWithParam<AtomicCase>
{
};

TEST_P(StlFailedRead, ReportsTheErrorAndLeavesTheMeshAsItWas)
{
    AtomicCase const c = GetParam();
    TempFolder folder;
    std::string const path = folder.File("bad.stl");
    WriteAll(path, FileFor(c.fault));

    MStlBase mesh;
    if (c.withContent)
    {
        mesh.GetMainSurface()->SetName("old");
        AddCube(mesh, nullptr, 500000, 20000);
    }
    ASSERT_TRUE(mesh.GetHybrid().SwitchTo(c.storage)) << mesh.GetHybrid().GetLastError();
    Snapshot const before = Take(mesh);
    MStlMaterial const material = mesh.GetMaterial();
    bool const support = mesh.GetProperties().GetIsSupport();
    bool const supposedSolid = mesh.GetProperties().GetIsSupposedSolid();
    ASSERT_EQ(c.withContent ? 12u : 0u, before.triangles);

    MStlReadResults results;
    EXPECT_FALSE(MStlBaseFileUtilities::ReadStl(&mesh, path, Options(), nullptr, &results));
    EXPECT_NE("", results.error);

    EXPECT_EQ(c.storage, mesh.GetHybrid().GetState());
    EXPECT_EQ(before, Take(mesh));
    EXPECT_TRUE(material == mesh.GetMaterial());
    EXPECT_EQ(support, mesh.GetProperties().GetIsSupport());
    EXPECT_EQ(supposedSolid, mesh.GetProperties().GetIsSupposedSolid());
    if (c.withContent && c.storage == MStlHybrid::Standard)
    {
        EXPECT_STREQ("old", mesh.GetMainSurface()->GetName());
    }
}

INSTANTIATE_TEST_SUITE_P(StorageFaultContent, StlFailedRead, ::testing::ValuesIn(AllCases()), CaseName);

// The files above without their fault read, so the table does not pass merely
// because nothing is read.
TEST(StlFailedRead, TheSameFilesWithoutTheFaultRead)
{
    TempFolder folder;
    std::string const path = folder.File("good.stl");
    for (MStlHybrid::MState storage : ReadableStorages())
    {
        WriteAll(path, BinaryFile(12, 12, 99));
        MStlBase mesh;
        AddCube(mesh, nullptr, 500000, 20000);
        ASSERT_TRUE(mesh.GetHybrid().SwitchTo(storage)) << mesh.GetHybrid().GetLastError();
        MStlReadResults results;
        EXPECT_TRUE(MStlBaseFileUtilities::ReadStl(&mesh, path, Options(), nullptr, &results))
            << results.error;
        // A standard mesh takes the triangles after its own, the other storages
        // replace their content.
        EXPECT_EQ(storage == MStlHybrid::Standard ? 24u : 12u, mesh.GetProperties().GetNumTriangles());
    }
}

namespace
{
// A delegate that gives up as soon as the read reports its start.
class ThrowingDelegate : public TrevSDK::Common::IProgressDelegate
{
public:
    void OnProgressStart(TrevSDK::Common::IProgressInfo const&) override
    {
        throw std::runtime_error("stopped");
    }
    void OnProgressUpdate(TrevSDK::Common::IProgressInfo const&) override {}
    void OnProgressFinish(TrevSDK::Common::IProgressInfo const&) override {}
    bool IsProgressCancelled() const override { return false; }
    std::shared_ptr<IProgressDelegate> OnProgressNesting(TrevSDK::Common::IProgressInfo const&) override
    {
        return nullptr;
    }
    void OnProgressNotify(std::string const&, boost::any const&) override {}
};
} // namespace

// An exception of the progress delegate gives the run up like a failed read: the exception passes, the
// mesh keeps its content and its storage is usable (neighbour arrays on, on-disk files closed).
TEST(StlFailedRead, ADelegateExceptionLeavesTheMeshAsItWas)
{
    TempFolder folder;
    std::string const path = folder.File("good.stl");
    WriteAll(path, BinaryFile(12, 12, 99));
    for (MStlHybrid::MState storage : ReadableStorages())
    {
        SCOPED_TRACE(static_cast<int>(storage));
        MStlBase mesh;
        AddCube(mesh, nullptr, 500000, 20000);
        ASSERT_TRUE(mesh.GetHybrid().SwitchTo(storage)) << mesh.GetHybrid().GetLastError();
        Snapshot const before = Take(mesh);
        EXPECT_THROW(MStlBaseFileUtilities::ReadStl(&mesh, path, Options(),
                                                    std::make_shared<ThrowingDelegate>(), nullptr),
                     std::runtime_error);
        EXPECT_EQ(before, Take(mesh));
        EXPECT_TRUE(mesh.GetKeepNeighbourInfo());
        EXPECT_EQ(MStlOnDisk::Closed, mesh.GetHybrid().GetOnDisk().GetOpenMode());
        // The mesh still reads.
        EXPECT_TRUE(MStlBaseFileUtilities::ReadStl(&mesh, path, Options(), nullptr, nullptr));
    }
}

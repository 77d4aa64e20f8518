// A large read makes the same mesh with one thread and with several: the same points in the same order,
// the same triangles on the same surfaces, and the same neighbour arrays entry for entry.
#include "StlTestSupport.h"

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlCallback.h"
#include "triangles/io/MStlBaseFileUtilities.h"
#include "triangles/io/MStlFileReader.h"
#include "triangles/io/MStlRawTriangleStlBase.h"

#include "testsupport/ThreadSettings.h"

#include <cstring>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <tuple>

using namespace StlTest;
using TrevTest::ThreadSettings;

namespace
{

// Everything of a mesh that a read makes, with points and triangles given by their positions.
struct MeshImage
{
    std::vector<std::tuple<long, long, long, unsigned short>> points; // in list order
    std::vector<std::vector<std::size_t>> neighbours;                 // of each point, in array order
    std::vector<std::tuple<std::size_t, std::size_t, std::size_t, unsigned int>> triangles;
    std::vector<std::pair<std::string, unsigned long>> surfaces; // name and triangle count
    bool operator==(MeshImage const&) const = default;
};

MeshImage ImageOf(MStlBase const& mesh)
{
    MeshImage image;
    std::map<MStlPoint const*, std::size_t> pointAt;
    for (auto it = mesh.GetPointList().Begin(); it != mesh.GetPointList().End(); ++it)
    {
        pointAt[&*it] = image.points.size();
        image.points.emplace_back(it->GetX(), it->GetY(), it->GetZ(), it->GetMultiplicity());
    }
    std::map<DLIST_ELEMENT<MStlTriangle> const*, std::size_t> triangleAt;
    for (unsigned long s = 0; s < mesh.GetNumSurfaces(); ++s)
    {
        MStlSurface const* surface = mesh.GetSurface(s);
        image.surfaces.emplace_back(surface->GetName() != nullptr ? surface->GetName() : "",
                                    surface->GetNumTriangles());
        for (auto* node = surface->GetBeginTriangle(); node != nullptr; node = node->next)
        {
            triangleAt[node] = image.triangles.size();
            MStlTriangle const& t = node->element;
            image.triangles.emplace_back(pointAt.at(t.GetPoint(0)), pointAt.at(t.GetPoint(1)),
                                         pointAt.at(t.GetPoint(2)), t.GetRGB());
        }
    }
    for (auto it = mesh.GetPointList().Begin(); it != mesh.GetPointList().End(); ++it)
    {
        std::vector<std::size_t> entries;
        for (std::uint32_t i = 0; i < it->GetNumTriangles(); ++i)
            entries.push_back(triangleAt.at(it->GetNeighbour(i)));
        image.neighbours.push_back(std::move(entries));
    }
    return image;
}

// A closed grid torus of 2 x n x m facets (shared corners) followed by loose facets with corners drawn
// at random (fixed seed) in a box beside it, in internal units: many points, some shared by chance.
std::vector<MStlRawTriangle> Fixture(int n, int m, int loose)
{
    std::vector<MStlRawTriangle> out;
    auto at = [n, m](int i, int j) {
        double const u = 2 * 3.14159265358979 * (i % n) / n, v = 2 * 3.14159265358979 * (j % m) / m;
        double const r = 500000 + 200000 * std::cos(v);
        return std::array<long, 3>{std::lround(r * std::cos(u)), std::lround(r * std::sin(u)),
                                   std::lround(200000 * std::sin(v))};
    };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
        {
            auto a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            out.push_back(Triangle({a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]}));
            out.push_back(Triangle({a[0], a[1], a[2], c[0], c[1], c[2], d[0], d[1], d[2]}));
        }
    std::mt19937 random(23);
    std::uniform_int_distribution<long> coordinate(0, 600);
    for (int k = 0; k < loose; ++k)
    {
        std::array<long, 9> c;
        for (long& v : c)
            v = 1000000 + 1000 * coordinate(random);
        out.push_back(Triangle(c));
    }
    return out;
}

// The binary file of the triangles (internal units written as millimetres), with a colour per facet;
// with `colored` its header names a colour, so that the read keeps the facets' colours.
std::string BinaryFile(std::vector<MStlRawTriangle> const& triangles, bool colored = false)
{
    std::string bytes(80, '\0');
    if (colored)
        bytes.replace(0, 10, "COLOR=\x20\x40\x60\xFF", 10);
    auto put = [&bytes](void const* p, std::size_t size) { bytes.append(static_cast<char const*>(p), size); };
    auto const count = static_cast<std::uint32_t>(triangles.size());
    put(&count, 4);
    for (std::size_t k = 0; k < triangles.size(); ++k)
    {
        float values[12] = {};
        for (int i = 0; i < 3; ++i)
        {
            values[3 + 3 * i] = static_cast<float>(triangles[k].corners[i].x / 10000.0);
            values[4 + 3 * i] = static_cast<float>(triangles[k].corners[i].y / 10000.0);
            values[5 + 3 * i] = static_cast<float>(triangles[k].corners[i].z / 10000.0);
        }
        put(values, sizeof(values));
        std::uint16_t const attribute = static_cast<std::uint16_t>(k * 2654435761u >> 16);
        put(&attribute, 2);
    }
    return bytes;
}

MeshImage ReadFile(std::string const& path, unsigned long threads)
{
    ThreadSettings settings(threads);
    MStlBase mesh;
    MStlReadResults results;
    EXPECT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(&mesh, path, &results))
        << results.error;
    EXPECT_TRUE(mesh.GetKeepNeighbourInfo());
    return ImageOf(mesh);
}

// Fills the mesh with a cube through a run of its own, so that the reads below add to a mesh that
// already holds points and triangles.
void AddStartingCube(MStlBase& mesh)
{
    MStlRawTriangleTargetStlBase first(&mesh);
    MStlRawTrianglesContext context;
    context.countKnown = true;
    context.numberOfTriangles = 12;
    first.StartAddingTriangles(context);
    for (MStlRawTriangle const& t : Cube(1000000, 1000000, 1000000, 30000))
        first.AddTriangle(t, MStlFileTriangle());
    first.StopAddingTriangles();
}

// The triangles in named surfaces, added to a mesh that already holds a cube (points shared with it):
// one by one, or (batch > 0) in batches of up to that many with runs of 50 triangles alone between them.
MeshImage ReadSurfaces(std::vector<MemorySource::Surface> const& surfaces, unsigned long threads,
                       std::size_t batch = 0)
{
    ThreadSettings settings(threads);
    MStlBase mesh;
    AddStartingCube(mesh);

    MemorySource source(surfaces);
    MStlRawTriangleTargetStlBase target(&mesh);
    MStlRawTrianglesContext context;
    context.countKnown = true;
    context.numberOfTriangles = 12;
    source.StartGeneratingTriangles(context);
    target.StartAddingTriangles(context);
    std::string name;
    MStlRawTriangle raw;
    MStlFileTriangle file;
    MStlRawTriangleBatch triangles;
    while (source.GenerateSurface(name))
    {
        target.AddSurface(name);
        for (std::size_t k = 0; source.GenerateTriangle(raw, file); ++k)
        {
            if (batch == 0 || k % 9000 < 50)
            {
                target.AddTriangles(triangles);
                triangles.Clear();
                target.AddTriangle(raw, file);
                continue;
            }
            triangles.raw.push_back(raw);
            triangles.file.push_back(file);
            if (triangles.Size() == batch)
            {
                target.AddTriangles(triangles);
                triangles.Clear();
            }
        }
        target.AddTriangles(triangles);
        triangles.Clear();
    }
    source.StopGeneratingTriangles();
    target.StopAddingTriangles();
    return ImageOf(mesh);
}
// Counts the points and triangles a mesh announces, and whether any came from another thread.
class AddedListener : public MStlCallback
{
public:
    explicit AddedListener(MStlBase* mesh) : MStlCallback(mesh)
    {
        _EnableEvent(STL_EVENT_POINT_ADDED);
        _EnableEvent(STL_EVENT_TRIANGLE_ADDED);
    }
    void _OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const&) override
    {
        ++(id == STL_EVENT_POINT_ADDED ? points : triangles);
        elsewhere = elsewhere || std::this_thread::get_id() != _caller;
    }
    std::size_t points = 0, triangles = 0;
    bool elsewhere = false;

private:
    std::thread::id _caller = std::this_thread::get_id();
};

// How a run of batches ends in AddInBatches.
enum class RunEnd
{
    Stop,
    Abort,
    Listened, // stopped, with a listener of added points and triangles on the mesh
    AbortedAndRunAgain // aborted, then the same target adds all the batches again and stops
};

// The triangles added in batches of `batch` to a mesh that holds a cube. The count is announced as not
// known and far too small, so the corner table starts small and grows while batches are being entered.
MeshImage AddInBatches(std::vector<MStlRawTriangle> const& triangles, unsigned long threads, std::size_t batch,
                       RunEnd end = RunEnd::Stop)
{
    ThreadSettings settings(threads);
    MStlBase mesh;
    AddStartingCube(mesh);
    std::unique_ptr<AddedListener> listener;
    if (end == RunEnd::Listened)
        listener = std::make_unique<AddedListener>(&mesh);
    unsigned long const pointsBefore = mesh.GetPointList().GetNumberOfPoints();
    MStlRawTriangleTargetStlBase target(&mesh);
    MStlRawTrianglesContext context;
    context.countKnown = false;
    context.numberOfTriangles = 100;
    auto addAll = [&] {
        target.StartAddingTriangles(context);
        MStlRawTriangleBatch part;
        for (std::size_t k = 0; k < triangles.size(); ++k)
        {
            part.raw.push_back(triangles[k]);
            part.file.emplace_back();
            if (part.Size() == batch || k + 1 == triangles.size())
            {
                target.AddTriangles(part);
                part.Clear();
            }
        }
    };
    addAll();
    if (end == RunEnd::AbortedAndRunAgain)
    {
        target.AbortAddingTriangles();
        addAll();
    }
    if (end == RunEnd::Abort)
        target.AbortAddingTriangles();
    else
        target.StopAddingTriangles();
    if (listener)
    {
        EXPECT_FALSE(listener->elsewhere);
        EXPECT_EQ(mesh.GetPointList().GetNumberOfPoints() - pointsBefore, listener->points);
        EXPECT_EQ(mesh.GetNumTriangles() - 12, listener->triangles);
    }
    return ImageOf(mesh);
}
} // namespace

TEST(StlThreadedRead, BatchesEnteredWhileTheNextArePlacedGiveTheSameMesh)
{
    // The table grows again and again while earlier batches are still being entered.
    std::vector<MStlRawTriangle> const triangles = Fixture(150, 100, 60000);
    MeshImage const single = AddInBatches(triangles, 1, 5000);
    ASSERT_EQ(triangles.size() + 12, single.triangles.size());
    // A batch takes a second thread from 8192 triangles on, a third from 12288.
    for (auto [threads, batch] : {std::pair{2ul, std::size_t(20000)}, std::pair{4ul, std::size_t(8192)},
                                  std::pair{3ul, std::size_t(12288)}, std::pair{4ul, std::size_t(20000)}})
    {
        EXPECT_TRUE(single == AddInBatches(triangles, threads, batch)) << threads << " threads, " << batch;
        // Listeners are told on the caller's thread, of every point and triangle.
        EXPECT_TRUE(single == AddInBatches(triangles, threads, batch, RunEnd::Listened))
            << threads << " threads, " << batch;
    }
}

TEST(StlThreadedRead, AbortWhileABatchIsEnteredKeepsTheMeshBefore)
{
    std::vector<MStlRawTriangle> const triangles = Fixture(150, 100, 30000);
    MeshImage const cube = AddInBatches({}, 1, 5000, RunEnd::Abort);
    ASSERT_EQ(12u, cube.triangles.size());
    for (unsigned long threads : {1ul, 4ul})
        EXPECT_TRUE(cube == AddInBatches(triangles, threads, 20000, RunEnd::Abort)) << threads << " threads";
}

TEST(StlThreadedRead, TargetRunAgainAfterAnAbortGivesTheSameMesh)
{
    // The run's threads end with the aborted run and are started anew by the next one.
    std::vector<MStlRawTriangle> const triangles = Fixture(150, 100, 30000);
    MeshImage const once = AddInBatches(triangles, 1, 5000);
    for (unsigned long threads : {1ul, 4ul})
        EXPECT_TRUE(once == AddInBatches(triangles, threads, 8192, RunEnd::AbortedAndRunAgain))
            << threads << " threads";
}

TEST(StlThreadedRead, BinaryFileGivesTheSameMeshWithOneAndSeveralThreads)
{
    std::vector<MStlRawTriangle> const triangles = Fixture(300, 200, 150000);
    TempFolder folder;
    // Without a colour in the header the facets' colours are dropped, with one they are kept.
    for (bool colored : {false, true})
    {
        std::string const path = folder.File(colored ? "colored.stl" : "large.stl");
        WriteAll(path, BinaryFile(triangles, colored));
        MeshImage const single = ReadFile(path, 1);
        ASSERT_EQ(triangles.size(), single.triangles.size());
        // The torus's 60000 points and most of the loose corners; every point is used.
        ASSERT_GT(single.points.size(), 400000u);
        for (auto const& entries : single.neighbours)
            ASSERT_FALSE(entries.empty());
        std::set<unsigned int> colors;
        for (auto const& t : single.triangles)
            colors.insert(std::get<3>(t));
        EXPECT_EQ(colored, colors.size() > 1) << colors.size() << " colours";
        for (unsigned long threads : {3ul, 4ul})
            EXPECT_TRUE(single == ReadFile(path, threads)) << threads << " threads, colored " << colored;
    }
}

TEST(StlThreadedRead, SurfacesAddedToAMeshGiveTheSameMeshWithOneAndSeveralThreads)
{
    std::vector<MStlRawTriangle> triangles = Fixture(200, 150, 140000);
    // Corners beyond the 32-bit range (some shared with each other), and triangles with two corners at
    // one place, which make their points but no triangle.
    long const far = 5000000000l;
    for (long k = 0; k < 300; ++k)
    {
        triangles.insert(triangles.begin() + 600 * k,
                         Triangle({far + 1 + k % 10, 0, 0, far, 1000 * k, 0, 0, 0, far + 1000 * k}));
        triangles.insert(triangles.begin() + 600 * k + 300, Triangle({k, 7, 7, k, 7, 7, 3, 3, 3 + k}));
    }
    std::vector<MemorySource::Surface> surfaces(3);
    for (std::size_t k = 0; k < triangles.size(); ++k)
        surfaces[k * 7 % 3].triangles.push_back(triangles[k]);
    surfaces[0].name = "first";
    surfaces[2].name = "third";
    MeshImage const single = ReadSurfaces(surfaces, 1);
    // The first surface of the run is the main one, which holds the cube.
    ASSERT_EQ(3u, single.surfaces.size());
    ASSERT_EQ(triangles.size() - 300 + 12, single.triangles.size());
    EXPECT_TRUE(single == ReadSurfaces(surfaces, 4));
    // Batches of triangles make the same mesh as one by one, with any number of threads.
    for (auto [threads, batch] : {std::pair{1ul, std::size_t(40000)}, std::pair{3ul, std::size_t(1000)},
                                  std::pair{4ul, std::size_t(40000)}})
        EXPECT_TRUE(single == ReadSurfaces(surfaces, threads, batch)) << threads << " threads, " << batch;
}

namespace
{
// A recording target that fails on the batch of the given number (counted from 0; never for -1).
class FailingTarget : public RecordingTarget
{
public:
    explicit FailingTarget(int failAt) : _failAt(failAt) {}
    void AddTriangles(MStlRawTriangleBatch const& batch) override
    {
        if (_batches++ == _failAt)
            throw std::runtime_error("target failed");
        RecordingTarget::AddTriangles(batch);
    }
    void AbortAddingTriangles() override
    {
        ++aborts;
        RecordingTarget::AbortAddingTriangles();
    }
    int aborts = 0;

private:
    int _failAt;
    int _batches = 0;
};

// Reads the file into the target with the given threads; false when the read threw.
bool ReadInto(std::string const& path, std::shared_ptr<RecordingTarget> const& target, unsigned long threads)
{
    ThreadSettings settings(threads);
    MStlFileReader reader(MStlReadOptions(10000.0, false, MStlReadOptions::eKeepCoordinates, MMPoint3d<double>()));
    reader.SetFileName(path);
    reader.SetTarget(target);
    try
    {
        return reader.Read(nullptr);
    }
    catch (std::runtime_error const&)
    {
        return false;
    }
}
} // namespace

TEST(StlThreadedRead, BatchesReadAheadReachAnyTargetInOrderAndAFailureEndsTheRun)
{
    // Five batches of a known count: with several threads each is read while the one before is added.
    std::vector<MStlRawTriangle> const triangles = Fixture(200, 100, 100000);
    TempFolder folder;
    std::string const path = folder.File("batches.stl");
    WriteAll(path, BinaryFile(triangles));
    auto const single = std::make_shared<RecordingTarget>();
    ASSERT_TRUE(ReadInto(path, single, 1));
    ASSERT_EQ(triangles.size(), single->raw.size());
    for (unsigned long threads : {2ul, 4ul})
    {
        auto const several = std::make_shared<RecordingTarget>();
        ASSERT_TRUE(ReadInto(path, several, threads));
        ASSERT_EQ(single->raw.size(), several->raw.size()) << threads << " threads";
        for (std::size_t i = 0; i < single->raw.size(); ++i)
            ASSERT_TRUE(single->raw[i].corners[0] == several->raw[i].corners[0] &&
                        single->raw[i].corners[2] == several->raw[i].corners[2] &&
                        single->raw[i].color == several->raw[i].color)
                << threads << " threads, triangle " << i;
        EXPECT_EQ(1, several->stops);
    }
    // A target failing on a batch (the first, one in the middle, the last) ends the run there: the
    // failure passes, the run is aborted once and the target holds the batches before it.
    for (int failAt : {0, 2, 4})
        for (unsigned long threads : {1ul, 4ul})
        {
            auto const failing = std::make_shared<FailingTarget>(failAt);
            EXPECT_FALSE(ReadInto(path, failing, threads)) << failAt << ", " << threads << " threads";
            EXPECT_EQ(1, failing->aborts) << failAt << ", " << threads << " threads";
            EXPECT_EQ(std::size_t(failAt) * 32768, failing->raw.size()) << failAt << ", " << threads << " threads";
        }
}

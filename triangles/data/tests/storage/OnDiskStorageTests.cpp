#include "triangles/data/attributes/MStlBasePosition.h"
#include "triangles/data/attributes/MStlColor.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/storage/MStlOnDisk.h"

#include <gtest/gtest.h>

#include "testsupport/Command.h"
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Stand-in keys: the storage only compares their addresses.
MStlSurface const* const SurfaceA = reinterpret_cast<MStlSurface const*>(0x10);
MStlSurface const* const SurfaceB = reinterpret_cast<MStlSurface const*>(0x20);
MStlGraph const* const GraphA = reinterpret_cast<MStlGraph const*>(0x30);
MStlSurfaceBorderContour* const ContourA = reinterpret_cast<MStlSurfaceBorderContour*>(0x40);

struct Triangle
{
    unsigned long a, b, c;
};

// Writes six vertices, two surfaces (two and one triangles), a graph of two edges, colours, marks and one
// contour, in the order the storage holder uses.
void WriteSample(MStlOnDisk& disk, bool colours = true, bool marks = true)
{
    ASSERT_TRUE(disk.OpenWrite(true)) << disk.GetError();
    disk.StartAddingVertices();
    for (long i = 0; i < 6; ++i)
        EXPECT_EQ(disk.AddVertex(i * 10, -i * 100, i * 1000 + 1), static_cast<unsigned long>(i));
    disk.StartAddingSurfaceTriangles(SurfaceA);
    EXPECT_EQ(disk.AddSurfaceTriangle(0, 1, 2), 0u);
    EXPECT_EQ(disk.AddSurfaceTriangle(2, 3, 4), 1u);
    disk.StartAddingSurfaceTriangles(SurfaceB);
    EXPECT_EQ(disk.AddSurfaceTriangle(3, 4, 5), 2u);
    disk.StartAddingGraphEdges(GraphA);
    disk.AddGraphEdge(0, 5);
    disk.AddGraphEdge(5, 1);
    if (colours)
    {
        disk.StartAddingTriangleColors();
        for (unsigned int v : {0x80FFFFFFu, 0x00112233u, 0xFF00FF00u})
        {
            MStlColor colour;
            colour.SetValue(v);
            disk.AddColor(colour);
        }
    }
    if (marks)
    {
        disk.StartAddingTriangleMarks();
        for (unsigned char m : {1, 0, 3})
            disk.AddMark(m);
    }
    disk.StartNewContour(ContourA);
    for (unsigned long p : {4ul, 2ul, 0ul})
        disk.AddContourPoint(p);
    ASSERT_TRUE(disk.Close()) << disk.GetError();
}

std::vector<Triangle> SurfaceTriangles(MStlOnDisk& disk, MStlSurface const* surface)
{
    std::vector<Triangle> out;
    unsigned long const n = disk.StartGettingSurfaceTriangles(surface);
    for (unsigned long i = 0; i < n; ++i)
    {
        Triangle t{};
        EXPECT_TRUE(disk.GetSurfaceTriangle(i, surface, t.a, t.b, t.c)) << disk.GetError();
        out.push_back(t);
    }
    return out;
}

bool operator==(Triangle const& l, Triangle const& r)
{
    return l.a == r.a && l.b == r.b && l.c == r.c;
}

// Runs a python3 snippet and returns what it printed (empty when python3 cannot be run).
std::string Python(std::string const& script)
{
    std::string const command = std::string(TREV_PYTHON3) + " -c '" + script + "'";
    return TrevTest::CommandOutput(command);
}
} // namespace

TEST(OnDiskStorage, WrittenRecordsReadBackInEveryOrder)
{
    MStlOnDisk disk(nullptr, nullptr);
    WriteSample(disk);
    EXPECT_EQ(disk.GetNumVertices(), 6u);
    EXPECT_EQ(disk.GetNumTriangles(), 3u);
    EXPECT_EQ(disk.GetNumEdges(), 2u);
    EXPECT_EQ(disk.GetNumSurfaces(), 2u);
    EXPECT_TRUE(disk.GetVerticesShared());
    ASSERT_TRUE(disk.OpenRead()) << disk.GetError();

    long x, y, z;
    for (unsigned long i : {0ul, 1ul, 2ul, 5ul, 3ul})
    {
        ASSERT_TRUE(disk.GetVertex(i, x, y, z, true));
        EXPECT_EQ(x, static_cast<long>(i) * 10);
        EXPECT_EQ(y, -static_cast<long>(i) * 100);
        EXPECT_EQ(z, static_cast<long>(i) * 1000 + 1);
    }
    EXPECT_FALSE(disk.GetVertex(6, x, y, z, false));
    EXPECT_EQ(x, 0);

    EXPECT_EQ(SurfaceTriangles(disk, SurfaceA), (std::vector<Triangle>{{0, 1, 2}, {2, 3, 4}}));
    EXPECT_EQ(SurfaceTriangles(disk, SurfaceB), (std::vector<Triangle>{{3, 4, 5}}));

    // Overall indices follow the blocks in writing order, interleaved with other reads.
    std::array<Triangle, 3> const overall = {{{0, 1, 2}, {2, 3, 4}, {3, 4, 5}}};
    for (unsigned long i : {2ul, 0ul, 1ul})
    {
        Triangle t{};
        ASSERT_TRUE(disk.GetTriangle(i, t.a, t.b, t.c));
        EXPECT_EQ(t, overall[i]) << i;
    }
    Triangle none{};
    EXPECT_FALSE(disk.GetTriangle(3, none.a, none.b, none.c));

    unsigned long a, b;
    ASSERT_EQ(disk.StartGettingGraphEdges(GraphA), 2u);
    ASSERT_TRUE(disk.GetGraphEdge(1, GraphA, a, b));
    EXPECT_EQ(a, 5u);
    EXPECT_EQ(b, 1u);
    // The edges stand behind the triangle blocks: overall edge 0 is still the first edge.
    ASSERT_TRUE(disk.GetEdge(0, a, b));
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 5u);
    EXPECT_FALSE(disk.GetEdge(2, a, b));

    ASSERT_TRUE(disk.StartGettingTriangleColors());
    std::vector<unsigned int> colours;
    MStlColor colour;
    while (disk.GetColor(colour))
        colours.push_back(colour.GetValue());
    EXPECT_EQ(colours, (std::vector<unsigned int>{0x80FFFFFFu, 0x00112233u, 0xFF00FF00u}));

    ASSERT_TRUE(disk.StartGettingTriangleMarks());
    std::vector<int> marks;
    unsigned char mark;
    while (disk.GetMark(mark))
        marks.push_back(mark);
    EXPECT_EQ(marks, (std::vector<int>{1, 0, 3}));

    ASSERT_EQ(disk.StartGettingContourPoints(ContourA), 3u);
    std::vector<unsigned long> points;
    unsigned long p;
    while (disk.GetContourPoint(p))
        points.push_back(p);
    EXPECT_EQ(points, (std::vector<unsigned long>{4, 2, 0}));

    // Surface triangles read correctly again after the other blocks.
    EXPECT_EQ(SurfaceTriangles(disk, SurfaceA), (std::vector<Triangle>{{0, 1, 2}, {2, 3, 4}}));
    EXPECT_TRUE(disk.Close());

    // A written storage can be read any number of times.
    ASSERT_TRUE(disk.OpenRead());
    EXPECT_EQ(SurfaceTriangles(disk, SurfaceB), (std::vector<Triangle>{{3, 4, 5}}));
    EXPECT_TRUE(disk.Close());
}

TEST(OnDiskStorage, FilesHaveTheDocumentedLayout)
{
    MStlOnDisk disk(nullptr, nullptr);
    WriteSample(disk);
    std::string const script =
        "import struct\n"
        "v = open(\"" +
        disk.GetVertexFileName() +
        "\", \"rb\").read()\n"
        "t = open(\"" +
        disk.GetTriangleFileName() +
        "\", \"rb\").read()\n"
        "c = open(\"" +
        disk.GetColorFileName() +
        "\", \"rb\").read()\n"
        "print(len(v), len(t), len(c))\n"
        "print(*struct.unpack(\"<18q\", v))\n"
        "print(*struct.unpack(\"<9Q4Q\", t[:104]), *t[104:107], *struct.unpack(\"<3Q\", t[107:]))\n"
        "print(*[hex(x) for x in struct.unpack(\"<3Q\", c)])\n";
    std::string const out = Python(script);
    if (out.empty())
        GTEST_SKIP() << "python3 at " << TREV_PYTHON3 << " cannot be run";
    EXPECT_EQ(out, "144 131 24\n"
                   "0 0 1 10 -100 1001 20 -200 2001 30 -300 3001 40 -400 4001 50 -500 5001\n"
                   "0 1 2 2 3 4 3 4 5 0 5 5 1 1 0 3 4 2 0\n"
                   "0x80ffffff 0x112233 0xff00ff00\n");
}

TEST(OnDiskStorage, InvertingSwapsTheFirstTwoCornersOnRead)
{
    MStlOnDisk disk(nullptr, nullptr);
    WriteSample(disk);
    struct Case
    {
        int inversions;
        Triangle expected;
    };
    for (Case const& c : {Case{1, {1, 0, 2}}, Case{2, {0, 1, 2}}, Case{3, {1, 0, 2}}})
    {
        MStlOnDisk other(nullptr, nullptr);
        WriteSample(other);
        for (int i = 0; i < c.inversions; ++i)
            other._Invert();
        ASSERT_TRUE(other.OpenRead());
        Triangle t{};
        ASSERT_TRUE(other.GetTriangle(0, t.a, t.b, t.c));
        EXPECT_EQ(t, c.expected) << c.inversions;
        EXPECT_EQ(SurfaceTriangles(other, SurfaceA)[0], c.expected) << c.inversions;
    }
}

TEST(OnDiskStorage, MissingBlocksAnswerNothing)
{
    MStlOnDisk disk(nullptr, nullptr);
    WriteSample(disk, false, false);
    ASSERT_TRUE(disk.OpenRead());
    EXPECT_FALSE(disk.StartGettingTriangleColors());
    EXPECT_FALSE(disk.StartGettingTriangleMarks());
    MStlColor colour;
    colour.SetValue(0x12345678u);
    EXPECT_FALSE(disk.GetColor(colour));
    EXPECT_EQ(colour.GetValue(), 0x12345678u);
    EXPECT_EQ(disk.StartGettingSurfaceTriangles(reinterpret_cast<MStlSurface const*>(0x99)), 0u);
    EXPECT_EQ(disk.StartGettingGraphEdges(nullptr), 0u);
    EXPECT_EQ(disk.StartGettingContourPoints(nullptr), 0u);
    EXPECT_TRUE(disk.Close());
}

// Positions past a block's count or past all triangles read nothing (the next block's records lie there), and
// a triangle whose corner index lies past the vertices is refused.
TEST(OnDiskStorage, ReadsPastTheCountsAndCornersPastTheVerticesAreRefused)
{
    MStlOnDisk disk(nullptr, nullptr);
    WriteSample(disk, false, false);
    ASSERT_TRUE(disk.OpenRead());
    unsigned long a = 0, b = 0, c = 0;
    ASSERT_EQ(disk.StartGettingSurfaceTriangles(SurfaceA), 2u);
    EXPECT_TRUE(disk.GetSurfaceTriangle(1, SurfaceA, a, b, c));
    EXPECT_FALSE(disk.GetSurfaceTriangle(2, SurfaceA, a, b, c));
    EXPECT_TRUE(disk.GetTriangle(2, a, b, c));
    EXPECT_FALSE(disk.GetTriangle(3, a, b, c));
    ASSERT_EQ(disk.StartGettingGraphEdges(GraphA), 2u);
    EXPECT_TRUE(disk.GetGraphEdge(1, GraphA, a, b));
    EXPECT_FALSE(disk.GetGraphEdge(2, GraphA, a, b));
    EXPECT_TRUE(disk.Close());

    ASSERT_TRUE(disk.OpenWrite(false));
    disk.StartAddingVertices();
    for (long i = 0; i < 3; ++i)
        disk.AddVertex(i, 0, 0);
    disk.StartAddingSurfaceTriangles(SurfaceA);
    disk.AddSurfaceTriangle(0, 1, 3);
    ASSERT_TRUE(disk.Close());
    ASSERT_TRUE(disk.OpenRead());
    ASSERT_EQ(disk.StartGettingSurfaceTriangles(SurfaceA), 1u);
    EXPECT_FALSE(disk.GetSurfaceTriangle(0, SurfaceA, a, b, c));
    EXPECT_NE(disk.GetError().find("beyond the vertices"), std::string::npos) << disk.GetError();
    disk.Close();
}

TEST(OnDiskStorage, LaterBlockOfTheSameSurfaceWinsLookups)
{
    MStlOnDisk disk(nullptr, nullptr);
    ASSERT_TRUE(disk.OpenWrite(false));
    for (long i = 0; i < 4; ++i)
        disk.AddVertex(i, i, i);
    disk.StartAddingSurfaceTriangles(SurfaceA);
    disk.AddSurfaceTriangle(0, 1, 2);
    // An empty block in between does not shift the overall numbering.
    disk.StartAddingSurfaceTriangles(SurfaceB);
    disk.StartAddingSurfaceTriangles(SurfaceA);
    disk.AddSurfaceTriangle(1, 2, 3);
    disk.AddSurfaceTriangle(3, 2, 1);
    // Graphs and contours likewise: the later block of the same key is the one found.
    disk.StartAddingGraphEdges(GraphA);
    disk.AddGraphEdge(0, 1);
    disk.StartAddingGraphEdges(GraphA);
    disk.AddGraphEdge(2, 3);
    disk.AddGraphEdge(3, 0);
    disk.StartNewContour(ContourA);
    disk.AddContourPoint(1);
    disk.StartNewContour(ContourA);
    disk.AddContourPoint(2);
    disk.AddContourPoint(3);
    ASSERT_TRUE(disk.Close());
    EXPECT_FALSE(disk.GetVerticesShared());
    EXPECT_EQ(disk.GetSurfaceRecords().size(), 3u);
    ASSERT_TRUE(disk.OpenRead());
    EXPECT_EQ(disk.StartGettingGraphEdges(GraphA), 2u);
    unsigned long from = 9, to = 9;
    ASSERT_TRUE(disk.GetGraphEdge(0, GraphA, from, to));
    EXPECT_EQ((std::array<unsigned long, 2>{from, to}), (std::array<unsigned long, 2>{2, 3}));
    EXPECT_EQ(disk.StartGettingContourPoints(ContourA), 2u);
    unsigned long point = 9;
    ASSERT_TRUE(disk.GetContourPoint(point));
    EXPECT_EQ(point, 2u);
    EXPECT_EQ(SurfaceTriangles(disk, SurfaceA), (std::vector<Triangle>{{1, 2, 3}, {3, 2, 1}}));
    Triangle t{};
    ASSERT_TRUE(disk.GetTriangle(0, t.a, t.b, t.c));
    EXPECT_EQ(t, (Triangle{0, 1, 2}));
    ASSERT_TRUE(disk.GetTriangle(2, t.a, t.b, t.c));
    EXPECT_EQ(t, (Triangle{3, 2, 1}));
    ASSERT_TRUE(disk.GetTriangle(1, t.a, t.b, t.c));
    EXPECT_EQ(t, (Triangle{1, 2, 3}));
    EXPECT_FALSE(disk.GetTriangle(3, t.a, t.b, t.c));
}

TEST(OnDiskStorage, RewritingGoesToTheSpareFilesAndRemovesTheOldOnes)
{
    MStlOnDisk disk(nullptr, nullptr);
    WriteSample(disk);
    std::string const first = disk.GetTriangleFileName();
    std::string const spare = disk.GetSpareFileName(1);
    ASSERT_FALSE(spare.empty());
    EXPECT_NE(spare, first);
    ASSERT_TRUE(disk.OpenWrite(true));
    EXPECT_EQ(disk.GetTriangleFileName(), spare);
    // The replaced content stays on disk until the new one is complete.
    EXPECT_TRUE(fs::exists(first));
    disk.AddVertex(1, 2, 3);
    ASSERT_TRUE(disk.Close());
    EXPECT_FALSE(fs::exists(first));
    EXPECT_EQ(disk.GetSpareFileName(1), first) << "the two sets alternate";
    EXPECT_EQ(disk.GetNumVertices(), 1u);
    EXPECT_EQ(disk.GetNumTriangles(), 0u);
    EXPECT_EQ(disk.GetNumSurfaces(), 0u);
    EXPECT_FALSE(disk.AreColorsStored());
    EXPECT_EQ(fs::file_size(disk.GetVertexFileName()), 24u);
    EXPECT_EQ(fs::file_size(spare), 0u);
}

// Each opening for reading starts at the beginning of the files: a vertex read first in a second reading is
// sought, wherever the first reading left off.
TEST(OnDiskStorage, ASecondReadingStartsAtTheBeginningOfTheFiles)
{
    MStlBase mesh;
    MStlOnDisk disk(&mesh, nullptr);
    WriteSample(disk);
    long x, y, z;
    ASSERT_TRUE(disk.OpenRead());
    ASSERT_TRUE(disk.GetVertex(0, x, y, z, false));
    ASSERT_TRUE(disk.GetVertex(1, x, y, z, false));
    ASSERT_TRUE(disk.Close());
    ASSERT_TRUE(disk.OpenRead());
    ASSERT_TRUE(disk.GetVertex(2, x, y, z, false));
    EXPECT_EQ((std::array<long, 3>{x, y, z}), (std::array<long, 3>{20, -200, 2001}));
    ASSERT_TRUE(disk.Close());
}

// Clearing the storage (the mesh cleared) forgets every count and every stored colour and mark.
TEST(OnDiskStorage, ClearingForgetsTheCountsTheColoursAndTheMarks)
{
    MStlBase mesh;
    MStlOnDisk disk(&mesh, nullptr);
    WriteSample(disk);
    ASSERT_EQ(disk.GetNumEdges(), 2u);
    disk._Invert();
    disk._Clear();
    EXPECT_EQ(disk.GetNumVertices(), 0u);
    EXPECT_EQ(disk.GetNumTriangles(), 0u);
    EXPECT_EQ(disk.GetNumEdges(), 0u);
    EXPECT_FALSE(disk.IsInverted());
    ASSERT_TRUE(disk.OpenRead());
    EXPECT_FALSE(disk.StartGettingTriangleColors());
    EXPECT_FALSE(disk.StartGettingTriangleMarks());
    EXPECT_TRUE(disk.Close());
}

TEST(OnDiskStorage, BoxStartsAtTheThirtyTwoBitExtremesAndWidensTheMesh)
{
    MStlBase mesh;
    MStlOnDisk disk(&mesh, nullptr);
    EXPECT_EQ(disk.GetBoundingBox()[0], 2147483647);
    EXPECT_EQ(disk.GetBoundingBox()[5], -2147483648LL);
    ASSERT_TRUE(disk.OpenWrite(true));
    disk.StartAddingVertices();
    disk.AddVertex(-5, 7, 100);
    // Starting the vertices again starts the box again, on every axis.
    disk.StartAddingVertices();
    EXPECT_EQ((std::array<std::int64_t, 4>{disk.GetBoundingBox()[0], disk.GetBoundingBox()[2],
                                           disk.GetBoundingBox()[3], disk.GetBoundingBox()[5]}),
              (std::array<std::int64_t, 4>{2147483647, 2147483647, -2147483648LL, -2147483648LL}));
    disk.AddVertex(-5, 7, 100);
    disk.AddVertex(20, -3, 50);
    ASSERT_TRUE(disk.Close());
    std::int64_t const* box = disk.GetBoundingBox();
    EXPECT_EQ((std::array<std::int64_t, 6>{box[0], box[1], box[2], box[3], box[4], box[5]}),
              (std::array<std::int64_t, 6>{-5, -3, 50, 20, 7, 100}));
    disk.UpdateParentBoundingBox();
    EXPECT_EQ(mesh.GetExtremes()[0], -5);
    EXPECT_EQ(mesh.GetExtremes()[5], 100);
}

TEST(OnDiskStorage, VerticesReadThroughTheTransformationToWorld)
{
    MStlBase mesh;
    MStlOnDisk disk(&mesh, nullptr);
    ASSERT_TRUE(disk.OpenWrite(true));
    disk.AddVertex(10, 20, 30);
    disk.AddVertex(-10, -20, -30);
    ASSERT_TRUE(disk.Close());
    MMTransformMatrix scale;
    scale.MakeScale3D(2.5, 1.0, 1.0);
    mesh.GetPosition()._SetTransformationToWorld(scale);
    ASSERT_TRUE(disk.OpenRead());
    long x, y, z;
    ASSERT_TRUE(disk.GetVertex(0, x, y, z, true));
    EXPECT_EQ(x, 25);
    // Truncated toward zero.
    ASSERT_TRUE(disk.GetVertex(1, x, y, z, true));
    EXPECT_EQ(x, -25);
    ASSERT_TRUE(disk.GetVertex(1, x, y, z, false));
    EXPECT_EQ(x, -10);
    EXPECT_EQ(y, -20);
}

TEST(OnDiskStorage, WritingSizesTheParentsStorageIndependentMasks)
{
    MStlBase mesh;
    MStlOnDisk disk(&mesh, nullptr);
    ASSERT_TRUE(disk.OpenWrite(true));
    for (long i = 0; i < 3; ++i)
        disk.AddVertex(i, 0, 0);
    disk.AddSurfaceTriangle(0, 1, 2);
    ASSERT_TRUE(disk.Close());
    EXPECT_GE(mesh.GetMasks().GetCompactPointMasks().GetIndexCount(), 3u);
    EXPECT_GE(mesh.GetMasks().GetCompactTriangleMasks().GetIndexCount(), 1u);
}

TEST(OnDiskStorage, ChangesOfTheMeshInvalidateTheStorage)
{
    MStlBase mesh;
    MStlOnDisk disk(&mesh, nullptr);
    disk._GetValidity().SetValidated();
    EXPECT_TRUE(disk._GetValidity().IsValid());
    mesh.InvalidateField(0);
    EXPECT_FALSE(disk._GetValidity().IsValid());
}

TEST(OnDiskStorage, FilesGoWithTheStorage)
{
    std::string names[3];
    {
        MStlOnDisk disk(nullptr, nullptr);
        WriteSample(disk);
        names[0] = disk.GetVertexFileName();
        names[1] = disk.GetTriangleFileName();
        names[2] = disk.GetColorFileName();
        for (auto const& name : names)
            EXPECT_TRUE(fs::exists(name)) << name;
        EXPECT_NE(names[0], names[1]);
    }
    for (auto const& name : names)
        EXPECT_FALSE(fs::exists(name)) << name;
}

// --- Failures of the file layer are reported, never hidden ---

// What the sample of WriteSample reads back as: counts and every record.
struct SampleView
{
    unsigned long vertices, triangles, edges;
    bool colours, marks;
    std::vector<std::array<long, 3>> points;
    std::vector<Triangle> a, b;
};

SampleView ReadView(MStlOnDisk& disk)
{
    SampleView view{disk.GetNumVertices(),
                    disk.GetNumTriangles(),
                    disk.GetNumEdges(),
                    disk.AreColorsStored(),
                    disk.AreMarksStored(),
                    {},
                    {},
                    {}};
    EXPECT_TRUE(disk.OpenRead()) << disk.GetError();
    for (unsigned long i = 0; i < disk.GetNumVertices(); ++i)
    {
        std::array<long, 3> p{};
        EXPECT_TRUE(disk.GetVertex(i, p[0], p[1], p[2], false));
        view.points.push_back(p);
    }
    view.a = SurfaceTriangles(disk, SurfaceA);
    view.b = SurfaceTriangles(disk, SurfaceB);
    EXPECT_TRUE(disk.Close()) << disk.GetError();
    return view;
}

void ExpectSample(MStlOnDisk& disk, char const* what)
{
    SampleView const view = ReadView(disk);
    EXPECT_EQ(view.vertices, 6u) << what;
    EXPECT_EQ(view.triangles, 3u) << what;
    EXPECT_EQ(view.edges, 2u) << what;
    EXPECT_TRUE(view.colours) << what;
    EXPECT_TRUE(view.marks) << what;
    ASSERT_EQ(view.points.size(), 6u) << what;
    EXPECT_EQ(view.points[5], (std::array<long, 3>{50, -500, 5001})) << what;
    EXPECT_EQ(view.a, (std::vector<Triangle>{{0, 1, 2}, {2, 3, 4}})) << what;
    EXPECT_EQ(view.b, (std::vector<Triangle>{{3, 4, 5}})) << what;
    EXPECT_EQ(disk.GetBoundingBox()[3], 50) << what;
}

// A write that fails, or is given up, leaves the content written before: records, counts, box and
// files.
TEST(OnDiskStorage, FailedWriteKeepsTheContentWrittenBefore)
{
    struct Case
    {
        char const* what;
        // Breaks the spare files before the write (nothing when null).
        void (*damage)(MStlOnDisk const&);
        // Whether OpenWrite still succeeds.
        bool opens;
        // Ends the write: true gives it up with DiscardWrite, false closes it.
        bool discard;
    };
    Case const cases[] = {
        {"uncreatable file",
         [](MStlOnDisk const& d) {
             // A folder where the triangle file should be cannot be opened for writing, not even by root.
             fs::create_directory(d.GetSpareFileName(1));
         },
         false, false},
        {"full disk", [](MStlOnDisk const& d) { fs::create_symlink("/dev/full", d.GetSpareFileName(0)); },
         true, false},
        {"given up", nullptr, true, true},
    };
    for (Case const& c : cases)
    {
        if (std::string(c.what) == "full disk" && !fs::exists("/dev/full"))
            continue;
        MStlBase mesh;
        MStlOnDisk disk(&mesh, nullptr);
        WriteSample(disk);
        std::string const vertexFile = disk.GetVertexFileName();
        std::string const spare[2] = {disk.GetSpareFileName(0), disk.GetSpareFileName(1)};
        if (c.damage != nullptr)
            c.damage(disk);
        ASSERT_EQ(disk.OpenWrite(false), c.opens) << c.what;
        if (c.opens)
        {
            disk.StartAddingVertices();
            for (long i = 0; i < 100000 && disk.IsGood(); ++i)
                disk.AddVertex(-i, i, i);
            disk.StartAddingSurfaceTriangles(SurfaceA);
            disk.AddSurfaceTriangle(0, 1, 2);
            if (c.discard)
                disk.DiscardWrite();
            else
                EXPECT_FALSE(disk.Close()) << c.what;
        }
        EXPECT_FALSE(disk.IsGood() && !c.discard) << c.what;
        EXPECT_EQ(disk.GetOpenMode(), MStlOnDisk::Closed) << c.what;
        EXPECT_EQ(disk.GetVertexFileName(), vertexFile) << c.what;
        EXPECT_TRUE(disk.GetVerticesShared()) << c.what;
        // Writes without an open storage change nothing.
        disk.AddVertex(1, 2, 3);
        ExpectSample(disk, c.what);
        // With what broke them out of the way, the next write uses the same names again.
        for (std::string const& name : spare)
        {
            std::error_code ignored;
            fs::remove(name, ignored);
        }
        ASSERT_TRUE(disk.OpenWrite(true)) << c.what << ": " << disk.GetError();
        disk.AddVertex(7, 8, 9);
        ASSERT_TRUE(disk.Close()) << c.what;
        EXPECT_EQ(disk.GetNumVertices(), 1u) << c.what;
        EXPECT_FALSE(fs::exists(vertexFile)) << c.what;
    }
}

// An edge record whose second end lies beyond the vertices is refused like a triangle's, with the
// storage's error set.
TEST(OnDiskStorage, AnEdgeEndingBeyondTheVerticesIsAnError)
{
    MStlOnDisk disk(nullptr, nullptr);
    WriteSample(disk);
    {
        // The sample's second edge, 5 -> 1, is the only place where the words 5 and 1 follow each other.
        std::fstream f(disk.GetTriangleFileName(), std::ios::in | std::ios::out | std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        std::uint64_t const edge[2] = {5, 1};
        auto const* pattern = reinterpret_cast<char const*>(edge);
        auto const at = std::search(bytes.begin(), bytes.end(), pattern, pattern + sizeof edge);
        ASSERT_NE(at, bytes.end());
        std::uint64_t const huge = 1ull << 40;
        f.clear();
        f.seekp(static_cast<std::streamoff>((at - bytes.begin()) + sizeof(std::uint64_t)));
        f.write(reinterpret_cast<char const*>(&huge), sizeof huge);
    }
    ASSERT_TRUE(disk.OpenRead());
    unsigned long a = 0, b = 0;
    ASSERT_EQ(disk.StartGettingGraphEdges(GraphA), 2u);
    EXPECT_TRUE(disk.GetGraphEdge(0, GraphA, a, b));
    EXPECT_FALSE(disk.GetGraphEdge(1, GraphA, a, b));
    EXPECT_FALSE(disk.IsGood());
    EXPECT_FALSE(disk.Close());
}

TEST(OnDiskStorage, ShortOrDamagedFilesAreErrors)
{
    struct Case
    {
        char const* what;
        // Damages the written files of the storage.
        void (*damage)(MStlOnDisk const&);
    };
    Case const cases[] = {
        {"truncated triangle file",
         [](MStlOnDisk const& d) { fs::resize_file(d.GetTriangleFileName(), 30); }},
        {"index beyond the vertices",
         [](MStlOnDisk const& d) {
             std::fstream f(d.GetTriangleFileName(), std::ios::in | std::ios::out | std::ios::binary);
             std::uint64_t const huge = 1ull << 40;
             f.seekp(8);
             f.write(reinterpret_cast<char const*>(&huge), sizeof huge);
         }},
        {"truncated vertex file", [](MStlOnDisk const& d) { fs::resize_file(d.GetVertexFileName(), 0); }},
    };
    for (Case const& c : cases)
    {
        MStlOnDisk disk(nullptr, nullptr);
        WriteSample(disk);
        c.damage(disk);
        ASSERT_TRUE(disk.OpenRead()) << c.what;
        bool allRead = true;
        long x, y, z;
        for (unsigned long i = 0; i < disk.GetNumVertices(); ++i)
            allRead = disk.GetVertex(i, x, y, z, false) && allRead;
        Triangle t{};
        for (unsigned long i = 0; i < disk.GetNumTriangles(); ++i)
            allRead = disk.GetTriangle(i, t.a, t.b, t.c) && allRead;
        EXPECT_FALSE(allRead) << c.what;
        EXPECT_FALSE(disk.IsGood()) << c.what;
        EXPECT_FALSE(disk.Close()) << c.what;
        // Reopening clears the error; the damage is found again.
        ASSERT_TRUE(disk.OpenRead()) << c.what;
        EXPECT_TRUE(disk.IsGood()) << c.what;
    }
}

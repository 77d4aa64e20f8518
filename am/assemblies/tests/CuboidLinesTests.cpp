/*
 * Checks the text form of line segments, in which a mesh coordinate of 10000 is written as 1 and
 * each edge becomes one record of two bracketed points. The tests put edges into mesh graphs,
 * write them to a stream or file, read files back into a VolumeStructure and compare flattened
 * coordinate lists. Python serves as a second implementation of both the writer's number format
 * and the reader's parsing. The remaining tests cover degenerate records, files that cannot be
 * opened and coordinates at or beyond the 32-bit limits.
 */
#include "AssembliesTestSupport.h"

#include "am/assemblies/VolumeStructures.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/data/topology/MStlGraphIterators.h"

#include <random>

using namespace TrevAM;
using namespace AssembliesTest;

namespace
{

using Segment = std::array<long, 6>;

// Flattens the edges to six longs each, in iterator order, so that whole meshes compare with one
// EXPECT_EQ. The result holds coordinates alone: it does not show whether edges share points or
// which graph they belong to, which is why point counts are checked separately.
std::vector<Segment> Segments(MStlBase const& mesh)
{
    std::vector<Segment> out;
    for (auto it = MStlIteratorStlEdgeConst::Begin(&mesh); it; ++it)
    {
        MStlPoint const* a = it->GetFirstPoint();
        MStlPoint const* b = it->GetSecondPoint();
        out.push_back({a->GetX(), a->GetY(), a->GetZ(), b->GetX(), b->GetY(), b->GetZ()});
    }
    return out;
}

// The graph must belong to the mesh, because the points go into one and the edge into the other.
// C++ leaves the order of the two AddPoint calls open, so no test may rely on which end point is
// created first.
void AddSegment(MStlBase& mesh, MStlGraph* graph, Segment const& s)
{
    graph->GetEdgeList().AddEdge(mesh.AddPoint(s[0], s[1], s[2], false),
                                 mesh.AddPoint(s[3], s[4], s[5], false));
}

} // namespace

TEST(CuboidLines, OneSegmentLineAndItsReadBack)
{
    VolumeStructure s;
    MStlBase& mesh = *s.m_unitShape.GetStl();
    AddSegment(mesh, mesh.GetGraphsFeature()->AddNewGraph(), {0, 0, 0, 10000, 20000, 5000});
    std::ostringstream out;
    WriteCuboidLinesToStream(s, out);
    EXPECT_EQ(out.str(), "       [ 0 ; 0 ; 0 ] : [ 1 ; 2 ; 0.5 ]\n");

    std::string const path = ScratchPath("one.txt");
    ASSERT_TRUE(WriteCuboidLinesToFile(mesh, path));
    VolumeStructure back;
    ASSERT_TRUE(ReadCuboidLinesFromFile(back, path));
    EXPECT_EQ(Segments(*back.m_unitShape.GetStl()), (std::vector<Segment>{{0, 0, 0, 10000, 20000, 5000}}));
    // A fresh read already has a point at the origin, as the missing-file test shows. The
    // segment's first end reuses it, so the total is 2 and not 3.
    EXPECT_EQ(back.m_unitShape.GetStl()->GetProperties().GetNumPoints(), 2u) << "the origin point is shared";
    EXPECT_EQ(back.GetName(), path);

    // Read again into a cell that holds lines: the file's lines replace them.
    ASSERT_TRUE(ReadCuboidLinesFromFile(back, path));
    // Appending instead of replacing would give two equal segments here.
    EXPECT_EQ(Segments(*back.m_unitShape.GetStl()), (std::vector<Segment>{{0, 0, 0, 10000, 20000, 5000}}));
    EXPECT_EQ(back.m_unitShape.GetStl()->GetProperties().GetNumPoints(), 2u);
}

TEST(CuboidLines, ThirdsEqualPythonsGeneralFormatAndBothReadersAgree)
{
    std::mt19937 random(44);
    // The bounds stay inside the 32-bit limit of 2147483647, since the writer refuses larger
    // values. The fixed seed makes a failure repeatable with the same library.
    std::uniform_int_distribution<long> coordinate(-2000000000L, 2000000000L);
    MStlBase mesh;
    MStlGraph* first = mesh.GetGraphsFeature()->AddNewGraph();
    AddSegment(mesh, first, {3333, 0, 0, 1, -7, 123456789});
    mesh.GetGraphsFeature()->AddNewGraph(); // an empty graph is passed over
    MStlGraph* third = mesh.GetGraphsFeature()->AddNewGraph();
    for (int i = 0; i < 40; ++i)
        AddSegment(mesh, third,
                   {coordinate(random), coordinate(random), coordinate(random), coordinate(random),
                    coordinate(random), coordinate(random)});
    std::string const path = ScratchPath("lines.txt");
    ASSERT_TRUE(WriteCuboidLinesToFile(mesh, path));
    std::string const text = TrevTest::ReadBytes(path);
    // Numbers carry six significant digits: 123456789 / 10000 = 12345.6789 is written as 12345.7
    // and would read back as 123457000. The round trip therefore loses digits, and the segments
    // read are compared with Python's reading of the file, not with the source mesh.
    EXPECT_EQ(text.substr(0, text.find('\n')), "       [ 0.3333 ; 0 ; 0 ] : [ 0.0001 ; -0.0007 ; 12345.7 ]");

    // The same segments spread over several lines with other separator characters.
    std::string spread;
    // Each semicolon becomes a comma on a line of its own and each colon a minus sign, so a record
    // spans several lines. The reader must take records by their shape, not by line or by
    // particular separators.
    for (char c : text)
        spread += c == ';' ? std::string("\n,\n") : c == ':' ? std::string("-") : std::string(1, c);
    std::string const spreadPath = ScratchPath("spread.txt");
    TrevTest::WriteBytes(spreadPath, spread);
    VolumeStructure a, b;
    ASSERT_TRUE(ReadCuboidLinesFromFile(a, path));
    ASSERT_TRUE(ReadCuboidLinesFromFile(b, spreadPath));
    auto const segments = Segments(*a.m_unitShape.GetStl());
    // One segment from the first graph, none from the empty one and 40 from the third.
    ASSERT_EQ(segments.size(), 41u);
    EXPECT_EQ(Segments(*b.m_unitShape.GetStl()), segments);

    if (!HaveTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    // Python writes every coordinate with '%g' and reads both files with a regular expression.
    std::string values;
    // The values come from the source mesh, not from a read, so Python formats the same input as
    // the writer did.
    for (auto const& s : Segments(mesh))
        for (long v : s)
            values += std::to_string(v) + " ";
    std::string const valuesPath = ScratchPath("values.txt");
    TrevTest::WriteBytes(valuesPath, values);
    // The first argument holds the raw values and the second the file compared line by line; the
    // files from the third on are parsed. Rounding goes half away from zero: -0.0007 gives -7,
    // minus 0.5 is -7.5, and int() cuts that to -7.
    auto const python = RunPython(
        "import re, sys\n"
        "vals = [int(v) for v in open(sys.argv[1]).read().split()]\n"
        "lines = open(sys.argv[2]).read().splitlines()\n"
        "mine = []\n"
        "for i in range(0, len(vals), 6):\n"
        "    g = ['%g' % (v / 10000) for v in vals[i:i+6]]\n"
        "    mine.append('       [ %s ; %s ; %s ] : [ %s ; %s ; %s ]' % tuple(g))\n"
        "print('format', mine == lines)\n"
        "num = r'\\s*([-+0-9.eE]+)\\s*'\n"
        "rec = re.compile(r'\\S' + num + r'\\S' + num + r'\\S' + num + r'\\S\\s*\\S\\s*\\S' + num + r'\\S' + "
        "num + "
        "r'\\S' + num + r'\\S')\n"
        "for name in sys.argv[3:]:\n"
        "    text = open(name).read()\n"
        "    segs = [tuple(int(float(v) * 10000 + (0.5 if float(v) >= 0 else -0.5)) for v in m.groups())\n"
        "            for m in rec.finditer(text)]\n"
        "    print(' '.join(' '.join(str(c) for c in s) for s in segs))\n",
        "'" + valuesPath + "' '" + path + "' '" + path + "' '" + spreadPath + "'");
    ASSERT_EQ(python.status, 0) << python.output;
    std::string ours;
    for (auto const& s : segments)
        for (long v : s)
            ours += (ours.empty() ? "" : " ") + std::to_string(v);
    EXPECT_EQ(python.output, "format True\n" + ours + "\n" + ours + "\n");
}

TEST(CuboidLines, EqualPointsAddNoEdgeAndAMissingFileLeavesTheOrigin)
{
    std::string const path = ScratchPath("equal.txt");
    // Both ends of the first record are the same point, which is stored but gets no edge. The
    // second has an x where a number belongs; it adds neither point nor edge, and the read still
    // succeeds. Origin plus ( 1 ; 1 ; 1 ) makes 2 points.
    TrevTest::WriteBytes(path, "[ 1 ; 1 ; 1 ] : [ 1 ; 1 ; 1 ]\n[ 0.00003333 ; 2 ; x ] : [ 0 ; 0 ; 0 ]\n");
    VolumeStructure s;
    ASSERT_TRUE(ReadCuboidLinesFromFile(s, path));
    EXPECT_TRUE(Segments(*s.m_unitShape.GetStl()).empty());
    EXPECT_EQ(s.m_unitShape.GetStl()->GetProperties().GetNumPoints(), 2u);

    VolumeStructure missing;
    // Without a mesh to start from, the failing read has to create one, complete with origin point
    // and graph.
    missing.m_unitShape.SetStl(nullptr, false);
    EXPECT_FALSE(ReadCuboidLinesFromFile(missing, ScratchPath("absent.txt")));
    ASSERT_NE(missing.m_unitShape.GetStl(), nullptr);
    EXPECT_EQ(missing.m_unitShape.GetStl()->GetProperties().GetNumPoints(), 1u);
    EXPECT_EQ(missing.m_unitShape.GetStl()->GetGraphsFeature()->GetNumGraphs(true), 1u);
}

TEST(CuboidLines, CoordinatesOutsideThe32BitRangeAreRefusedInsteadOfWrapped)
{
    MStlBase mesh;
    // 3000000000 is above 2147483647, so this test needs a long of 64 bits.
    AddSegment(mesh, mesh.GetGraphsFeature()->AddNewGraph(), {0, 0, 0, 3000000000L, 0, 0});
    std::string const path = ScratchPath("far.txt");
    TrevTest::WriteBytes(path, "kept");
    EXPECT_FALSE(WriteCuboidLinesToFile(mesh, path));
    EXPECT_EQ(TrevTest::ReadBytes(path), "kept") << "the target keeps what it held";

    // 300000 * 10000 = 3000000000 is out of range. The first record has been added by then and
    // stays, so a false return does not mean an unchanged structure.
    TrevTest::WriteBytes(path, "[ 1 ; 0 ; 0 ] : [ 2 ; 0 ; 0 ]\n[ 0 ; 0 ; 0 ] : [ 300000 ; 0 ; 0 ]\n");
    VolumeStructure s;
    EXPECT_FALSE(ReadCuboidLinesFromFile(s, path));
    EXPECT_EQ(Segments(*s.m_unitShape.GetStl()), (std::vector<Segment>{{10000, 0, 0, 20000, 0, 0}}));

    EXPECT_FALSE(WriteCuboidLinesToFile(MStlBase(), ScratchPath("nofolder") + "/x/y.txt"));

    // The largest and the smallest 32-bit coordinates are still carried.
    MStlBase edge;
    // Both limits are inclusive. Just the write is checked, as six digits could not bring these
    // values back exactly.
    AddSegment(edge, edge.GetGraphsFeature()->AddNewGraph(), {-2147483648L, 0, 0, 2147483647L, 0, 0});
    EXPECT_TRUE(WriteCuboidLinesToFile(edge, ScratchPath("edge.txt")));
}

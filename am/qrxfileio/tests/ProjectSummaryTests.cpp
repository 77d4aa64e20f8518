/*
 * Checks the project summary code in both directions: a project database is reduced to counts and
 * lengths, written to XML and read back, and a summary is turned into a generated project of boxes
 * and slices. SlicedPart builds small databases and Summarise converts them, so the checks can
 * look at plain summary fields. Several results are measured a second time by python, xmllint or
 * admesh, working from scratch files that must be written before the tool runs. Coordinates in the
 * database are integers, 10000 to the millimetre, while part positions in a summary are in
 * millimetres.
 */
#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "am/qrxfileio/ProjectSummaryOperations.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/sliceprimitives/M2DSlicePrimitiveUtilities.h"
#include "testsupport/Admesh.h"
#include "testsupport/Scratch.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace TrevAM;
namespace S = TrevAM::Summary;

namespace
{

// Gives a second opinion by saving the program as check.py, running it with one argument and
// returning what it printed. Each call writes the same script path again, so calls must not
// overlap.
std::string Python(std::string const& program, std::string const& argument)
{
    std::string const path = TrevTest::ScratchPath("check.py");
    TrevTest::WriteBytes(path, program);
    TrevTest::CommandResult const run =
        TrevTest::RunTool(std::string(TrevTestPython3()) + " '" + path + "' '" + argument + "'");
    // A failed run is reported but does not stop the caller, which goes on to compare the output.
    // ASSERT_EQ cannot be used here because it returns without a value.
    EXPECT_EQ(run.status, 0) << run.output;
    return run.output;
}

/// A unique part with a one-slice stack holding the given contours (points in internal units).
struct SlicedPart
{
    using Points = std::vector<std::pair<std::int64_t, std::int64_t>>;
    // Puts all contours and two hatch vectors into the only slice, at height 1000. The bool of
    // each pair is passed to SetClosed and does not depend on whether the points return to their
    // start, so the two can disagree on purpose.
    explicit SlicedPart(std::vector<std::pair<Points, bool>> const& contours)
    {
        part = database.AddUniquePart();
        auto* stack = new M2DSliceStack();
        M2DSlice* slice = stack->AddSlicePosition(1000L);
        {
            // The inner scope ends the border update before the vectors update is taken below.
            auto border = slice->GetBorderUpdate();
            for (auto const& [points, closed] : contours)
            {
                M2DSliceContour* c = border->AddNewContour();
                for (auto const& [x, y] : points)
                    c->AppendPoint(x, y);
                c->SetClosed(closed);
                c->SetOuter(true);
            }
        }
        {
            auto vectors = slice->GetVectorsUpdate();
            M2DSliceVectorBlock* block = vectors->AddNewBlock();
            block->SetTypeInfo(M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching));
            // Lengths are easy to check by hand: 30000 by 40000 gives 50000, and the second vector
            // adds 10000, so the block totals 60000.
            block->push_back(M2DSliceVector(0, 0, 30000, 40000));
            block->push_back(M2DSliceVector(0, 0, 0, 10000));
        }
        // The stack was made with new and is not deleted by this struct, so the part has to take
        // it over here.
        part->SetSliceStack(stack, true);
    }
    // Declared before part, so the database exists when the constructor body adds the part, and is
    // destroyed after the part pointer is released.
    Database database;
    std::shared_ptr<UniquePart> part;
};

// A failed conversion is only recorded, and the summary is returned as it stands. Callers
// therefore assert the sizes of its lists before they index into them.
S::Database Summarise(Database const& database)
{
    S::Database summary;
    EXPECT_TRUE(S::SummaryCreator().Convert(database, summary));
    return summary;
}

} // namespace

// With no parts and no platforms the root element has a single child, the default part, which
// carries zero counts and one default slice.
TEST(ProjectSummary, AnEmptySummaryHoldsOnlyTheDefaults)
{
    std::string const path = TrevTest::ScratchPath("empty.xml");
    ASSERT_TRUE(S::Write(path, S::Database()));
    std::string const xml = TrevTest::ReadBytes(path);
    // The elements are matched as one unbroken string, so this also fixes their order and the
    // absence of white space between them.
    EXPECT_NE(xml.find("<QRXSummary><UniquePartDefault><Mesh><NumTriangles>0</NumTriangles><NumVertices>0"
                       "</NumVertices></Mesh><SliceStack><SliceDefault><SliceHeight>0</SliceHeight>"),
              std::string::npos)
        << xml;
    EXPECT_EQ(xml.find("xmlns"), std::string::npos) << xml;
    TrevTest::CommandResult const lint = TrevTest::RunTool("xmllint --noout '" + path + "'");
    EXPECT_EQ(lint.status, 0) << lint.output;
    // ElementTree puts a namespace in front of the tag name, so the bare QRXSummary also shows
    // that the root has none.
    EXPECT_EQ(Python("import sys, xml.etree.ElementTree as ET\n"
                     "r = ET.parse(sys.argv[1]).getroot()\n"
                     "print(r.tag, [c.tag for c in r], len(r.findall('.//SliceDefault')))\n",
                     path),
              "QRXSummary ['UniquePartDefault'] 1\n");
}

// Covers how points are counted and how lengths are summed. A last point that repeats the first is
// not counted, and the length runs round the whole ring, including the way back to the start, even
// for an open contour.
TEST(ProjectSummary, ContourCountsAndLengths)
{
    // A closed ring that repeats its first point, an open chain, and a 10 mm square.
    SlicedPart sliced({{{{0, 0}, {30000, 0}, {0, 40000}, {0, 0}}, true},
                       {{{0, 0}, {30000, 0}, {30000, 40000}}, false},
                       {{}, true},
                       {{{0, 0}, {30000, 0}, {0, 0}}, true}});
    {
        // The square is added after construction and so becomes the fifth contour, index 4, behind
        // the four given above.
        auto border = sliced.part->GetSliceStack()->GetSlice(0UL)->GetBorderUpdate();
        M2DSliceUtilities::CreateRectangle(*border->AddNewContour(), 0, 0, 100000, 100000);
    }
    S::Database const summary = Summarise(sliced.database);
    ASSERT_EQ(summary.uniqueParts.size(), 1u);
    ASSERT_EQ(summary.uniqueParts[0].sliceStack.slices.size(), 1u);
    S::Slice const& slice = summary.uniqueParts[0].sliceStack.slices[0];
    EXPECT_EQ(slice.height, 1000);
    ASSERT_EQ(slice.numContours, 5u);
    ASSERT_EQ(slice.contours.size(), 5u);
    // Four points were given, but the last equals the first. The sides are 30000, 50000 and 40000,
    // together 120000.
    EXPECT_EQ(slice.contours[0].numPoints, 3u);
    EXPECT_DOUBLE_EQ(slice.contours[0].totalLength, 120000.0);
    EXPECT_TRUE(slice.contours[0].isClosed);
    // No point repeats, so all three count. The two drawn sides give 70000 and the way back from
    // (30000, 40000) to the origin adds 50000.
    EXPECT_EQ(slice.contours[1].numPoints, 3u);
    EXPECT_DOUBLE_EQ(slice.contours[1].totalLength, 120000.0); // back from the last point included
    EXPECT_FALSE(slice.contours[1].isClosed);
    // A contour without points still gets its entry, with zero points and zero length, so the
    // indices of the later contours do not shift.
    EXPECT_EQ(slice.contours[2].numPoints, 0u);
    EXPECT_EQ(slice.contours[2].totalLength, 0.0);
    EXPECT_EQ(slice.contours[3].numPoints, 2u) << "three points, the last repeating the first";
    // Out and back along the same line: 30000 twice.
    EXPECT_DOUBLE_EQ(slice.contours[3].totalLength, 60000.0);
    ASSERT_EQ(slice.numVectorBlocks, 1u);
    EXPECT_EQ(slice.vectorBlocks[0].numVectors, 2u);
    EXPECT_DOUBLE_EQ(slice.vectorBlocks[0].totalLength, 60000.0);
    EXPECT_EQ(slice.vectorBlocks[0].typeInfo.GetTypeID(), e2DSliceVectorTypeHatching);

    // The square, measured by python from its points.
    std::ostringstream points;
    M2DSliceContour const* square =
        sliced.part->GetSliceStack()->GetSlice(0UL)->GetBorder().GetFirstContour();
    // Four steps along the linked list pass the contours made by SlicedPart and end at the square.
    for (int i = 0; i < 4; ++i)
        square = square->GetNextContour();
    M2DSliceContourPoint const* p = square->GetFirstPoint();
    // The loop is bounded by the point count, not by a null pointer, so it needs no knowledge of
    // how the list ends.
    for (std::uint64_t i = 0; i < square->GetNumPoints(); ++i, p = p->next)
        points << p->x << ',' << p->y << ';';
    std::ostringstream ours;
    // Dividing by 10000 turns the length into millimetres. The line must match python's print
    // exactly, with one space and a newline.
    ours << slice.contours[4].numPoints << ' ' << slice.contours[4].totalLength / 10000.0 << '\n';
    // The script follows the same rules in its own code: a repeated last point is left out of the
    // count, and the modulo adds the side from the last point back to the first. If that point
    // repeats, the extra side has length zero.
    EXPECT_EQ(
        Python("import sys, math\n"
               "p = [tuple(map(int, s.split(','))) for s in sys.argv[1].split(';') if s]\n"
               "n = len(p) - (1 if len(p) > 2 and p[-1] == p[0] else 0)\n"
               "print(n, '%g' % (sum(math.dist(p[i], p[(i + 1) % len(p)]) for i in range(len(p))) / 1e4))\n",
               points.str()),
        ours.str());
    // Fixes the actual values as well, since the comparison above would also pass if both sides
    // were wrong in the same way.
    EXPECT_EQ(ours.str(), "4 40\n");
}

// Instances point at parts in the database, while the summary names them by position in its part
// list. The order of instances and repeated parts must both survive.
TEST(ProjectSummary, PlatformsListTheirInstancesAsPartIndices)
{
    Database database;
    // The meshes are local variables, so they are passed with false and the database must not
    // delete them.
    MStlBase meshA, meshB;
    auto a = database.AddUniquePart(&meshA, false);
    auto b = database.AddUniquePart(&meshB, false);
    auto platform = database.AddPlatform();
    // Part a was added first and has index 0, b has index 1. Placing b, a, b must therefore give
    // 1, 0, 1, which differs from the order of the parts.
    platform->AddPartInstance(b);
    platform->AddPartInstance(a);
    platform->AddPartInstance(b);
    database.AddPlatform();
    S::Database const summary = Summarise(database);
    ASSERT_EQ(summary.GetNumPlatforms(), 2u);
    ASSERT_EQ(summary.platforms[0].parts.size(), 3u);
    EXPECT_EQ(summary.platforms[0].parts[0].partIndex, 1u);
    EXPECT_EQ(summary.platforms[0].parts[1].partIndex, 0u);
    EXPECT_EQ(summary.platforms[0].parts[2].partIndex, 1u);
    // A platform without instances is kept as an empty entry and not dropped.
    EXPECT_TRUE(summary.platforms[1].parts.empty());
}

// Sends a summary through a file and back, then has python read the same file, so that a mistake
// shared by Write and Read would still show.
TEST(ProjectSummary, WrittenSummariesReadBackEqual)
{
    SlicedPart sliced({{{{0, 0}, {30000, 0}, {0, 40000}}, true}});
    sliced.database.AddPlatform()->AddPartInstance(sliced.part);
    S::Database const summary = Summarise(sliced.database);
    std::string const path = TrevTest::ScratchPath("summary.xml");
    ASSERT_TRUE(S::Write(path, summary));
    S::Database read;
    ASSERT_TRUE(S::Read(path, read));
    EXPECT_TRUE(S::SummaryCompare().AreEqual(summary, read));
    ASSERT_EQ(read.uniqueParts.size(), 1u);
    // Compared with ==, so the length written as text must come back as the very same double,
    // whatever tolerance the comparison above allows.
    EXPECT_EQ(read.uniqueParts[0].sliceStack.slices[0].contours[0].totalLength,
              summary.uniqueParts[0].sliceStack.slices[0].contours[0].totalLength);
    EXPECT_TRUE(read.uniqueParts[0].sliceStack.slices[0].contours[0].isClosed);
    ASSERT_EQ(read.platforms.size(), 1u);
    EXPECT_EQ(read.platforms[0].parts.size(), 1u);

    TrevTest::CommandResult const lint = TrevTest::RunTool("xmllint --noout '" + path + "'");
    EXPECT_EQ(lint.status, 0) << lint.output;
    // The contour does not repeat its first point: 30000, 50000 and the closing 40000 make 120000.
    // PartIndex is read as an attribute of Part, the other values as child elements.
    EXPECT_EQ(Python("import sys, xml.etree.ElementTree as ET\n"
                     "r = ET.parse(sys.argv[1]).getroot()\n"
                     "c = r.find('UniquePart/SliceStack/Slice/Contour')\n"
                     "print(c.findtext('NumContourPoints'), float(c.findtext('TotalLengthContour')),"
                     " c.findtext('ContourIsClosed'), r.find('Platform/Part').get('PartIndex'))\n",
                     path),
              "3 120000.0 true 0\n");
}

// A file that is absent or cut off must be refused, while a well-formed file with surprises in it
// is still read.
TEST(ProjectSummary, BrokenFilesFailToRead)
{
    S::Database read;
    EXPECT_FALSE(S::Read(TrevTest::ScratchPath("absent.xml"), read));
    std::string const path = TrevTest::ScratchPath("broken.xml");
    TrevTest::WriteBytes(path, "<QRXSummary><UniquePart><Mesh><NumTriangles>5</NumTriangles>");
    EXPECT_FALSE(S::Read(path, read));
    // Unknown elements are skipped; empty values leave the field alone.
    TrevTest::WriteBytes(path, "<QRXSummary><UniquePart><Odd><NumTriangles>9</NumTriangles></Odd><Mesh>"
                               "<NumTriangles></NumTriangles><NumVertices>7</NumVertices></Mesh></UniquePart>"
                               "</QRXSummary>");
    // A fresh summary is used because the one above has already been through two failed reads.
    S::Database tolerant;
    ASSERT_TRUE(S::Read(path, tolerant));
    ASSERT_EQ(tolerant.uniqueParts.size(), 1u);
    EXPECT_EQ(tolerant.uniqueParts[0].mesh.numTriangles, 0u);
    EXPECT_EQ(tolerant.uniqueParts[0].mesh.numVertices, 7u);
}

// Each part starts from equal summaries and changes one thing, to show which differences count and
// which switch of the context hides them.
TEST(SummaryCompare, SwitchesAndTolerances)
{
    // Builds one part with 12 triangles, one slice and one vector block, so two results differ in
    // the block length alone.
    auto withBlockLength = [](double length) {
        S::Database d;
        d.SetNumUniqueParts(1);
        d.uniqueParts[0].mesh.numTriangles = 12;
        d.uniqueParts[0].sliceStack.SetNumSlices(1);
        d.uniqueParts[0].sliceStack.slices[0].vectorBlocks.resize(1);
        d.uniqueParts[0].sliceStack.slices[0].vectorBlocks[0].totalLength = length;
        return d;
    };
    S::Database const base = withBlockLength(1000.0);
    struct Case
    {
        double otherLength;
        double tolerance;
        bool equal;
    };
    // The tolerance is a share of the length: 0.01 of 1000 allows a difference of 10, the limit
    // itself included, so 990 and 1010 pass and 1010.5 does not. For 990 the share cannot be taken
    // from the other length, which would allow only 9.9. Comparisons with NaN are false, so the
    // check has to be phrased such that a false result means unequal.
    for (Case const c : {Case{1000.0, 0.0, true}, Case{1000.0001, 0.0, false}, Case{1010.0, 0.01, true},
                         Case{990.0, 0.01, true}, Case{1010.5, 0.01, false}, Case{NAN, 0.01, false}})
    {
        S::SummaryCompareContext context;
        context.vectorBlocks.tolerance = c.tolerance;
        EXPECT_EQ(S::SummaryCompare(context).AreEqual(base, withBlockLength(c.otherLength)), c.equal)
            << c.otherLength << " at " << c.tolerance;
    }
    S::SummaryCompareContext noLengths;
    noLengths.vectorBlocks.compareLengths = false;
    EXPECT_TRUE(S::SummaryCompare(noLengths).AreEqual(base, withBlockLength(5.0)));

    // Vertex counts are not compared; triangle counts are unless meshes are off.
    S::Database other = base;
    // This change stays in place for the checks that follow, where the triangle count is what
    // makes the difference.
    other.uniqueParts[0].mesh.numVertices = 99;
    EXPECT_TRUE(S::SummaryCompare().AreEqual(base, other));
    other.uniqueParts[0].mesh.numTriangles = 13;
    EXPECT_FALSE(S::SummaryCompare().AreEqual(base, other));
    S::SummaryCompareContext noMeshes;
    noMeshes.meshes.compare = false;
    EXPECT_TRUE(S::SummaryCompare(noMeshes).AreEqual(base, other));

    // Contours compare by their point count, length and flags.
    S::Database ring = base;
    ring.uniqueParts[0].sliceStack.slices[0].numContours = 1;
    ring.uniqueParts[0].sliceStack.slices[0].contours.resize(1);
    ring.uniqueParts[0].sliceStack.slices[0].contours[0].numPoints = 4;
    ring.uniqueParts[0].sliceStack.slices[0].contours[0].totalLength = 40.0;
    S::Database moreCorners = ring;
    moreCorners.uniqueParts[0].sliceStack.slices[0].contours[0].numPoints = 5;
    S::Database open = ring;
    // This copy differs from ring in the closed flag alone, set here while ring keeps the default.
    open.uniqueParts[0].sliceStack.slices[0].contours[0].isClosed = true;
    EXPECT_TRUE(S::SummaryCompare().AreEqual(ring, ring));
    EXPECT_FALSE(S::SummaryCompare().AreEqual(ring, moreCorners));
    EXPECT_FALSE(S::SummaryCompare().AreEqual(ring, open));

    // Slices off: different stacks are equal even with slice stacks on.
    S::Database more = base;
    // The base has one slice, so three slices already differ by their number.
    more.uniqueParts[0].sliceStack.SetNumSlices(3);
    EXPECT_FALSE(S::SummaryCompare().AreEqual(base, more));
    S::SummaryCompareContext noSlices;
    noSlices.slices.compare = false;
    EXPECT_TRUE(S::SummaryCompare(noSlices).AreEqual(base, more));
    // The comparison can also be called on two slice stacks directly, and the slice switch counts
    // there too.
    EXPECT_TRUE(
        S::SummaryCompare(noSlices).AreEqual(base.uniqueParts[0].sliceStack, more.uniqueParts[0].sliceStack));
    EXPECT_FALSE(
        S::SummaryCompare().AreEqual(base.uniqueParts[0].sliceStack, more.uniqueParts[0].sliceStack));

    // Platforms: part counts; the switch turns the test off for databases only.
    S::Database placed = base;
    placed.platforms.resize(1);
    placed.platforms[0].parts.emplace_back(0);
    EXPECT_FALSE(S::SummaryCompare().AreEqual(base, placed));
    S::SummaryCompareContext noPlatforms;
    noPlatforms.platforms.compare = false;
    EXPECT_TRUE(S::SummaryCompare(noPlatforms).AreEqual(base, placed));
    // Called directly, AreEqualPlatforms still compares although the switch is off: one platform
    // against none is unequal.
    EXPECT_FALSE(S::SummaryCompare(noPlatforms).AreEqualPlatforms(base, placed));
}

// Generates a project from counts alone and checks it twice: admesh measures the boxes, and a new
// summary of the result is compared with the one it came from.
TEST(DataCreator, BoxesSitTwentyMillimetresApart)
{
    S::Database summary;
    // The default part is filled in before SetNumUniqueParts, because the new parts take their
    // triangle and slice counts from it.
    summary.defaultUniquePart.mesh.numTriangles = 12;
    summary.defaultUniquePart.sliceStack.SetNumSlices(2);
    summary.SetNumUniqueParts(3);
    summary.platforms.resize(1);
    // Part 2 is placed twice, so the platform has four instances of only three parts.
    for (std::uint64_t i : {0, 1, 2, 2})
        summary.platforms[0].parts.emplace_back(i);
    Database database;
    ASSERT_TRUE(S::DataCreator().Convert(summary, database));
    ASSERT_EQ(database.m_uniqueParts.size(), 3u);
    ASSERT_EQ(database.m_platforms.size(), 1u);
    EXPECT_EQ(database.m_platforms[0]->GetNumPartInstances(), 4u);
    EXPECT_EQ(database.m_platforms[0]->GetPartInstanceList()[3]->GetUniquePart(), database.m_uniqueParts[2]);

    for (std::size_t i = 0; i < 3; ++i)
    {
        std::string const path = TrevTest::ScratchPath("box" + std::to_string(i) + ".stl");
        ASSERT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::WriteStlMM(
            database.m_uniqueParts[i]->GetStl(), path));
        std::string report;
        ASSERT_EQ(TrevTest::RunAdmesh(path, &report), 0) << report;
        TrevTest::AdmeshReport const r = TrevTest::ParseAdmeshReport(report);
        ASSERT_TRUE(r.hasExtents) << report;
        EXPECT_EQ(r.facets, 12);
        // The box is centred on the part's position and 10 mm wide.
        EXPECT_NEAR((r.min[0] + r.max[0]) / 2, 20.0 * static_cast<double>(i), 1e-4);
        EXPECT_NEAR(r.max[0] - r.min[0], 10.0, 1e-4);
        EXPECT_NEAR(r.max[2] - r.min[2], 10.0, 1e-4);
    }

    // Summarised again, the generated data equal their summary when slice heights are ignored.
    S::Database const again = Summarise(database);
    S::SummaryCompareContext noHeights;
    // The requested slices keep their default height, while the generated ones are spread through
    // the box: the second of two lies at 50000, half of 10 mm.
    noHeights.slices.compareHeights = false;
    noHeights.contours.compare = false;
    EXPECT_TRUE(S::SummaryCompare(noHeights).AreEqualPlatforms(summary, again));
    EXPECT_EQ(again.uniqueParts[1].sliceStack.slices.size(), 2u);
    EXPECT_EQ(again.uniqueParts[1].sliceStack.slices[1].height, 50000);
    S::Database expected = summary;
    // The generator draws one border contour in each slice that the request did not count, so the
    // expected count is raised to 1 first.
    for (S::UniquePart& part : expected.uniqueParts)
        for (S::Slice& slice : part.sliceStack.slices)
            slice.numContours = 1;
    EXPECT_TRUE(S::SummaryCompare(noHeights).AreEqual(expected, again));
}

// Zero triangles and zero slices still produce a part, but its mesh and stack pointers are null,
// so users of generated parts must check them.
TEST(DataCreator, EmptyMeshesAndStacksGiveNone)
{
    S::Database summary;
    summary.SetNumUniqueParts(1);
    Database database;
    ASSERT_TRUE(S::DataCreator().Convert(summary, database));
    ASSERT_EQ(database.m_uniqueParts.size(), 1u);
    EXPECT_EQ(database.m_uniqueParts[0]->GetStl(), nullptr);
    EXPECT_EQ(database.m_uniqueParts[0]->GetSliceStack(), nullptr);
}

// Calls CreateSlice directly to look at the hatch geometry. Four blocks are requested so that the
// cycle of three vector types is seen to start again.
TEST(DataCreator, HatchBlocksTurnAboutTheFirstCorner)
{
    S::UniquePart part;
    // Positions are in millimetres: 5.0 and 2.0 become 50000 and 20000 in the slice.
    part.position[0] = 5.0;
    part.position[1] = 2.0;
    S::Slice slice;
    slice.numVectorBlocks = 4;
    slice.vectorsPerBlock = 3;
    M2DSlice target;
    ASSERT_TRUE(S::CreateSlice(target, slice, part));
    ASSERT_EQ(target.GetBorder().GetNumContours(), 1u);
    EXPECT_EQ(target.GetBorder().GetFirstContour()->GetTypeInfo().GetTypeID(), e2DSliceVectorTypeBorder);
    ASSERT_EQ(target.GetVectors().GetNumBlocks(), 4u);
    e2DSliceVectorType const types[4] = {e2DSliceVectorTypeHatching, e2DSliceVectorTypeHatchingDown,
                                         e2DSliceVectorTypeHatchingUp, e2DSliceVectorTypeHatching};
    int i = 0;
    for (M2DSliceVectorBlock const* b = target.GetVectors().GetFirstBlock(); b != nullptr; b = b->next, ++i)
    {
        EXPECT_EQ(b->GetTypeInfo().GetTypeID(), types[i]);
        ASSERT_EQ(b->size(), 3u);
        // The first vector starts at the corner (50000, 20000) and runs 10 mm, turned by i * 45 degrees
        // (clockwise, the rotation's own sense) from the first block's upright vectors.
        M2DSliceVector const& v = (*b)[0];
        EXPECT_NEAR(static_cast<double>(v.x1), 50000, 1) << i;
        EXPECT_NEAR(static_cast<double>(v.y1), 20000, 1) << i;
        // Both ends are rounded to whole units, so the length gets a wider margin than a single
        // coordinate.
        EXPECT_NEAR(std::hypot(static_cast<double>(v.x2 - v.x1), static_cast<double>(v.y2 - v.y1)), 100000,
                    2);
        double const angle = std::atan2(static_cast<double>(v.y2 - v.y1), static_cast<double>(v.x2 - v.x1));
        // The angles are 90, 45, 0 and -45 degrees. Block 2 therefore runs level from (50000,
        // 20000) to about (150000, 20000). One unit of rounding over 100000 turns a vector by less
        // than 0.001 degrees, well within the margin.
        EXPECT_NEAR(angle * 180.0 / M_PI, 90.0 - 45.0 * i, 0.01) << i;
    }
}

// A refused summary must add nothing, not even the parts that were valid, so the checks have to
// come before the first change to the database.
TEST(DataCreator, RefusedSummariesLeaveTheDatabaseAlone)
{
    struct Case
    {
        char const* what;
        void (*spoil)(S::Database&);
    };
    // Each entry breaks one value. Index 3 is out of range even if the part already held is
    // counted, as 1 + 2 parts have indices 0 to 2. A position of 300000 mm is 3000000000 units,
    // above the 32-bit limit of 2147483647.
    Case const cases[] = {
        {"part index past the parts", [](S::Database& s) { s.platforms[0].parts.emplace_back(3); }},
        {"too many hatch blocks",
         [](S::Database& s) { s.uniqueParts[0].sliceStack.slices[0].numVectorBlocks = 10001; }},
        {"position beyond 32 bits", [](S::Database& s) { s.uniqueParts[1].position[0] = 300000.0; }},
        {"size not finite", [](S::Database& s) { s.uniqueParts[1].size[2] = INFINITY; }},
    };
    for (Case const& c : cases)
    {
        S::Database summary;
        summary.defaultUniquePart.mesh.numTriangles = 12;
        summary.defaultUniquePart.sliceStack.SetNumSlices(1);
        summary.SetNumUniqueParts(2);
        summary.platforms.resize(1);
        summary.platforms[0].parts.emplace_back(1);
        Database database;
        MStlBase kept;
        database.AddUniquePart(&kept, false);
        {
            // The unspoiled summary converts, which proves that the later refusal comes from the
            // spoiled value. A separate database takes the result so that the one under test stays
            // untouched.
            S::Database fine = summary;
            Database scratch;
            EXPECT_TRUE(S::DataCreator().Convert(fine, scratch)) << c.what;
        }
        c.spoil(summary);
        EXPECT_FALSE(S::DataCreator().Convert(summary, database)) << c.what;
        EXPECT_EQ(database.m_uniqueParts.size(), 1u) << c.what;
        EXPECT_TRUE(database.m_platforms.empty()) << c.what;
    }
    // An index naming a part the database held before is fine.
    S::Database summary;
    // This summary brings no parts of its own, so index 0 can only mean the part that is already
    // there.
    summary.platforms.resize(1);
    summary.platforms[0].parts.emplace_back(0);
    Database database;
    MStlBase kept;
    auto const before = database.AddUniquePart(&kept, false);
    ASSERT_TRUE(S::DataCreator().Convert(summary, database));
    EXPECT_EQ(database.m_platforms[0]->GetPartInstanceList()[0]->GetUniquePart(), before);
}

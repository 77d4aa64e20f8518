// Slice stacks of the build database through 3MF packages: inline, binary and split, checked by
// reading back, by python3 and against lib3mf.

#include "NullSaxWriter.h"
#include "ThreeMFTestSupport.h"
#include "am/qrxfileio/ModelFileAMPlatform.h"
#include "am/qrxfileio/SliceStackDefault.h"

#include <limits>
#include <sstream>

using namespace ThreeMFQrxTest;

namespace
{

// Sends slice stacks through 3MF packages in their inline, binary and split forms and compares
// heights, points and closed flags with what was put in. Most tests write with WriteLayers,
// inspect the package with a python script, then read it into a ReadBack and take its one stack
// with OnlyStack. Others start from packages made by python or lib3mf, so the reader also meets
// data that this writer did not produce. The last few reach the slice-stack resource directly, or
// test the edges: coordinate limits and a stack of one slice. Stacks returned by OnlyStack belong
// to the ReadBack's database, which must outlive them.
struct ReadBack
{
    // Stays false until Read has run, so an unused ReadBack counts as a failed read.
    bool ok = false;
    TrevAM::Database database;
    std::vector<std::string> errors;
};

// The messages are copied because the reader lives only inside this function. They are appended,
// not replaced, so each ReadBack should serve a single read.
void Read(std::string const& path, ReadBack& back)
{
    TrevAM::FileIO::Reader3MF reader;
    back.ok = reader.Read(path, back.database);
    for (auto const& message : reader.GetErrors())
        back.errors.push_back(message.text);
}

// Hands the stack to a local database that is gone on return, so callers must not use the stack
// afterwards; only the file remains. The write is checked with EXPECT because gtest's ASSERT
// macros need a function returning void, and the path is therefore returned even after a failed
// write.
std::string WriteLayers(char const* name, M2DSliceStack* stack,
                        Format_3MF::PackageWriteOptions const& options = {})
{
    TrevAM::Database database;
    AddLayers(database, stack);
    std::string const path = TrevTest::ScratchPath(name);
    EXPECT_TRUE(TrevAM::FileIO::Write3MF(path, database, options));
    return path;
}

// A wrong number of parts is recorded as a failure but does not end the test. Callers have to
// check for null, which is what an empty database gives.
M2DSliceStack const* OnlyStack(TrevAM::Database& database)
{
    auto parts = Parts(database);
    EXPECT_EQ(parts.size(), 1u);
    return parts.empty() ? nullptr : parts[0]->GetSliceStack();
}

} // namespace

TEST(ThreeMFSliceStack, InlineSlicesRoundTripWithClosedAndOpenContours)
{
    // The flag adds an open line of three points beside the square in each slice.
    std::string const path = WriteLayers("slices-inline.3mf", MakeStack(3, true));
    // Seven vertices are four of the square and three of the line. The square starts at vertex 0
    // and its last segment returns there, which is how the package marks it as closed. The line
    // starts at vertex 4 and ends at 6 without returning.
    auto const xml = RunPython(R"(
import sys, zipfile, xml.etree.ElementTree as ET
S = '{http://schemas.microsoft.com/3dmanufacturing/slice/2015/07}'
root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('3D/3dmodel.model'))
assert 's' in root.get('requiredextensions').split(), root.get('requiredextensions')
stack = root.find('.//' + S + 'slicestack')
assert stack.get('zbottom') == '0.0000', stack.get('zbottom')
slices = stack.findall(S + 'slice')
assert [s.get('ztop') for s in slices] == ['0.2000', '0.4000', '0.6000']
for s in slices:
    assert len(s.find(S + 'vertices')) == 7
    square, line = s.findall(S + 'polygon')
    assert square.get('startv') == '0' and [g.get('v2') for g in square] == ['1', '2', '3', '0']
    assert line.get('startv') == '4' and [g.get('v2') for g in line] == ['5', '6']
)",
                               path);
    EXPECT_EQ(xml.status, 0) << xml.output;

    ReadBack back;
    Read(path, back);
    ASSERT_TRUE(back.ok) << (back.errors.empty() ? "" : back.errors.front());
    M2DSliceStack const* stack = OnlyStack(back.database);
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->GetNumSlices(), 3u);
    for (unsigned long i = 0; i < 3; ++i)
    {
        M2DSlice const& slice = *stack->GetSlice(i);
        EXPECT_EQ(slice.GetZArea().zTop, 2000 * std::int64_t(i + 1));
        // In the XML a slice has only its ztop, so the reader takes the bottom from the slice
        // below: slice 1 spans 2000 to 4000, that is 0.2 to 0.4 mm. Slice 0 starts at the stack's
        // zbottom of 0.
        EXPECT_EQ(slice.GetZArea().zBottom, 2000 * std::int64_t(i));
        auto const contours = Contours(slice);
        ASSERT_EQ(contours.size(), 2u);
        std::int64_t const x = 10000 * i;
        // Four points, not five: the segment back to the first vertex becomes the closed flag and
        // does not repeat the point.
        EXPECT_EQ(contours[0].first, (Points{{x, 0}, {x + 100000, 0}, {x + 100000, 100000}, {x, 100000}}));
        EXPECT_TRUE(contours[0].second) << "the closing segment makes a closed contour";
        EXPECT_EQ(contours[1].first, (Points{{200000, 0}, {250000, 0}, {200000, 50000}}));
        EXPECT_FALSE(contours[1].second);
    }
}

TEST(ThreeMFSliceStack, BinaryPointsRoundTrip)
{
    Format_3MF::PackageWriteOptions options;
    options.unofficial.binaryMesh = true;
    std::string const path = WriteLayers("slices-binary.3mf", MakeStack(3), options);
    // Splitting at binpos and taking piece 2 gives the offset of the second slice. Its four points
    // are eight little-endian floats in millimetres, and the 1 mm shift of slice 1 turns x 0 and
    // 10 into 1 and 11.
    auto const xml = RunPython(R"(
import sys, zipfile, struct
z = zipfile.ZipFile(sys.argv[1])
model = z.read('3D/3dmodel.model').decode()
assert 'vertices>' not in model.split('slicestack')[1], 'no vertices in a binary stack'
assert 'bincount="4"' in model
data = z.read('3D/3dmodel.model.bin')
pos = int(model.split('binpos="')[2].split('"')[0])
assert struct.unpack_from('<8f', data, pos) == (1, 0, 11, 0, 11, 10, 1, 10), struct.unpack_from('<8f', data, pos)
)",
                               path);
    EXPECT_EQ(xml.status, 0) << xml.output;
    ReadBack back;
    Read(path, back);
    ASSERT_TRUE(back.ok) << (back.errors.empty() ? "" : back.errors.front());
    M2DSliceStack const* stack = OnlyStack(back.database);
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->GetNumSlices(), 3u);
    auto const contours = Contours(*stack->GetSlice(1));
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_EQ(contours[0].first, (Points{{10000, 0}, {110000, 0}, {110000, 100000}, {10000, 100000}}));
    // Each slice's points come from its own place in the binary part.
    for (unsigned long i : {0ul, 2ul})
    {
        auto const other = Contours(*stack->GetSlice(i));
        ASSERT_EQ(other.size(), 1u);
        std::int64_t const x = 10000 * static_cast<std::int64_t>(i);
        EXPECT_EQ(other[0].first, (Points{{x, 0}, {x + 100000, 0}, {x + 100000, 100000}, {x, 100000}})) << i;
    }

    // Binary points are millimetres whatever the part's unit; heights follow the unit.
    std::string const inch = TrevTest::ScratchPath("slices-binary-inch.3mf");
    // Only the unit attribute changes; the heights in the XML and the floats in the binary part
    // keep their numbers, so any difference after reading comes from the unit alone.
    auto const edit = RunPython(R"(
import sys, zipfile
src = zipfile.ZipFile(sys.argv[1])
with zipfile.ZipFile(sys.argv[2], 'w') as out:
    for n in src.namelist():
        data = src.read(n)
        if n == '3D/3dmodel.model':
            data = data.replace(b'unit="millimeter"', b'unit="inch"')
        out.writestr(n, data)
)",
                                path + " " + inch);
    ASSERT_EQ(edit.status, 0) << edit.output;
    ReadBack inches;
    Read(inch, inches);
    ASSERT_TRUE(inches.ok) << (inches.errors.empty() ? "" : inches.errors.front());
    M2DSliceStack const* scaled = OnlyStack(inches.database);
    ASSERT_NE(scaled, nullptr);
    // Slice 1 ends at 0.4 of the part's unit: 0.4 x 25.4 = 10.16 mm, or 101600 database units.
    EXPECT_EQ(scaled->GetSlice(1)->GetZArea().zTop, 101600) << "0.4 inch";
    // Compared with the points of the millimetre package, which must come back unscaled.
    EXPECT_EQ(Contours(*scaled->GetSlice(1))[0].first, contours[0].first);
}

TEST(ThreeMFSliceStack, SplitStacksGoToRelatedPartsAndJoinAgain)
{
    Format_3MF::PackageWriteOptions options;
    options.sliceStacks.split = true;
    std::string const path = WriteLayers("slices-split.3mf", MakeStack(25), options);
    // The 25 slices go out in groups of 10, 10 and 5. Each reference carries the top of its
    // group's last slice: 10 x 0.2 = 2, 20 x 0.2 = 4 and 25 x 0.2 = 5 mm. The leading slash of
    // slicepath is removed because names inside the zip have none.
    auto const xml = RunPython(R"(
import sys, zipfile, xml.etree.ElementTree as ET
S = '{http://schemas.microsoft.com/3dmanufacturing/slice/2015/07}'
z = zipfile.ZipFile(sys.argv[1])
root = ET.fromstring(z.read('3D/3dmodel.model'))
refs = root.findall('.//' + S + 'sliceref')
assert [r.get('ztop') for r in refs] == ['2.0000', '4.0000', '5.0000'], [r.get('ztop') for r in refs]
counts = []
for r in refs:
    part = ET.fromstring(z.read(r.get('slicepath').lstrip('/')))
    stacks = part.findall('.//' + S + 'slicestack')
    assert [s.get('id') for s in stacks] == [r.get('slicestackid')]
    counts.append(len(stacks[0].findall(S + 'slice')))
assert counts == [10, 10, 5], counts
)",
                               path);
    EXPECT_EQ(xml.status, 0) << xml.output;
    ReadBack back;
    Read(path, back);
    ASSERT_TRUE(back.ok) << (back.errors.empty() ? "" : back.errors.front());
    M2DSliceStack const* stack = OnlyStack(back.database);
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->GetNumSlices(), 25u);
    // The first x of slice i is 10000 x i and so differs for every slice; a group joined in the
    // wrong order or read twice would show.
    for (unsigned long i = 0; i < 25; ++i)
        EXPECT_EQ(Contours(*stack->GetSlice(i))[0].first[0].first, 10000 * std::int64_t(i)) << i;
}

TEST(ThreeMFSliceStack, WritesThatMustFail)
{
    struct Row
    {
        char const* what;
        M2DSliceStack* stack;
    };
    auto* far = MakeStack(1);
    // 3000000000 is above 2147483647, the largest signed 32-bit value. The square that the slice
    // already has is in range, so this one point must be enough to refuse the write.
    AddContour(*far->GetSlice(0), {{0, 0}, {3000000000LL, 0}, {0, 10}}, true);
    // Both stacks are made before the first round, and each is then given to that round's own
    // database.
    for (Row const row : {Row{"no slices", new M2DSliceStack()}, Row{"beyond 32 bits", far}})
    {
        TrevAM::Database database;
        AddLayers(database, row.stack);
        std::string const path = TrevTest::ScratchPath("slices-fail.3mf");
        // The rows share one path, so a leftover must be removed before each write for the check
        // below to mean anything.
        std::remove(path.c_str());
        EXPECT_FALSE(TrevAM::FileIO::Write3MF(path, database, {})) << row.what;
        EXPECT_FALSE(TrevTest::RunTool("test -e '" + path + "'").status == 0) << row.what;
    }
}

TEST(ThreeMFSliceStack, ShapelyAreasOfRoundTrippedSlicesEqualTheOriginals)
{
    std::string const path = WriteLayers("slices-areas.3mf", MakeStack(4));
    ReadBack back;
    Read(path, back);
    ASSERT_TRUE(back.ok);
    M2DSliceStack const* stack = OnlyStack(back.database);
    ASSERT_NE(stack, nullptr);
    std::ostringstream rings;
    // Each ring becomes one line: the slice's index, then x and y pairs in database units. The
    // script drops the index and divides by 10000 to get millimetres.
    for (unsigned long i = 0; i < stack->GetNumSlices(); ++i)
        for (auto const& [points, closed] : Contours(*stack->GetSlice(i)))
        {
            rings << i;
            for (auto const& [x, y] : points)
                rings << ' ' << x << ' ' << y;
            rings << '\n';
        }
    std::string const file = TrevTest::ScratchPath("rings.txt");
    TrevTest::WriteBytes(file, rings.str());
    // Areas are computed twice, from the rings read back and from the package's own vertices and
    // segments, so the reader is measured against the file and the file against the known 10 x 10
    // = 100. A missing shapely ends the script with an error and so fails the test.
    auto const areas = RunPython(R"(
import sys, zipfile, xml.etree.ElementTree as ET
from shapely.geometry import Polygon
S = '{http://schemas.microsoft.com/3dmanufacturing/slice/2015/07}'
root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('3D/3dmodel.model'))
ours = []
for line in open(sys.argv[2]):
    v = list(map(int, line.split()))[1:]
    ours.append(Polygon([(v[k] / 1e4, v[k + 1] / 1e4) for k in range(0, len(v), 2)]).area)
written = []
for s in root.iter(S + 'slice'):
    vs = [(float(v.get('x')), float(v.get('y'))) for v in s.find(S + 'vertices')]
    for p in s.findall(S + 'polygon'):
        ring = [vs[int(p.get('startv'))]] + [vs[int(g.get('v2'))] for g in p]
        written.append(Polygon(ring).area)
# The originals: closed 10 mm squares.
assert written == [100.0] * 4, written
assert len(ours) == 4 and all(abs(a - b) < 1e-9 for a, b in zip(ours, written)), (ours, written)
)",
                                 path + " " + file);
    EXPECT_EQ(areas.status, 0) << areas.output;
}

TEST(ThreeMFSliceStack, Lib3mfReadsOurStacks)
{
    if (std::string(THREEMF_PEER).empty())
        GTEST_SKIP() << "lib3mf-peer is not built";
    std::string const path = WriteLayers("slices-peer.3mf", MakeStack(3));
    auto const run = Peer("slices '" + path + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("lowres"), std::string::npos) << run.output;
    // The peer reports four vertices and one polygon for each slice, but five polygon points,
    // because the return to the start is listed again. The second slice has to follow directly and
    // begin at x 1.0000, which shows the shift between the slices.
    EXPECT_NE(
        run.output.find(" 3\nslice 0.2000 4 1\npolygon 5 closed 0.0000 0.0000 10.0000 0.0000 10.0000 10.0000 "
                        "0.0000 10.0000 0.0000 0.0000\nslice 0.4000 4 1\npolygon 5 closed 1.0000 0.0000"),
        std::string::npos)
        << run.output;
}

// The first slice of a stack reaches down to the stack's bottom; a segment to a vertex the slice does
// not have adds no point.
TEST(ThreeMFSliceStack, TheBottomOfTheStackAndSegmentsToMissingVertices)
{
    std::string const path = TrevTest::ScratchPath("zbottom.3mf");
    auto const made = MakeSlice3mf("zbottom-and-stray-vertex", path);
    ASSERT_EQ(made.status, 0) << made.output;
    ReadBack back;
    Read(path, back);
    ASSERT_TRUE(back.ok) << (back.errors.empty() ? "" : back.errors.front());
    M2DSliceStack const* stack = OnlyStack(back.database);
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->GetNumSlices(), 2u);
    // The first bottom is the stack's own 1 mm, not 0, and each slice is 0.2 mm high: 10000 to
    // 12000, then 12000 to 14000.
    EXPECT_EQ(stack->GetSlice(0)->GetZArea().zBottom, 10000);
    EXPECT_EQ(stack->GetSlice(0)->GetZArea().zTop, 12000);
    EXPECT_EQ(stack->GetSlice(1)->GetZArea().zBottom, 12000);
    EXPECT_EQ(stack->GetSlice(1)->GetZArea().zTop, 14000);
    // Both slices must give these same three points, so the stray segment leaves no trace in the
    // outline; what tells the two apart is the closed flag.
    Points const triangle{{0, 0}, {100000, 0}, {100000, 100000}};
    auto const first = Contours(*stack->GetSlice(0));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].first, triangle);
    EXPECT_TRUE(first[0].second);
    auto const second = Contours(*stack->GetSlice(1));
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].first, triangle);
    EXPECT_FALSE(second[0].second) << "its last segment does not return to the start";
}

TEST(ThreeMFSliceStack, StacksLib3mfWritesReadAsClosedContours)
{
    if (std::string(THREEMF_PEER).empty())
        GTEST_SKIP() << "lib3mf-peer is not built";
    std::string const path = TrevTest::ScratchPath("slices-from-lib3mf.3mf");
    // Here lib3mf writes the package, so the reader cannot lean on habits of this project's
    // writer.
    auto const run = Peer("writeslices '" + path + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    ReadBack back;
    Read(path, back);
    ASSERT_TRUE(back.ok) << (back.errors.empty() ? "" : back.errors.front());
    auto parts = Parts(back.database);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0]->GetStl(), nullptr) << "the low-resolution mesh is dropped";
    M2DSliceStack const* stack = parts[0]->GetSliceStack();
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->GetNumSlices(), 3u);
    for (unsigned long i = 0; i < 3; ++i)
    {
        EXPECT_EQ(stack->GetSlice(i)->GetZArea().zTop, 2000 * std::int64_t(i + 1));
        auto const contours = Contours(*stack->GetSlice(i));
        ASSERT_EQ(contours.size(), 2u);
        // Unlike the stacks of MakeStack, the square does not shift from slice to slice, so one
        // expectation serves all three.
        EXPECT_EQ(contours[0].first, (Points{{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}}));
        EXPECT_TRUE(contours[0].second);
        EXPECT_EQ(contours[1].first, (Points{{200000, 0}, {250000, 0}, {200000, 50000}}));
        // The same three points as the open line of the inline test, but closed here.
        EXPECT_TRUE(contours[1].second);
    }
}

// A slice-stack resource deletes an owned stack only when another takes its place.
TEST(ThreeMFSliceStack, AResourceKeepsTheOwnedStackItIsGivenAgain)
{
    Format_3MF::ModelFileAMPlatform model(nullptr, nullptr);
    M2DSliceStack* const stack = MakeStack(2);
    Format_3MF::SliceStackDefault resource(&model, stack, true);
    // Gives the resource the pointer it already owns. If the old stack were deleted without
    // comparing the two, the resource would be left holding freed memory.
    resource.SetStack(stack, true);
    EXPECT_EQ(resource.GetStack(false), stack);
    EXPECT_EQ(stack->GetNumSlices(), 2u) << "the stack is still there";
    // Ownership has to remain with the resource, since the test itself does not delete the stack.
    EXPECT_TRUE(resource.GetOwnStack());
}

// A resource whose range starts at the number of slices or beyond has no slice to write: it fails.
TEST(ThreeMFSliceStack, ARangeFromTheEndOfTheStackOnFails)
{
    Format_3MF::ModelFileAMPlatform model(nullptr, nullptr);
    Format_3MF::SliceStackDefault resource(&model, MakeStack(3), true);
    // The stack has slices 0 to 2. Starting at 2 leaves one slice to write and must succeed; 3,
    // equal to the count, and 4 leave none and must fail.
    for (std::uint64_t const first : {2u, 3u, 4u})
    {
        resource.range.first = first;
        // The end lies past the stack in every round, including the one that succeeds, so it is
        // the start that decides.
        resource.range.last = first + 10;
        // The handler comes back as a raw pointer that the caller has to delete, hence the
        // unique_ptr.
        std::unique_ptr<ISAXPersistHelper> const writer(resource._CreateSaxHandlerWrite(nullptr));
        trevtest::NullSaxWriter out;
        EXPECT_EQ(writer->Write(out), first < 3) << "from slice " << first;
    }
}

// The 32-bit coordinates are written from their lowest value to their largest, and read up to their largest.
TEST(ThreeMFSliceStack, CoordinatesAtTheLimitsOfTheRange)
{
    auto* low = MakeStack(1);
    // One point at each end of the signed 32-bit range, both still allowed; this is the accepting
    // counterpart of the 3000000000 that must fail.
    AddContour(*low->GetSlice(0),
               {{std::numeric_limits<std::int32_t>::min(), 0},
                {std::numeric_limits<std::int32_t>::max(), 0},
                {0, 10}},
               true);
    TrevAM::Database database;
    AddLayers(database, low);
    std::string const path = TrevTest::ScratchPath("slices-low.3mf");
    EXPECT_TRUE(TrevAM::FileIO::Write3MF(path, database, {}));

    std::string const high = TrevTest::ScratchPath("slices-high.3mf");
    auto const made = MakeSlice3mf("coordinate-at-limit", high);
    ASSERT_EQ(made.status, 0) << made.output;
    ReadBack back;
    Read(high, back);
    ASSERT_TRUE(back.ok) << (back.errors.empty() ? "" : back.errors.front());
    M2DSliceStack const* stack = OnlyStack(back.database);
    ASSERT_NE(stack, nullptr);
    auto const contours = Contours(*stack->GetSlice(0));
    ASSERT_EQ(contours.size(), 1u);
    // 2147483647 units are 214748.3647 mm. The value must return exactly; a single-precision float
    // would round it to 2147483648, which no longer fits.
    EXPECT_EQ(contours[0].first.front(), (std::pair<std::int64_t, std::int64_t>{2147483647, 0}));
}

// A stack of one slice gets its low-resolution box as well.
TEST(ThreeMFSliceStack, OneSliceGetsALowResolutionBox)
{
    TrevAM::Database database;
    AddLayers(database, MakeStack(1));
    std::string const path = TrevTest::ScratchPath("one-slice.3mf");
    ASSERT_TRUE(TrevAM::FileIO::Write3MF(path, database, {}));
    // The box has to have height even though there is just one layer; its 12 triangles are two for
    // each of six faces.
    auto const check = RunPython(R"(
import sys, zipfile, xml.etree.ElementTree as ET
C = '{http://schemas.microsoft.com/3dmanufacturing/core/2015/02}'
root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('3D/3dmodel.model'))
objects = root.find(C + 'resources').findall(C + 'object')
assert len(objects) == 1
assert len(objects[0].find(C + 'mesh').find(C + 'triangles')) == 12, 'a low-resolution box'
)",
                                 path);
    EXPECT_EQ(check.status, 0) << check.output;
}

/*
 * Covers the default values of the slice parameters and the debug export to STL files. Free
 * functions in the debug namespace forward geometry, project and scene to an exporter, which
 * registers itself on creation and leaves on destruction. The exporter collects what it is given
 * until a flush writes it to its file, and the flag of the flush decides whether the collection is
 * emptied. The tests read these files back byte by byte and, where the tool is installed, through
 * admesh.
 */
#include "SliceTestSupport.h"

#include "slices/slicedata/M2DSliceDebugUtilities.h"
#include "slices/slicedata/MSliceFileParameters.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <regex>

namespace Debug = M2DSliceDebugUtilities;

TEST(SliceParameters, Defaults)
{
    MSliceFileParameters p;
    EXPECT_EQ(p.m_fileName, "part.sli");
    EXPECT_EQ(p.m_hatchDistanceX, 3000);
    EXPECT_EQ(p.m_hatchDistanceY, 3000);
    EXPECT_EQ(p.m_hatchOffsetX, 1500);
    EXPECT_EQ(p.m_hatchOffsetY, 1500);
    EXPECT_EQ(p.m_retractDistance, 1400);
    EXPECT_EQ(p.m_value21, -2000);
    MSliceFileParameters q;
    q.m_fileName = "other.sli";
    q.m_value18 = 9;
    // Assignment has to carry over all members, the file name as well as the numbers.
    p = q;
    EXPECT_EQ(p.m_fileName, "other.sli");
    EXPECT_EQ(p.m_value18, 9);

    M2DSliceIOParameters io;
    EXPECT_TRUE(io.m_writeContours);
    EXPECT_EQ(io.m_spacingX, 3000);
    // The members are changed first, since otherwise a SetDefaults that did nothing would pass
    // too.
    io.m_writeContours = false;
    io.m_spacingY = 1;
    io.SetDefaults();
    EXPECT_TRUE(io.m_writeContours);
    EXPECT_EQ(io.m_spacingY, 3000);
    M2DSliceIO_SLI_3DS_Parameters sli;
    sli.m_lengthX = 0;
    sli.SetDefaults();
    EXPECT_EQ(sli.m_lengthX, 3000);
    M2DSliceIO_Common_Parameters common;
    common.m_switch = false;
    common.SetDefaults();
    EXPECT_TRUE(common.m_switch);
}

// No exporter exists at this point, so the forwarded calls have no target. The test passes if they
// return without a crash.
TEST(SliceDebugExport, ForwardingWithoutExporterDoesNothing)
{
    M2DSliceContourLayer layer;
    AddContour(layer, {{0, 0}, {1, 1}});
    Debug::SetCurrentProject("nothing", 0);
    Debug::Add(layer, "label");
    Debug::Flush(true);
    SUCCEED();
}

TEST(SliceDebugExport, ExportersAreRemovedOneByOne)
{
    // The unique_ptr owns the exporter, and resetting it takes the exporter off the list of
    // targets.
    std::unique_ptr<Debug::DebugToStlFile> first(Debug::CreateDebugger("first"));
    std::unique_ptr<Debug::DebugToStlFile> second(Debug::CreateDebugger("second"));
    M2DSliceContour contour;
    contour.AppendPoint(1, 1);
    first.reset(); // out of order: the second stays the target
    Debug::Add(contour, "x");
    EXPECT_EQ(second->GetCollected().GetBorder().GetNumContours(), 1u);
    M2DSliceVectorBlock block;
    block.emplace_back(0, 0, 1, 1);
    Debug::Add(block, "v");
    EXPECT_EQ(second->GetCollected().GetVectors().GetNumBlocks(), 1u);
    M2DSliceVectorLayer layer;
    layer.AddNewBlock()->emplace_back(2, 2, 3, 3);
    layer.AddNewBlock()->emplace_back(4, 4, 5, 5);
    Debug::Add(layer, "l");
    // A layer adds each of its blocks: one from before plus two makes three.
    EXPECT_EQ(second->GetCollected().GetVectors().GetNumBlocks(), 3u);
    // The project and the scene set the collected slice's height.
    Debug::SetCurrentProject("p", 1200);
    EXPECT_EQ(second->GetCollected().GetZArea().z, 1200);
    Debug::SetCurrentScene("s", 3400);
    EXPECT_EQ(second->GetCollected().GetZArea().z, 3400);
}

// Both slash and backslash count as separators and only the last part is kept; a blank becomes an
// underscore. Names that leave nothing usable, such as ".." or the empty one, become "debug". The
// result is thus always a file directly in the output folder.
TEST(SliceDebugExport, ProjectNamesBecomeSafeBaseNames)
{
    EXPECT_EQ(Debug::SafeBaseName("../../etc/passwd"), "passwd");
    EXPECT_EQ(Debug::SafeBaseName("C:\\work\\part one"), "part_one");
    EXPECT_EQ(Debug::SafeBaseName(".."), "debug");
    EXPECT_EQ(Debug::SafeBaseName(""), "debug");
    std::unique_ptr<Debug::DebugToStlFile> d(Debug::CreateDebugger("d"));
    d->SetCurrentProject("../escape", 0);
    std::string path = d->GetFilePath();
    EXPECT_EQ(boost::filesystem::path(path).parent_path().string(), Debug::DebugToStlFile::GetOutputFolder());
    EXPECT_EQ(boost::filesystem::path(path).filename().string(), "escape.stl");
}

TEST(SliceDebugExport, StlOfSquareAndOpenContourPassesAdmesh)
{
    std::unique_ptr<Debug::DebugToStlFile> d(Debug::CreateDebugger("stl"));
    // The project name determines the file name, so it is set before the flush.
    Debug::SetCurrentProject("debug-square", 0);
    M2DSliceContourLayer layer;
    AddContour(layer, {{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}});
    AddContour(layer, {{0, 0}, {50000, 50000}, {100000, 0}}, false);
    AddContour(layer, {{7, 7}}); // a single point makes no triangle
    Debug::Add(layer, "layer");
    Debug::Flush(true);
    EXPECT_TRUE(d->GetCollected().IsEmpty());
    std::string path = d->GetFilePath();
    // A binary STL has an 80-byte header, a 4-byte count and 50 bytes per triangle. The closed
    // square gives four edges, the open contour two and the single point none: 84 + 6 * 50 = 384
    // bytes.
    ASSERT_EQ(boost::filesystem::file_size(path), 84u + 6u * 50u);
    std::ifstream in(path, std::ios::binary);
    in.seekg(80);
    std::uint32_t count = 0;
    in.read(reinterpret_cast<char*>(&count), 4);
    EXPECT_EQ(count, 6u);

    if (!HaveTool("admesh"))
        GTEST_SKIP() << "admesh is not installed";
    auto [status, out] = RunCommand("admesh '" + path + "' 2>&1");
    EXPECT_EQ(status, 0) << out;
    // The first column is the file as read, before admesh's own repairs.
    EXPECT_TRUE(std::regex_search(out, std::regex(R"(Number of facets\s*:\s*6\s)"))) << out;
    // Coordinates are divided by 10000 on export, so 100000 appears as 10.
    EXPECT_TRUE(std::regex_search(out, std::regex(R"(Min X =\s*0\.000000, Max X =\s*10\.000000)"))) << out;
    EXPECT_TRUE(std::regex_search(out, std::regex(R"(Min Y =\s*0\.000000, Max Y =\s*10\.000000)"))) << out;
}

// Each edge stands as a triangle of height one unit over it, in the contour's order; a flush that keeps
// the collection writes it again.
TEST(SliceDebugExport, EachEdgeIsAStripAndAFlushWithoutClearingKeepsTheContours)
{
    std::unique_ptr<Debug::DebugToStlFile> d(Debug::CreateDebugger("strips"));
    Debug::SetCurrentProject("debug-strips", 0);
    M2DSliceContour open;
    open.AppendPoint(20000, 10000);
    open.AppendPoint(50000, 10000);
    open.AppendPoint(50000, -30000);
    open.SetClosed(false);
    Debug::Add(open, "open");
    Debug::Flush(false);
    EXPECT_EQ(d->GetCollected().GetBorder().GetNumContours(), 1u);
    std::string const path = d->GetFilePath();
    // Reads the file anew on each call, so that the content after the second flush can be compared
    // with that after the first.
    auto read = [&] {
        std::ifstream in(path, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        return bytes;
    };
    std::vector<char> const first = read();
    ASSERT_EQ(first.size(), 84u + 2u * 50u);
    EXPECT_EQ(std::count(first.begin(), first.begin() + 80, '\0'), 80);
    std::vector<float> values;
    for (int t = 0; t < 2; ++t)
    {
        // A record holds twelve floats, the normal and three corners, in 48 bytes and then a
        // 2-byte attribute. Records of 50 bytes are not aligned for floats, hence the memcpy.
        float f[12];
        std::memcpy(f, first.data() + 84 + 50 * t, sizeof f);
        values.insert(values.end(), f, f + 12);
        // Starts at 1, so that the zero expected below can only come from the file.
        std::uint16_t attribute = 1;
        std::memcpy(&attribute, first.data() + 84 + 50 * t + 48, 2);
        EXPECT_EQ(attribute, 0u);
    }
    float const unit = 1.0f / 10000.0f;
    // Each group is a zero normal, the start of the edge, its end, and the end raised by one unit.
    // Being open, the contour has no edge from its last point back to its first, so three points
    // give two triangles.
    std::vector<float> const expected{0, 0, 0, 2, 1, 0, 5, 1,  0, 5, 1,  unit,  // (2,1) to (5,1)
                                      0, 0, 0, 5, 1, 0, 5, -3, 0, 5, -3, unit}; // (5,1) to (5,-3)
    ASSERT_EQ(values.size(), expected.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_FLOAT_EQ(values[i], expected[i]) << i;
    // The earlier flush kept the contour, so this one must produce the same bytes, overwriting the
    // file and not appending to it. Only now is the collection emptied.
    Debug::Flush(true);
    EXPECT_EQ(read(), first);
    EXPECT_TRUE(d->GetCollected().IsEmpty());
}

// The element-information and embedded-parts sections of the native mesh file, written and read by their
// plugins on their own and checked byte by byte.
#include "NativeFileSupport.h"
#include "NativeMeshFiles.h"
#include "StlMeshSupport.h"

#include "common/filesystem/MFile.h"
#include "triangles/data/attributes/MStlBaseElementInfo.h"
#include "triangles/data/attributes/MStlBaseEmbeddedPartsInfo.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/io/native/MStlFileIO.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace NativeTest;
using namespace StlTest;

namespace
{

// Searches the registered plugins by their type string. A name that is not found marks the test as
// failed but does not stop it.
MStlFileIOPlugin& Plugin(std::string const& type)
{
    MStlFileIO registers; // makes sure the built-in plugins are in the list
    for (MStlFileIOPlugin* plugin : MStlFileIOPlugin::GetPlugins())
        if (plugin->GetTypeString() == type)
            return *plugin;
    ADD_FAILURE() << "no plugin " << type;
    // The function has to return a reference to something, so the first plugin of the list stands
    // in after the failure is recorded. This needs a list that is not empty.
    return *MStlFileIOPlugin::GetPlugins().front();
}

// The bytes the plugin writes for the mesh.
std::string SavedBytes(std::string const& type, MStlBase& mesh)
{
    // SavePlugin is called directly, without Save around it, so the file holds just what the
    // plugin itself writes: no section frame and no file header. The tests compare these bytes
    // with strings built by hand.
    std::string const path = ScratchPath(type + ".bin");
    MFile file;
    EXPECT_TRUE(file.OPEN_WRITE(path.c_str()));
    MStlFileIO io;
    io.SetFile(file);
    io.SetStl(&mesh);
    Plugin(type).SavePlugin(mesh, io);
    // Closed before the file is read back, so that ReadBytes sees it finished.
    file.CLOSE();
    return ReadBytes(path);
}

// Loads the bytes into the mesh as the one frame of a plugin section of that type.
void LoadBytes(std::string const& type, MStlBase& mesh, std::string const& bytes)
{
    std::string const path = ScratchPath(type + ".in.bin");
    // The frame is the byte C2, the count 1, the length of the type name and the name, then the
    // offset at which the content ends, then the content and the byte C3. The offset counts from
    // the start of the file and includes its own 8 bytes. With "ElementInfo" the head takes 1 + 8
    // + 8 + 11 = 28 bytes, so a content of one byte ends at 28 + 8 + 1 = 37, which is where C3
    // stands.
    std::string const head = "\xC2" + U64Bytes(1) + U64Bytes(type.size()) + type;
    WriteBytes(path, head + U64Bytes(head.size() + 8 + bytes.size()) + bytes + "\xC3");
    MFile file;
    // A failed ASSERT leaves this helper only; the test that called it goes on.
    ASSERT_TRUE(file.OPEN_READ(path.c_str()));
    MStlFileIO io;
    io.SetFile(file);
    io.SetStl(&mesh);
    // The code 0 is expected for refused records too, so a refusal shows in what the mesh holds
    // afterwards and not in this code.
    EXPECT_EQ(io._LoadPlugins(mesh), 0);
    file.CLOSE();
}

// A string as the sections store it: its length in 8 bytes, then its characters without a
// terminator. "Plain" takes 13 bytes.
std::string LongString(std::string const& s)
{
    return U64Bytes(s.size()) + s;
}

// The order of this list matters: the tests take the triangle at index i as the owner of byte i of
// a part's mask, both when they set values and when they check what was read.
std::vector<MStlTriangle*> Triangles(MStlBase& mesh)
{
    std::vector<MStlTriangle*> out;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { out.push_back(&node->element); });
    return out;
}

// A cube with graphs of the given numbers of edges (one graph of three by default), each along a path of
// the cube's corners from the first.
void BuildCubeWithGraph(MStlBase& mesh, std::vector<int> const& edgesPerGraph = {3})
{
    // The tests rely on the cube having 12 triangles, one mask byte for each.
    AddCube(mesh, mesh.GetMainSurface(), 0, 1000);
    std::vector<MStlPoint*> points;
    for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
        points.push_back(&*it);
    // Each graph starts again at the first corner. {2, 0, 3} gives the edges 0-1 and 1-2, then an
    // empty graph, then 0-1, 1-2 and 2-3. A graph of n edges uses n + 1 points, and the index is
    // not checked, so n has to stay below the number of points.
    for (int edges : edgesPerGraph)
    {
        MStlGraph* graph = mesh.GetGraphsFeature()->AddNewGraph();
        for (int i = 0; i < edges; ++i)
            graph->GetEdgeList().AddEdge(points[i], points[i + 1]);
    }
}

// The edges of every graph, graph after graph.
std::vector<MStlGraphEdge*> GraphEdges(MStlBase& mesh)
{
    // Flattens the graphs into one list, so that an index in it is the position of the edge's
    // value in the record. With {2, 0, 3} the first edge of the third graph has index 2.
    std::vector<MStlGraphEdge*> edges;
    for (unsigned long g = 0; g < mesh.GetGraphsFeature()->GetNumGraphs(false); ++g)
        for (auto* e = mesh.GetGraphsFeature()->GetGraph(g)->GetFirstEdge(); e != nullptr; e = e->next)
            edges.push_back(&e->element);
    return edges;
}

} // namespace

// A mesh without element information saves a single zero. The same byte read into a mesh that has
// the information takes it away, so loading replaces what was there and does not merge with it.
TEST(NativeElementInfo, AbsentIsOneZeroByteThatRemovesWhatTheMeshHad)
{
    MStlBase mesh;
    BuildCubeWithGraph(mesh);
    EXPECT_EQ(SavedBytes("ElementInfo", mesh), std::string(1, '\0'));

    // GetDependency with true creates the information if the mesh has none; with false it just
    // looks and gives null. The load needs something to remove, so it is created here.
    MStlBaseElementInfoStlDependency::GetDependency(&mesh, true)->GetElementInfo().SetDefaultEdgeTolerance(5);
    LoadBytes("ElementInfo", mesh, std::string(1, '\0'));
    EXPECT_EQ(MStlBaseElementInfoStlDependency::GetDependency(&mesh, false), nullptr);
}

// The record is built up in two steps: defaults alone, then single edges with values of their own.
// The second record is then read into another mesh.
TEST(NativeElementInfo, DefaultsAloneAre27BytesWhateverTheEdgeCountAndMasksAddOneValuePerEdge)
{
    MStlBase mesh;
    BuildCubeWithGraph(mesh);
    MStlBaseElementInfo& info =
        MStlBaseElementInfoStlDependency::GetDependency(&mesh, true)->GetElementInfo();
    info.SetDefaultEdgeThickness({300, -400});
    info.SetDefaultEdgeTolerance(12);
    std::string const defaults = SavedBytes("ElementInfo", mesh);
    // The layout is one byte for presence, two diameters of 8 bytes, a flag for thickness per
    // edge, the tolerance in 8 bytes and a flag for tolerance per edge: 1 + 16 + 1 + 8 + 1 = 27.
    // The negative diameter shows that the values are stored signed.
    EXPECT_EQ(defaults, "\x01" + I64Bytes(300) + I64Bytes(-400) + std::string(1, '\0') + I64Bytes(12) +
                            std::string(1, '\0'));
    EXPECT_EQ(defaults.size(), 27u);

    std::vector<DLIST_ELEMENT<MStlGraphEdge>*> edges;
    MStlGraph* graph = mesh.GetGraphsFeature()->GetGraph(0);
    for (auto* e = graph->GetFirstEdge(); e != nullptr; e = e->next)
        edges.push_back(e);
    ASSERT_EQ(edges.size(), 3u);
    // One edge with a value of its own is enough to store a value for each of the three edges; the
    // others are written with the default. Thickness and tolerance have separate masks, so
    // different edges are chosen for them.
    info.SetEdgeThickness(edges[1]->element, {5, 6});
    info.SetEdgeTolerance(edges[2]->element, 7);
    std::string const perEdge = SavedBytes("ElementInfo", mesh);
    // Each list follows its own flag, so the default tolerance comes after the thickness list. The
    // size is 27 + 3 * 16 + 3 * 8 = 99 bytes.
    EXPECT_EQ(perEdge, "\x01" + I64Bytes(300) + I64Bytes(-400) + "\x01" + I64Bytes(300) + I64Bytes(-400) +
                           I64Bytes(5) + I64Bytes(6) + I64Bytes(300) + I64Bytes(-400) + I64Bytes(12) +
                           "\x01" + I64Bytes(12) + I64Bytes(12) + I64Bytes(7));

    // Read into a copy of the geometry without element information: the values land on the same edges.
    MStlBase other;
    // Built by the same call, so the edges come in the same order. The record names no edges, and
    // this order is what ties a value to its edge.
    BuildCubeWithGraph(other);
    LoadBytes("ElementInfo", other, perEdge);
    auto* loaded = MStlBaseElementInfoStlDependency::GetDependency(&other, false);
    ASSERT_NE(loaded, nullptr);
    MStlBaseElementInfo const& got = loaded->GetElementInfo();
    EXPECT_EQ(got.GetDefaultEdgeTolerance(), 12);
    std::vector<DLIST_ELEMENT<MStlGraphEdge>*> otherEdges;
    for (auto* e = other.GetGraphsFeature()->GetGraph(0)->GetFirstEdge(); e != nullptr; e = e->next)
        otherEdges.push_back(e);
    ASSERT_EQ(otherEdges.size(), 3u);
    EXPECT_EQ(got.GetEdgeThickness(otherEdges[1]->element).m_diameter1, 5);
    EXPECT_EQ(got.GetEdgeThickness(otherEdges[1]->element).m_diameter2, 6);
    // Edge 0 was never set; it reads back the default that the record holds in its place.
    EXPECT_EQ(got.GetEdgeThickness(otherEdges[0]->element).m_diameter2, -400);
    EXPECT_EQ(got.GetEdgeTolerance(otherEdges[2]->element), 7);
    EXPECT_EQ(got.GetEdgeTolerance(otherEdges[0]->element), 12);
}

// Covers a part without a mask, a part with one, and loading into a mesh that already has a part.
// The expected record is put together by hand and then used, with one byte changed, as the input
// of the load.
TEST(NativeEmbeddedParts, PartsAreTheirLabelAndMaskBytesAndLoadingAppendsWithTheLowTwoBits)
{
    MStlBase mesh;
    BuildCubeWithGraph(mesh);
    EXPECT_EQ(SavedBytes("EmbeddedParts", mesh), std::string(1, '\0'));

    MStlBaseEmbeddedPartsInfo* parts = MStlBaseEmbeddedPartsInfo::GetDependency(&mesh, true);
    parts->AddEmbeddedPart()->SetLabel("Plain");
    MStlBaseEmbeddedPartsInfo::MPart* masked = parts->AddEmbeddedPart();
    masked->SetLabel("Masked");
    // A new mask holds 1, eAsSurface, for each triangle. That is why the expected values start as
    // twelve ones, with just triangles 0 and 5 changed.
    masked->_CreateTriangleMask();
    std::vector<MStlTriangle*> const triangles = Triangles(mesh);
    ASSERT_EQ(triangles.size(), 12u);
    masked->SetInfo(*triangles[0], MStlBaseEmbeddedPartsInfo::eNotInPart);
    masked->SetInfo(*triangles[5], MStlBaseEmbeddedPartsInfo::eInPartFlagged);
    std::string values(12, '\x01');
    values[0] = '\0';
    values[5] = '\x03';
    // Presence and the number of parts come first, then for each part its label, a mask flag and,
    // if the flag is 1, one byte per triangle. The size is 1 + 8 + 14 + 27 = 50 bytes.
    std::string const expected = "\x01" + U64Bytes(2) + LongString("Plain") + std::string(1, '\0') +
                                 LongString("Masked") + "\x01" + values;
    EXPECT_EQ(SavedBytes("EmbeddedParts", mesh), expected);

    // Into a mesh that has a part already: the file's parts follow it; a byte above 3 keeps its low bits.
    MStlBase other;
    BuildCubeWithGraph(other);
    MStlBaseEmbeddedPartsInfo* existing = MStlBaseEmbeddedPartsInfo::GetDependency(&other, true);
    existing->AddEmbeddedPart()->SetLabel("Existing");
    std::string file = expected;
    // The mask of the last part ends the record, so its twelve bytes start at size - 12. For 50
    // bytes that is offset 38, and triangle 7 is at 45.
    file[file.size() - 12 + 7] = '\x06'; // triangle 7: 0b110 -> 2
    LoadBytes("EmbeddedParts", other, file);
    // The pointer taken before the load is still used here: the load adds to the object the mesh
    // already had. One part plus the two of the record makes three.
    ASSERT_EQ(existing->GetNumParts(), 3u);
    EXPECT_EQ(existing->GetEmbeddedPart(0)->GetLabel(), "Existing");
    EXPECT_EQ(existing->GetEmbeddedPart(1)->GetLabel(), "Plain");
    EXPECT_FALSE(existing->GetEmbeddedPart(1)->HasTriangleValues());
    MStlBaseEmbeddedPartsInfo::MPart const* read = existing->GetEmbeddedPart(2);
    EXPECT_EQ(read->GetLabel(), "Masked");
    ASSERT_TRUE(read->HasTriangleValues());
    std::vector<MStlTriangle*> const otherTriangles = Triangles(other);
    EXPECT_EQ(read->GetInfo(*otherTriangles[0]), MStlBaseEmbeddedPartsInfo::eNotInPart);
    EXPECT_EQ(read->GetInfo(*otherTriangles[1]), MStlBaseEmbeddedPartsInfo::eAsSurface);
    EXPECT_EQ(read->GetInfo(*otherTriangles[5]), MStlBaseEmbeddedPartsInfo::eInPartFlagged);
    // The byte 6 was read as 6 & 3 = 2, which is eInPart.
    EXPECT_EQ(read->GetInfo(*otherTriangles[7]), MStlBaseEmbeddedPartsInfo::eInPart);

    // An absent record removes the parts the mesh had.
    LoadBytes("EmbeddedParts", other, std::string(1, '\0'));
    EXPECT_EQ(MStlBaseEmbeddedPartsInfo::GetDependency(&other, false), nullptr);
}

// Per-edge values run graph after graph, an empty graph adding none; read into the same graphs they land
// on the same edges.
TEST(NativeElementInfo, PerEdgeValuesRunGraphAfterGraph)
{
    // The empty graph in the middle would shift the values of the third graph if it took a place
    // in the record.
    MStlBase mesh;
    BuildCubeWithGraph(mesh, {2, 0, 3});
    std::vector<MStlGraphEdge*> const edges = GraphEdges(mesh);
    ASSERT_EQ(edges.size(), 5u);
    MStlBaseElementInfo& info =
        MStlBaseElementInfoStlDependency::GetDependency(&mesh, true)->GetElementInfo();
    info.SetDefaultEdgeTolerance(9);
    // Each edge gets a different tolerance, 100 to 104 in list order, so that two swapped values
    // would show.
    for (std::size_t i = 0; i < edges.size(); ++i)
        info.SetEdgeTolerance(*edges[i], 100 + static_cast<long>(i));
    std::string tolerances;
    for (long t = 100; t < 105; ++t)
        tolerances += I64Bytes(t);
    std::string const bytes = SavedBytes("ElementInfo", mesh);
    // No thickness was set, so both default diameters are 0 and the thickness flag stays 0
    // although the tolerances have a list. The two masks do not depend on each other.
    EXPECT_EQ(bytes,
              "\x01" + I64Bytes(0) + I64Bytes(0) + std::string(1, '\0') + I64Bytes(9) + "\x01" + tolerances);

    MStlBase other;
    BuildCubeWithGraph(other, {2, 0, 3});
    LoadBytes("ElementInfo", other, bytes);
    auto* loaded = MStlBaseElementInfoStlDependency::GetDependency(&other, false);
    ASSERT_NE(loaded, nullptr);
    std::vector<MStlGraphEdge*> const otherEdges = GraphEdges(other);
    for (std::size_t i = 0; i < otherEdges.size(); ++i)
        EXPECT_EQ(loaded->GetElementInfo().GetEdgeTolerance(*otherEdges[i]), 100 + static_cast<long>(i)) << i;
}

// Values stored for the edges or triangles of a mesh go to the mesh they are read into by position. A
// record for more or fewer elements than that mesh has would put them on the wrong ones: it is refused,
// and the mesh keeps what it had.
TEST(NativeElementInfo, ARecordForAnotherNumberOfEdgesIsRefused)
{
    MStlBase mesh;
    BuildCubeWithGraph(mesh, {3});
    MStlBaseElementInfo& info =
        MStlBaseElementInfoStlDependency::GetDependency(&mesh, true)->GetElementInfo();
    std::vector<MStlGraphEdge*> const edges = GraphEdges(mesh);
    for (MStlGraphEdge* edge : edges)
    {
        info.SetEdgeThickness(*edge, {5, 6});
        info.SetEdgeTolerance(*edge, 7);
    }
    // Both lists are in this record, each with three entries, so it fits a mesh with three edges
    // in total.
    std::string const threeEdges = SavedBytes("ElementInfo", mesh);
    // One edge fewer, one more, and two graphs that together have two edges.
    for (std::vector<int> const& graphs : {std::vector<int>{2}, std::vector<int>{4}, std::vector<int>{1, 1}})
    {
        MStlBase other;
        BuildCubeWithGraph(other, graphs);
        // The tolerance 3 marks what the mesh had before the load. If it is still 3 and there is
        // still no mask, neither the defaults nor the lists of the refused record were taken over.
        MStlBaseElementInfoStlDependency::GetDependency(&other, true)
            ->GetElementInfo()
            .SetDefaultEdgeTolerance(3);
        LoadBytes("ElementInfo", other, threeEdges);
        auto* kept = MStlBaseElementInfoStlDependency::GetDependency(&other, false);
        ASSERT_NE(kept, nullptr) << graphs.size();
        EXPECT_EQ(kept->GetElementInfo().GetDefaultEdgeTolerance(), 3)
            << GraphEdges(other).size() << " edges";
        EXPECT_FALSE(kept->GetElementInfo().IsEdgeToleranceMaskDefined())
            << GraphEdges(other).size() << " edges";
    }
    // The same number of edges in two graphs fits.
    MStlBase split;
    // The record does not say how its edges were divided into graphs, so the total is what has to
    // agree. Index 2 below is the second edge of the second graph.
    BuildCubeWithGraph(split, {1, 2});
    LoadBytes("ElementInfo", split, threeEdges);
    auto* read = MStlBaseElementInfoStlDependency::GetDependency(&split, false);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetElementInfo().GetEdgeTolerance(*GraphEdges(split)[2]), 7);
}

// The counterpart for triangles: the record has one part with a mask of 12 bytes, and the meshes
// it is read into have 10 and 14 triangles.
TEST(NativeEmbeddedParts, MasksForAnotherNumberOfTrianglesAreRefused)
{
    MStlBase mesh;
    BuildCubeWithGraph(mesh);
    MStlBaseEmbeddedPartsInfo::MPart* part =
        MStlBaseEmbeddedPartsInfo::GetDependency(&mesh, true)->AddEmbeddedPart();
    part->SetLabel("Masked");
    part->_CreateTriangleMask();
    std::string const twelve = SavedBytes("EmbeddedParts", mesh);
    struct Row
    {
        char const* what;
        int extraTriangles; // beyond the cube's 12, or fewer when negative
    };
    for (Row const row : {Row{"fewer triangles", -2}, Row{"more triangles", 2}})
    {
        MStlBase other;
        BuildCubeWithGraph(other);
        std::vector<MStlTriangle*> const triangles = Triangles(other);
        // One of the two loops runs for each row: with a negative count the second does nothing,
        // with a positive count this one does nothing. The pointers were collected before the
        // first removal, so the list is not walked while it changes.
        for (int i = 0; i < -row.extraTriangles; ++i)
            other.RemoveTriangle(triangles[static_cast<std::size_t>(i)]);
        for (int i = 0; i < row.extraTriangles; ++i)
            other.AddTriangle(5000 + i * 10, 0, 0, 5010 + i * 10, 0, 0, 5000 + i * 10, 10, 0, nullptr);
        // Makes sure the mesh really differs by the wanted number; otherwise the refusal below
        // would prove nothing.
        ASSERT_EQ(Triangles(other).size(), static_cast<std::size_t>(12 + row.extraTriangles)) << row.what;
        MStlBaseEmbeddedPartsInfo::GetDependency(&other, true)->AddEmbeddedPart()->SetLabel("Existing");
        LoadBytes("EmbeddedParts", other, twelve);
        MStlBaseEmbeddedPartsInfo* kept = MStlBaseEmbeddedPartsInfo::GetDependency(&other, false);
        ASSERT_NE(kept, nullptr) << row.what;
        // The count stays at 1: the part is not added without its mask either. The whole record is
        // refused.
        ASSERT_EQ(kept->GetNumParts(), 1u) << row.what;
        EXPECT_EQ(kept->GetEmbeddedPart(0)->GetLabel(), "Existing") << row.what;
    }
}

/*
 * Checks the thickness and tolerance that a mesh keeps for its graph edges, from plain lookup up
 * to files and clones. An edge without a value of its own falls back to the mesh's default, so
 * many tests set one edge and then look at its neighbours. The values hang on the mesh as a
 * dependency that is made on request, and the tests reach them through it. Later tests follow the
 * values through the bounding box, the SAX writer and reader, the cloner and a switch to compact
 * storage and back.
 */
#include "SaxFakes.h"
#include "SaxMeshSupport.h"

#include "fileio/sax/MSAXError.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "triangles/data/attributes/MStlBaseElementInfo.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/persistence/MSaxStlBase.h"
#include "triangles/data/persistence/MStlCloner.h"
#include "triangles/data/storage/MStlHybrid.h"
#include "triangles/data/topology/MStlGraph.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{
using Info = MStlBaseElementInfoStlDependency;

// A mesh with one graph of `n` edges along x, 100 units apart.
struct Struts
{
    MStlBase mesh;
    std::vector<MStlGraphEdge*> edges;

    // Edge i runs from x = 100 * i to 100 * i + 100, so three edges cover 0 to 300. The stored
    // pointers refer to elements inside the graph's own list nodes and are of use only while those
    // nodes exist.
    explicit Struts(int n = 3)
    {
        MStlGraph* graph = mesh.GetGraphsFeature()->AddNewGraph();
        for (int i = 0; i < n; ++i)
            edges.push_back(
                &graph->GetEdgeList()
                     .AddEdge(mesh.AddPoint(100 * i, 0, 0, false), mesh.AddPoint(100 * i + 100, 0, 0, false))
                     ->element);
    }
    // Looks the dependency up on every call and makes it when it is absent, so a test can call it
    // again after the mesh has changed its storage.
    MStlBaseElementInfo& Get() { return Info::GetDependency(&mesh, true)->GetElementInfo(); }
};
} // namespace

TEST(ElementInfo, FreshInfoAnswersTheDefaults)
{
    Struts s;
    MStlBaseElementInfo& info = s.Get();
    EXPECT_FALSE(info.IsEdgeThicknessMaskDefined());
    EXPECT_FALSE(info.IsEdgeToleranceMaskDefined());
    for (MStlGraphEdge* e : s.edges)
    {
        EXPECT_EQ(info.GetEdgeThickness(*e), MStlGraphEdgeThickness(0, 0));
        EXPECT_EQ(info.GetEdgeTolerance(*e), 500);
    }
    // Without a mask the minimum comes from the default pair (0, 0), not from a numeric limit.
    EXPECT_EQ(info.GetMinEdgeThicknessDiameter(), 0);
}

TEST(ElementInfo, OwnThicknessAndDefaultLiveSideBySide)
{
    Struts s;
    MStlBaseElementInfo& info = s.Get();
    info.SetEdgeThickness(*s.edges[1], MStlGraphEdgeThickness(40, 60));
    EXPECT_TRUE(info.IsEdgeThicknessMaskDefined());
    EXPECT_EQ(info.GetEdgeThickness(*s.edges[1]), MStlGraphEdgeThickness(40, 60));
    // Compares addresses, not values: an edge without its own record is handed the default object
    // itself. That is why the new default set on the next line reaches edge 2 without any write to
    // it.
    EXPECT_EQ(&info.GetEdgeThickness(*s.edges[0]), &info.GetDefaultEdgeThickness());
    info.SetDefaultEdgeThickness(MStlGraphEdgeThickness(10, 20));
    EXPECT_EQ(info.GetEdgeThickness(*s.edges[2]), MStlGraphEdgeThickness(10, 20));
    // The diameters in use are now 10 and 20 on two edges and 40 and 60 on edge 1, so the search
    // has to look at both ends of an edge.
    EXPECT_EQ(info.GetMinEdgeThicknessDiameter(), 10);
    EXPECT_EQ(info.GetMaxEdgeThicknessDiameter(), 60);
    // An unset record gives the edge the default again.
    info.SetEdgeThickness(*s.edges[1], MStlGraphEdgeThickness::Unset());
    EXPECT_EQ(info.GetMaxEdgeThicknessDiameter(), 20);
    // Clear drops the edges' records but leaves the defaults as they were set.
    info.Clear();
    EXPECT_FALSE(info.IsEdgeThicknessMaskDefined());
    EXPECT_EQ(info.GetDefaultEdgeThickness(), MStlGraphEdgeThickness(10, 20));
}

TEST(ElementInfo, NegativeToleranceCountsAsUnset)
{
    Struts s;
    MStlBaseElementInfo& info = s.Get();
    // The negative value still creates the mask, yet edge 0 goes on reading the default: first
    // 500, then 9 once the default changes below.
    info.SetEdgeTolerance(*s.edges[0], -5);
    info.SetEdgeTolerance(*s.edges[1], 7);
    info.SetEdgeTolerance(*s.edges[2], 0);
    EXPECT_TRUE(info.IsEdgeToleranceMaskDefined());
    EXPECT_EQ(info.GetEdgeTolerance(*s.edges[0]), 500);
    EXPECT_EQ(info.GetEdgeTolerance(*s.edges[1]), 7);
    EXPECT_EQ(info.GetEdgeTolerance(*s.edges[2]), 0) << "0 is a tolerance of its own";
    info.SetDefaultEdgeTolerance(9);
    EXPECT_EQ(info.GetEdgeTolerance(*s.edges[0]), 9);
}

// A thickness, the default one or an edge's own, changes the room the edges take: the mesh's cached
// extremes are out of date. A tolerance does not touch them.
TEST(ElementInfo, ThicknessChangesMarkTheExtremesOutOfDate)
{
    Struts s;
    MStlBaseElementInfo& info = s.Get();
    // A view on the mesh's own validity entry for its extremes. The test marks it valid by hand,
    // in place of computing the extremes, to see which setter takes the mark away.
    MValidityBit extremes(s.mesh.GetValidity()._IndexToPtr(MStlValidity::Extremes));
    extremes.SetValidated();
    info.SetEdgeTolerance(*s.edges[0], 3);
    EXPECT_TRUE(extremes.IsValid());
    info.SetEdgeThickness(*s.edges[0], MStlGraphEdgeThickness(11, 40));
    EXPECT_FALSE(extremes.IsValid());
    // The thickness change has just cleared the mark. Without setting it again, the last check
    // would pass even if the default's setter did nothing.
    extremes.SetValidated();
    info.SetDefaultEdgeThickness(MStlGraphEdgeThickness(3, 3));
    EXPECT_FALSE(extremes.IsValid());
}

TEST(ElementInfo, ExtremesWithoutEdgesAreTheLimits)
{
    MStlBase mesh;
    MStlBaseElementInfo& info = Info::GetDependency(&mesh, true)->GetElementInfo();
    // Makes the mask although there is no edge to fill it. The search then has nothing to compare
    // and returns its starting limits, so the minimum is larger than the maximum and a caller must
    // not treat the two as a range.
    info._MakeEdgeThicknessMask();
    EXPECT_EQ(info.GetMinEdgeThicknessDiameter(), std::numeric_limits<long>::max());
    EXPECT_EQ(info.GetMaxEdgeThicknessDiameter(), std::numeric_limits<long>::min());
}

TEST(ElementInfo, DependencySlotIsMadeOnRequestAndDestroyed)
{
    MStlBase mesh;
    // With false the lookup does not create anything and returns null for an empty slot.
    EXPECT_EQ(Info::GetDependency(&mesh, false), nullptr);
    Info* made = Info::CreateInstance(&mesh);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Info::GetDependency(&mesh, false), made);
    // A second request returns the existing instance, so values already stored are not replaced by
    // a fresh object.
    EXPECT_EQ(Info::CreateInstance(&mesh), made);
    EXPECT_EQ(made->GetDependencyTagSax(), "ElementInfo");
    Info::DestroyInstance(&mesh);
    EXPECT_EQ(Info::GetDependency(&mesh, false), nullptr);
}

// Each end of a strut widens the box as a ball of half its diameter, truncated.
TEST(ElementInfo, EndsWidenTheBoundingBox)
{
    MStlBase mesh;
    MStlGraph* graph = mesh.GetGraphsFeature()->AddNewGraph();
    MStlGraphEdge& edge = graph->GetEdgeList()
                              .AddEdge(mesh.AddPoint(100, 0, 0, false), mesh.AddPoint(200, 50, 0, false))
                              ->element;
    Info* dependency = Info::GetDependency(&mesh, true);
    dependency->GetElementInfo().SetEdgeThickness(edge, MStlGraphEdgeThickness(11, 40));
    // The order is x min, x max, y min, y max, z min, z max. The end at (100, 0, 0) has radius 11
    // / 2 = 5 and gives x 95 and y -5; the end at (200, 50, 0) has radius 20 and gives x 220, y 70
    // and z from -20 to 20.
    long box[6] = {100, 100, 0, 0, 0, 0};
    dependency->UpdateBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5], nullptr);
    EXPECT_EQ(box[0], 95);
    EXPECT_EQ(box[1], 220);
    EXPECT_EQ(box[2], -5);
    EXPECT_EQ(box[3], 70);
    EXPECT_EQ(box[4], -20);
    EXPECT_EQ(box[5], 20);

    MMTransformMatrix move;
    move.MakeTranslation(MMPoint3d<double>(1000.0, 0.0, 0.0));
    // The x range starts inverted, so both limits must come from the strut's ends. The matrix
    // moves the ends by 1000 before they are compared: 95 becomes 1095 and 220 becomes 1220.
    long moved[6] = {5000, -5000, 0, 0, 0, 0};
    dependency->UpdateBoundingBox(moved[0], moved[1], moved[2], moved[3], moved[4], moved[5], &move);
    EXPECT_EQ(moved[0], 1095);
    EXPECT_EQ(moved[1], 1220);
}

TEST(ElementInfo, DefaultsOnlyWriteNoEdgeBlobs)
{
    Struts s;
    TestSax::RecordingWriter writer;
    ASSERT_TRUE(MStlBaseElementInfoSax(&static_cast<MStlBaseElementInfo const&>(s.Get())).Write(writer));
    std::vector<std::string> tags;
    for (auto const& e : writer.m_elements)
        tags.push_back(e.first);
    // The order matters as well as the names, because the next check picks the tolerance by its
    // position, index 3.
    EXPECT_EQ(tags,
              (std::vector<std::string>{"DefaultEdgeThickness", "Diameter1", "Diameter2", "Tolerance"}));
    EXPECT_EQ(writer.m_elements[3].second, "500");
}

TEST(ElementInfo, ThicknessBeyond32BitsFailsTheWrite)
{
    Struts s;
    // 5000000000 is above 4294967295, the largest unsigned 32-bit number. The write reports
    // failure before it emits any element, so no half-written record is left behind.
    s.Get().SetEdgeThickness(*s.edges[0], MStlGraphEdgeThickness(5000000000l, 1));
    TestSax::RecordingWriter writer;
    EXPECT_FALSE(MStlBaseElementInfoSax(&static_cast<MStlBaseElementInfo const&>(s.Get())).Write(writer));
    EXPECT_TRUE(writer.m_elements.empty());
}

namespace
{
// Joins the dependency to the file helpers. Both lambdas hold the mesh by reference, so it must
// outlive the returned root. Reading creates the dependency when absent, which lets a mesh without
// any info be a target.
SaxMesh::Root InfoRoot(MStlBase& mesh)
{
    SaxMesh::Root root;
    root.tag = "ElementInfo";
    root.write = [&mesh](MSAXWriter& writer) {
        return Info::GetDependency(&mesh, true)->WriteSax(writer, MSaxStlBase::Options());
    };
    root.read = [&mesh](MSAXReader& reader) {
        Info::GetDependency(&mesh, true)->PushTagHandlerSax(reader, MSaxStlBase::Options());
    };
    return root;
}

class ElementInfoFile : public ::testing::TestWithParam<SaxMesh::Container>
{
};
} // namespace

// Defaults and per-edge values come back from every container; the files pass the outside tools.
TEST_P(ElementInfoFile, RoundTrip)
{
    Struts source;
    MStlBaseElementInfo& info = source.Get();
    info.SetDefaultEdgeThickness(MStlGraphEdgeThickness(3, 4));
    info.SetDefaultEdgeTolerance(123);
    // A negative value, and sizes that do not fit in 16 bits, show that sign and width survive the
    // file.
    info.SetEdgeThickness(*source.edges[0], MStlGraphEdgeThickness(-70000, 80000));
    info.SetEdgeTolerance(*source.edges[2], 66);
    std::string const path = SaxMesh::TempPath(std::string("element_info.") + SaxMesh::Name(GetParam()));
    ASSERT_TRUE(SaxMesh::WriteFile(GetParam(), path, InfoRoot(source.mesh)));
    EXPECT_TRUE(SaxMesh::ToolAccepts(GetParam(), path));

    // The target has the same number of edges as the source, since the stored values are matched
    // to edges by their order.
    Struts target;
    SaxMesh::Root root = InfoRoot(target.mesh);
    SaxMesh::ReadFile(path, root);
    MStlBaseElementInfo& back = target.Get();
    EXPECT_EQ(back.GetDefaultEdgeThickness(), MStlGraphEdgeThickness(3, 4));
    EXPECT_EQ(back.GetDefaultEdgeTolerance(), 123);
    EXPECT_EQ(back.GetEdgeThickness(*target.edges[0]), MStlGraphEdgeThickness(-70000, 80000));
    EXPECT_EQ(back.GetEdgeThickness(*target.edges[1]), MStlGraphEdgeThickness(3, 4));
    EXPECT_EQ(back.GetEdgeTolerance(*target.edges[2]), 66);
    EXPECT_EQ(back.GetEdgeTolerance(*target.edges[0]), 123);
}

INSTANTIATE_TEST_SUITE_P(Containers, ElementInfoFile,
                         ::testing::Values(SaxMesh::Container::Xml, SaxMesh::Container::Zip,
                                           SaxMesh::Container::Database));

TEST(ElementInfoRead, BlobShorterThanTheEdgesIsARefusal)
{
    Struts source(2);
    source.Get().SetEdgeThickness(*source.edges[0], MStlGraphEdgeThickness(1, 2));
    std::string const path = SaxMesh::TempPath("element_info_short.zip");
    ASSERT_TRUE(SaxMesh::WriteFile(SaxMesh::Container::Zip, path, InfoRoot(source.mesh)));
    // The file carries thickness for two edges while this mesh has three. The handler must throw
    // rather than fill two edges and leave the third; an exception of an unrelated type is not
    // caught here and fails the test.
    Struts target(3);
    SaxMesh::Root root = InfoRoot(target.mesh);
    bool refused = false;
    try
    {
        SaxMesh::ReadFile(path, root);
    }
    catch (TrevSDK::FileIO::MSAXError::MGeneric const&)
    {
        refused = true;
    }
    EXPECT_TRUE(refused);
}

TEST(ElementInfoRead, MalformedNumberIsARefusal)
{
    Struts s;
    TestSax::PlaybackReader reader;
    MStlBaseElementInfoSax handler(&s.Get());
    // Digits followed by other characters are refused as a whole, not read as 12. Blanks around a
    // number are accepted below, and an unknown tag does not throw.
    EXPECT_THROW(reader.Play({{"Tolerance", "12x"}}, handler), TrevSDK::FileIO::MSAXError::MGenericRead);
    EXPECT_EQ(reader.Play({{"Tolerance", " 42 "}, {"Unknown", "1"}}, handler), 1);
    EXPECT_EQ(s.Get().GetDefaultEdgeTolerance(), 42);
}

// Cloning carries the edges' own values over to the new edges.
TEST(ElementInfo, CloningCarriesEdgeValues)
{
    Struts source;
    source.Get().SetEdgeThickness(*source.edges[1], MStlGraphEdgeThickness(8, 9));
    source.Get().SetEdgeTolerance(*source.edges[2], 3);
    MStlBase target;
    MStlCloner cloner(source.mesh, target);
    cloner.CloneStl();
    // Looked up without creating, so a non-null result proves that the cloner made the dependency
    // in the target.
    Info* copied = Info::GetDependency(&target, false);
    ASSERT_NE(copied, nullptr);
    MStlBaseElementInfo const& info = copied->GetElementInfo();
    // The clone has edges of its own, so the source pointers cannot be used on it; the cloner maps
    // each source edge to its counterpart.
    EXPECT_EQ(info.GetEdgeThickness(*cloner.GetTargetEdge(source.edges[1])), MStlGraphEdgeThickness(8, 9));
    EXPECT_EQ(info.GetEdgeThickness(*cloner.GetTargetEdge(source.edges[0])), MStlGraphEdgeThickness(0, 0));
    EXPECT_EQ(info.GetEdgeTolerance(*cloner.GetTargetEdge(source.edges[2])), 3);
}

// In compact storage the edges are addressed by their compact index; their values travel with them.
TEST(ElementInfo, CompactStorageKeepsTheEdgeValues)
{
    Struts s;
    s.Get().SetEdgeThickness(*s.edges[2], MStlGraphEdgeThickness(30, 50));
    s.mesh.GetHybrid().SwitchTo(MStlHybrid::Compact);
    ASSERT_EQ(s.mesh.GetHybrid().GetState(), MStlHybrid::Compact);
    MStlBaseElementInfo& info = s.Get();
    EXPECT_EQ(info.GetMaxEdgeThicknessDiameter(), 50);
    // The two edges without a record count with the default (0, 0), which gives the minimum of 0
    // beside the maximum of 50.
    EXPECT_EQ(info.GetMinEdgeThicknessDiameter(), 0);
    long box[6] = {0, 0, 0, 0, 0, 0};
    Info::GetDependency(&s.mesh, false)
        ->UpdateBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5], nullptr);
    // The thick end lies at x = 300 and has diameter 50, so the box reaches 300 + 25; z grows from
    // 0 to 25.
    EXPECT_EQ(box[1], 300 + 25);
    EXPECT_EQ(box[5], 25);
    s.mesh.GetHybrid().SwitchTo(MStlHybrid::Standard);
    // After the switches the edges are fetched from the graph again instead of through the
    // pointers collected at the start. The last edge is the one that was given (30, 50).
    MStlGraph* graph = s.mesh.GetGraphsFeature()->GetGraph(0);
    EXPECT_EQ(s.Get().GetEdgeThickness(graph->GetLastEdge()->element), MStlGraphEdgeThickness(30, 50));
    EXPECT_EQ(&s.Get().GetEdgeThickness(graph->GetFirstEdge()->element), &s.Get().GetDefaultEdgeThickness());
}

/*
 * Writes the graphs of a mesh and the masks on their edges through the SAX persisters and checks
 * both the text of the elements and what is read back. BuildGraphs fills a mesh with known graphs,
 * WriterRoot numbers its points and edges and writes them, and ReadInto prepares a target mesh
 * with the same points before GraphsContent handles the tags. Edges are stored as pairs of point
 * numbers, so both sides must add the points in the same order. Describe turns a mesh into text,
 * which makes two meshes comparable in one step. Several tests alter the written XML to see how
 * the reader treats unexpected content.
 */
#include "SaxMeshSupport.h"

#include "triangles/data/persistence/MStlGraphSax.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/data/topology/MStlGraphEdgeMasks.h"
#include "triangles/data/topology/MStlGraphIterators.h"

#include "fileio/sax/MSAXError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using SaxMesh::Container;

namespace
{
using Node = DLIST_ELEMENT<MStlGraphEdge>;

// The position in this table serves as the point number in the files. The coordinates must be
// distinct, because At finds a point by its place.
std::vector<std::array<long, 3>> const kPoints = {{0, 0, 0},   {100, 0, 0}, {100, 100, 0},
                                                  {0, 100, 0}, {0, 0, 100}, {50, 50, 50}};

// A smaller n adds just the leading points, which leaves the higher point numbers without a point;
// the corruption test relies on that.
void AddPoints(MStlBase& mesh, std::size_t n = kPoints.size())
{
    for (std::size_t i = 0; i < n; ++i)
        mesh.AddPoint(kPoints[i][0], kPoints[i][1], kPoints[i][2], false);
}

MStlPoint* At(MStlBase& mesh, std::size_t i)
{
    return mesh.GetPoint(kPoints[i][0], kPoints[i][1], kPoints[i][2]);
}

// Graphs "frame" (3 edges) and, in a sub-feature, "empty" and "diagonal" (2 edges), with a scalar and an
// index edge mask whose values derive from the edge's position.
void BuildGraphs(MStlBase& mesh)
{
    AddPoints(mesh);
    MStlGraphFeature* root = mesh.GetGraphsFeature();
    MStlGraph* frame = root->AddNewGraph();
    frame->SetName("frame");
    frame->GetEdgeList().AddEdge(At(mesh, 0), At(mesh, 1));
    frame->GetEdgeList().AddEdge(At(mesh, 1), At(mesh, 2));
    // This edge runs from point 3 to point 2, against the order of the numbers, so a reader that
    // sorted the two ends would be noticed.
    frame->GetEdgeList().AddEdge(At(mesh, 3), At(mesh, 2));
    MStlFeature* sub = root->AddNewFeature();
    // A graph without edges is kept between the two others to show that it neither gets lost nor
    // shifts the edges after it.
    sub->AddNewGraph()->SetName("empty");
    MStlGraph* diagonal = sub->AddNewGraph();
    diagonal->SetName("diagonal");
    diagonal->GetEdgeList().AddEdge(At(mesh, 5), At(mesh, 4));
    diagonal->GetEdgeList().AddEdge(At(mesh, 0), At(mesh, 5));
    auto* scalar = MStlScalarMaskGraphEdges::Create(&mesh, "Force");
    scalar->GetUnitDimensions().SetDimensionsMm(1);
    auto* index = MStlIndexMaskGraphEdges::Create(&mesh, "Part");
    unsigned long k = 0;
    // The masks are filled in iteration order over all 5 edges, so k runs from 0 to 4: the scalars
    // are 0.5 to 4.5.
    for (auto it = MStlIteratorStlEdge::Begin(&mesh); it; ++it, ++k)
    {
        scalar->SetInfo(*it, 0.5f + static_cast<float>(k));
        // The value is set above 32 bits on purpose of the comparison: its low half is 10 + k and
        // its high half is 3, so a stored value cut to 32 bits reads back as 10 to 14.
        index->SetInfo(*it, (1ul << 32) * 3 + 10 + k);
    }
}

// "frame: (0,0,0)>(100,0,0) ..." per graph in iteration order, then each edge mask's values (index values
// cut to their low 32 bits with low32).
std::string Describe(MStlBase& mesh, bool low32 = false)
{
    std::ostringstream out;
    for (auto it = MStlIteratorFeatureGraph::Begin(&mesh); it != MStlIteratorFeatureGraph::End(&mesh); ++it)
    {
        out << it->GetName() << ':';
        for (Node const* n = it->GetFirstEdge(); n != nullptr; n = n->next)
        {
            out << ' ';
            // First and second point are printed in their stored order, so a reversed edge gives a
            // different text.
            SaxMesh::Coordinates(out, n->element.GetFirstPoint());
            out << '>';
            SaxMesh::Coordinates(out, n->element.GetSecondPoint());
        }
        out << '\n';
    }
    for (IAmANamedStlMask* mask : mesh.GetMaskFactory().GetAllMasks())
    {
        out << mask->GetMaskID() << '/' << mask->GetLabel() << ':';
        for (auto it = MStlIteratorStlEdge::Begin(&mesh); it; ++it)
            if (auto* s = dynamic_cast<MStlScalarMaskGraphEdges*>(mask))
                out << ' ' << s->GetInfo(*it);
            else if (auto* i = dynamic_cast<MStlIndexMaskGraphEdges*>(mask))
                out << ' ' << (low32 ? i->GetInfo(*it) & 0xFFFFFFFFul : i->GetInfo(*it));
        // The unit is part of the text, so a mask that came back with its values but without its
        // dimension would not compare equal.
        if (auto* s = dynamic_cast<MStlScalarMaskGraphEdges*>(mask))
            out << " mm^" << s->GetUnitDimensions().GetDimensionMm();
        out << '\n';
    }
    return out.str();
}

struct WriteOptions
{
    bool structureOnly = false;
    bool compressed = false;
    bool numberPoints = true;
};

// Writes every graph (feature graph order) and both edge masks of the mesh, numbering points and edges
// as the mesh writer does.
SaxMesh::Root WriterRoot(MStlBase& mesh, WriteOptions options,
                         std::vector<unsigned long>* edgeNumbers = nullptr)
{
    SaxMesh::Root root;
    root.write = [&mesh, options, edgeNumbers](MSAXWriter& writer) {
        // The numbering objects are locals of the callback and stay alive until it returns, so the
        // numbers are there for the graphs, the masks and the edge numbers collected at the end.
        std::unique_ptr<MStlBaseSetPointIndices> points;
        // Without this object the points carry no numbers, and the pairs written below name no
        // point.
        if (options.numberPoints)
            points = std::make_unique<MStlBaseSetPointIndices>(&mesh);
        MStlBaseEdgeIndexedAccess edgeArray(&mesh, true, false);
        MStlBaseSetEdgeIndices edgeIndices(&mesh);
        bool ok = true;
        for (auto it = MStlIteratorFeatureGraph::Begin(&mesh); it != MStlIteratorFeatureGraph::End(&mesh);
             ++it)
        {
            // Each call stands before && ok, so start and end tags stay paired even after a
            // failure, and one failure is enough to make the result false.
            ok = writer.WriteStartTag("Graph") && ok;
            ok = MStlGraphSax(*it, options.structureOnly, options.compressed).Write(writer) && ok;
            ok = writer.WriteEndTag("Graph") && ok;
        }
        for (IAmANamedStlMask* mask : mesh.GetMaskFactory().GetAllMasks())
        {
            // BuildGraphs makes only the two kinds of mask handled here, so one of the branches
            // sets the persister before it is used.
            std::unique_ptr<MSaxStlNamedMaskBase> persister;
            if (auto* s = dynamic_cast<MStlScalarMaskGraphEdges*>(mask))
                persister = std::make_unique<MSaxStlScalarMaskGraphEdges>(s);
            else if (auto* i = dynamic_cast<MStlIndexMaskGraphEdges*>(mask))
                persister = std::make_unique<MSaxStlIndexMaskGraphEdges>(i);
            ok = writer.WriteStartTag(persister->GetTag().c_str()) && ok;
            ok = persister->Write(writer) && ok;
            ok = writer.WriteEndTag(persister->GetTag().c_str()) && ok;
        }
        // The numbers are read inside the callback because edgeIndices goes out of scope when it
        // returns.
        if (edgeNumbers != nullptr)
            for (auto it = MStlIteratorStlEdge::Begin(&mesh); it; ++it)
                edgeNumbers->push_back(mesh.GetIndexed().GetIndexOfEdge(&*it));
        return ok;
    };
    return root;
}

// The reader's side: each "Graph" becomes a new graph of the graphs feature, each mask element a new mask.
struct GraphsContent : ISAXPersistHelper
{
    explicit GraphsContent(MStlBase* mesh) : m_mesh(mesh) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (tag == "Graph")
        {
            reader.PushTagHandlerHelper(
                new MStlGraphSax(m_mesh->GetGraphsFeature()->AddNewGraph(), false, false));
            return true;
        }
        MSaxStlNamedMaskBase* persister = nullptr;
        // The persister starts without a mask, as the target mesh has none yet; SetStlInfo tells
        // it which mesh the new mask belongs to and must come before the push. The masks follow
        // the graphs in the file, so the edges they refer to are already there.
        if (tag == "ScalarMaskEdges")
            persister = new MSaxStlScalarMaskGraphEdges(nullptr);
        else if (tag == "IndexMaskEdges")
            persister = new MSaxStlIndexMaskGraphEdges(nullptr);
        if (persister == nullptr)
            return false;
        persister->SetStlInfo(m_mesh);
        reader.PushTagHandlerHelper(persister);
        return true;
    }
    MStlBase* m_mesh;
};

// Reads the file into `target`, which first gets the first `points` points of the fixture, numbered.
void ReadInto(std::string const& path, MStlBase& target, std::size_t points = kPoints.size(),
              std::vector<unsigned long>* edgeNumbers = nullptr)
{
    AddPoints(target, points);
    // The pairs in the file are looked up through this access, so it is set up after the points
    // are added and lives until the reading is done.
    MStlBasePointIndexedAccess pointArray(&target, true, true);
    MStlBaseEdgeIndexedAccess edgeArray(&target, true, false);
    MStlBaseSetEdgeIndices edgeIndices(&target);
    SaxMesh::Root root;
    root.read = [&target](MSAXReader& reader) { reader.PushTagHandlerHelper(new GraphsContent(&target)); };
    SaxMesh::ReadFile(path, root);
    if (edgeNumbers != nullptr)
        for (auto it = MStlIteratorStlEdge::Begin(&target); it; ++it)
            edgeNumbers->push_back(target.GetIndexed().GetIndexOfEdge(&*it));
}

class GraphFileRoundTrip : public ::testing::TestWithParam<Container>
{
};
} // namespace

TEST_P(GraphFileRoundTrip, GraphsAndEdgeMasksComeBackInEveryContainer)
{
    Container const container = GetParam();
    MStlBase source;
    BuildGraphs(source);
    // The container's name becomes the file extension and also keeps the parameter runs apart.
    std::string const path = SaxMesh::TempPath(std::string("graphs.") + SaxMesh::Name(container));
    std::vector<unsigned long> written;
    ASSERT_TRUE(SaxMesh::WriteFile(container, path, WriterRoot(source, {}, &written)));
    EXPECT_TRUE(SaxMesh::ToolAccepts(container, path));
    // The edges are numbered through all graphs without a gap: 0 to 2 in "frame", none in "empty",
    // 3 and 4 in "diagonal".
    EXPECT_EQ(written, (std::vector<unsigned long>{0, 1, 2, 3, 4}));

    MStlBase target;
    std::vector<unsigned long> read;
    ReadInto(path, target, kPoints.size(), &read);
    EXPECT_EQ(read, (std::vector<unsigned long>{0, 1, 2, 3, 4}));
    std::string const expected = Describe(source, true);
    // The sub-feature is the feature reader's business; here every graph lands in the root.
    EXPECT_EQ(Describe(target), expected);
    // These two checks look at the expected text itself, so that an empty or incomplete
    // description on both sides cannot pass as equal.
    EXPECT_NE(expected.find("Part/Part: 10 11 12 13 14"), std::string::npos) << expected;
    EXPECT_NE(expected.find("mm^1"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Containers, GraphFileRoundTrip,
                         ::testing::Values(Container::Xml, Container::Zip, Container::Database),
                         [](auto const& info) { return std::string(SaxMesh::Name(info.param)); });

TEST(GraphElements, LayoutOfTheGraphElement)
{
    struct Row
    {
        WriteOptions options;
        char const* present;
        char const* absent;
        char const* probe;
    };
    // The options are structureOnly, compressed and numberPoints in that order. An empty "absent"
    // text means that nothing is looked for.
    Row const rows[] = {
        {{},
         "<Label>empty</Label><Edges><Dim>2</Dim><DataType>long</DataType><Count>0</Count><Data",
         "",
         "an empty graph still writes its data element"},
        {{true, false, true},
         "<Label>frame</Label><Edges></Edges>",
         "<Edges><Dim>",
         "structure only: empty Edges"},
        {{false, true, true},
         "<Label>frame</Label><Edges><Dim>2</Dim><DataType>long</DataType><Count>0</Count>",
         "<Count>3</Count>",
         "compressed: no pairs"},
        {{}, "<Label>frame</Label><Edges><Dim>2</Dim><DataType>long</DataType><Count>3</Count>", "", "plain"},
    };
    for (Row const& r : rows)
    {
        MStlBase source;
        BuildGraphs(source);
        std::string const path = SaxMesh::TempPath("graph_layout.xml");
        ASSERT_TRUE(SaxMesh::WriteFile(Container::Xml, path, WriterRoot(source, r.options))) << r.probe;
        std::string xml = SaxMesh::Slurp(path);
        std::string compact;
        // Whitespace is dropped from the file and from the wanted text alike, so line breaks and
        // indentation do not matter, and "an ID" would match "anID".
        for (char c : xml)
            if (c != '\n' && c != '\r' && c != ' ' && c != '\t')
                compact += c;
        // The wanted text goes through the same removal; r.absent is used as it stands and so has
        // to be written without spaces.
        std::string present = r.present;
        present.erase(std::remove(present.begin(), present.end(), ' '), present.end());
        EXPECT_NE(compact.find(present), std::string::npos) << r.probe << "\n" << xml;
        if (*r.absent != '\0')
        {
            // The masks hold 5 values each and "diagonal" has 2 edges, so a count of 3 could come
            // only from the pairs of "frame".
            EXPECT_EQ(compact.find(r.absent), std::string::npos) << r.probe;
        }
        EXPECT_NE(compact.find("<Graph><id>"), std::string::npos) << r.probe;
    }
}

TEST(GraphElements, AllGraphsOfAMeshShareOneNamedBlob)
{
    MStlBase source;
    BuildGraphs(source);
    std::string const path = SaxMesh::TempPath("graphs_blob.zip");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Zip, path, WriterRoot(source, {})));
    // The archive is listed by the unzip program, which must be installed where the test runs.
    std::string const listing = SaxMesh::Output("unzip -l " + path);
    std::size_t count = 0;
    // Each search starts one place after the last hit. Three graphs are written, so a blob for
    // each would give a count above 1.
    for (std::size_t at = listing.find("graphs_0x"); at != std::string::npos;
         at = listing.find("graphs_0x", at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << listing;
}

TEST(GraphElements, VisibilityIsAcceptedAndOtherTagsAreRefused)
{
    MStlBase source;
    BuildGraphs(source);
    std::string const path = SaxMesh::TempPath("graph_visibility.xml");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Xml, path, WriterRoot(source, {})));
    std::string xml = SaxMesh::Slurp(path);
    std::string const label = "<Label>frame</Label>";
    ASSERT_NE(xml.find(label), std::string::npos);
    // Both elements go between the label and the edges of "frame", so a reader that stopped at
    // either one would lose the three edges that follow.
    xml.insert(xml.find(label) + label.size(), "<Visibility>false</Visibility><Colour>7</Colour>");
    std::string const changed = SaxMesh::TempPath("graph_visibility_changed.xml");
    std::ofstream(changed) << xml;
    MStlBase target;
    ReadInto(changed, target);
    // The source is described with the cut, since the index values in the file have only their low
    // 32 bits.
    EXPECT_EQ(Describe(target), Describe(source, true));
}

// A refused element is passed over with its children: a "Label" inside it does not rename the graph.
TEST(GraphElements, ChildrenOfARefusedElementAreNotRead)
{
    MStlBase source;
    BuildGraphs(source);
    std::string const path = SaxMesh::TempPath("graph_refused.xml");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Xml, path, WriterRoot(source, {})));
    std::string xml = SaxMesh::Slurp(path);
    std::string const label = "<Label>frame</Label>";
    ASSERT_NE(xml.find(label), std::string::npos);
    // The inner label comes after the real one, so if it were read it would win and the graph
    // would be called "other".
    xml.insert(xml.find(label) + label.size(), "<Colour><Label>other</Label></Colour>");
    std::string const changed = SaxMesh::TempPath("graph_refused_changed.xml");
    std::ofstream(changed) << xml;
    MStlBase target;
    ReadInto(changed, target);
    // Asserted first because GetGraph(0) below is dereferenced.
    ASSERT_GT(target.GetGraphsFeature()->GetNumGraphs(false), 0u);
    EXPECT_STREQ(target.GetGraphsFeature()->GetGraph(0)->GetName(), "frame");
    EXPECT_EQ(Describe(target), Describe(source, true));
}

TEST(GraphElements, WrongDataTypeOrDimensionLeavesTheGraphEmpty)
{
    for (std::string const replacement : {"<DataType>float</DataType>", "<Dim>3</Dim>"})
    {
        MStlBase source;
        BuildGraphs(source);
        // With the masks gone the file holds nothing but the graphs, so the check is about the
        // edges of the altered graph alone.
        source.GetMaskFactory().DestroyAllMasks();
        std::string const path = SaxMesh::TempPath("graph_type.xml");
        ASSERT_TRUE(SaxMesh::WriteFile(Container::Xml, path, WriterRoot(source, {})));
        std::string xml = SaxMesh::Slurp(path);
        // The third character tells the replacements apart: "<Da" stands for the data type and
        // "<Di" for the dimension.
        std::string const original =
            replacement[1] == 'D' && replacement[2] == 'a' ? "<DataType>long</DataType>" : "<Dim>2</Dim>";
        // Only the first graph ("frame") is changed.
        ASSERT_NE(xml.find(original), std::string::npos);
        xml.replace(xml.find(original), original.size(), replacement);
        std::string const changed = SaxMesh::TempPath("graph_type_changed.xml");
        std::ofstream(changed) << xml;
        MStlBase target;
        ReadInto(changed, target);
        // The graph with the wrong type keeps its place among the three but gets no edges, and the
        // 2 edges of "diagonal" are read as usual. The error stays within one graph and does not
        // throw.
        EXPECT_EQ(target.GetGraphsFeature()->GetNumGraphs(false), 3u) << replacement;
        EXPECT_EQ(target.GetGraphsFeature()->GetGraph(0)->GetNumEdges(), 0u) << replacement;
        EXPECT_EQ(target.GetGraphsFeature()->GetNumEdges(), 2u) << replacement;
    }
}

// Corrupt content is a read error, never an access outside the points or the blob.
TEST(GraphElements, CorruptPairsAndCountsAreReadErrors)
{
    MStlBase source;
    BuildGraphs(source);
    std::string const path = SaxMesh::TempPath("graph_corrupt.xml");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Xml, path, WriterRoot(source, {})));
    {
        // Point 5 is missing on the reading side.
        MStlBase target;
        // The target has points 0 to 4 only, while "diagonal" refers to point 5 in both of its
        // edges.
        EXPECT_THROW(ReadInto(path, target, 5), TrevSDK::FileIO::MSAXError::MGeneric);
    }
    std::string xml = SaxMesh::Slurp(path);
    std::string const count = "<Count>3</Count>";
    ASSERT_NE(xml.find(count), std::string::npos);
    // The count promises 4000000000 pairs where the file holds 3, so the reader has to compare it
    // with the data before relying on it.
    xml.replace(xml.find(count), count.size(), "<Count>4000000000</Count>");
    std::string const corrupt = SaxMesh::TempPath("graph_corrupt_count.xml");
    std::ofstream(corrupt) << xml;
    {
        MStlBase target;
        EXPECT_THROW(ReadInto(corrupt, target), TrevSDK::FileIO::MSAXError::MGeneric);
    }
    // Without point numbers the writer emits pairs that name no point: not readable.
    std::string const unnumbered = SaxMesh::TempPath("graph_unnumbered.xml");
    // Writing without numbers still reports success; the failure shows only when the file is read.
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Xml, unnumbered, WriterRoot(source, {false, false, false})));
    {
        MStlBase target;
        EXPECT_THROW(ReadInto(unnumbered, target), TrevSDK::FileIO::MSAXError::MGeneric);
    }
}

TEST(GraphElements, AnEdgeMaskWithAnotherCountKeepsItsDefaults)
{
    MStlBase source;
    BuildGraphs(source);
    std::string const path = SaxMesh::TempPath("graph_mask_count.xml");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Xml, path, WriterRoot(source, {})));
    // Drop the last graph's edges from the file: the masks then hold more values than the mesh has edges.
    std::string xml = SaxMesh::Slurp(path);
    std::string const lastCount = "<Count>2</Count>";
    // The search runs from the end of the file. The masks come after the graphs but have a count
    // of 5, so the last count of 2 is that of "diagonal".
    ASSERT_NE(xml.rfind(lastCount), std::string::npos);
    xml.replace(xml.rfind(lastCount), lastCount.size(), "<Count>0</Count>");
    std::string const changed = SaxMesh::TempPath("graph_mask_count_changed.xml");
    std::ofstream(changed) << xml;
    MStlBase target;
    ReadInto(changed, target);
    // Only "frame" is left with its 3 edges, against 5 values in each mask.
    EXPECT_EQ(target.GetGraphsFeature()->GetNumEdges(), 3u);
    auto* force = dynamic_cast<MStlScalarMaskGraphEdges*>(target.GetMaskFactory().GetMask("Force"));
    ASSERT_NE(force, nullptr);
    for (auto it = MStlIteratorStlEdge::Begin(&target); it; ++it)
        EXPECT_EQ(force->GetInfo(*it), 0.f);
}

TEST(GraphElements, EdgeMasksWriteNothingOutsideStandardStorage)
{
    MStlBase mesh;
    BuildGraphs(mesh);
    auto* force = dynamic_cast<MStlScalarMaskGraphEdges*>(mesh.GetMaskFactory().GetMask("Force"));
    ASSERT_NE(force, nullptr);
    // The state is set for the writing and put back before the result is asserted, so a failed
    // assertion does not leave the mesh marked as compact when it is destroyed.
    mesh.GetHybrid()._SetState(MStlHybrid::Compact);
    std::string const path = SaxMesh::TempPath("graph_mask_compact.xml");
    SaxMesh::Root root;
    root.write = [force](MSAXWriter& writer) {
        MSaxStlScalarMaskGraphEdges persister(force);
        return persister.Write(writer);
    };
    bool const written = SaxMesh::WriteFile(Container::Xml, path, root);
    mesh.GetHybrid()._SetState(MStlHybrid::Standard);
    ASSERT_TRUE(written);
    // The element is still written and the call still succeeds; it just holds no values.
    EXPECT_NE(SaxMesh::Slurp(path).find("<Count>0</Count>"), std::string::npos);
}

TEST(GraphElements, CompactStorageWritesAndReadsTheSamePairs)
{
    MStlBase source;
    BuildGraphs(source);
    source.GetMaskFactory().DestroyAllMasks();
    std::string const standardPath = SaxMesh::TempPath("graph_standard_pairs.xml");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Xml, standardPath, WriterRoot(source, {})));
    // The description is taken while the mesh is in standard storage and serves as the reference
    // for the final comparison as well.
    std::string const expected = Describe(source);
    source.GetHybrid().SwitchTo(MStlHybrid::Compact);
    // Without this check a switch that did not happen would compare standard storage with itself
    // and pass.
    ASSERT_EQ(source.GetHybrid().GetState(), MStlHybrid::Compact);
    std::string const compactPath = SaxMesh::TempPath("graph_compact_pairs.xml");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Xml, compactPath, WriterRoot(source, {})));
    // The files are compared as whole texts, so the order of the graphs, the direction of the
    // edges and the point numbers must all agree between the two kinds of storage.
    EXPECT_EQ(SaxMesh::Slurp(compactPath), SaxMesh::Slurp(standardPath));

    // Read into a mesh in compact storage, then back to standard storage.
    MStlBase target;
    // The points are added before the switch, in the order of kPoints, so that their numbers match
    // those in the file. ReadInto is not used here because it sets up the indexed accesses that go
    // with its own mesh.
    AddPoints(target);
    target.GetHybrid().SwitchTo(MStlHybrid::Compact);
    ASSERT_EQ(target.GetHybrid().GetState(), MStlHybrid::Compact);
    SaxMesh::Root root;
    root.read = [&target](MSAXReader& reader) { reader.PushTagHandlerHelper(new GraphsContent(&target)); };
    SaxMesh::ReadFile(compactPath, root);
    // The 3 edges of "frame" and the 2 of "diagonal" are counted in the hybrid storage, where they
    // were read to.
    EXPECT_EQ(target.GetHybrid().GetNumberOfEdges(), 5u);
    // Describe walks the graphs' edge lists, so the mesh goes back to standard storage before it
    // is compared.
    target.GetHybrid().SwitchTo(MStlHybrid::Standard);
    EXPECT_EQ(Describe(target), expected);
}

TEST(GraphElements, EdgeMasksAreNotReadIntoCompactStorage)
{
    MStlBase source;
    BuildGraphs(source);
    std::string const path = SaxMesh::TempPath("graph_masks_into_compact.xml");
    // Unlike in the test above the masks are kept, so their elements follow the graphs in the
    // file.
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Xml, path, WriterRoot(source, {})));
    MStlBase target;
    AddPoints(target);
    target.GetHybrid().SwitchTo(MStlHybrid::Compact);
    SaxMesh::Root root;
    root.read = [&target](MSAXReader& reader) { reader.PushTagHandlerHelper(new GraphsContent(&target)); };
    // The mask elements are passed over without an error, and the graphs before them are read in
    // full.
    EXPECT_NO_THROW(SaxMesh::ReadFile(path, root));
    EXPECT_EQ(target.GetHybrid().GetNumberOfEdges(), 5u);
    // No mask is made at all, so a caller finds null here and not a mask filled with defaults.
    EXPECT_EQ(target.GetMaskFactory().GetMask("Force"), nullptr);
}

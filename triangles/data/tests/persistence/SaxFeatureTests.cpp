#include "MeshBuilding.h"
#include "SaxMeshSupport.h"

#include "triangles/data/mesh/MStlBaseIndexed.h"
#include "triangles/data/persistence/MSaxStlFeature.h"
#include "triangles/data/topology/MStlCADSurfaceVirtualLink.h"

#include "fileio/sax/MSAXError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

using SaxMesh::Container;

namespace
{
// A mesh whose main feature holds two surfaces (one hidden), a curve and a sub-feature with a surface, and
// whose curves feature holds an open curve and a curve set of two contours.
void BuildTree(MStlBase& mesh)
{
    MeshBuild::AddBox(mesh, 0, 0, 0, 100, 100, 100);
    MStlPoint* p[8];
    for (int i = 0; i < 8; ++i)
        p[i] = mesh.AddPoint(200 + (i & 1) * 50, (i & 2) * 25, (i & 4) * 12, false);
    MStlSurface* second = mesh.AddNewSurface();
    second->SetName("second");
    second->SetVisibility(false);
    second->GetTriangleList().AddTriangle(p[0], p[1], p[2]);
    second->GetTriangleList().AddTriangle(p[1], p[3], p[2]);
    MStlFeature* main = mesh.GetMainFeature();
    main->SetAcceptsFeatures(true);
    // A curve between the surfaces of the main feature and those of its sub-feature: their triangle
    // blocks cannot share one stored stream in a zip archive.
    main->SetAcceptsCurves(true);
    MStlFeatureItemCurve* between = main->AddNewCurve();
    between->InsertPointAtEnd(p[2]);
    between->InsertPointAtEnd(p[3]);
    MStlFeature* sub = main->AddNewFeature();
    sub->SetName("sub");
    sub->SetAcceptsSurfaces(true);
    MStlSurface* inner = sub->AddNewSurface();
    inner->SetName("inner");
    inner->GetTriangleList().AddTriangle(p[4], p[5], p[6]);

    MStlFeature* curves = mesh.GetCurvesFeature();
    MStlFeatureItemCurve* curve = curves->AddNewCurve();
    curve->SetName("edge");
    curve->InsertPointAtEnd(p[0]);
    curve->InsertPointAtEnd(p[1]);
    curve->InsertPointAtEnd(p[3]);
    curve->SetIsClosed(false);
    MStlFeatureItemCurveSet* set = curves->AddNewCurveSet();
    set->SetName("set");
    MStlFeatureItemCurve* a = set->AddCurve(nullptr);
    a->InsertPointAtEnd(p[4]);
    a->InsertPointAtEnd(p[5]);
    a->InsertPointAtEnd(p[6]);
    MStlFeatureItemCurve* b = set->AddCurve(nullptr);
    b->InsertPointAtEnd(p[7]);
    b->InsertPointAtEnd(p[6]);
}

struct Flags
{
    bool structureOnly = false;
    bool compressed = false;
};

// Writes the main and curves features the way the mesh persister does: points numbered, triangle and
// surface arrays filled in writing order.
SaxMesh::Root WriterRoot(MStlBase& mesh, Flags flags)
{
    SaxMesh::Root root;
    root.write = [&mesh, flags](MSAXWriter& writer) {
        MStlBaseSetPointIndices numbers(&mesh, true, true);
        MStlBaseTriangleIndexedAccess triangles(&mesh, true, false);
        MStlBaseSurfaceIndexedAccess surfaces(&mesh, true, false);
        bool ok = writer.WriteStartTag("MainFeature");
        ok = MSaxStlFeature(nullptr, mesh.GetMainFeature(), flags.structureOnly, flags.compressed)
                 .Write(writer) &&
             ok;
        ok = writer.WriteEndTag("MainFeature") && ok;
        ok = writer.WriteStartTag("CurvesFeature") && ok;
        ok = MSaxStlFeature(nullptr, mesh.GetCurvesFeature(), flags.structureOnly, flags.compressed)
                 .Write(writer) &&
             ok;
        ok = writer.WriteEndTag("CurvesFeature") && ok;
        ok = writer.WriteStartTag("GraphsFeature") && ok;
        ok = MSaxStlFeature(nullptr, mesh.GetGraphsFeature(), flags.structureOnly, flags.compressed)
                 .Write(writer) &&
             ok;
        return writer.WriteEndTag("GraphsFeature") && ok;
    };
    return root;
}

// Routes the three feature elements of the root's element to feature persisters of the target.
struct FeatureElements : ISAXPersistHelper
{
    explicit FeatureElements(MStlBase& m) : mesh(m) {}
    MStlBase& mesh;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        MStlFeature* feature = tag == "MainFeature"     ? mesh.GetMainFeature()
                               : tag == "CurvesFeature" ? mesh.GetCurvesFeature()
                               : tag == "GraphsFeature" ? mesh.GetGraphsFeature()
                                                        : nullptr;
        if (feature == nullptr)
            return false;
        reader.PushTagHandlerHelper(new MSaxStlFeature(nullptr, feature, false, false));
        return true;
    }
};

// Reads the file into the target, which gets the first `numPoints` points of the source (all by default)
// in list order first, as the vertex blob would give them.
void ReadInto(std::string const& path, MStlBase const& source, MStlBase& target,
              unsigned long numPoints = ~0ul)
{
    unsigned long n = 0;
    for (auto it = source.BeginPoint(); it != source.EndPoint() && n < numPoints; ++it, ++n)
        target.AddPoint(it->GetX(), it->GetY(), it->GetZ(), true);
    MStlBasePointIndexedAccess points(&target, true, true);
    MStlBaseTriangleIndexedAccess triangles(&target, true, false);
    MStlBaseSurfaceIndexedAccess surfaces(&target, true, false);
    SaxMesh::Root root;
    root.read = [&target](MSAXReader& reader) { reader.PushTagHandlerHelper(new FeatureElements(target)); };
    SaxMesh::ReadFile(path, root);
}

// The number each triangle of the index-to-triangle array carries, or -1 for a triangle without one.
std::vector<long> TriangleNumbers(MStlBase const& mesh)
{
    std::vector<long> numbers;
    MBlockArray<MStlTriangle*> const* array = mesh.GetIndexed().GetTriangleArray();
    for (unsigned long i = 0; array != nullptr && i < array->size(); ++i)
    {
        MStlTriangle const* t = (*array)[i];
        numbers.push_back(t->GetOwnerKind() == 6 ? static_cast<long>(t->_GetOwnerValue()) : -1);
    }
    return numbers;
}

class FeatureTreeRoundTrip : public ::testing::TestWithParam<Container>
{
};
} // namespace

TEST_P(FeatureTreeRoundTrip, GivesTheSameTreeSurfacesAndTriangleOrder)
{
    Container const container = GetParam();
    MStlBase source;
    BuildTree(source);
    std::string const path = SaxMesh::TempPath(std::string("features.") + SaxMesh::Name(container));
    ASSERT_TRUE(SaxMesh::WriteFile(container, path, WriterRoot(source, {})));
    EXPECT_TRUE(SaxMesh::ToolAccepts(container, path));

    MStlBase target;
    ReadInto(path, source, target);
    EXPECT_EQ(SaxMesh::DescribeFeature(*target.GetMainFeature()),
              SaxMesh::DescribeFeature(*source.GetMainFeature()));
    EXPECT_EQ(SaxMesh::DescribeFeature(*target.GetCurvesFeature()),
              SaxMesh::DescribeFeature(*source.GetCurvesFeature()));
    EXPECT_EQ(target.GetNumTriangles(), source.GetNumTriangles());
    EXPECT_TRUE(target.TestConsistency());
}

INSTANTIATE_TEST_SUITE_P(Containers, FeatureTreeRoundTrip,
                         ::testing::Values(Container::Xml, Container::Zip, Container::Database),
                         [](auto const& info) { return std::string(SaxMesh::Name(info.param)); });

// The element order of a feature: id, label, flags, surfaces, curves, curve sets, sub-features.
TEST(FeatureTreeElements, AreWrittenInTheFixedOrder)
{
    MStlBase source;
    BuildTree(source);
    std::string const path = SaxMesh::TempPath("features_order.xml");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Xml, path, WriterRoot(source, {})));
    std::string const xml = SaxMesh::Slurp(path);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        xml, m,
        std::regex("<MainFeature><id>\\d+</id><Label>[^<]*</Label><AcceptsFeatures>true</AcceptsFeatures>"
                   "<AcceptsSurfaces>true</AcceptsSurfaces><AcceptsCurves>true</AcceptsCurves>"
                   "<AcceptsGraphs>false</AcceptsGraphs><Surface><id>\\d+</id><Label>Surface</Label>"
                   "<Visibility>true</Visibility><Triangles><Dim>3</Dim><DataType>long</DataType>"
                   "<Count>12</Count><Data>.*?</Data></Triangles></Surface><Surface>.*?</Surface>"
                   "<Curve>.*?</Curve><Feature><id>\\d+</id><Label>sub</Label>")))
        << xml;
    EXPECT_TRUE(std::regex_search(
        xml, std::regex("<CurvesFeature><id>\\d+</id><Label>Curve List</Label><AcceptsFeatures>false"
                        "</AcceptsFeatures><AcceptsSurfaces>false</AcceptsSurfaces><AcceptsCurves>true"
                        "</AcceptsCurves><AcceptsGraphs>false</AcceptsGraphs>.*<Curve><id>\\d+</"
                        "id><Label>edge</Label><Closed>false</Closed>"
                        "<Points><Dim>1</Dim><DataType>long</DataType><Count>3</Count><Data>.*?</Data>"
                        "</Points></Curve><CurveSet><id>\\d+</id><Label>set</Label><Curve><id>\\d+</id>"
                        "<Label>Curve</Label><Closed>true</Closed><Points>.*?<Count>3</Count>")));
}

// Skeleton writes: "Triangles" is empty while "Points" keeps its data; with the geometry in the
// compressed stream, both counts are 0.
TEST(FeatureTreeElements, StructureOnlyAndCompressedLeaveOutTheBulkData)
{
    MStlBase source;
    BuildTree(source);
    std::string const skeleton = SaxMesh::TempPath("features_skeleton.xml");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Xml, skeleton, WriterRoot(source, {true, false})));
    std::string xml = SaxMesh::Slurp(skeleton);
    EXPECT_NE(xml.find("<Triangles></Triangles>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("AcceptsSurfaces"), std::string::npos);
    EXPECT_NE(xml.find("<Count>3</Count>"), std::string::npos);

    std::string const compressed = SaxMesh::TempPath("features_compressed.xml");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Xml, compressed, WriterRoot(source, {false, true})));
    xml = SaxMesh::Slurp(compressed);
    EXPECT_EQ(xml.find("<Count>12</Count>"), std::string::npos);
    EXPECT_EQ(xml.find("<Count>3</Count>"), std::string::npos);
    EXPECT_NE(xml.find("<Count>0</Count>"), std::string::npos);

    // Reading the compressed form creates the surfaces without triangles.
    MStlBase target;
    ReadInto(compressed, source, target);
    EXPECT_EQ(target.GetNumSurfaces(), 2u);
    EXPECT_EQ(target.GetNumTriangles(), 0u);
}

// The contours of one border share a blob name; a free curve has a name of its own.
TEST(FeatureTreeElements, ContoursOfOneBorderShareTheirBlobName)
{
    MStlBase source;
    BuildTree(source);
    std::string const path = SaxMesh::TempPath("features_names.zip");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Zip, path, WriterRoot(source, {})));
    std::string const entries = SaxMesh::Output("unzip -l " + path);
    std::regex const curves("curves_ox[0-9a-f]+");
    std::vector<std::string> names;
    for (auto it = std::sregex_iterator(entries.begin(), entries.end(), curves); it != std::sregex_iterator();
         ++it)
        names.push_back(it->str());
    // The two free curves' blobs and the curve set's blob.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    EXPECT_EQ(names.size(), 3u) << entries;
    EXPECT_NE(entries.find("surfaces_0x"), std::string::npos);
}

// Flags read after items keep the items' kinds accepted; the graphs feature always takes sub-features.
TEST(FeatureTreeElements, ReadFlagsCannotDisownItems)
{
    std::string const path = SaxMesh::TempPath("features_flags.xml");
    std::ofstream(path)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<trev:ProjectFile xmlns:trev=\"urn:t\">"
           "<Mesh><MainFeature><Label>M</Label><Surface><Label>s</Label></Surface>"
           "<AcceptsSurfaces>false</AcceptsSurfaces><AcceptsCurves>true</AcceptsCurves>"
           "</MainFeature><GraphsFeature><AcceptsFeatures>false</AcceptsFeatures>"
           "</GraphsFeature></Mesh></trev:ProjectFile>\n";
    MStlBase source;
    MStlBase target;
    ReadInto(path, source, target);
    EXPECT_TRUE(target.GetMainFeature()->AcceptsSurfaces());
    EXPECT_TRUE(target.GetMainFeature()->AcceptsCurves());
    EXPECT_STREQ(target.GetMainFeature()->GetName(), "M");
    EXPECT_STREQ(target.GetSurface(0)->GetName(), "s");
    EXPECT_TRUE(target.GetGraphsFeature()->AcceptsFeatures());
}

// A curve set read keeps its feature accepting curves; an element a border does not know is skipped with
// everything in it, a curve inside it among them.
TEST(FeatureTreeElements, CurveSetsKeepTheirFeatureAndUnknownBorderElementsAreSkipped)
{
    std::string const path = SaxMesh::TempPath("features_unknown.xml");
    std::ofstream(path)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<trev:ProjectFile xmlns:trev=\"urn:t\">"
           "<Mesh><CurvesFeature><CurveSet><Label>rims</Label><Extra><Curve><Closed>true</Closed></Curve>"
           "</Extra><Curve><Closed>false</Closed></Curve></CurveSet><AcceptsCurves>false</AcceptsCurves>"
           "</CurvesFeature></Mesh></trev:ProjectFile>\n";
    MStlBase source;
    MStlBase target;
    ReadInto(path, source, target);
    MStlFeature* curves = target.GetCurvesFeature();
    EXPECT_TRUE(curves->AcceptsCurves());
    ASSERT_EQ(curves->GetNumCurveSets(false), 1u);
    MStlFeatureItemCurveSet* set = curves->GetCurveSet(0);
    EXPECT_STREQ(set->GetName(), "rims");
    ASSERT_EQ(set->GetNumContours(), 1u);
    EXPECT_FALSE(set->GetFirstContour()->IsClosed());
}

// Corrupt content is a read error, never an access outside the vertices or the data.
TEST(FeatureTreeElements, CorruptCountsAndVertexNumbersAreReadErrors)
{
    MStlBase source;
    BuildTree(source);
    std::string const path = SaxMesh::TempPath("features_corrupt.xml");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Xml, path, WriterRoot(source, {})));

    // Fewer vertices than the triangles refer to.
    {
        MStlBase target;
        EXPECT_THROW(ReadInto(path, source, target, 4), TrevSDK::FileIO::MSAXError::MGeneric);
    }
    // A count far beyond the data.
    std::string xml = SaxMesh::Slurp(path);
    std::string const count = "<Count>12</Count>";
    ASSERT_NE(xml.find(count), std::string::npos);
    xml.replace(xml.find(count), count.size(), "<Count>4000000000</Count>");
    std::string const corrupt = SaxMesh::TempPath("features_corrupt_count.xml");
    std::ofstream(corrupt) << xml;
    {
        MStlBase target;
        EXPECT_THROW(ReadInto(corrupt, source, target), TrevSDK::FileIO::MSAXError::MGeneric);
    }
}

// While triangle numbering is on, the surfaces number their triangles as they write and read them, in the
// order of the index-to-triangle array.
TEST(FeatureTreeElements, ActiveTriangleNumberingFollowsTheWritingAndReadingOrder)
{
    MStlBase source;
    BuildTree(source);
    std::vector<long> expected(source.GetNumTriangles());
    for (std::size_t i = 0; i < expected.size(); ++i)
        expected[i] = static_cast<long>(i);
    std::string const path = SaxMesh::TempPath("features_numbered.xml");
    std::vector<long> written;
    SaxMesh::Root root = WriterRoot(source, {});
    auto const write = root.write;
    root.write = [&](MSAXWriter& writer) {
        MStlBaseTriangleIndexedAccess triangles(&source, true, false);
        MStlBaseSetTriangleIndices numbering(&source, true);
        bool const ok = write(writer);
        written = TriangleNumbers(source);
        return ok;
    };
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Xml, path, root));
    EXPECT_EQ(written, expected);
    EXPECT_TRUE(source.TestConsistency());

    MStlBase target;
    std::vector<long> read;
    {
        MStlBaseTriangleIndexedAccess triangles(&target, true, false);
        MStlBaseSetTriangleIndices numbering(&target, true);
        ReadInto(path, source, target);
        read = TriangleNumbers(target);
    }
    EXPECT_EQ(read, expected);
    EXPECT_TRUE(target.TestConsistency());
}

namespace
{
// A CAD link that counts the write hook the surface persister calls after writing its surface.
int g_hooks = 0;
class HookedLink : public MStlCADSurfaceVirtualLink
{
public:
    explicit HookedLink(MStlSurface* surface) : MStlCADSurfaceVirtualLink(surface) {}
    bool Write(MFile&) const override { return true; }
    bool Read(MFile&) override { return true; }
    MStlCADSurfaceVirtualLink* Clone(MStlSurface* surface) const override { return new HookedLink(surface); }
    void _OnFirstExtension() override {}
    void _OnSecondExtension() override { ++g_hooks; }
};
} // namespace

TEST(FeatureTreeElements, TheCadLinkOfASurfaceIsToldOnceAfterEachWriteOfItsSurface)
{
    MStlBase source;
    BuildTree(source);
    MStlSurface* linked = source.GetSurface(1);
    ASSERT_NE(linked, nullptr);
    linked->SetCADLink(new HookedLink(linked), true);
    g_hooks = 0;
    for (int round = 1; round <= 2; ++round)
    {
        std::string const path = SaxMesh::TempPath("features_cad.xml");
        ASSERT_TRUE(SaxMesh::WriteFile(Container::Xml, path, WriterRoot(source, {})));
        EXPECT_EQ(g_hooks, round);
    }
}

/*
 * Saves triangle meshes through MSaxStlBase into XML, zip and database files, loads them again and
 * checks that the geometry, curves, graphs, masks and storage state survive. A mesh is built by
 * hand or from an STL fixture and decorated with data whose values can be told apart. MeshWriter
 * and MeshReader then wrap the persister in callbacks, which SaxMesh::WriteFile and
 * SaxMesh::ReadFile run. The comparisons go through text descriptions or sorted lists, so that
 * they work on two separate mesh objects. Other tests edit the saved XML or write it by hand to
 * see how the reader takes odd or damaged input. Two tests drive the reader directly, because they
 * need a look between its steps or a root handler of their own.
 */
#include "MeshBuilding.h"
#include "SaxMeshSupport.h"

#include "triangles/data/attributes/MStlBasePosition.h"
#include "triangles/data/persistence/MHistory.h"
#include "triangles/data/persistence/MIDCard.h"
#include "triangles/data/persistence/MSaxStlBase.h"
#include "triangles/data/persistence/MStlBaseDependenciesSax.h"
#include "triangles/data/persistence/MStlIDCard.h"
#include "triangles/data/storage/MStlCompactHybrid.h"
#include "triangles/data/storage/MStlDataWireFrame.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include "fileio/sax/Base64.h"
#include "fileio/sax/MSAXError.h"

#include "common/progress/IProgressDelegate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

using SaxMesh::Container;

namespace
{
// Wraps one mesh in a write callback, with a new MSaxStlBase for each call. The mesh is captured
// by reference and the error by pointer, so both must outlive the returned Root; the options are
// copied.
SaxMesh::Root MeshWriter(MStlBase& mesh, MSaxStlBase::Options options = {}, std::string* error = nullptr)
{
    SaxMesh::Root root;
    root.write = [&mesh, options, error](MSAXWriter& writer) {
        MSaxStlBase sax(&mesh);
        sax.SetOptions(options);
        bool const ok = sax.Write(writer);
        // Filled after a successful write as well as after a failed one, so the caller's string
        // then holds what GetLastError gave for this write and no older text.
        if (error != nullptr)
            *error = sax.GetLastError();
        return ok;
    };
    return root;
}

// Wraps a mesh in a read callback. The mesh is held by reference and must stay alive until the
// reader has finished with it, which is later than the callback's return.
SaxMesh::Root MeshReader(MStlBase& mesh, MSaxStlBase::MReadMode mode = MSaxStlBase::eReadStandard)
{
    SaxMesh::Root root;
    root.read = [&mesh, mode](MSAXReader& reader) {
        // Created on the heap and handed to the reader, since the parsing of the mesh's elements
        // goes on after this callback has returned; a local object would be gone by then.
        auto* sax = new MSaxStlBase(&mesh);
        // Set before the handler is pushed, so that the mode is already in force when the first
        // mesh element arrives.
        sax->GetOptions().readMode = mode;
        reader.PushTagHandlerHelper(sax);
    };
    return root;
}

// Reads a whole file into the mesh with the standard mode unless told otherwise. Exceptions from
// the parsing are not caught here; the tests for damaged files rely on them reaching the caller.
void ReadMesh(std::string const& path, MStlBase& mesh,
              MSaxStlBase::MReadMode mode = MSaxStlBase::eReadStandard)
{
    SaxMesh::Root root = MeshReader(mesh, mode);
    SaxMesh::ReadFile(path, root);
}

// Gives a loaded fixture what a mesh carries besides its triangles: colours, a point mask, a curve, a name,
// material, build flags, an identity card and a preferred position.
void Decorate(MStlBase& mesh)
{
    mesh.SetName("fixture mesh");
    mesh.SetRGB(0x336699);
    mesh.GetProperties().SetIsSupport(true);
    auto* colours = mesh.GetColorMasks().CreateMainTriangleColorMask();
    // Gives every triangle a colour of its own by counting up: the first gets 0x01000000, the
    // twelfth 0x0100000B. A colour that lands on the wrong triangle after loading therefore shows,
    // which one shared colour would hide.
    unsigned n = 0;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        MStlColor c;
        c.SetValue(0x01000000u + n++);
        colours->SetInfo(node->element, c);
    });
    // The name "Height" is a key that other code here depends on: PointHeights looks the mask up
    // by it, and several tests search for it in files and descriptions.
    auto* heights = MStlScalarMaskPoints::Create(&mesh, "Height");
    heights->GetUnitDimensions().SetDimensionsMm(1);
    // Height is a tenth of the point's Z, so a point at Z 10 gets 1.0. Points added to the mesh
    // after this loop get no value from it.
    for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
        heights->SetInfo(*it, static_cast<float>(it->GetZ()) / 10.0f);
    MStlFeatureItemCurve* curve = mesh.GetCurvesFeature()->AddNewCurve();
    curve->SetName("first points");
    // The curve takes the first three points in list order, or fewer if the list ends before that.
    auto it = mesh.BeginPoint();
    for (int i = 0; i < 3 && it != mesh.EndPoint(); ++i, ++it)
        curve->InsertPointAtEnd(&*it);
    MStlGraph* graph = mesh.GetGraphsFeature()->AddNewGraph();
    graph->SetName("struts");
    // From here the mesh must hold at least three points, as the iterator is moved on and
    // dereferenced without an end test. The graph becomes a chain of two edges, first to second
    // and second to third.
    it = mesh.BeginPoint();
    MStlPoint* first = &*it;
    MStlPoint* second = &*++it;
    MStlPoint* third = &*++it;
    graph->GetEdgeList().AddEdge(first, second);
    graph->GetEdgeList().AddEdge(second, third);
    // Called for its effect on the card, as the result is dropped. CardText later reads the global
    // ID and the revision for the comparison.
    MStlRevisionSystem::GetIDCard(mesh)->GetRevision(true);
    MMTransformMatrix preferred;
    preferred.MakeIdentity();
    // All three numbers can be held exactly in binary, so ExpectSameMesh may compare them with
    // plain equality. It repeats the same literals, and the two places must change together.
    double const shift[3] = {1.5, -2.25, 40};
    preferred.AddTranslation(shift);
    mesh.GetPosition().SetPreferredPosition(preferred);
}

// Takes only the translation out of the preferred position. Returning an array lets the tests
// compare all three values in one expectation; a rotation in the matrix would go unnoticed.
std::array<double, 3> PreferredShift(MStlBase& mesh)
{
    std::array<double, 3> t{};
    mesh.GetPosition().GetPreferredPosition().GetTranslation(t.data());
    return t;
}

// Decorate, and further a second shell in a surface of a sub-feature, a curve set, and one mask of every
// persisted kind on points, triangles, surfaces and graph edges, each value derived from its element's
// place.
void DecorateWithEverything(MStlBase& mesh)
{
    // Comes first, so that its curve and graph are tied to points of the fixture. The points and
    // triangles added below are given no value in the two masks it makes, so those masks are saved
    // with elements nobody has set.
    Decorate(mesh);
    MStlSurface* far = mesh.GetMainFeature()->AddNewFeature()->AddNewSurface();
    far->SetName("far shell");
    // The bits of the index choose the corner: bit 0 picks X, bit 1 picks Y and bit 2 picks Z.
    // Index 5, binary 101, is (-900000, -1000000, 120000). The face table and the rims below rely
    // on this numbering.
    MStlPoint* p[8];
    for (int i = 0; i < 8; ++i)
        p[i] = mesh.AddPoint(i & 1 ? -900000 : -1000000, i & 2 ? -900000 : -1000000, i & 4 ? 120000 : 20000,
                             false);
    // Each row goes round one side of the box, counter-clockwise when seen from outside, so all
    // the triangles cut from it face outwards. Swapping two entries would turn part of the shell
    // inside out.
    int const faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (auto const& f : faces)
    {
        // A side is cut along the diagonal from its first to its third corner. The row {0, 2, 3,
        // 1} gives the triangles 0-2-3 and 0-3-1, and the six rows give twelve triangles in all.
        MStlPoint* a[3] = {p[f[0]], p[f[1]], p[f[2]]};
        MStlPoint* b[3] = {p[f[0]], p[f[2]], p[f[3]]};
        mesh.AddTriangle(a, far);
        mesh.AddTriangle(b, far);
    }
    MStlFeatureItemCurveSet* set = mesh.GetCurvesFeature()->AddNewCurveSet();
    set->SetName("rims");
    for (int c = 0; c < 2; ++c)
    {
        MStlSurfaceBorderContour* contour = set->AddContour(nullptr);
        // The expression k ^ (k >> 1) yields 0, 1, 3, 2, so each step changes one coordinate and
        // the contour walks round the rim instead of crossing it. The second contour takes corners
        // 4, 5, 7, 6 in the same way.
        for (int k = 0; k < 4; ++k)
            contour->InsertPointAtEnd(p[4 * c + (k ^ (k >> 1))]);
    }
    // A second graph beside "struts", with one edge between opposite corners of the new box, so
    // that edges and edge masks are spread over more than one graph.
    mesh.GetGraphsFeature()->AddNewGraph()->GetEdgeList().AddEdge(p[0], p[7]);

    auto* pointColours = MStlColorMaskPoints::Create(&mesh, "point colours");
    auto* normals = MStlVectorMaskPoints::Create(&mesh, "normals");
    auto* pointIds = MStlIndexMaskPoints::Create(&mesh, "point ids");
    for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
    {
        // The key comes from the coordinates and not from the visiting order, so a value belongs
        // to a place. For the corner (-1000000, -1000000, 20000) it is -7000000 - 3000000 + 20000
        // = -9980000, so negative keys do occur.
        long const key = it->GetX() * 7 + it->GetY() * 3 + it->GetZ();
        MStlColor c;
        // The cast to an unsigned 32-bit number wraps a negative key round in a defined way, so
        // the same point gets the same colour value on each run.
        c.SetValue(static_cast<std::uint32_t>(key));
        pointColours->SetInfo(*it, c);
        MMPoint3d<float> v;
        v.x = static_cast<float>(it->GetX());
        v.y = static_cast<float>(it->GetY());
        v.z = static_cast<float>(it->GetZ());
        normals->SetInfo(*it, v);
        // The mask keeps the low 24 bits and makes a negative key positive: -9980000 becomes
        // 16777216 - 9980000 = 6797216.
        pointIds->SetInfo(*it, static_cast<unsigned long>(key & 0xFFFFFF));
    }
    auto* thickness = MStlScalarMaskTriangles::Create(&mesh, "thickness");
    auto* triangleIds = MStlIndexMaskTriangles::Create(&mesh, "triangle ids");
    auto* corners = MStlColorMaskTrianglePoints::Create(&mesh, "corner colours");
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        MStlTriangle& t = node->element;
        // Each corner contributes another coordinate with another weight, so the key depends on
        // which corner comes first as well as on where the triangle lies.
        long const key = t.GetPoint(0)->GetX() + 5 * t.GetPoint(1)->GetY() + 11 * t.GetPoint(2)->GetZ();
        // The remainder has the sign of the key and lies between -999 and 999, so the thickness is
        // between -124.875 and 124.875. Eighths are exact in a float, and no rounding can blur the
        // comparison.
        thickness->SetInfo(t, static_cast<float>(key % 1000) / 8.0f);
        triangleIds->SetInfo(t, static_cast<unsigned long>(key & 0xFFFFF));
        MStlColorTrianglePoints colours;
        // Adding the corner number keeps the three colours apart even where all corners have the
        // same Z. A flat triangle at Z 20000 gets 20000, 20001 and 20002, so corner colours that
        // come back in another order are noticed.
        for (int k = 0; k < 3; ++k)
            colours.m_colors[k].SetValue(static_cast<std::uint32_t>(t.GetPoint(k)->GetZ() + k));
        corners->SetInfo(t, colours);
    });
    auto* surfaceColours = MStlColorMaskSurfaces::Create(&mesh, "surface colours");
    for (unsigned long i = 0; i < mesh.GetNumSurfaces(); ++i)
    {
        MStlColor c;
        // The surface's index sits in the low digits: surface 0 gets 0xAB0000 and surface 1 gets
        // 0xAB0001.
        c.SetValue(0xAB0000u + static_cast<std::uint32_t>(i));
        surfaceColours->SetInfo(*mesh.GetSurface(i), c);
    }
    auto* force = MStlScalarMaskGraphEdges::Create(&mesh, "Force");
    force->GetUnitDimensions().SetDimensionsMm(1);
    auto* part = MStlIndexMaskGraphEdges::Create(&mesh, "Part");
    // One counter runs on across all edges the iterator visits and is not reset for a new graph.
    // The first edge gets force 0.25 and part 40, the second 1.25 and 41, so every edge can be
    // told from the others.
    unsigned long k = 0;
    for (auto it = MStlIteratorStlEdge::Begin(&mesh); it; ++it, ++k)
    {
        force->SetInfo(*it, 0.25f + static_cast<float>(k));
        part->SetInfo(*it, 40 + k);
    }
}

// Joins the card's global ID and its revision into one string, so that a single comparison covers
// both and a failure prints them together.
std::string CardText(MStlBase const& mesh)
{
    MStlRevisionSystem::MIDCard* card = MStlRevisionSystem::GetIDCard(mesh);
    return card->GetGlobalID().GetString(false) + "/" + card->GetRevisionWithoutUpdate().GetString(false);
}

// Everything the round trip must keep.
void ExpectSameMesh(MStlBase& read, MStlBase& written)
{
    // Two empty meshes would pass every comparison below, so an empty one is refused first.
    // ASSERT_GT leaves only this function; the calling test goes on.
    ASSERT_GT(written.GetNumTriangles(), 0u);
    EXPECT_EQ(read.GetNumTriangles(), written.GetNumTriangles());
    // Makes sure the mask description really mentions the mask from Decorate. Without this, the
    // equality of the two descriptions further down could hold for texts that say nothing about
    // it.
    EXPECT_NE(SaxMesh::DescribeMasks(written).find("Height"), std::string::npos);
    EXPECT_STREQ(read.GetName(), written.GetName());
    EXPECT_EQ(SaxMesh::DescribePoints(read), SaxMesh::DescribePoints(written));
    EXPECT_EQ(SaxMesh::DescribeFeature(*read.GetMainFeature()),
              SaxMesh::DescribeFeature(*written.GetMainFeature()));
    EXPECT_EQ(SaxMesh::DescribeFeature(*read.GetCurvesFeature()),
              SaxMesh::DescribeFeature(*written.GetCurvesFeature()));
    EXPECT_EQ(SaxMesh::DescribeFeature(*read.GetGraphsFeature()),
              SaxMesh::DescribeFeature(*written.GetGraphsFeature()));
    EXPECT_EQ(SaxMesh::DescribeMasks(read), SaxMesh::DescribeMasks(written));
    EXPECT_EQ(CardText(read), CardText(written));
    EXPECT_EQ(read.GetRGB(), written.GetRGB());
    EXPECT_EQ(read.GetProperties().GetIsSupport(), written.GetProperties().GetIsSupport());
    EXPECT_EQ(read.GetProperties().GetIsSupposedSolid(), written.GetProperties().GetIsSupposedSolid());
    EXPECT_EQ(PreferredShift(read), PreferredShift(written));
    // Checks against the literals as well as against the written mesh, since the comparison before
    // it would also hold if both meshes had lost the position. The function therefore only fits
    // meshes that went through Decorate.
    EXPECT_EQ(PreferredShift(read), (std::array<double, 3>{1.5, -2.25, 40}));
}

using MeshBuild::SortedTriangles;

// Each triangle's corners with its main colour, in coordinate order.
std::vector<std::pair<std::array<std::array<long, 3>, 3>, unsigned>> ColouredTriangles(MStlBase& m)
{
    std::vector<std::pair<std::array<std::array<long, 3>, 3>, unsigned>> out;
    auto* colours = m.GetColorMasks().GetMainTriangleColorMask();
    m.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        std::array<std::array<long, 3>, 3> t{};
        for (int k = 0; k < 3; ++k)
            t[k] = {node->element.GetPoint(k)->GetX(), node->element.GetPoint(k)->GetY(),
                    node->element.GetPoint(k)->GetZ()};
        // Without a main colour mask each triangle gets 0, which differs from all colours set by
        // Decorate, as those start at 0x01000000. A lost mask thus shows up as a difference.
        out.emplace_back(t, colours != nullptr ? colours->GetInfo(node->element).GetValue() : 0u);
    });
    std::sort(out.begin(), out.end());
    return out;
}

// Each point with its "Height" value, in coordinate order.
std::vector<std::pair<std::array<long, 3>, float>> PointHeights(MStlBase& m)
{
    std::vector<std::pair<std::array<long, 3>, float>> out;
    // The cast gives null both when no mask has this name and when the mask is of another kind;
    // all points are then listed with -1.
    auto* heights = dynamic_cast<MStlScalarMaskPoints*>(m.GetMaskFactory().GetMask("Height"));
    for (auto it = m.BeginPoint(); it != m.EndPoint(); ++it)
        out.emplace_back(std::array<long, 3>{it->GetX(), it->GetY(), it->GetZ()},
                         heights != nullptr ? heights->GetInfo(*it) : -1.0f);
    std::sort(out.begin(), out.end());
    return out;
}

// File names below the "stl" folder of the test data. The part before the first dot becomes part
// of the test name, so it must be unique in this list and hold only letters, digits and
// underscores.
char const* const kFixtures[] = {"cube_ascii.stl",
                                 "cube_admesh_binary.stl",
                                 "sphere_binary.stl",
                                 "two_shells.stl",
                                 "open_box.stl",
                                 "colored_binary.stl",
                                 "openscad_csg_ascii.stl",
                                 "openscad_example002_ascii.stl",
                                 "openscad_example004_binary.stl"};

// Indexed with the numeric value of the compression mode when test names are made, so the order
// must follow the enumerators and a new mode needs an entry here.
char const* const kCompressionNames[] = {"plain_blobs", "stream", "stream_surfaces", "stream_structure"};

// The point list's sort mode of the mesh written: 1 is the reader's own order, 2 (x, y, z) is not.
MStlPointSortMode const kSortModes[] = {1, 2};

// The parameters are fixture, container, compression and sort mode. Combined they give 9 * 3 * 4 *
// 2 = 216 cases, so each extra fixture adds 24.
class MeshFileRoundTrip
    : public ::testing::TestWithParam<
          std::tuple<char const*, Container, MSaxStlBase::eCompressionMode, MStlPointSortMode>>
{
};
} // namespace

// Every fixture with curves, curve sets, graphs and masks of every kind, saved in every container with
// every compression and loaded again, is the same mesh; the independent tool of the container accepts
// the file. A compressed stream rebuilds points and triangles in its own order, so those orders are
// compared only without compression, and only when the written list was in the reader's order; every
// curve point, edge and mask value must come back in every case, and the read point list is sorted.
TEST_P(MeshFileRoundTrip, GivesTheSameMesh)
{
    auto const [fixture, container, compression, sortMode] = GetParam();
    MStlBase mesh;
    ASSERT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(
        &mesh, std::string(TREV_TESTDATA_DIR) + "/stl/" + fixture));
    DecorateWithEverything(mesh);
    // Set after all points have been added and before the write, since it is the order of the list
    // at writing time that the case is about.
    mesh.GetPointList().SetSortMode(sortMode, false, false);
    // All four parameters go into the file name, so no two cases of this test write the same file.
    std::string const path =
        SaxMesh::TempPath(std::string(fixture) + "_" + std::to_string(compression) + "_" +
                          std::to_string(sortMode) + "." + SaxMesh::Name(container));
    MSaxStlBase::Options options;
    options.compression = compression;
    ASSERT_TRUE(SaxMesh::WriteFile(container, path, MeshWriter(mesh, options)));
    EXPECT_TRUE(SaxMesh::ToolAccepts(container, path));

    MStlBase read;
    ReadMesh(path, read);
    EXPECT_EQ(read.GetHybrid().GetState(), MStlHybrid::Standard);
    EXPECT_TRUE(read.TestConsistency());
    EXPECT_EQ(read.GetNumTriangles(), mesh.GetNumTriangles());
    EXPECT_EQ(read.GetNumSurfaces(), mesh.GetNumSurfaces());
    EXPECT_EQ(SaxMesh::DescribePointSet(read), SaxMesh::DescribePointSet(mesh));
    // These checks hold for every case, because they describe the content without regard to the
    // order in which triangles and points are stored.
    EXPECT_EQ(SaxMesh::DescribeFeatureUnordered(*read.GetMainFeature()),
              SaxMesh::DescribeFeatureUnordered(*mesh.GetMainFeature()));
    EXPECT_EQ(SaxMesh::DescribeFeature(*read.GetCurvesFeature()),
              SaxMesh::DescribeFeature(*mesh.GetCurvesFeature()));
    EXPECT_EQ(SaxMesh::DescribeFeature(*read.GetGraphsFeature()),
              SaxMesh::DescribeFeature(*mesh.GetGraphsFeature()));
    EXPECT_EQ(SaxMesh::DescribeMasksByElement(read), SaxMesh::DescribeMasksByElement(mesh));
    EXPECT_EQ(SortedTriangles(read), SortedTriangles(mesh));
    if (compression == MSaxStlBase::eCompressionNone && sortMode == 1)
        ExpectSameMesh(read, mesh);
    if (container == Container::Xml)
    {
        // Compares two yes-or-no answers: the compressed element must be there when compression
        // was asked for and must be absent otherwise. Only the XML container is searched this way,
        // as its file is plain text.
        EXPECT_EQ(SaxMesh::Slurp(path).find("<PlrCompressedMesh>") != std::string::npos,
                  compression != MSaxStlBase::eCompressionNone);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, MeshFileRoundTrip,
    ::testing::Combine(::testing::ValuesIn(kFixtures),
                       ::testing::Values(Container::Xml, Container::Zip, Container::Database),
                       ::testing::Values(MSaxStlBase::eCompressionNone, MSaxStlBase::eCompressionPlain,
                                         MSaxStlBase::eCompressionSurfaceIndices,
                                         MSaxStlBase::eCompressionStructure),
                       ::testing::ValuesIn(kSortModes)),
    [](auto const& info) {
        // Builds names such as "cube_ascii", the container's name, "stream" and "sort2", joined by
        // underscores. The file extension is cut off because a dot is not allowed in a GoogleTest
        // parameter name.
        std::string name = std::get<0>(info.param);
        name = name.substr(0, name.find('.'));
        return name + "_" + SaxMesh::Name(std::get<1>(info.param)) + "_" +
               kCompressionNames[std::get<2>(info.param)] + "_sort" + std::to_string(std::get<3>(info.param));
    });

// The elements of the mesh subtree, in order, for a standard mesh with default options.
TEST(MeshElements, AreWrittenInTheFixedOrder)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    mesh.SetName("box");
    std::string const path = SaxMesh::TempPath("mesh_order.xml");
    MSaxStlBase::Options options;
    // Needed for the "id" element that the pattern below expects as the first child of the mesh.
    options.writeReferenceID = true;
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Xml, path, MeshWriter(mesh, options)));
    std::string const xml = SaxMesh::Slurp(path);
    // A dot in this regular expression does not match a line break, so the test also fixes that
    // the mesh subtree is written without any. The optional closing tag near the end lets the
    // position be either empty or filled.
    EXPECT_TRUE(std::regex_search(
        xml, std::regex("<Mesh><id>\\d+</id><Label>box</Label><VerticesShared>true</VerticesShared><Vertices>"
                        "<Dim>3</Dim><DataType>long</DataType><Count>8</Count><Data>.*?</Data></Vertices>"
                        "<MainFeature>.*</MainFeature><CurvesFeature>.*</CurvesFeature><GraphsFeature>.*"
                        "</GraphsFeature><Material>.*</Material><BaseAMBuildProperties><IsSupposedSolid>true"
                        "</IsSupposedSolid></BaseAMBuildProperties><IDCard>.*</IDCard><PositionInfo>"
                        "(</PositionInfo>)?.*</Mesh>")))
        << xml;
    // No colour mask, no data mask, not a support, standard storage.
    for (char const* absent :
         {"ColorMasks", "DataMasks", "IsSupport>", "HybridState", "Wireframe", "BadEdges"})
        EXPECT_EQ(xml.find(absent), std::string::npos) << absent;
}

// The material's colours go out as unsigned decimal numbers, its shininess with eight significant digits.
TEST(MeshElements, MaterialColoursAreDecimalAndShininessHasEightDigits)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    // The material is copied, changed and put back. Only the shininess is changed, so the colours
    // expected below are those a new mesh has.
    MStlMaterial material = mesh.GetMaterial();
    material.m_shininess = 12.345678f;
    mesh.SetMaterial(material);
    std::string const path = SaxMesh::TempPath("mesh_material.xml");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Xml, path, MeshWriter(mesh)));
    std::string const xml = SaxMesh::Slurp(path);
    // In hexadecimal the colours are FF808080, FFC0C0C0, FF808080 and FF000000. All lie above
    // 2147483647, so a signed 32-bit output would turn them negative. The usual six digits of a
    // stream would cut the shininess to 12.3457.
    EXPECT_NE(xml.find("<Material><Ambient>4286611584</Ambient><Diffuse>4290822336</Diffuse><Specular>4286611584"
                       "</Specular><Emissive>4278190080</Emissive><Shininess>12.345678</Shininess></Material>"),
              std::string::npos)
        << xml;
}

// Skeleton files keep the elements but no bulk data.
TEST(MeshElements, StructureOnlyWritesAnEmptyVerticesElement)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    // The border and the face groups are built before the write and the options below ask for the
    // extra parts, so their absence from the file is down to the structure-only option.
    mesh.GetBorderBadEdges(true);
    mesh._CreateFaceGroupInfo();
    MSaxStlBase::Options options;
    options.structureOnly = true;
    options.writeBadEdges = true;
    options.writeWireframe = true;
    std::string const path = SaxMesh::TempPath("mesh_skeleton.xml");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Xml, path, MeshWriter(mesh, options)));
    std::string const xml = SaxMesh::Slurp(path);
    EXPECT_NE(xml.find("<Vertices><Dim>3</Dim><DataType>long</DataType><Count>0</Count></Vertices>"),
              std::string::npos)
        << xml;
    for (char const* absent : {"Wireframe", "BadEdges", "FaceIDs", "<History>"})
        EXPECT_EQ(xml.find(absent), std::string::npos) << absent;
    // The skeleton must still be readable: the surface comes back as an element, while the
    // triangles it held are gone.
    MStlBase read;
    ReadMesh(path, read);
    EXPECT_EQ(read.GetNumSurfaces(), 1u);
    EXPECT_EQ(read.GetNumTriangles(), 0u);
}

// The identity card's history is read only when the options ask for it; its IDs always.
TEST(MeshElements, IdentityCardHistoryIsReadOnlyWhenAsked)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    MStlRevisionSystem::GetIDCard(mesh)->GetRevision(true);
    // The key "edit" serves as a marker that can be found again among whatever other milestones
    // the history holds.
    MStlRevisionSystem::GetIDCard(mesh)->GetHistory()._AddMilestone()->m_key = "edit";
    std::string const path = SaxMesh::TempPath("mesh_card_history.xml");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Xml, path, MeshWriter(mesh)));
    for (bool history : {true, false})
    {
        SCOPED_TRACE(history);
        MStlBase read;
        SaxMesh::Root root;
        // Written out instead of using MeshReader, which can set the read mode but no other
        // option.
        root.read = [&read, history](MSAXReader& reader) {
            auto* sax = new MSaxStlBase(&read);
            sax->GetOptions().readIDCardHistory = history;
            reader.PushTagHandlerHelper(sax);
        };
        SaxMesh::ReadFile(path, root);
        // Checked in both rounds, since the IDs must not depend on the history option. Only the
        // search for the marker may change its result.
        EXPECT_EQ(CardText(read), CardText(mesh));
        auto const& milestones = MStlRevisionSystem::GetIDCard(read)->GetHistory().GetMilestones();
        bool const edit = std::any_of(milestones.begin(), milestones.end(),
                                      [](auto const& m) { return m->m_key == "edit"; });
        EXPECT_EQ(edit, history);
    }
}

// Bad edges and face groups are written when asked for and available.
TEST(MeshElements, BadEdgesAreWrittenOnRequestAndReadValid)
{
    MStlBase mesh;
    ASSERT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(
        &mesh, std::string(TREV_TESTDATA_DIR) + "/stl/open_box.stl"));
    // Builds the border and makes sure it has contours. With a closed mesh there would be nothing
    // to compare and the test would prove little.
    unsigned long const contours = mesh.GetBorderBadEdges(true)->GetNumContours();
    ASSERT_GT(contours, 0u);
    MSaxStlBase::Options options;
    options.writeBadEdges = true;
    std::string const path = SaxMesh::TempPath("mesh_badedges.zip");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Zip, path, MeshWriter(mesh, options)));
    MStlBase read;
    ReadMesh(path, read);
    // A null here would mean that the file brought no border, so this is asserted before the
    // pointer is used. The validity check then shows that the border that was read counts as up to
    // date.
    MStlSurfaceBorder* badEdges = read.GetBorderBadEdges(false);
    ASSERT_NE(badEdges, nullptr);
    EXPECT_TRUE(badEdges->GetValidityBit().IsValid());
    EXPECT_EQ(SaxMesh::DescribeBorder(*badEdges), SaxMesh::DescribeBorder(*mesh.GetBorderBadEdges(false)));
}

namespace
{
// One compressing mode with the fixture it is tried on. The mode alone goes into the name of the
// output file, so each mode should be listed only once.
struct CompressionCase
{
    MSaxStlBase::eCompressionMode mode;
    char const* fixture;
};

class MeshCompression : public ::testing::TestWithParam<CompressionCase>
{
};
} // namespace

// The geometry travels in the compressed stream between "MainFeature" and "CurvesFeature"; the vertex
// and triangle blobs stay empty; wireframe and bad edges are never written.
TEST_P(MeshCompression, KeepsTheTrianglesInTheStream)
{
    CompressionCase const c = GetParam();
    MStlBase mesh;
    ASSERT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(
        &mesh, std::string(TREV_TESTDATA_DIR) + "/stl/" + c.fixture));
    // The border exists and is asked for in the options, which makes the missing "BadEdges"
    // further down a result of the compression.
    mesh.GetBorderBadEdges(true);
    Decorate(mesh);
    MSaxStlBase::Options options;
    options.compression = c.mode;
    options.writeBadEdges = true;
    std::string const path =
        SaxMesh::TempPath(std::string("mesh_compressed_") + std::to_string(c.mode) + ".xml");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Xml, path, MeshWriter(mesh, options)));
    std::string const xml = SaxMesh::Slurp(path);
    EXPECT_TRUE(std::regex_search(
        xml, std::regex("<Vertices><Dim>3</Dim><DataType>long</DataType><Count>0</Count>")));
    EXPECT_TRUE(std::regex_search(
        xml, std::regex("</MainFeature><PlrCompressedMesh>.*</PlrCompressedMesh><CurvesFeature>")));
    EXPECT_EQ(xml.find("BadEdges"), std::string::npos);

    MStlBase read;
    ReadMesh(path, read);
    // The list of triangles is compared sorted, because the stream decides on its own order.
    EXPECT_EQ(SortedTriangles(read), SortedTriangles(mesh));
    EXPECT_EQ(read.GetNumSurfaces(), mesh.GetNumSurfaces());
    // Point masks follow the points through the stream; curves and graphs refer to the stream's point
    // numbers.
    EXPECT_EQ(PointHeights(read), PointHeights(mesh));
    EXPECT_EQ(ColouredTriangles(read), ColouredTriangles(mesh));
    EXPECT_EQ(SaxMesh::DescribeFeature(*read.GetCurvesFeature()),
              SaxMesh::DescribeFeature(*mesh.GetCurvesFeature()));
    EXPECT_EQ(SaxMesh::DescribeFeature(*read.GetGraphsFeature()),
              SaxMesh::DescribeFeature(*mesh.GetGraphsFeature()));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, MeshCompression,
    ::testing::Values(CompressionCase{MSaxStlBase::eCompressionPlain, "cube_ascii.stl"},
                      CompressionCase{MSaxStlBase::eCompressionSurfaceIndices, "two_shells.stl"},
                      CompressionCase{MSaxStlBase::eCompressionStructure, "sphere_binary.stl"}));

namespace
{
// One row of the state table. For example, {Compact, eReadStandard, false, Compact, Standard} says
// that a compact mesh whose file denies shared vertices is still compact after parsing and becomes
// standard only in the step that follows it.
struct StateCase
{
    MStlHybrid::MState written; // state of the mesh written
    MSaxStlBase::MReadMode mode;
    bool verticesShared;       // the file's "VerticesShared"
    MStlHybrid::MState before; // state while the file is parsed
    MStlHybrid::MState after;  // state after InitAfterLoading
    // The default lets most rows leave out this value. It has to stay the last member, because the
    // rows are filled by position.
    MStlHybrid::MState reading = MStlHybrid::Standard; // state of the mesh read into
};

class MeshStorageStates : public ::testing::TestWithParam<StateCase>
{
};
} // namespace

// A compact mesh is written as such and comes back in the state the read mode asks for.
TEST_P(MeshStorageStates, ReadBuildsTheAskedState)
{
    StateCase const c = GetParam();
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    MeshBuild::AddBox(mesh, 20, 0, 0, 30, 10, 10);
    MStlFeatureItemCurve* curve = mesh.GetCurvesFeature()->AddNewCurve();
    for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
        curve->InsertPointAtEnd(&*it);
    // A second surface and a curve set: each storage state keeps what belongs to which.
    MStlSurface* second = mesh.AddNewSurface();
    second->SetName("second");
    mesh.AddTriangle(40, 0, 0, 50, 0, 0, 40, 10, 0, second);
    MStlSurfaceBorderContour* rim = mesh.GetCurvesFeature()->AddNewCurveSet()->AddContour(nullptr);
    // The rim takes the first three points of the list; its own point count ends the loop.
    for (auto it = mesh.BeginPoint(); it != mesh.EndPoint() && rim->GetNumPoints() < 3; ++it)
        rim->InsertPointAtEnd(&*it);
    // Taken while the mesh is still in standard storage. The written mesh is not switched back
    // afterwards, so these copies are what the mesh that was read is compared with.
    auto const triangles = SortedTriangles(mesh);
    std::string const surfaces = SaxMesh::DescribeFeatureUnordered(*mesh.GetMainFeature());
    std::string const curves = SaxMesh::DescribeFeature(*mesh.GetCurvesFeature());
    ASSERT_TRUE(mesh.GetHybrid().SwitchTo(c.written));
    // Set after the switch to the wanted state, so that the file carries the value the case names.
    mesh.GetHybrid()._SetVerticesShared(c.verticesShared);
    std::string const path =
        SaxMesh::TempPath("mesh_states_" + std::to_string(c.written) + std::to_string(c.mode) +
                          std::to_string(c.verticesShared) + ".db");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Database, path, MeshWriter(mesh)));
    // The write must leave the storage state of its source as it found it.
    EXPECT_EQ(mesh.GetHybrid().GetState(), c.written);
    EXPECT_TRUE(SaxMesh::ToolAccepts(Container::Database, path));

    MStlBase read;
    ASSERT_TRUE(read.GetHybrid().SwitchTo(c.reading));
    SaxMesh::Root root = MeshReader(read, c.mode);
    // Parsing and finishing are called one by one here, not through ReadFile, so that the state
    // can be looked at between the two steps.
    TrevSAX::SAXReader reader(nullptr);
    reader.Parse(path.c_str(), &root);
    EXPECT_EQ(read.GetHybrid().GetState(), c.before);
    EXPECT_EQ(read.GetHybrid().GetVerticesShared(), c.verticesShared);
    reader.InitHelpersAfterLoading();
    EXPECT_EQ(read.GetHybrid().GetState(), c.after);
    // The comparison functions walk the triangles of standard storage, so the mesh is brought
    // there first, whatever state the case ended in.
    read.GetHybrid().SwitchTo(MStlHybrid::Standard);
    EXPECT_EQ(SortedTriangles(read), triangles);
    EXPECT_EQ(SaxMesh::DescribeFeatureUnordered(*read.GetMainFeature()), surfaces);
    EXPECT_EQ(SaxMesh::DescribeFeature(*read.GetCurvesFeature()), curves);
}

using S = MStlHybrid;
// The second and third rows differ only in the shared-vertices flag: with true the mesh is
// standard during parsing already, with false it becomes so afterwards. The two rows for
// eReadKeepState with a standard mesh show the same pair.
INSTANTIATE_TEST_SUITE_P(
    Modes, MeshStorageStates,
    ::testing::Values(StateCase{S::Compact, MSaxStlBase::eReadAsStored, true, S::Compact, S::Compact},
                      StateCase{S::Compact, MSaxStlBase::eReadStandard, true, S::Standard, S::Standard},
                      StateCase{S::Compact, MSaxStlBase::eReadStandard, false, S::Compact, S::Standard},
                      StateCase{S::Compact, MSaxStlBase::eReadCompact, true, S::Compact, S::Compact},
                      StateCase{S::Compact, MSaxStlBase::eReadKeepState, false, S::Compact, S::Standard},
                      StateCase{S::Compact, MSaxStlBase::eReadKeepState, true, S::Standard, S::Standard},
                      StateCase{S::Compact, MSaxStlBase::eReadOnDisk, true, S::OnDisk, S::OnDisk},
                      StateCase{S::OnDisk, MSaxStlBase::eReadAsStored, true, S::OnDisk, S::OnDisk},
                      StateCase{S::OnDisk, MSaxStlBase::eReadStandard, true, S::Standard, S::Standard}));
// Keeping the state of a mesh that is not standard: nothing is switched, before or after.
INSTANTIATE_TEST_SUITE_P(KeptStates, MeshStorageStates,
                         ::testing::Values(StateCase{S::Compact, MSaxStlBase::eReadKeepState, false,
                                                     S::Compact, S::Compact, S::Compact},
                                           StateCase{S::Compact, MSaxStlBase::eReadKeepState, true, S::OnDisk,
                                                     S::OnDisk, S::OnDisk}));

// More vertices than the maximum put the mesh on disk before its first vertex is read.
TEST(MeshElements, LargeVertexCountsAreReadOnDisk)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    std::string const path = SaxMesh::TempPath("mesh_large.zip");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Zip, path, MeshWriter(mesh)));
    MStlBase read;
    SaxMesh::Root root;
    root.read = [&read](MSAXReader& reader) {
        auto* sax = new MSaxStlBase(&read);
        // The box has eight vertices, so a maximum of seven is exceeded by one, the smallest step
        // over the limit. It must be set before the handler is pushed, as the count is tested
        // during parsing.
        sax->SetMaxNumPoints(7);
        reader.PushTagHandlerHelper(sax);
    };
    SaxMesh::ReadFile(path, root);
    EXPECT_EQ(read.GetHybrid().GetState(), MStlHybrid::OnDisk);
    EXPECT_EQ(read.GetHybrid().GetNumVertices(), 8u);
    read.GetHybrid().SwitchTo(MStlHybrid::Standard);
    EXPECT_EQ(SortedTriangles(read), SortedTriangles(mesh));
    // A count equal to the maximum is not above it.
    MStlBase atLimit;
    // The same Root is used again with a new callback, so the second read goes into another mesh
    // with its own limit.
    root.read = [&atLimit](MSAXReader& reader) {
        auto* sax = new MSaxStlBase(&atLimit);
        sax->SetMaxNumPoints(8);
        reader.PushTagHandlerHelper(sax);
    };
    SaxMesh::ReadFile(path, root);
    EXPECT_EQ(atLimit.GetHybrid().GetState(), MStlHybrid::Standard);
    EXPECT_EQ(SortedTriangles(atLimit), SortedTriangles(mesh));
}

// A mesh read into compact storage keeps its triangle colours; its point masks are skipped.
TEST(MeshElements, CompactReadKeepsTheTriangleColours)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    Decorate(mesh);
    std::string const path = SaxMesh::TempPath("mesh_compact_colours.xml");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Xml, path, MeshWriter(mesh)));
    MStlBase read;
    ReadMesh(path, read, MSaxStlBase::eReadCompact);
    ASSERT_EQ(read.GetHybrid().GetState(), MStlHybrid::Compact);
    // Asks the compact storage itself for colours, which shows that they arrived there and did not
    // first appear with the switch to standard storage below.
    EXPECT_TRUE(read.GetHybrid().StartGettingTriangleColors());
    EXPECT_EQ(read.GetMaskFactory().GetMask("Height"), nullptr);
    read.GetHybrid().SwitchTo(MStlHybrid::Standard);
    EXPECT_EQ(ColouredTriangles(read), ColouredTriangles(mesh));
}

// A mesh held compact or on disk writes its triangle colours from the storage, and only those.
TEST(MeshElements, CompactAndOnDiskMeshesWriteTheirTriangleColours)
{
    for (MStlHybrid::MState state : {MStlHybrid::Compact, MStlHybrid::OnDisk})
    {
        MStlBase mesh;
        MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
        Decorate(mesh);
        // Taken before the switch, while the mask that Decorate filled is still there to be read.
        auto const coloured = ColouredTriangles(mesh);
        ASSERT_TRUE(mesh.GetHybrid().SwitchTo(state));
        std::string const path = SaxMesh::TempPath("mesh_colours_" + std::to_string(state) + ".xml");
        ASSERT_TRUE(SaxMesh::WriteFile(Container::Xml, path, MeshWriter(mesh)));
        std::string const xml = SaxMesh::Slurp(path);
        EXPECT_NE(xml.find("<MainTrianglesColorMask>"), std::string::npos) << state;
        // The point mask must not be in the file at all; that the reader would skip it is not
        // enough.
        EXPECT_EQ(xml.find("Height"), std::string::npos) << state;
        MStlBase read;
        ReadMesh(path, read);
        EXPECT_EQ(ColouredTriangles(read), coloured) << state;
    }
}

// Read into compact storage, triangles beyond the stored colour records get the undefined colour; a count
// that the stored data does not hold is a read error.
TEST(MeshElements, CompactReadOfOtherColourCounts)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    Decorate(mesh);
    std::string const path = SaxMesh::TempPath("mesh_colour_count.xml");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Xml, path, MeshWriter(mesh)));
    std::string const xml = SaxMesh::Slurp(path);
    // The form [^] matches any character including a line break, and the lazy repeat stops at the
    // first count after the colour mask's start tag. Other counts of 12 in the file, such as that
    // of the triangles, stay as they are.
    std::regex const count("(<MainTrianglesColorMask>[^]*?<Count>)12(</Count>)");
    ASSERT_TRUE(std::regex_search(xml, count));
    auto colours = [&](char const* stored) {
        std::string const edited = SaxMesh::TempPath(std::string("mesh_colour_count_") + stored + ".xml");
        // The group is written with two digits because a number follows it: "$1" with "12" behind
        // it would be read as group 11. The temporary stream closes the file at the end of the
        // statement, before it is read.
        std::ofstream(edited) << std::regex_replace(xml, count, std::string("$01") + stored + "$02");
        MStlBase read;
        ReadMesh(edited, read, MSaxStlBase::eReadCompact);
        EXPECT_EQ(read.GetHybrid().GetState(), MStlHybrid::Compact);
        std::vector<unsigned> values;
        MStlHybrid& storage = read.GetHybrid();
        // If the storage has no colours the list stays empty, and the size checks below report it.
        if (storage.StartGettingTriangleColors())
            for (unsigned long i = 0; i < storage.GetNumTriangles(); ++i)
            {
                MStlColor c;
                values.push_back(storage.GetColor(i, c) ? c.GetValue() : 0u);
            }
        return values;
    };
    std::vector<unsigned> const all = colours("12");
    ASSERT_EQ(all.size(), 12u);
    std::vector<unsigned> const fewer = colours("11");
    ASSERT_EQ(fewer.size(), 12u);
    // Eleven stored colours must be the same as in the full read, and only the twelfth triangle,
    // beyond the records, gets the value of a default colour. The check after it makes sure that
    // this triangle's real colour was not that value anyway.
    EXPECT_TRUE(std::equal(all.begin(), all.begin() + 11, fewer.begin()));
    EXPECT_EQ(fewer[11], MStlColor().GetValue());
    EXPECT_NE(all[11], MStlColor().GetValue());
    // The data still holds twelve records, so a count of thirteen asks for one that is not there.
    EXPECT_THROW(colours("13"), TrevSDK::FileIO::MSAXError::MGeneric);
}

// The storage state header: an unknown "HybridState" is ignored, a missing one means standard.
TEST(MeshElements, UnknownHybridStateIsIgnored)
{
    std::string const path = SaxMesh::TempPath("mesh_unknown_state.xml");
    std::ofstream(path)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<trev:ProjectFile xmlns:trev=\"urn:t\">"
           "<Mesh><Label>m</Label><HybridState>Unknown</HybridState><Vertices><Count>0</Count>"
           "</Vertices></Mesh></trev:ProjectFile>\n";
    MStlBase read;
    // This mode takes over the state named in the file, so it is the one in which an unknown name
    // could do harm. The mesh must stay in its starting state.
    ReadMesh(path, read, MSaxStlBase::eReadAsStored);
    EXPECT_EQ(read.GetHybrid().GetState(), MStlHybrid::Standard);
    EXPECT_STREQ(read.GetName(), "m");
}

// Read into compact storage, a triangle record with a negative vertex number, in any corner, ends its
// surface's triangles there; the read goes on.
TEST(MeshElements, CompactReadEndsASurfaceAtANegativeVertexNumber)
{
    // Encodes the words as the bytes they have in memory, four for each, and wraps them in the
    // element that holds binary data.
    auto const blob = [](std::vector<std::uint32_t> const& words) {
        return "<Data><TrevBase64Data>" +
               TrevSAX::Base64Encoder::Encode(reinterpret_cast<unsigned char const*>(words.data()),
                                              4 * words.size()) +
               "</TrevBase64Data></Data>";
    };
    std::uint32_t const minusOne = 0xFFFFFFFFu;
    for (int corner = 0; corner < 3; ++corner)
    {
        SCOPED_TRACE(corner);
        std::vector<std::uint32_t> triangles = {0, 1, 2, 0, 2, 3, 1, 2, 3};
        // Three records of three numbers each; index 3 + corner lies in the second one. The
        // corners are tried in turn, so a test of the first number alone would not pass.
        triangles[3 + corner] = minusOne;
        std::string const path = SaxMesh::TempPath("mesh_negative_" + std::to_string(corner) + ".xml");
        std::ofstream(path)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<trev:ProjectFile xmlns:trev=\"urn:t\">"
               "<Mesh><Label>m</Label><Vertices><Dim>3</Dim><DataType>long</DataType><Count>4</Count>"
            << blob({0, 0, 0, 10, 0, 0, 0, 10, 0, 0, 0, 10})
            << "</Vertices><MainFeature><Surface><Triangles><Dim>3</Dim><DataType>long</DataType>"
               "<Count>3</Count>"
            << blob(triangles) << "</Triangles></Surface></MainFeature></Mesh></trev:ProjectFile>\n";
        MStlBase read;
        ASSERT_NO_THROW(ReadMesh(path, read, MSaxStlBase::eReadCompact));
        EXPECT_EQ(read.GetHybrid().GetState(), MStlHybrid::Compact);
        // Only the first record is left. The third has valid numbers but comes after the negative
        // one and is dropped with it.
        EXPECT_EQ(read.GetHybrid().GetNumTriangles(), 1u);
        EXPECT_STREQ(read.GetName(), "m");
    }
}

// An empty mesh writes "Count" 0 and reads back empty.
TEST(MeshElements, EmptyMeshRoundTrips)
{
    MStlBase mesh;
    std::string const path = SaxMesh::TempPath("mesh_empty.zip");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Zip, path, MeshWriter(mesh)));
    EXPECT_TRUE(SaxMesh::ToolAccepts(Container::Zip, path));
    MStlBase read;
    ReadMesh(path, read);
    EXPECT_EQ(read.GetPointList().GetNumberOfPoints(), 0u);
    EXPECT_EQ(read.GetNumTriangles(), 0u);
}

// A coordinate outside 32 bits would come back wrong: the write fails and says why.
TEST(MeshElements, CoordinateBeyond32BitsFailsTheWrite)
{
    MStlBase mesh;
    MStlPoint* a = mesh.AddPoint(0, 0, 0, false);
    // The value is above 2147483647, the largest signed 32-bit number. Its low 32 bits alone would
    // give 705032704, a believable but wrong coordinate, which is why the write has to refuse it.
    MStlPoint* b = mesh.AddPoint(5000000000l, 0, 0, false);
    MStlPoint* c = mesh.AddPoint(0, 10, 0, false);
    mesh.AddTriangle(a, b, c);
    std::string error;
    EXPECT_FALSE(
        SaxMesh::WriteFile(Container::Xml, SaxMesh::TempPath("mesh_wide.xml"), MeshWriter(mesh, {}, &error)));
    // The message must name both the offending value and the limit, so that a user can find the
    // point in question.
    EXPECT_NE(error.find("5000000000"), std::string::npos) << error;
    EXPECT_NE(error.find("32-bit"), std::string::npos) << error;
}

namespace
{
// A part of the mesh whose write reports failure and produces nothing. The test only constructs it
// with the mesh and does not register it by a call of its own.
class FailingDependency : public IStlDependencySax
{
public:
    explicit FailingDependency(MStlBase* mesh) : IStlDependencySax(mesh) {}
    std::string GetDependencyTagSax() const override { return "Broken"; }
    bool PushTagHandlerSax(MSAXReader&, MSaxStlBase::Options const&) override { return false; }
    bool WriteSax(MSAXWriter&, MSaxStlBase::Options const&) const override { return false; }
};
} // namespace

// A failing part makes the whole write fail.
TEST(MeshElements, FailingDependencyFailsTheWrite)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    // Declared after the mesh, so it is destroyed before the mesh it refers to.
    FailingDependency broken(&mesh);
    std::string error;
    EXPECT_FALSE(SaxMesh::WriteFile(Container::Xml, SaxMesh::TempPath("mesh_broken.xml"),
                                    MeshWriter(mesh, {}, &error)));
    EXPECT_NE(error.find("dependency"), std::string::npos) << error;
}

namespace
{
// A text replacement that damages a good file. The name goes into both the file name and the test
// name, so it must be unique and hold only letters, digits and underscores.
struct CorruptCase
{
    char const* name;
    char const* from;
    char const* to;
};

class MeshCorruptFile : public ::testing::TestWithParam<CorruptCase>
{
};
} // namespace

// Counts beyond the data are read errors, never huge reservations or reads past the blob.
TEST_P(MeshCorruptFile, IsAReadError)
{
    CorruptCase const c = GetParam();
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    std::string const path = SaxMesh::TempPath(std::string("mesh_corrupt_") + c.name + ".xml");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Xml, path, MeshWriter(mesh)));
    std::string xml = SaxMesh::Slurp(path);
    // Only the first occurrence is replaced. If the text is not found the test stops, since an
    // undamaged file would load and the failure would point to the wrong cause.
    auto const at = xml.find(c.from);
    ASSERT_NE(at, std::string::npos);
    xml.replace(at, std::string(c.from).size(), c.to);
    // Overwrites the same file. The unnamed stream is closed at the end of the statement, so the
    // data is complete before the read.
    std::ofstream(path) << xml;
    MStlBase read;
    EXPECT_THROW(ReadMesh(path, read), TrevSDK::FileIO::MSAXError::MGeneric);
}

// The box has 8 vertices and 12 triangles. The cases are a count far beyond the data, a number
// with a letter behind it, one triangle too many, and a vertex count of 5, which is below what the
// file stores and what its triangles refer to.
INSTANTIATE_TEST_SUITE_P(
    Cases, MeshCorruptFile,
    ::testing::Values(CorruptCase{"vertex_count", "<Count>8</Count>", "<Count>9000000000000</Count>"},
                      CorruptCase{"vertex_count_text", "<Count>8</Count>", "<Count>8x</Count>"},
                      CorruptCase{"triangle_count", "<Count>12</Count>", "<Count>13</Count>"},
                      CorruptCase{"fewer_vertices", "<Count>8</Count>", "<Count>5</Count>"}),
    [](auto const& info) { return std::string(info.param.name); });

namespace
{
// A progress delegate that counts its calls and can report the progress as cancelled.
class CountingDelegate : public TrevSDK::Common::IProgressDelegate
{
public:
    // The answer to the cancel question is fixed here for the delegate's whole life, so a
    // cancelled read is cancelled before its first element.
    explicit CountingDelegate(bool cancelled) : _cancelled(cancelled) {}
    void OnProgressStart(TrevSDK::Common::IProgressInfo const&) override { ++m_started; }
    void OnProgressUpdate(TrevSDK::Common::IProgressInfo const&) override {}
    void OnProgressFinish(TrevSDK::Common::IProgressInfo const&) override { ++m_finished; }
    bool IsProgressCancelled() const override { return _cancelled; }
    std::shared_ptr<IProgressDelegate> OnProgressNesting(TrevSDK::Common::IProgressInfo const&) override
    {
        return nullptr;
    }
    void OnProgressNotify(std::string const&, boost::any const&) override {}
    // The counters are public so that the test can compare them after the read.
    int m_started = 0;
    int m_finished = 0;

private:
    bool _cancelled;
};

struct ProgressCase
{
    bool cancelled; // the delegate reports the progress as cancelled from the start
};

class MeshReadProgress : public ::testing::TestWithParam<ProgressCase>
{
};
} // namespace

// A read reports its progress over the delegate; a cancelled one refuses every further element.
TEST_P(MeshReadProgress, FollowsTheDelegate)
{
    ProgressCase const c = GetParam();
    MStlBase mesh;
    ASSERT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(
        &mesh, std::string(TREV_TESTDATA_DIR) + "/stl/sphere_binary.stl"));
    mesh.SetName("sphere");
    std::string const path =
        SaxMesh::TempPath(std::string("mesh_progress_") + (c.cancelled ? "1" : "0") + ".zip");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Zip, path, MeshWriter(mesh)));

    auto delegate = std::make_shared<CountingDelegate>(c.cancelled);
    MStlBase read;
    SaxMesh::Root root;
    // Captures everything by reference, which is sound because ReadFile runs it while the test's
    // variables still exist. The size of the file is handed over as the amount of work the
    // progress is measured against.
    root.read = [&](MSAXReader& reader) {
        auto* sax = new MSaxStlBase(&read);
        sax->SetReporterDelegate(delegate, static_cast<unsigned long>(SaxMesh::Slurp(path).size()));
        reader.PushTagHandlerHelper(sax);
    };
    SaxMesh::ReadFile(path, root);
    // A cancelled read ends without an exception and leaves the mesh without triangles and without
    // a name. The caller has to ask the delegate to tell this from an empty file.
    EXPECT_EQ(read.GetNumTriangles(), c.cancelled ? 0ul : mesh.GetNumTriangles());
    EXPECT_STREQ(read.GetName(), c.cancelled ? "" : "sphere");
    EXPECT_GE(delegate->m_started, 1);
    // Every start must have its finish, also after a cancel, or a display fed by the delegate
    // would stay open.
    EXPECT_EQ(delegate->m_started, delegate->m_finished);
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshReadProgress, ::testing::Values(ProgressCase{false}, ProgressCase{true}),
                         [](auto const& info) {
                             return std::string(info.param.cancelled ? "cancelled" : "running");
                         });

// The wireframe is written on request and read into the mesh's wireframe as up to date.
TEST(MeshElements, WireframeIsWrittenOnRequestAndReadValid)
{
    MStlBase mesh;
    ASSERT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(
        &mesh, std::string(TREV_TESTDATA_DIR) + "/stl/cube_ascii.stl"));
    // The wireframe object has to be enabled before it can be fetched and built; a later check
    // shows that a mesh without this call gives null.
    mesh.EnableWireframe();
    MStlDataWireFrame* wireframe = mesh.GetWireframe(true);
    ASSERT_NE(wireframe, nullptr);
    ASSERT_GT(wireframe->GetNumContours(), 0u);
    MSaxStlBase::Options options;
    options.writeWireframe = true;
    std::string const path = SaxMesh::TempPath("mesh_wireframe.db");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Database, path, MeshWriter(mesh, options)));

    MStlBase read;
    // The mesh that is read into needs its own wireframe object before the read, as the persister
    // does not make one for it.
    read.EnableWireframe();
    ReadMesh(path, read);
    MStlDataWireFrame* back = read.GetWireframe(false);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->GetValidityBit().IsValid());
    EXPECT_EQ(SaxMesh::DescribeBorder(*back), SaxMesh::DescribeBorder(*wireframe));

    // Without a wireframe object on the mesh the element is skipped.
    MStlBase plain;
    ReadMesh(path, plain);
    EXPECT_EQ(plain.GetWireframe(false), nullptr);
    EXPECT_EQ(plain.GetNumTriangles(), mesh.GetNumTriangles());
}

// A compressing write of a compact mesh works on standard storage and leaves the mesh compact.
TEST(MeshElements, CompressingWriteRestoresTheStorageState)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    auto const triangles = SortedTriangles(mesh);
    // The triangles were listed before this switch, while the mesh was still in standard storage.
    ASSERT_TRUE(mesh.GetHybrid().SwitchTo(MStlHybrid::Compact));
    MSaxStlBase::Options options;
    options.compression = MSaxStlBase::eCompressionPlain;
    std::string const path = SaxMesh::TempPath("mesh_compressed_compact.zip");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Zip, path, MeshWriter(mesh, options)));
    EXPECT_EQ(mesh.GetHybrid().GetState(), MStlHybrid::Compact);
    MStlBase read;
    ReadMesh(path, read);
    EXPECT_EQ(SortedTriangles(read), triangles);
}

// A mesh of 180,000 triangles goes through the database container whole (the persisters stream records,
// so this stays fast).
TEST(MeshElements, LargeMeshRoundTrips)
{
    MStlBase mesh;
    int const n = 300;
    std::vector<MStlPoint*> grid;
    // A grid of 300 by 300 cells has 301 * 301 = 90601 points, which are reserved at once. The
    // small Z values from 0 to 6 keep the sheet from being flat.
    grid.reserve((n + 1) * (n + 1));
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            grid.push_back(mesh.AddPoint(i * 100, j * 100, (i * j) % 7, false));
    // Turns a column and a row into a place in the list, which was filled row by row: (1, 1) is 1
    // * 301 + 1 = 302.
    auto at = [&](int i, int j) { return grid[j * (n + 1) + i]; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
        {
            // Both triangles of a cell share the diagonal from (i, j) to (i + 1, j + 1) and go
            // round in the same sense, so neighbours fit together.
            mesh.AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            mesh.AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    ASSERT_EQ(mesh.GetNumTriangles(), 2ul * n * n);
    std::string const path = SaxMesh::TempPath("mesh_large_grid.db");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Database, path, MeshWriter(mesh)));
    MStlBase read;
    ReadMesh(path, read);
    // The ordered descriptions are compared, as an uncompressed write keeps the order of points
    // and triangles.
    EXPECT_EQ(SaxMesh::DescribePoints(read), SaxMesh::DescribePoints(mesh));
    EXPECT_EQ(SaxMesh::DescribeSurface(*read.GetSurface(0)), SaxMesh::DescribeSurface(*mesh.GetSurface(0)));
}

namespace
{
// A file holding a mesh and, after it, an element that refers to the mesh's first surface by number.
struct MeshAndReference : ISAXPersistHelper
{
    MStlBase* mesh = nullptr;
    unsigned id = 0;
    ISAXReference* resolved = nullptr;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (tag == "Mesh")
        {
            reader.PushTagHandlerHelper(new MSaxStlBase(mesh));
            return true;
        }
        if (tag == "SurfaceRef")
        {
            // Only the number is kept at this point. Turning it into an object is left to
            // ResolveReferences, for which this handler signs up in the next step.
            id = static_cast<unsigned>(std::stoul(reader._GetCurrentData()));
            reader.AddToReferenceResolver(this);
            return true;
        }
        // Accepts the enclosing root element so that the reader goes on into it, and refuses all
        // other tags.
        return tag == "trev:ProjectFile";
    }
    void ResolveReferences(MSAXReader& reader) override { reader._ResolveReference(resolved, id); }
    bool Write(MSAXWriter& writer) const override
    {
        // In the lines below each call stands before "&& ok", so it is carried out even after an
        // earlier failure and the end tag is still written. With the operands swapped, a failed
        // mesh would leave its element open.
        bool ok = writer.WriteStartTag("Mesh");
        MSaxStlBase sax(mesh);
        // Writes the numbers by which elements can be referred to, without which the reference
        // below would have nothing to point at.
        sax.GetOptions().writeReferenceID = true;
        ok = sax.Write(writer) && ok;
        ok = writer.WriteEndTag("Mesh") && ok;
        return writer.WriteReference("SurfaceRef", mesh->GetSurface(0)) && ok;
    }
};
} // namespace

// Surfaces, features and the mesh itself can be referred to from elsewhere in the file.
TEST(MeshElements, ReferencesToSurfacesResolveToTheReadSurface)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    MeshAndReference out;
    out.mesh = &mesh;
    std::string const path = SaxMesh::TempPath("mesh_reference.xml");
    {
        // The block ends the writer's life before the reading starts, and the explicit close lets
        // the test check that the file was finished without an error.
        TrevSAX::SAXWriter writer(nullptr);
        writer.SetXMLEncoding(TrevSAX::eXMLEncodingUTF8);
        ASSERT_TRUE(writer.OpenXMLBase64(path.c_str()));
        ASSERT_TRUE(out.Write(writer));
        ASSERT_TRUE(writer.Close());
    }
    MStlBase read;
    MeshAndReference in;
    in.mesh = &read;
    TrevSAX::SAXReader reader(nullptr);
    reader.Parse(path.c_str(), &in);
    reader.InitHelpersAfterLoading();
    // The pointer starts as null and is filled by ResolveReferences alone, so this also proves
    // that the reference was resolved.
    ASSERT_NE(in.resolved, nullptr);
    EXPECT_EQ(dynamic_cast<MStlSurface*>(in.resolved), read.GetSurface(0));
}

namespace
{
enum class Extra
{
    None,          // a closed box only
    IsolatedPoint, // a point on no triangle
    CurvePoint,    // a curve through a point on no triangle
    GraphPoint,    // a graph edge to a point on no triangle
    SecondSurface  // a second box in a surface of its own
};

// The mode asked for and the mode the write must really use are kept apart, because the write may
// choose another one to avoid losing data.
struct StreamLimitCase
{
    char const* name;
    MSaxStlBase::eCompressionMode asked;
    Extra extra;
    MSaxStlBase::eCompressionMode written; // what the write must use
};

class MeshCompressionLimits : public ::testing::TestWithParam<StreamLimitCase>
{
};
} // namespace

// The stream carries only the corners of triangles and, without surface numbers, one surface: a mesh it
// cannot carry whole is written uncompressed, and plain compression of several surfaces records the
// surface numbers, so that every point, curve, edge and surface comes back.
TEST_P(MeshCompressionLimits, NothingIsLost)
{
    StreamLimitCase const c = GetParam();
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    MStlPoint* corner = &*mesh.BeginPoint();
    MStlPoint* extra = nullptr;
    // The coordinates lie outside the box from 0 to 10, so this is a new point and not one of the
    // corners. It stays null for the cases that need none.
    if (c.extra != Extra::None && c.extra != Extra::SecondSurface)
        extra = mesh.AddPoint(50, 60, 70, false);
    if (c.extra == Extra::CurvePoint)
    {
        MStlFeatureItemCurve* curve = mesh.GetCurvesFeature()->AddNewCurve();
        curve->InsertPointAtEnd(corner);
        curve->InsertPointAtEnd(extra);
    }
    if (c.extra == Extra::GraphPoint)
        mesh.GetGraphsFeature()->AddNewGraph()->GetEdgeList().AddEdge(corner, extra);
    // The second box is built in a mesh of its own and then copied corner by corner, which allows
    // its triangles to go into a chosen surface. It begins at X 20, so the two boxes have no point
    // in common.
    if (c.extra == Extra::SecondSurface)
    {
        MStlBase other;
        MeshBuild::AddBox(other, 20, 0, 0, 30, 10, 10);
        MStlSurface* second = mesh.GetMainFeature()->AddNewSurface();
        other.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            MStlPoint* corners[3];
            for (int k = 0; k < 3; ++k)
                corners[k] = mesh.AddPoint(node->element.GetPoint(k), false);
            mesh.AddTriangle(corners, second);
        });
    }
    MSaxStlBase::eCompressionMode used = MSaxStlBase::eCompressionNone;
    // Does not use MeshWriter, because the mode in use has to be read from the persister after the
    // write, and MeshWriter keeps that object to itself.
    SaxMesh::Root root;
    root.write = [&](MSAXWriter& writer) {
        MSaxStlBase sax(&mesh);
        sax.SetCompression(c.asked);
        bool const ok = sax.Write(writer);
        used = sax.GetWrittenCompression();
        return ok;
    };
    std::string const path = SaxMesh::TempPath(std::string("mesh_stream_limits_") + c.name + ".xml");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Xml, path, root));
    EXPECT_EQ(used, c.written);
    // The file must agree with what the persister reports, so that a wrong report cannot pass.
    EXPECT_EQ(SaxMesh::Slurp(path).find("<PlrCompressedMesh>") != std::string::npos,
              c.written != MSaxStlBase::eCompressionNone);

    MStlBase read;
    ReadMesh(path, read);
    EXPECT_TRUE(read.TestConsistency());
    EXPECT_EQ(SaxMesh::DescribePointSet(read), SaxMesh::DescribePointSet(mesh));
    EXPECT_EQ(SaxMesh::DescribeFeatureUnordered(*read.GetMainFeature()),
              SaxMesh::DescribeFeatureUnordered(*mesh.GetMainFeature()));
    EXPECT_EQ(SaxMesh::DescribeFeature(*read.GetCurvesFeature()),
              SaxMesh::DescribeFeature(*mesh.GetCurvesFeature()));
    EXPECT_EQ(SaxMesh::DescribeFeature(*read.GetGraphsFeature()),
              SaxMesh::DescribeFeature(*mesh.GetGraphsFeature()));
}

using C = MSaxStlBase;
// A point on no triangle forces the uncompressed form in each of the three modes, whether a curve,
// a graph or nothing uses it. Two surfaces raise the plain mode to the one with surface numbers,
// while the structure mode is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, MeshCompressionLimits,
    ::testing::Values(
        StreamLimitCase{"box_plain", C::eCompressionPlain, Extra::None, C::eCompressionPlain},
        StreamLimitCase{"isolated_point", C::eCompressionStructure, Extra::IsolatedPoint,
                        C::eCompressionNone},
        StreamLimitCase{"curve_point", C::eCompressionSurfaceIndices, Extra::CurvePoint, C::eCompressionNone},
        StreamLimitCase{"graph_point", C::eCompressionPlain, Extra::GraphPoint, C::eCompressionNone},
        StreamLimitCase{"two_surfaces_plain", C::eCompressionPlain, Extra::SecondSurface,
                        C::eCompressionSurfaceIndices},
        StreamLimitCase{"two_surfaces_structure", C::eCompressionStructure, Extra::SecondSurface,
                        C::eCompressionStructure}),
    [](auto const& info) { return std::string(info.param.name); });

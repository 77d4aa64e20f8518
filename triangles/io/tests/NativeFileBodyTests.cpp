// The native mesh file's body and its plugin sections: whole meshes saved and loaded in every storage,
// checked element by element, with admesh on exported STL files, with python3's struct walking the
// tags, and against truncated and damaged files.
#include "NativeFileSupport.h"
#include "NativeMeshFiles.h"
#include "StlMeshSupport.h"
#include "StlTestSupport.h"

#include "common/filesystem/MFile.h"
#include "triangles/data/attributes/MStlBaseElementInfo.h"
#include "triangles/data/attributes/MStlBaseEmbeddedPartsInfo.h"
#include "triangles/data/attributes/MStlBaseFaceGroupInfo.h"
#include "triangles/data/attributes/MStlTexture.h"
#include "triangles/data/attributes/MStlTextureFactory.h"
#include "triangles/data/attributes/MStlTextureParameters.h"
#include "triangles/data/masks/MStlColorMasks.h"
#include "triangles/data/masks/MStlMaskFactory.h"
#include "triangles/data/masks/MStlNamedMask.h"
#include "triangles/data/mesh/MRegisteredObjects.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlCADSurfaceVirtualLink.h"
#include "triangles/data/topology/MStlFeatureItemCurve.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/data/topology/MStlSubContour.h"
#include "triangles/data/topology/MStlSurfaceList.h"
#include "triangles/io/MStlBaseFileUtilities.h"
#include "triangles/io/native/MStlFileIO.h"
#include "triangles/io/native/MStlFileIOPersist.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace NativeTest;
using namespace StlTest;
using TrevSDK::Triangles::IO::MStlBaseFileUtilities;

namespace
{

// A mesh with something in every section: two cubes in the main surface and a sub-feature's surface,
// a curve and a curve set, a graph, material, history, marks, visibility, masks, face groups, a
// registered point, element information, embedded parts and a texture.
void BuildRichMesh(MStlBase& mesh)
{
    MStlSurface* main = mesh.GetMainSurface();
    main->SetName("Top");
    AddCube(mesh, main, 0, 10000);
    MStlFeature* sub = mesh.GetMainFeature()->AddNewFeature();
    sub->SetName("Sub");
    MStlSurface* second = sub->AddNewSurface(nullptr);
    second->SetName("Second");
    second->SetSurfaceID(77);
    second->SetVisibility(false);
    AddCube(mesh, second, 30000, 5000);

    MStlFeature* curves = mesh.GetCurvesFeature();
    MStlFeatureItemCurve* curve = curves->AddNewCurve();
    curve->SetName("Edge");
    curve->SetIsClosed(false);
    int n = 0;
    for (auto it = mesh.BeginPoint(); it != mesh.EndPoint() && n < 3; ++it, ++n)
        curve->InsertPointAtEnd(&*it);
    MStlFeatureItemCurveSet* set = curves->AddNewCurveSet();
    set->SetName("Set");
    MStlFeatureItemCurve* inSet = set->AddCurve(nullptr);
    inSet->InsertPointAtEnd(&*mesh.BeginPoint());

    MStlGraph* graph = mesh.GetGraphsFeature()->AddNewGraph();
    graph->SetName("Struts");
    auto p = mesh.BeginPoint();
    MStlPoint* a = &*p;
    ++p;
    MStlPoint* b = &*p;
    ++p;
    MStlPoint* c = &*p;
    graph->GetEdgeList().AddEdge(a, b);
    graph->GetEdgeList().AddEdge(b, c);

    MStlMaterial material;
    material.m_diffuse = 0x00112233;
    material.m_emissive = 0x00445566;
    material.m_specular = 0x00778899;
    material.m_shininess = 3.5f;
    mesh.SetMaterial(material);
    mesh.GetHistory().ClearHistory();

    std::vector<MStlTriangle*> triangles;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { triangles.push_back(&node->element); });
    triangles[1]->SetMarkByte(0x05);
    triangles[2]->MakeInvisible();
    MStlScalarMaskTriangles* scalar =
        MStlScalarMaskTriangles::_Construct(&mesh, "Thickness", "Wall thickness");
    scalar->GetUnitDimensions().SetDimensionsMm(1);
    MStlIndexMaskPoints* index = MStlIndexMaskPoints::_Construct(&mesh, "Ids", "Point ids");
    unsigned long k = 0;
    for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
        index->SetInfo(*it, 100 + k++);
    MStlBaseFaceGroupInfo* groups = mesh._CreateFaceGroupInfo();
    for (std::size_t i = 0; i < triangles.size(); ++i)
    {
        scalar->SetInfo(*triangles[i], 0.5f * static_cast<float>(i));
        groups->SetFaceID(*triangles[i], 1 + i % 3);
        MStlColor colour;
        colour.SetRGB(static_cast<unsigned int>(0x010203 * (i + 1)));
        triangles[i]->SetColor(colour);
    }
    GetObjectMap(static_cast<MStlPoint const*>(nullptr))
        .RegisterObjectWithID(a, MRegisteredID<MStlPoint>(4242));
    GetObjectMap(static_cast<MStlSurface const*>(nullptr))
        .RegisterObjectWithID(second, MRegisteredID<MStlSurface>(5151));
    GetObjectMap(static_cast<MStlFeature const*>(nullptr))
        .RegisterObjectWithID(sub, MRegisteredID<MStlFeature>(6161));

    MStlBaseElementInfo& info =
        MStlBaseElementInfoStlDependency::GetDependency(&mesh, true)->GetElementInfo();
    info.SetDefaultEdgeThickness({300, 400});
    info.SetDefaultEdgeTolerance(12);
    info.SetEdgeThickness(graph->GetFirstEdge()->element, {5, 6});
    MStlBaseEmbeddedPartsInfo* parts = MStlBaseEmbeddedPartsInfo::GetDependency(&mesh, true);
    MStlBaseEmbeddedPartsInfo::MPart* part = parts->AddEmbeddedPart();
    part->SetLabel("Insert");
    part->_CreateTriangleMask();
    part->SetInfo(*triangles[3], MStlBaseEmbeddedPartsInfo::eInPart);
    parts->AddEmbeddedPart()->SetLabel("NoMask");

    MStlTexture* texture = mesh.AddTexture();
    texture->SetName("Logo");
    MStlTextureCoordinates uv;
    uv.u[0] = 0.25f;
    uv.v[2] = 0.75f;
    texture->AddTriangle(triangles[4], uv, true);
    texture->GetImage().Create(2, 1);
    texture->GetImage().SetPixel(0, 0, 0x00112233);
    texture->GetImage().SetPixel(1, 0, 0x7F445566);
    texture->GetParametersLabel(true)->m_font = "Sans";
}

// What a save and load must keep, compared in standard storage.
struct Summary
{
    unsigned long triangles = 0, points = 0, surfaces = 0, features = 0, curves = 0, curveSets = 0;
    unsigned long graphEdges = 0;
    double volume = 0, area = 0;
    std::vector<std::string> names;
    unsigned int diffuse = 0;
    bool operator==(Summary const&) const = default;
};

Summary Summarise(MStlBase& mesh)
{
    Summary s;
    s.triangles = mesh.GetMainFeature()->GetNumTriangles();
    s.points = mesh.GetPointList().GetNumberOfPoints();
    s.surfaces = mesh.GetMainFeature()->GetNumSurfaces(true);
    s.features = mesh.GetMainFeature()->GetNumFeatures(true);
    s.curves = mesh.GetCurvesFeature()->GetNumCurves(false);
    s.curveSets = mesh.GetCurvesFeature()->GetNumCurveSets(false);
    s.graphEdges = mesh.GetGraphsFeature()->GetNumEdges();
    s.volume = mesh.Volume();
    s.area = mesh.SurfaceArea();
    std::vector<MStlSurface*> surfaces;
    mesh.GetMainFeature()->_CollectSurfaces(surfaces);
    for (MStlSurface* surface : surfaces)
        s.names.push_back(surface->GetName());
    s.diffuse = mesh.GetMaterial().m_diffuse;
    return s;
}

// Writes the texture's record alone into a file of its own; false when the file cannot be made.
bool WriteTextureRecord(MStlBase& mesh, MStlTexture* texture, std::string const& path)
{
    MFile file;
    if (!file.OPEN_WRITE(path.c_str()))
        return false;
    MStlFileIO io;
    io.SetFile(file);
    MStlTextureFileIO(&mesh).Write(texture, io);
    file.CLOSE();
    return true;
}

class NativeBodyStorage : public ::testing::TestWithParam<MStlHybrid::MState>
{
};

} // namespace

TEST(NativeBody, StandardRoundTripKeepsEverySection)
{
    MStlBase mesh;
    BuildRichMesh(mesh);
    std::string const path = ScratchPath("rich.bin");
    ASSERT_EQ(SaveMesh(path, mesh, AllSwitchesOn), 0);
    MStlBase loaded;
    ASSERT_EQ(LoadMesh(path, loaded), 0);

    EXPECT_EQ(Summarise(loaded), Summarise(mesh));
    EXPECT_EQ(Facets(loaded), Facets(mesh));
    EXPECT_TRUE(loaded.TestConsistency());
    MStlSurface* second = loaded.GetMainFeature()->GetFeature(0)->GetSurface(0);
    EXPECT_STREQ(second->GetName(), "Second");
    EXPECT_EQ(second->GetSurfaceID(), 77u);
    EXPECT_FALSE(second->GetVisibility());
    EXPECT_STREQ(loaded.GetMainFeature()->GetFeature(0)->GetName(), "Sub");
    MStlFeatureItemCurve* curve = loaded.GetCurvesFeature()->GetCurve(0);
    EXPECT_STREQ(curve->GetName(), "Edge");
    EXPECT_FALSE(curve->IsClosed());
    EXPECT_EQ(curve->GetNumPoints(), 3u);
    EXPECT_STREQ(loaded.GetCurvesFeature()->GetCurveSet(0)->GetName(), "Set");
    EXPECT_STREQ(loaded.GetGraphsFeature()->GetGraph(0)->GetName(), "Struts");
    EXPECT_EQ(loaded.GetMaterial().m_emissive, 0x00445566u);
    EXPECT_EQ(loaded.GetMaterial().m_specular, 0x00778899u);
    EXPECT_FLOAT_EQ(loaded.GetMaterial().m_shininess, 3.5f);
    EXPECT_EQ(loaded.GetMaterial().m_ambient, MStlMaterial().m_ambient) << "ambient colour is not stored";

    std::vector<MStlTriangle*> triangles;
    loaded.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { triangles.push_back(&node->element); });
    EXPECT_EQ(triangles[1]->GetMarkByte(), 0x05);
    EXPECT_FALSE(triangles[2]->IsVisible());
    EXPECT_TRUE(triangles[3]->IsVisible());
    auto* scalar = dynamic_cast<MStlScalarMaskTriangles*>(loaded.GetMaskFactory().GetMask("Thickness"));
    ASSERT_NE(scalar, nullptr);
    EXPECT_EQ(scalar->GetLabel(), "Wall thickness");
    EXPECT_EQ(scalar->GetUnitDimensions().GetDimensionMm(), 1);
    auto* index = dynamic_cast<MStlIndexMaskPoints*>(loaded.GetMaskFactory().GetMask("Ids"));
    ASSERT_NE(index, nullptr);
    MStlBaseFaceGroupInfo* groups = loaded.GetFaceGroupInfo();
    ASSERT_NE(groups, nullptr);
    for (std::size_t i = 0; i < triangles.size(); ++i)
    {
        EXPECT_FLOAT_EQ(scalar->GetInfo(*triangles[i]), 0.5f * static_cast<float>(i));
        EXPECT_EQ(groups->GetFaceID(*triangles[i]), 1 + i % 3);
    }
    std::vector<unsigned long> ids;
    for (auto it = loaded.BeginPoint(); it != loaded.EndPoint(); ++it)
        ids.push_back(index->GetInfo(*it));
    std::vector<unsigned long> original;
    auto* sourceIndex = dynamic_cast<MStlIndexMaskPoints*>(mesh.GetMaskFactory().GetMask("Ids"));
    for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
        original.push_back(sourceIndex->GetInfo(*it));
    EXPECT_EQ(ids, original);

    MStlBaseElementInfoStlDependency* dependency =
        MStlBaseElementInfoStlDependency::GetDependency(&loaded, false);
    ASSERT_NE(dependency, nullptr);
    MStlBaseElementInfo& info = dependency->GetElementInfo();
    EXPECT_EQ(info.GetDefaultEdgeThickness(), (MStlGraphEdgeThickness{300, 400}));
    EXPECT_EQ(info.GetDefaultEdgeTolerance(), 12);
    ASSERT_TRUE(info.IsEdgeThicknessMaskDefined());
    EXPECT_FALSE(info.IsEdgeToleranceMaskDefined());
    EXPECT_EQ(info.GetEdgeThickness(loaded.GetGraphsFeature()->GetGraph(0)->GetFirstEdge()->element),
              (MStlGraphEdgeThickness{5, 6}));
    MStlBaseEmbeddedPartsInfo* parts = MStlBaseEmbeddedPartsInfo::GetDependency(&loaded, false);
    ASSERT_NE(parts, nullptr);
    ASSERT_EQ(parts->GetNumParts(), 2u);
    EXPECT_EQ(parts->GetEmbeddedPart(0)->GetLabel(), "Insert");
    EXPECT_EQ(parts->GetEmbeddedPart(0)->GetInfo(*triangles[3]), MStlBaseEmbeddedPartsInfo::eInPart);
    EXPECT_FALSE(parts->GetEmbeddedPart(1)->HasTriangleValues());

    ASSERT_EQ(loaded.GetTextures().size(), 1u);
    MStlTexture* texture = loaded.GetTextures()[0];
    EXPECT_EQ(texture->GetName(), "Logo");
    EXPECT_TRUE(texture->HasTriangle(triangles[4]));
    MStlTextureCoordinates uv;
    ASSERT_TRUE(texture->GetCoordinates(triangles[4], uv, true));
    EXPECT_FLOAT_EQ(uv.u[0], 0.25f);
    EXPECT_FLOAT_EQ(uv.v[2], 0.75f);
    EXPECT_EQ(texture->GetImage().GetPixel(0, 0), 0xFF112233u) << "alpha becomes 255";
    EXPECT_EQ(texture->GetImage().GetPixel(1, 0), 0xFF445566u);
    ASSERT_NE(texture->GetParametersLabel(), nullptr);
    EXPECT_EQ(texture->GetParametersLabel()->m_font, "Sans");

    // Registered elements keep their identifiers: the loaded ones took them over from the originals.
    ASSERT_NE(GetMapObject(static_cast<MStlSurface const*>(second)), nullptr);
    EXPECT_EQ(GetMapObject(static_cast<MStlSurface const*>(second))->m_id.m_value, 5151u);
    MStlFeature const* loadedSub = loaded.GetMainFeature()->GetFeature(0);
    ASSERT_NE(GetMapObject(loadedSub), nullptr);
    EXPECT_EQ(GetMapObject(loadedSub)->m_id.m_value, 6161u);
    auto* record =
        GetObjectMap(static_cast<MStlPoint const*>(nullptr)).FindRecord(MRegisteredID<MStlPoint>(4242));
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->m_object, nullptr);
    EXPECT_EQ(record->m_object->GetStl(), &loaded);
}

TEST(NativeBody, SingleTextureAndLabelRecordsReadBackAndShortOnesAreRefused)
{
    MStlBase mesh;
    BuildRichMesh(mesh);
    MStlTexture* source = mesh.GetTextures().at(0);
    source->GetParametersLabel(true)->m_template = "{date}";
    std::string const path = ScratchPath("texture_record.bin");
    {
        MFile file;
        ASSERT_TRUE(file.OPEN_WRITE(path.c_str()));
        MStlFileIO io;
        io.SetFile(file);
        MStlTextureFileIO(&mesh).Write(source, io);
        MStlTextureFileIO::WriteLabelParameters(source->GetParametersLabel(), io);
        file.CLOSE();
    }
    std::vector<MStlTriangle*> triangles;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { triangles.push_back(&node->element); });
    {
        MFile file;
        ASSERT_TRUE(file.OPEN_READ(path.c_str()));
        MStlFileIO io;
        io.SetFile(file);
        MStlTexture* copy = mesh.AddTexture();
        ASSERT_TRUE(MStlTextureFileIO(&mesh).Read(copy, io));
        EXPECT_EQ(copy->GetName(), "Logo");
        EXPECT_TRUE(copy->HasTriangle(triangles[4]));
        MStlTextureCoordinates uv;
        ASSERT_TRUE(copy->GetCoordinates(triangles[4], uv, true));
        EXPECT_FLOAT_EQ(uv.u[0], 0.25f);
        EXPECT_EQ(copy->GetImage().GetPixel(1, 0), 0xFF445566u);
        ASSERT_NE(copy->GetParametersLabel(), nullptr);
        EXPECT_EQ(copy->GetParametersLabel()->m_font, "Sans");
        MStlTextureParametersLabel label;
        ASSERT_TRUE(MStlTextureFileIO::ReadLabelParameters(&label, io));
        EXPECT_EQ(label.m_template, "{date}");
        EXPECT_EQ(label.m_font, "Sans");
        MStlTextureParametersLabel untouched;
        untouched.m_font = "Kept";
        EXPECT_FALSE(MStlTextureFileIO::ReadLabelParameters(&untouched, io)) << "nothing left to read";
        EXPECT_EQ(untouched.m_font, "Kept");
        file.CLOSE();
    }
    // Shorter prefixes of the texture record alone are refused and leave the texture as it was.
    std::string const recordPath = ScratchPath("texture_record_only.bin");
    ASSERT_TRUE(WriteTextureRecord(mesh, source, recordPath));
    std::string const bytes = ReadBytes(recordPath);
    ASSERT_GT(bytes.size(), 40u);
    for (std::size_t cut : {std::size_t(0), std::size_t(5), bytes.size() / 2, bytes.size() - 1})
    {
        std::string const shortPath = ScratchPath("texture_record_short.bin");
        WriteBytes(shortPath, bytes.substr(0, cut));
        MFile file;
        ASSERT_TRUE(file.OPEN_READ(shortPath.c_str()));
        MStlFileIO io;
        io.SetFile(file);
        MStlTexture* target = mesh.AddTexture();
        target->SetName("Before");
        EXPECT_FALSE(MStlTextureFileIO(&mesh).Read(target, io)) << cut;
        EXPECT_EQ(target->GetName(), "Before") << cut;
        file.CLOSE();
    }
}

// Every field of a texture record, each given a value of its own, comes back in its own place.
TEST(NativeBody, EveryFieldOfATextureRecordComesBackInItsOwnPlace)
{
    MStlBase mesh;
    BuildRichMesh(mesh);
    MStlTexture* source = mesh.GetTextures().at(0);
    source->SetKeepRatio(false);
    source->SetScale(0, 2.0f);
    source->SetScale(1, 3.0f);
    source->SetBitmapSize(11.0, 13.0, false);
    source->SetOffset(0, 0.25f, true);
    source->SetOffset(1, 0.5f, true);
    source->SetRotation(7.0f);
    source->SetTileImage(true);
    source->Select(true);
    source->SetVisible(false);
    source->SetProjection(2);
    MStlTextureParametersLabel& label = *source->GetParametersLabel(true);
    label.m_enabled = false;
    label.m_bold = true;
    label.m_italic = false;
    label.m_underline = true;
    label.m_strikeout = false;
    label.m_maxEdge = 5;
    label.m_height = 6;
    MStlTextureParametersDisplacement& displacement = *source->GetParametersDisplacement(true);
    displacement.m_enabled = false;
    displacement.m_dispWhite = 1;
    displacement.m_dispBlack = 2;
    displacement.m_maxError = 3;
    displacement.m_minEdgeLength = 4;
    std::string const path = ScratchPath("texture_fields.bin");
    ASSERT_TRUE(WriteTextureRecord(mesh, source, path));
    MFile file;
    ASSERT_TRUE(file.OPEN_READ(path.c_str()));
    MStlFileIO io;
    io.SetFile(file);
    MStlTexture* copy = mesh.AddTexture();
    ASSERT_TRUE(MStlTextureFileIO(&mesh).Read(copy, io));
    file.CLOSE();
    EXPECT_EQ(copy->GetBitmapSize(0), 11.0);
    EXPECT_EQ(copy->GetBitmapSize(1), 13.0);
    EXPECT_EQ(copy->GetOffset(0, true), 0.25f);
    EXPECT_EQ(copy->GetOffset(1, true), 0.5f);
    EXPECT_EQ(copy->GetScale(0), 2.0f);
    EXPECT_EQ(copy->GetScale(1), 3.0f);
    EXPECT_EQ(copy->GetRotation(), 7.0f);
    EXPECT_TRUE(copy->GetTileImage());
    EXPECT_FALSE(copy->GetKeepRatio());
    EXPECT_TRUE(copy->IsSelected());
    EXPECT_FALSE(copy->IsVisible());
    EXPECT_EQ(copy->GetProjection(), 2u);
    ASSERT_NE(copy->GetParametersLabel(), nullptr);
    MStlTextureParametersLabel const& l = *copy->GetParametersLabel();
    EXPECT_FALSE(l.m_enabled);
    EXPECT_TRUE(l.m_bold);
    EXPECT_FALSE(l.m_italic);
    EXPECT_TRUE(l.m_underline);
    EXPECT_FALSE(l.m_strikeout);
    EXPECT_EQ(l.m_maxEdge, 5);
    EXPECT_EQ(l.m_height, 6);
    ASSERT_NE(copy->GetParametersDisplacement(), nullptr);
    MStlTextureParametersDisplacement const& d = *copy->GetParametersDisplacement();
    EXPECT_FALSE(d.m_enabled);
    EXPECT_EQ(d.m_dispWhite, 1);
    EXPECT_EQ(d.m_dispBlack, 2);
    EXPECT_EQ(d.m_maxError, 3);
    EXPECT_EQ(d.m_minEdgeLength, 4);
}

// A texture registered under id 1 is registered under 1 again when it is loaded; a triangle index that names
// no triangle of the mesh (one past the last) is passed over.
TEST(NativeBody, TextureIdsComeBackAndIndicesPastTheTrianglesArePassedOver)
{
    std::string const path = ScratchPath("texture_id.bin");
    {
        MStlBase mesh;
        BuildRichMesh(mesh);
        MStlTexture* texture = mesh.GetTextures().at(0);
        GetObjectMap(static_cast<MStlTexture const*>(nullptr))
            .RegisterObjectWithID(texture, MRegisteredID<MStlTexture>(1));
        ASSERT_EQ(SaveMesh(path, mesh), 0);
    }
    MStlBase loaded;
    ASSERT_EQ(LoadMesh(path, loaded), 0);
    ASSERT_EQ(loaded.GetTextures().size(), 1u);
    MRegisteredRecord<MStlTexture>* record = GetMapObject(loaded.GetTextures().at(0));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_id.m_value, 1u);

    MStlBase mesh;
    BuildRichMesh(mesh);
    MStlTexture* source = mesh.GetTextures().at(0);
    std::string const recordPath = ScratchPath("texture_index.bin");
    ASSERT_TRUE(WriteTextureRecord(mesh, source, recordPath));
    std::string bytes = ReadBytes(recordPath);
    std::size_t const index = 8 + source->GetName().size() + 8;
    ASSERT_EQ(bytes.substr(index - 8, 8), U64Bytes(1)) << "one textured triangle";
    bytes.replace(index, 8, U64Bytes(mesh.GetNumTriangles()));
    WriteBytes(recordPath, bytes);
    MFile file;
    ASSERT_TRUE(file.OPEN_READ(recordPath.c_str()));
    MStlFileIO io;
    io.SetFile(file);
    MStlTexture* copy = mesh.AddTexture();
    ASSERT_TRUE(MStlTextureFileIO(&mesh).Read(copy, io));
    file.CLOSE();
    std::size_t textured = 0;
    mesh.ForEachTriangle(
        [&](DLIST_ELEMENT<MStlTriangle>* node) { textured += copy->HasTriangle(&node->element); });
    EXPECT_EQ(textured, 0u);
}

TEST_P(NativeBodyStorage, SaveAndLoadKeepWhatTheStorageHolds)
{
    MStlHybrid::MState const state = GetParam();
    MStlBase mesh;
    BuildRichMesh(mesh);
    ASSERT_TRUE(mesh.GetHybrid().SwitchTo(state));
    std::string const path = ScratchPath("storage.bin");
    ASSERT_EQ(SaveMesh(path, mesh), 0);
    MStlBase loaded;
    ASSERT_EQ(LoadMesh(path, loaded), 0);
    EXPECT_EQ(loaded.GetHybrid().GetState(), state);
    EXPECT_EQ(loaded.GetHybrid().GetNumTriangles(), mesh.GetHybrid().GetNumTriangles());
    EXPECT_EQ(loaded.GetHybrid().GetNumVertices(), mesh.GetHybrid().GetNumVertices());
    EXPECT_EQ(StorageCorners(loaded), StorageCorners(mesh));
    ASSERT_TRUE(mesh.GetHybrid().SwitchTo(MStlHybrid::Standard));
    ASSERT_TRUE(loaded.GetHybrid().SwitchTo(MStlHybrid::Standard));
    EXPECT_EQ(Summarise(loaded), Summarise(mesh));
    EXPECT_EQ(Facets(loaded), Facets(mesh)) << "corners and triangle colours";
    EXPECT_TRUE(loaded.TestConsistency());
}

INSTANTIATE_TEST_SUITE_P(States, NativeBodyStorage, ::testing::ValuesIn(ReadableStorages()));

TEST(NativeBody, CompactColoursOfSeveralSubFeaturesComeBackOnTheirTriangles)
{
    MStlBase mesh;
    AddCube(mesh, mesh.GetMainSurface(), 0, 1000);
    for (int f = 0; f < 3; ++f)
    {
        MStlSurface* surface = mesh.GetMainFeature()->AddNewFeature()->AddNewSurface(nullptr);
        AddCube(mesh, surface, 5000 * (f + 1), 1000);
    }
    unsigned int rgb = 1;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        MStlColor c;
        c.SetRGB(rgb++ * 0x000101);
        node->element.SetColor(c);
    });
    std::vector<Facet> const before = Facets(mesh);
    ASSERT_TRUE(mesh.GetHybrid().SwitchTo(MStlHybrid::Compact));
    std::string const path = ScratchPath("colours.bin");
    ASSERT_EQ(SaveMesh(path, mesh), 0);
    MStlBase loaded;
    ASSERT_EQ(LoadMesh(path, loaded), 0);
    ASSERT_TRUE(loaded.GetHybrid().SwitchTo(MStlHybrid::Standard));
    EXPECT_EQ(Facets(loaded), before);
}

TEST(NativeBody, ItemsWithoutANameOfTheirOwnAreStoredUnderTheNameTheyShow)
{
    MStlBase mesh;
    MStlSurface* surface = mesh.GetMainFeature()->AddNewSurface();
    mesh.AddTriangle(0, 0, 0, 10000, 0, 0, 0, 10000, 0, surface);
    ASSERT_FALSE(surface->HasOwnName());
    std::string const path = ScratchPath("default-names.bin");
    ASSERT_EQ(SaveMesh(path, mesh), 0);
    // The surface record holds the long string "Surface": its 64-bit length 7, then the text.
    std::string const record = std::string("\x07\0\0\0\0\0\0\0", 8) + "Surface";
    EXPECT_NE(ReadBytes(path).find(record), std::string::npos);
    MStlBase loaded;
    ASSERT_EQ(LoadMesh(path, loaded), 0);
    ASSERT_EQ(loaded.GetMainFeature()->GetNumSurfaces(false), 1u);
    EXPECT_STREQ(loaded.GetMainFeature()->GetSurface(0)->GetName(), "Surface");
}

TEST(NativeBody, TrianglesWithoutPointsAreRefused)
{
    MStlBase mesh;
    AddCube(mesh, mesh.GetMainSurface(), 0, 1000);
    EXPECT_EQ(SaveMesh(ScratchPath("nopoints.bin"), mesh, [](MStlFileIO& io) { io.SetSavePoints(false); }),
              MStlFileIO::eTrianglesWithoutPoints);
}

// Features nest 256 deep in a file that loads; one level more is refused rather than followed down.
TEST(NativeBody, FeaturesNestedDeeperThan256AreRefused)
{
    for (int const depth : {256, 257})
    {
        std::string const path = ScratchPath("deep.bin");
        {
            MStlBase mesh;
            AddCube(mesh, mesh.GetMainSurface(), 0, 1000);
            MStlFeature* feature = mesh.GetMainFeature()->AddNewFeature();
            for (int level = 1; level < depth; ++level)
                feature = feature->AddNewFeature();
            feature->SetName("Deepest");
            ASSERT_EQ(SaveMesh(path, mesh), 0) << depth;
        }
        MStlBase loaded;
        EXPECT_EQ(LoadMesh(path, loaded), depth <= 256 ? MStlFileIO::eOK : MStlFileIO::eIncorrectFormat)
            << depth;
    }
}

// Every prefix of a saved file, and files with damaged bytes, load with an error code (a prefix never
// loads as success), without reading out of range or allocating what the damaged counts ask for.
TEST(NativeBody, TruncatedAndDamagedFilesEndWithAnErrorCode)
{
    MStlBase mesh;
    BuildRichMesh(mesh);
    std::string const path = ScratchPath("whole.bin");
    ASSERT_EQ(SaveMesh(path, mesh, AllSwitchesOn), 0);
    std::string const bytes = ReadBytes(path);
    std::string const cut = ScratchPath("cut.bin");
    for (std::size_t length = 0; length < bytes.size(); length += 1 + length / 16)
    {
        WriteBytes(cut, bytes.substr(0, length));
        MStlBase target;
        int const code = LoadMesh(cut, target);
        EXPECT_NE(code, 0) << "prefix of " << length << " bytes";
    }
    std::mt19937 random(43);
    for (int round = 0; round < 300; ++round)
    {
        std::string damaged = bytes;
        for (int k = 0; k < 4; ++k)
            damaged[random() % damaged.size()] = static_cast<char>(random() & 0xFF);
        WriteBytes(cut, damaged);
        MStlBase target;
        int const code = LoadMesh(cut, target);
        EXPECT_GE(code, 0);
        if (target.GetHybrid().GetState() == MStlHybrid::Standard)
        {
            EXPECT_TRUE(target.TestConsistency());
        }
    }
}

// Each STL fixture, imported, saved, loaded in each storage and exported again gives admesh's figures of
// its source, also after the loaded mesh has been switched to another storage.
class NativeBodyAdmesh : public ::testing::TestWithParam<std::tuple<char const*, MStlHybrid::MState>>
{
};

TEST_P(NativeBodyAdmesh, ExportOfLoadedMeshMatchesSource)
{
    if (!HaveTool("admesh"))
        GTEST_SKIP() << "admesh is not installed";
    auto const& [name, state] = GetParam();
    std::string const source = Fixture(name);
    AdmeshFigures const figures = RunAdmesh(source);
    ASSERT_TRUE(figures.ran);
    MStlBase mesh;
    MStlReadResults results;
    ASSERT_TRUE(MStlBaseFileUtilities::ReadStlMM(&mesh, source, &results)) << results.error;
    ASSERT_TRUE(mesh.GetHybrid().SwitchTo(state));
    std::string const path = ScratchPath("fixture.bin");
    ASSERT_EQ(SaveMesh(path, mesh), 0);
    MStlBase loaded;
    ASSERT_EQ(LoadMesh(path, loaded), 0);
    for (MStlHybrid::MState after : {state, static_cast<MStlHybrid::MState>((state + 1) % 3)})
    {
        SCOPED_TRACE(after);
        ASSERT_TRUE(loaded.GetHybrid().SwitchTo(after));
        std::string const out = ScratchPath("export.stl");
        ASSERT_TRUE(MStlBaseFileUtilities::WriteStl(&loaded, out, MStlWriteOptions(1e-4, true, true, false),
                                                    nullptr));
        AdmeshFigures const again = RunAdmesh(out);
        ASSERT_TRUE(again.ran);
        EXPECT_EQ(figures.facets, again.facets);
        EXPECT_EQ(figures.parts, again.parts);
        EXPECT_EQ(figures.openEdges, again.openEdges);
        EXPECT_NEAR(figures.volume, again.volume, 1e-3 * std::max(1.0, std::abs(figures.volume)));
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(figures.min[i], again.min[i], 1e-4);
            EXPECT_NEAR(figures.max[i], again.max[i], 1e-4);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, NativeBodyAdmesh,
    ::testing::Combine(::testing::Values("cube_ascii.stl", "cube_admesh_binary.stl", "two_shells.stl",
                                         "open_box.stl", "colored_binary.stl", "sphere_binary.stl",
                                         "openscad_csg_ascii.stl", "openscad_example002_ascii.stl",
                                         "openscad_example004_ascii.stl", "openscad_example004_binary.stl"),
                       ::testing::ValuesIn(ReadableStorages())));

// python3's struct walks a saved file by its tags and finds the widths and counts of the properties
// record, and the texture pixels as written.
TEST(NativeBody, PythonWalksTheTags)
{
    MStlBase mesh;
    AddCube(mesh, mesh.GetMainSurface(), 0, 1000);
    MStlTexture* texture = mesh.AddTexture();
    texture->GetImage().Create(2, 1);
    texture->GetImage().SetPixel(0, 0, 0x01020304);
    texture->GetImage().SetPixel(1, 0, 0x05060708);
    std::string const path = ScratchPath("walk.bin");
    ASSERT_EQ(SaveMesh(path, mesh), 0);
    CommandResult const check = RunPython(R"(
import struct, sys
d = open(sys.argv[1], 'rb').read()
p = 0
def take(fmt):
    global p
    v = struct.unpack_from('<' + fmt, d, p)
    p += struct.calcsize('<' + fmt)
    return v if len(v) > 1 else v[0]
def tag(t):
    got = take('B')
    assert got == t, (hex(got), hex(t), p)
def short():
    n = take('H'); global p; s = d[p:p + n]; p += n; return s
def long_():
    n = take('Q'); global p; s = d[p:p + n]; p += n; return s
tag(0); short(); tag(1)
sw = take('10B')
props = take('??6qBQBQB')
cw, nv, iw, nt = props[8], props[9], props[10], props[11]
tag(2); assert short() == b'Standard'; take('?')
tag(8); assert take('Q') == nv; p += 3 * cw * nv; tag(9)
tag(0x0A); assert take('Q') == 0; tag(0x0B)
tag(0x0C)
ns = take('Q'); total = 0
for s in range(ns):
    tag(0x0E); assert take('H') == 0; take('Q'); long_(); take('Q')
    n = take('Q'); total += n; p += 3 * iw * n
    tag(0x10); take('Q'); assert take('Q') == 0; tag(0x11)
    tag(0xC6); take('?'); tag(0xC7); tag(0x0F)
assert total == nt, (total, nt)
assert take('Q') == 0 and take('Q') == 0
tag(0x3C); assert take('Q') == 0; tag(0x3D); tag(0x0D)
def feature():
    long_(); take('Q'); take('???')
    assert take('Q') == 0 and take('Q') == 0 and take('Q') == 0 and take('Q') == 0
    take('?'); assert take('Q') == 0
tag(0x82); feature(); tag(0x83)
tag(0x48); feature(); tag(0x49)
tag(0x12); take('IIfI'); tag(0x13)
tag(3)
tag(0x96); assert take('Q') == 0; tag(0x97)
tag(0xA0)
for g in (0xBA, 0xA2, 0xA6, 0xAA, 0xAE, 0xB2, 0xB6, 0xCC, 0xD0, 0xD4):
    tag(g); assert take('Q') == 0; tag(g + 1)
tag(0xA1)
tag(0xCA); assert take('?') == False; tag(0xCB)
tag(0xC2)
frames = []
for f in range(take('Q')):
    name = long_(); end = take('Q')
    if not name.startswith(b'Test'):
        frames.append(name.decode())
    if name == b'StlTextures':
        assert take('?') and take('Q') == 1
        long_(); assert take('Q') == 0
        w, h = take('QQ'); assert (w, h) == (2, 1)
        assert take('QQ') == (0x01020304, 0x05060708)
    p = end
tag(0xC3)
assert p == len(d)
print(' '.join(frames), cw, iw)
)",
                                          path);
    ASSERT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(check.output, "EmbeddedParts ElementInfo StlTextures RevisionInfo 2 1\n");
}

namespace
{
// The counts of the properties record with their index widths of 1.
std::string PropertyCounts(unsigned long long vertices, unsigned long long triangles)
{
    return U64Bytes(vertices) + "\x01" + U64Bytes(triangles) + "\x01";
}

// A saved file changed at one record, and what loading it must report.
struct PatchRow
{
    char const* what;
    std::string find;    // the bytes to change (must occur in the file)
    std::string replace; // what they become
    int code;            // the code Load reports
};

void PrintTo(PatchRow const& row, std::ostream* os)
{
    *os << row.what;
}

class NativeBodyPatched : public ::testing::TestWithParam<PatchRow>
{
};

// A cube with a curve of three points that carries a whole-contour sub-contour, marks and a registered
// point with identifier 9191.
void BuildPatchMesh(MStlBase& mesh)
{
    AddCube(mesh, mesh.GetMainSurface(), 0, 1000);
    MStlFeatureItemCurve* curve = mesh.GetCurvesFeature()->AddNewCurve();
    int n = 0;
    for (auto it = mesh.BeginPoint(); it != mesh.EndPoint() && n < 3; ++it, ++n)
        curve->InsertPointAtEnd(&*it);
    curve->AddSubContour(curve->GetFirstPoint(), curve->GetFirstPoint()->GetNext(), true)->SetName("Whole");
    GetObjectMap(static_cast<MStlPoint const*>(nullptr))
        .RegisterObjectWithID(&*mesh.BeginPoint(), MRegisteredID<MStlPoint>(9191));
}
} // namespace

TEST_P(NativeBodyPatched, LoadReportsTheRecordsCode)
{
    PatchRow const& row = GetParam();
    std::string path = ScratchPath("patch.bin");
    {
        MStlBase mesh;
        BuildPatchMesh(mesh);
        ASSERT_EQ(SaveMesh(path, mesh, AllSwitchesOn), 0);
    }
    std::string bytes = ReadBytes(path);
    std::size_t const at = bytes.find(row.find);
    ASSERT_NE(at, std::string::npos) << row.what;
    bytes.replace(at, row.find.size(), row.replace);
    WriteBytes(path, bytes);
    MStlBase loaded;
    EXPECT_EQ(LoadMesh(path, loaded), row.code) << row.what;
    if (row.code == 0)
    {
        // The pair without a point of this mesh registered nothing.
        auto* record =
            GetObjectMap(static_cast<MStlPoint const*>(nullptr)).FindRecord(MRegisteredID<MStlPoint>(9191));
        EXPECT_TRUE(record == nullptr || record->m_object == nullptr ||
                    record->m_object->GetStl() != &loaded);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Records, NativeBodyPatched,
    ::testing::Values(
        // The curve's contour loses its three points: its whole-contour sub-contour has nothing to cover.
        PatchRow{"whole sub-contour on an empty contour",
                 "\x6E" + U64Bytes(3) + U64Bytes(0) + "\x01" + U64Bytes(0) + U64Bytes(1) + U64Bytes(2),
                 "\x6E" + U64Bytes(0) + U64Bytes(0) + "\x01", 11},
        PatchRow{"marks stored for another triangle count", "\x14" + U64Bytes(12), "\x14" + U64Bytes(11), 9},
        PatchRow{"visibility stored for another triangle count", std::string("\xC8", 1) + U64Bytes(12),
                 std::string("\xC8", 1) + U64Bytes(13), 10},
        PatchRow{"registered point index out of range is passed over", U64Bytes(0) + U64Bytes(9191),
                 U64Bytes(999999) + U64Bytes(9191), 0},
        PatchRow{"point index beyond the points read", "\x0A" + U64Bytes(0) + "\x0B",
                 "\x0A" + U64Bytes(1) + std::string("\x07\x00\x09\x0B", 4), 7},
        // The properties record's counts (8 points of width 1, 12 triangles of width 1) against the body.
        PatchRow{"vertex count 2^64-1", PropertyCounts(8, 12), PropertyCounts(~0ull, 12), 7},
        PatchRow{"vertex count 2^63", PropertyCounts(8, 12), PropertyCounts(1ull << 63, 12), 7},
        PatchRow{"vertex count 2^31-1", PropertyCounts(8, 12), PropertyCounts(0x7FFFFFFF, 12), 7},
        PatchRow{"vertex count 0", PropertyCounts(8, 12), PropertyCounts(0, 12), 7},
        PatchRow{"triangle count 2^64-1", PropertyCounts(8, 12), PropertyCounts(8, ~0ull), 7},
        PatchRow{"triangle count 2^63", PropertyCounts(8, 12), PropertyCounts(8, 1ull << 63), 7},
        PatchRow{"triangle count 2^31-1", PropertyCounts(8, 12), PropertyCounts(8, 0x7FFFFFFF), 7},
        PatchRow{"triangle count 0", PropertyCounts(8, 12), PropertyCounts(8, 0), 7},
        PatchRow{"triangle count one short", PropertyCounts(8, 12), PropertyCounts(8, 11), 7}));

namespace
{
// A CAD link whose record is its four bytes; the factory may be told to make no links.
std::string g_linkRead;
class ByteLink : public MStlCADSurfaceVirtualLink
{
public:
    explicit ByteLink(MStlSurface* surface) : MStlCADSurfaceVirtualLink(surface) {}
    bool Write(MFile& file) const override { return file.WRITE("LNK4", 4) == 4; }
    bool Read(MFile& file) override
    {
        char bytes[4] = {};
        bool const read = file.READ(bytes, 4) == 4;
        g_linkRead.assign(bytes, 4);
        return read;
    }
    MStlCADSurfaceVirtualLink* Clone(MStlSurface* surface) const override { return new ByteLink(surface); }
    void _OnFirstExtension() override {}
    void _OnSecondExtension() override {}
};
class ByteLinkFactory : public MStlCADSurfaceVirtualLinkFactory
{
public:
    bool make = true;

protected:
    MStlCADSurfaceVirtualLink* _CreateLink(MStlSurface* surface) override
    {
        return make ? new ByteLink(surface) : nullptr;
    }
    std::uint16_t _SizeOfLink() const override { return 4; }
};
} // namespace

TEST(NativeBody, CadLinkRecordIsReadByANewLinkOrSkippedWhenNoneIsMade)
{
    ByteLinkFactory factory;
    MStlCADSurfaceVirtualLinkFactory::SetFactory(&factory);
    struct Unregister
    {
        ~Unregister() { MStlCADSurfaceVirtualLinkFactory::SetFactory(nullptr); }
    } unregister;
    std::string const path = ScratchPath("cadlink.bin");
    {
        MStlBase mesh;
        MStlSurface* surface = mesh.GetMainSurface();
        AddCube(mesh, surface, 0, 1000);
        surface->SetName("Linked");
        surface->SetCADLink(MStlCADSurfaceVirtualLinkFactory::CreateLink(surface), true);
        ASSERT_EQ(SaveMesh(path, mesh), 0);
    }
    std::string const bytes = ReadBytes(path);
    EXPECT_NE(bytes.find(std::string("\x0E\x04\x00LNK4", 7)), std::string::npos);
    for (bool make : {true, false})
    {
        factory.make = make;
        g_linkRead.clear();
        MStlBase loaded;
        ASSERT_EQ(LoadMesh(path, loaded), 0) << make;
        MStlSurface* surface = loaded.GetSurface(0);
        ASSERT_NE(surface, nullptr);
        EXPECT_STREQ(surface->GetName(), "Linked");
        EXPECT_EQ(surface->GetNumTriangles(), 12u);
        EXPECT_EQ(surface->GetCADLink() != nullptr, make);
        EXPECT_EQ(g_linkRead, make ? "LNK4" : "");
    }
}

TEST(NativeBody, UnknownStorageNamesReadAsStandardAndBaseTrianglesGoToTheMainSurface)
{
    std::string const path = ScratchPath("lenient.bin");
    {
        MStlBase mesh;
        AddCube(mesh, mesh.GetMainSurface(), 0, 1000);
        mesh.GetMainSurface()->SetName("Abcd");
        ASSERT_TRUE(mesh.GetHybrid().SwitchTo(MStlHybrid::Compact));
        ASSERT_EQ(SaveMesh(path, mesh), 0);
    }
    std::string bytes = ReadBytes(path);
    auto patch = [&bytes](std::string const& find, std::string const& replace) {
        std::size_t const at = bytes.find(find);
        ASSERT_NE(at, std::string::npos);
        bytes.replace(at, find.size(), replace);
    };
    patch(std::string("\x02\x07\x00", 3) + "Compact", std::string("\x02\x07\x00", 3) + "Compakt");
    // One triangle in the base list, over points 0, 1 and 2, counted in the properties record; the
    // surface's name is shortened by as many bytes, so the plugin frames keep their end positions.
    patch("\x0A" + U64Bytes(0) + "\x0B", "\x0A" + U64Bytes(1) + std::string("\x00\x01\x02\x0B", 4));
    patch(U64Bytes(4) + "Abcd", U64Bytes(1) + "A");
    patch(U64Bytes(8) + "\x01" + U64Bytes(12) + "\x01", U64Bytes(8) + "\x01" + U64Bytes(13) + "\x01");
    WriteBytes(path, bytes);

    MStlBase loaded;
    ASSERT_EQ(LoadMesh(path, loaded), 0);
    EXPECT_EQ(loaded.GetHybrid().GetState(), MStlHybrid::Standard);
    ASSERT_EQ(loaded.GetMainFeature()->GetNumSurfaces(false), 2u);
    MStlSurface* base = loaded.GetSurface(0);
    ASSERT_EQ(base->GetNumTriangles(), 1u);
    std::vector<MStlPoint*> points;
    for (auto it = loaded.BeginPoint(); it != loaded.EndPoint(); ++it)
        points.push_back(&*it);
    ASSERT_EQ(points.size(), 8u);
    MStlTriangle const& t = base->GetBeginTriangle()->element;
    EXPECT_EQ(t.GetPoint(0), points[0]);
    EXPECT_EQ(t.GetPoint(1), points[1]);
    EXPECT_EQ(t.GetPoint(2), points[2]);
    EXPECT_STREQ(loaded.GetSurface(1)->GetName(), "A");
    EXPECT_EQ(loaded.GetSurface(1)->GetNumTriangles(), 12u);
    EXPECT_TRUE(loaded.TestConsistency());
}

TEST(NativeBody, DisplacementParametersOfATextureAreFiveFieldsThatReadBack)
{
    MStlBase mesh;
    BuildRichMesh(mesh);
    MStlTextureParametersDisplacement* d = mesh.GetTextures().at(0)->GetParametersDisplacement(true);
    d->m_enabled = false;
    d->m_dispWhite = 1001;
    d->m_dispBlack = -1002;
    d->m_maxError = 1003;
    d->m_minEdgeLength = 1004;
    std::string const record =
        std::string(1, '\0') + I64Bytes(1001) + I64Bytes(-1002) + I64Bytes(1003) + I64Bytes(1004);
    std::string const path = ScratchPath("displacement.bin");
    ASSERT_EQ(SaveMesh(path, mesh), 0);
    // The flag of the block, then the record.
    EXPECT_NE(ReadBytes(path).find("\x01" + record), std::string::npos);
    MStlBase loaded;
    ASSERT_EQ(LoadMesh(path, loaded), 0);
    ASSERT_EQ(loaded.GetTextures().size(), 1u);
    MStlTextureParametersDisplacement const* got =
        loaded.GetTextures().at(0)->GetParametersDisplacement(false);
    ASSERT_NE(got, nullptr);
    EXPECT_FALSE(got->m_enabled);
    EXPECT_EQ(got->m_dispWhite, 1001);
    EXPECT_EQ(got->m_dispBlack, -1002);
    EXPECT_EQ(got->m_maxError, 1003);
    EXPECT_EQ(got->m_minEdgeLength, 1004);

    // The same record alone on a file; a shorter one is refused and leaves the parameters as they were.
    std::string const alone = ScratchPath("displacement_alone.bin");
    {
        MFile file;
        ASSERT_TRUE(file.OPEN_WRITE(alone.c_str()));
        MStlTextureFileIO::WriteDisplacementParameters(d, &file);
        file.CLOSE();
    }
    EXPECT_EQ(ReadBytes(alone), record);
    for (std::size_t length : {record.size(), record.size() - 1})
    {
        WriteBytes(alone, record.substr(0, length));
        MFile file;
        ASSERT_TRUE(file.OPEN_READ(alone.c_str()));
        MStlTextureParametersDisplacement read;
        read.m_dispWhite = 77;
        EXPECT_EQ(MStlTextureFileIO::ReadDisplacementParameters(&read, &file), length == record.size());
        EXPECT_EQ(read.m_dispWhite, length == record.size() ? 1001 : 77);
        file.CLOSE();
    }
}

namespace
{
// Where a record that starts with these bytes begins in the file; npos when it does not occur.
std::size_t RecordAt(std::string const& file, std::string const& start)
{
    return file.find(start);
}

std::string LongText(std::string const& text)
{
    return U64Bytes(text.size()) + text;
}
} // namespace

// The tags that open and close the records other readers find them by: curve sets, curves and their
// contours, graphs, triangle marks, mask groups and their records, sub-contours.
TEST(NativeBody, RecordsStandBetweenTheirOwnTags)
{
    MStlBase mesh;
    BuildRichMesh(mesh);
    std::string const path = ScratchPath("tags.bin");
    ASSERT_EQ(SaveMesh(path, mesh, AllSwitchesOn), 0);
    std::string const d = ReadBytes(path);
    auto byte = [&d](std::size_t at) { return at < d.size() ? static_cast<unsigned char>(d[at]) : 0x100; };

    EXPECT_NE(RecordAt(d, "\x46" + LongText("Set")), std::string::npos) << "curve set";
    // The curve: its name, then its contour of three points, no sub-contour, both ends.
    std::size_t const curve = RecordAt(d, "\x78" + LongText("Edge") + "\x6E");
    ASSERT_NE(curve, std::string::npos) << "curve";
    std::size_t const contourEnd = curve + 1 + 12 + 1 + 8 + 8 + 1 + 3 * 8 + 8;
    EXPECT_EQ(byte(contourEnd), 0x6F);
    EXPECT_EQ(byte(contourEnd + 1), 0x79);
    // The graph: name, two edges of two one-byte point indices each.
    std::size_t const graph = RecordAt(d, "\x4A" + LongText("Struts") + U64Bytes(2));
    ASSERT_NE(graph, std::string::npos) << "graph";
    EXPECT_EQ(byte(graph + 1 + 14 + 8 + 4), 0x4B);
    // The marks: one byte per triangle.
    std::size_t const triangles = mesh.GetNumTriangles();
    std::size_t const marks = RecordAt(d, "\x14" + U64Bytes(triangles));
    ASSERT_NE(marks, std::string::npos) << "marks";
    EXPECT_EQ(byte(marks + 9 + triangles), 0x15);
    // A scalar mask of the triangles and an index mask of the points, each in its group.
    std::size_t const scalar =
        RecordAt(d, std::string("\xA2") + U64Bytes(1) + "\xA4" + LongText("Thickness"));
    ASSERT_NE(scalar, std::string::npos) << "scalar triangle mask";
    std::size_t const scalarEnd = scalar + 9 + 1 + 17 + 22 + 8 + 4 * triangles;
    EXPECT_EQ(byte(scalarEnd), 0xA5);
    EXPECT_EQ(byte(scalarEnd + 1), 0xA3);
    EXPECT_NE(RecordAt(d, std::string("\xCC") + U64Bytes(1) + "\xCE" + LongText("Ids")), std::string::npos)
        << "index point mask";

    // A sub-contour that covers its whole curve: name, identifier, the whole flag, the end tag.
    MStlBase patched;
    BuildPatchMesh(patched);
    std::string const subPath = ScratchPath("sub_tags.bin");
    ASSERT_EQ(SaveMesh(subPath, patched), 0);
    std::string const s = ReadBytes(subPath);
    std::size_t const sub = RecordAt(s, "\x8C" + LongText("Whole"));
    ASSERT_NE(sub, std::string::npos) << "sub-contour";
    ASSERT_LT(sub + 1 + 13 + 8 + 1, s.size());
    EXPECT_EQ(static_cast<unsigned char>(s[sub + 1 + 13 + 8]), 0x01);
    EXPECT_EQ(static_cast<unsigned char>(s[sub + 1 + 13 + 8 + 1]), 0x8D);
}

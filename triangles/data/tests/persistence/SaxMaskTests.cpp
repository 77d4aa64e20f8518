/*
 * Fills a mesh with masks whose values are computed from its coordinates, writes them through
 * MSaxStlMasks and reads them into a second mesh built with the same geometry. The files hold
 * masks but no points or triangles, so a target needs its geometry before the read starts. One
 * test compares the meshes after a round trip in three container kinds. The others write XML, then
 * search its text for the layout or read it back, in one case after editing it, to see which masks
 * are created, refused or skipped.
 */
#include "MeshBuilding.h"
#include "SaxMeshSupport.h"

#include "triangles/data/persistence/MSaxStlMasks.h"
#include "triangles/data/masks/MStlColorMasks.h"
#include "triangles/data/masks/MStlMaskFactory.h"
#include "triangles/data/masks/MStlNamedMask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using SaxMesh::Container;

namespace
{
// A value derived from a point's coordinates, so that equal meshes give equal values.
unsigned long Key(MStlPoint const& p)
{
    // The added 1 gives the origin the key 1, so its masks hold something other than 0. For the
    // point (300, 0, 50) the key is 2100 + 0 + 51550 + 1 = 53651. The sum must not be negative, or
    // the cast does not keep it.
    return static_cast<unsigned long>(p.GetX() * 7 + p.GetY() * 131 + p.GetZ() * 1031 + 1);
}

// The different weights make the key depend on the order of the corners as well as on their
// positions. For corners (300, 0, 0), (300, 50, 0) and (300, 0, 50) in that order it is 2101 * 3 +
// 8651 * 5 + 53651 * 11 = 639719.
unsigned long Key(MStlTriangle const& t)
{
    return Key(*t.GetPoint(0)) * 3 + Key(*t.GetPoint(1)) * 5 + Key(*t.GetPoint(2)) * 11;
}

// A scalar point mask that asks not to be saved.
class UnsavedMask : public MStlScalarMaskPoints
{
public:
    using MStlScalarMaskPoints::MStlScalarMaskPoints;
    bool MustBeSaved() const override { return false; }
};

// A mesh of two surfaces (BuildGeometry) with one mask of every persisted kind, filled with values of its elements, and
// a vector mask on triangles, which is not persisted.
void BuildGeometry(MStlBase& mesh)
{
    // The box gives 8 points and 12 triangles, and the second surface adds 3 points and 1
    // triangle. The layout test has the totals of 11 and 13 in its patterns, so a change here must
    // be carried over there.
    MeshBuild::AddBox(mesh, 0, 0, 0, 100, 100, 100);
    MStlSurface* second = mesh.AddNewSurface();
    MStlPoint* a = mesh.AddPoint(300, 0, 0, false);
    MStlPoint* b = mesh.AddPoint(300, 50, 0, false);
    MStlPoint* c = mesh.AddPoint(300, 0, 50, false);
    second->GetTriangleList().AddTriangle(a, b, c);
}

void BuildMasked(MStlBase& mesh)
{
    BuildGeometry(mesh);

    auto* main = mesh.GetColorMasks().CreateMainTriangleColorMask();
    auto* pointColors = MStlColorMaskPoints::Create(&mesh, "PointColours");
    auto* corners = MStlColorMaskTrianglePoints::Create(&mesh, "Corners");
    auto* surfaces = MStlColorMaskSurfaces::Create(&mesh, "SurfaceColours");
    auto* thickness = MStlScalarMaskTriangles::Create(&mesh, "Area");
    // The three masks with units get the different values 2, 1 and 3. The layout test looks for
    // the 1 of "Distance" in its "Millimeters" element.
    thickness->GetUnitDimensions().SetDimensionsMm(2);
    auto* distance = MStlScalarMaskPoints::Create(&mesh, "Distance");
    distance->GetUnitDimensions().SetDimensionsMm(1);
    auto* normals = MStlVectorMaskPoints::Create(&mesh, "Normals");
    normals->GetUnitDimensions().SetDimensionsMm(3);
    auto* pointIds = MStlIndexMaskPoints::Create(&mesh, "PointIds");
    // This label differs from the identifier "PointIds", so the round trip can tell that both are
    // stored and that neither stands in for the other.
    pointIds->SetLabel("point ids");
    auto* triangleIds = MStlIndexMaskTriangles::Create(&mesh, "TriangleIds");
    MStlVectorMaskTriangles::Create(&mesh, "NotPersisted");
    // Registered with the mesh like a normal mask, so its absence after reading comes down to
    // MustBeSaved.
    IAmANamedStlMask::_RegisterMask(new UnsavedMask(&mesh, "Unsaved", "Unsaved"), &mesh);

    for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
    {
        unsigned long const k = Key(*it);
        MStlColor color;
        color.SetValue(static_cast<unsigned>(k));
        pointColors->SetInfo(*it, color);
        // Point keys of this mesh go up to 116901, which is below 2^24, and the divisor is a power
        // of two. The float is therefore exact, and rounding cannot blur a comparison.
        distance->SetInfo(*it, static_cast<float>(k) / 8.0f);
        MMPoint3d<float> v;
        v.x = static_cast<float>(k);
        v.y = -static_cast<float>(k) / 4.0f;
        v.z = 0.5f;
        normals->SetInfo(*it, v);
        // Sets a bit above the low 32, which needs an unsigned long of 64 bits. A point with key 1
        // gets 4294967297 here, and the round trip expects 1 back.
        pointIds->SetInfo(*it, k + (1ul << 32));
    }
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        MStlTriangle& t = node->element;
        unsigned long const k = Key(t);
        MStlColor color;
        // Triangle keys stay below 116901 * 19 = 2221119, so bit 31 is free and the OR sets it
        // each time. This covers colours that would be negative as signed 32-bit numbers.
        color.SetValue(static_cast<unsigned>(k) | 0x80000000u);
        main->SetInfo(t, color);
        MStlColorTrianglePoints three;
        // Each corner gets its own value, k, k + 1 and k + 2, so corners stored in another order
        // would show.
        for (int i = 0; i < 3; ++i)
            three.m_colors[i].SetValue(static_cast<unsigned>(k + i));
        corners->SetInfo(t, three);
        thickness->SetInfo(t, static_cast<float>(k) * 0.25f);
        triangleIds->SetInfo(t, k);
    });
    MStlColor first;
    first.SetValue(0x112233u);
    surfaces->SetInfo(*mesh.GetSurface(0), first);
    MStlColor other;
    other.SetValue(0x445566u);
    surfaces->SetInfo(*mesh.GetSurface(1), other);
}

// The returned root refers to the mesh, which must outlive it; the masks are read from the mesh
// only when the write function runs. With withoutData set, the elements are written with counts of
// 0.
SaxMesh::Root MaskWriter(MStlBase& mesh, bool withoutData = false)
{
    SaxMesh::Root root;
    root.write = [&mesh, withoutData](MSAXWriter& writer) {
        MSaxStlMasks masks(&mesh);
        masks.SetWriteOptions({withoutData});
        // Each call stands before "&& ok", so it runs even after an earlier failure and the end
        // tags are still written. With "ok && call" the first failure would skip the rest.
        bool ok = writer.WriteStartTag("ColorMasks");
        ok = masks.WriteColorMasks(writer) && ok;
        ok = writer.WriteEndTag("ColorMasks") && ok;
        ok = writer.WriteStartTag("DataMasks") && ok;
        ok = masks.WriteDataMasks(writer) && ok;
        return writer.WriteEndTag("DataMasks") && ok;
    };
    return root;
}

// Hands both mask sections to the same persister class, with a new object for each section. False
// is returned for other tags, which leaves them unhandled here.
struct MaskElements : ISAXPersistHelper
{
    explicit MaskElements(MStlBase& m) : mesh(m) {}
    MStlBase& mesh;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (tag != "ColorMasks" && tag != "DataMasks")
            return false;
        reader.PushTagHandlerHelper(new MSaxStlMasks(&mesh));
        return true;
    }
};

// Nothing is returned about single masks, so callers look in the target to see which ones were
// created.
void ReadMasks(std::string const& path, MStlBase& target)
{
    SaxMesh::Root root;
    root.read = [&target](MSAXReader& reader) { reader.PushTagHandlerHelper(new MaskElements(target)); };
    SaxMesh::ReadFile(path, root);
}

class MaskRoundTrip : public ::testing::TestWithParam<Container>
{
};
} // namespace

TEST_P(MaskRoundTrip, GivesEveryPersistedMaskBack)
{
    Container const container = GetParam();
    MStlBase source;
    BuildMasked(source);
    std::string const path = SaxMesh::TempPath(std::string("masks.") + SaxMesh::Name(container));
    ASSERT_TRUE(SaxMesh::WriteFile(container, path, MaskWriter(source)));
    EXPECT_TRUE(SaxMesh::ToolAccepts(container, path));

    MStlBase target;
    // The target gets the same points and triangles but no masks, so what is found in it
    // afterwards came from the file.
    BuildGeometry(target);
    ReadMasks(path, target);
    EXPECT_EQ(SaxMesh::DescribeMasks(target), SaxMesh::DescribeMasks(source));
    EXPECT_NE(target.GetColorMasks().GetMainTriangleColorMask(), nullptr);
    // Not persisted: the vector mask on triangles and the mask that is not to be saved.
    EXPECT_EQ(target.GetMaskFactory().GetMask("NotPersisted"), nullptr);
    EXPECT_EQ(target.GetMaskFactory().GetMask("Unsaved"), nullptr);
    // An index above 32 bits keeps its low 32 bits.
    auto* ids = dynamic_cast<MStlIndexMaskPoints*>(target.GetMaskFactory().GetMask("PointIds"));
    // The cast gives null both for a missing mask and for one of another type, and the assertion
    // stops the test before the pointer is used.
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(ids->GetInfo(*target.BeginPoint()), Key(*target.BeginPoint()));
    EXPECT_EQ(ids->GetLabel(), "point ids");
}

// The container's name becomes the test's suffix, so the names must be unique and fit for a test
// name. The test also uses them as file extensions.
INSTANTIATE_TEST_SUITE_P(Containers, MaskRoundTrip,
                         ::testing::Values(Container::Xml, Container::Zip, Container::Database),
                         [](auto const& info) { return std::string(SaxMesh::Name(info.param)); });

TEST(MaskElements, MainColoursStandDirectlyAndDataMasksAreWrapped)
{
    MStlBase source;
    BuildMasked(source);
    std::string const path = SaxMesh::TempPath("masks_layout.xml");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Xml, path, MaskWriter(source)));
    std::string const xml = SaxMesh::Slurp(path);
    EXPECT_TRUE(
        std::regex_search(xml, std::regex("<ColorMasks><MainTrianglesColorMask><MaskID>MainTriangleList"
                                          "</MaskID><Label>MainTriangleList</Label><Colors><Dim>1</Dim>"
                                          "<DataType>long</DataType><Count>13</Count><Data>")))
        << xml;
    // A dot in the default std::regex grammar does not match a line break, so these patterns hold
    // only while a mask is written on one line. The count of 11 is one value per point.
    EXPECT_TRUE(std::regex_search(
        xml,
        std::regex("<DataMask><ScalarMaskPoints><MaskID>Distance</MaskID><Label>Distance</Label><DataBlock>"
                   "<Dim>1</Dim><DataType>float</DataType><Count>11</Count><Data>.*?</Data></DataBlock>"
                   "<UnitDimensions><Millimeters>1</Millimeters></UnitDimensions></ScalarMaskPoints>"
                   "</DataMask>")));
    EXPECT_TRUE(std::regex_search(xml, std::regex("<IndexMaskTriangles><MaskID>TriangleIds</MaskID>.*?"
                                                  "<DataType>unsigned long</DataType>")));
    EXPECT_EQ(xml.find("NotPersisted"), std::string::npos);
    EXPECT_EQ(xml.find("Unsaved"), std::string::npos);
}

// Without data every count is 0 and no mask is created from such a file.
TEST(MaskElements, WithoutDataCreatesNothingOnReading)
{
    MStlBase source;
    BuildMasked(source);
    std::string const path = SaxMesh::TempPath("masks_nodata.xml");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Xml, path, MaskWriter(source, true)));
    std::string const xml = SaxMesh::Slurp(path);
    // The closing bracket matters: "<DataMasks>", "<DataBlock>" and "<DataType>" start the same
    // way and are still expected. The next check finds counts that begin with a digit other than
    // 0, such as 13.
    EXPECT_EQ(xml.find("<Data>"), std::string::npos);
    EXPECT_EQ(std::regex_search(xml, std::regex("<Count>[1-9]")), false);
    MStlBase target;
    BuildGeometry(target);
    ReadMasks(path, target);
    EXPECT_TRUE(target.GetMaskFactory().GetAllMasks().empty());
}

// A point mask whose count differs from the number of points is refused.
TEST(MaskElements, PointMaskOfAnotherPointCountIsRejected)
{
    MStlBase source;
    BuildMasked(source);
    std::string const path = SaxMesh::TempPath("masks_count.xml");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Xml, path, MaskWriter(source)));
    MStlBase target;
    BuildGeometry(target);
    // The target now has 12 points against the 11 values in the file. No triangle uses the new
    // point, so the triangle count stays 13.
    target.AddPoint(-5, -5, -5, false);
    ReadMasks(path, target);
    // The read above is not expected to throw: a refused mask is simply absent, and reading goes
    // on with the others.
    EXPECT_EQ(target.GetMaskFactory().GetMask("PointColours"), nullptr);
    // The triangle masks still fit.
    EXPECT_NE(target.GetMaskFactory().GetMask("Corners"), nullptr);
    EXPECT_NE(target.GetColorMasks().GetMainTriangleColorMask(), nullptr);
}

// A mask is created under its identifier, or under its label when the file gives no identifier; a mask
// with neither is not read.
TEST(MaskElements, AMaskWithoutIdentifierTakesItsLabelAndOneWithoutBothIsSkipped)
{
    MStlBase source;
    BuildMasked(source);
    std::string const path = SaxMesh::TempPath("masks_names.xml");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Xml, path, MaskWriter(source)));
    std::string xml = SaxMesh::Slurp(path);
    std::string const distance = "<MaskID>Distance</MaskID><Label>Distance</Label>";
    std::string const corners = "<MaskID>Corners</MaskID>";
    // Both texts must be present before the edit, because replace throws when it is given npos as
    // its position.
    ASSERT_NE(xml.find(distance), std::string::npos);
    ASSERT_NE(xml.find(corners), std::string::npos);
    // "Distance" loses both names, while "Corners" loses only its identifier and keeps its label.
    xml.replace(xml.find(distance), distance.size(), "<MaskID></MaskID><Label></Label>");
    xml.replace(xml.find(corners), corners.size(), "<MaskID></MaskID>");
    std::string const edited = SaxMesh::TempPath("masks_names_edited.xml");
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is read.
    std::ofstream(edited) << xml;
    // Reading the unedited file gives the number to compare with, so the test needs no fixed count
    // of masks. Exactly one fewer means that "Distance" is gone and "Corners" is not.
    MStlBase unedited;
    BuildGeometry(unedited);
    ReadMasks(path, unedited);
    MStlBase target;
    BuildGeometry(target);
    ReadMasks(edited, target);
    EXPECT_EQ(target.GetMaskFactory().GetMask("Distance"), nullptr);
    EXPECT_EQ(target.GetMaskFactory().GetAllMasks().size(),
              unedited.GetMaskFactory().GetAllMasks().size() - 1)
        << SaxMesh::DescribeMasks(target);
    EXPECT_NE(target.GetMaskFactory().GetMask("Corners"), nullptr) << SaxMesh::DescribeMasks(target);
}

// Without a main triangle colour mask only the named colour masks are written, and reading them makes no
// main mask.
TEST(MaskElements, NoMainColoursWithoutAMainMask)
{
    MStlBase source;
    // BuildMasked cannot be used here, since it creates the main triangle colour mask.
    BuildGeometry(source);
    auto* colours = MStlColorMaskPoints::Create(&source, "PointColours");
    MStlColor c;
    c.SetValue(0x00112233u);
    for (auto it = source.BeginPoint(); it != source.EndPoint(); ++it)
        colours->SetInfo(*it, c);
    // Makes sure that creating a named colour mask has not brought a main mask with it; otherwise
    // the checks below would test nothing.
    ASSERT_EQ(source.GetColorMasks().GetMainTriangleColorMask(), nullptr);
    std::string const path = SaxMesh::TempPath("masks_no_main.xml");
    ASSERT_TRUE(SaxMesh::WriteFile(Container::Xml, path, MaskWriter(source)));
    EXPECT_EQ(SaxMesh::Slurp(path).find("MainTrianglesColorMask"), std::string::npos);
    MStlBase target;
    BuildGeometry(target);
    ReadMasks(path, target);
    EXPECT_EQ(target.GetColorMasks().GetMainTriangleColorMask(), nullptr);
    EXPECT_NE(target.GetMaskFactory().GetMask("PointColours"), nullptr);
}

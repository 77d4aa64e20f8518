// Meshes written as packages and read back.

#include "ThreeMFTestSupport.h"
#include "am/3mf/MeshStlBase.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

using namespace ThreeMFTest;

TEST(RoundTrip, BoxComesBackInXmlAndBinaryForm)
{
    for (bool binary : {false, true})
    {
        SCOPED_TRACE(binary ? "binary" : "xml");
        auto box = MakeBox(10000, 20000, 30000);
        box->SetName("box");
        std::string const path = TrevTest::ScratchPath(binary ? "binary.3mf" : "xml.3mf");
        Format_3MF::PackageWriteOptions options;
        options.unofficial.binaryMesh = binary;
        ASSERT_TRUE(WriteMeshes(path, {box.get()}, options));
        // The binary form's records replace the vertex and triangle elements.
        auto const xml = TrevTest::RunTool("unzip -p '" + path + "' 3D/3dmodel.model");
        ASSERT_EQ(xml.status, 0) << xml.output;
        EXPECT_EQ(xml.output.find("<vertex ") == std::string::npos, binary) << xml.output;
        EXPECT_EQ(xml.output.find("<triangle ") == std::string::npos, binary) << xml.output;
        EXPECT_EQ(xml.output.find("bincount=\"8\"") != std::string::npos, binary) << xml.output;
        ReadResult read = ReadMeshes(path);
        ASSERT_TRUE(read.ok) << (read.errors.empty() ? "" : read.errors.front());
        ASSERT_EQ(read.meshes.size(), 1u);
        EXPECT_EQ(read.meshes[0]->GetNumTriangles(), 12u);
        EXPECT_STREQ(read.meshes[0]->GetName(), "box");
        EXPECT_EQ(SortedCorners(*read.meshes[0]), SortedCorners(*box));
    }
}

namespace
{

// The distinct points of the mesh in millimetres, four decimals, sorted.
std::vector<std::string> Points(MStlBase const& mesh)
{
    std::vector<std::string> points;
    for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
    {
        char text[96];
        std::snprintf(text, sizeof text, "%.4f %.4f %.4f", it->GetX() / 10000.0, it->GetY() / 10000.0,
                      it->GetZ() / 10000.0);
        points.emplace_back(text);
    }
    std::sort(points.begin(), points.end());
    return points;
}

std::vector<std::string> Sorted(std::vector<std::string> lines)
{
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace

TEST(RoundTrip, InchPartLandsInMillimetres)
{
    ReadResult read = ReadMeshes(MakePackage("inch"));
    ASSERT_TRUE(read.ok);
    ASSERT_EQ(read.meshes.size(), 1u);
    EXPECT_EQ(Points(*read.meshes[0]), (std::vector<std::string>{"0.0000 0.0000 0.0000", "0.0000 0.0000 254.0000",
                                                                 "0.0000 254.0000 0.0000", "254.0000 0.0000 0.0000"}));
}

// Translations are in the part's unit too; an assembly's mesh is named after its object.
TEST(RoundTrip, InchPlacementsMoveByInches)
{
    ReadResult read = ReadMeshes(MakePackage("inch-placed"));
    ASSERT_TRUE(read.ok) << (read.errors.empty() ? "" : read.errors.front());
    ASSERT_EQ(read.meshes.size(), 2u);
    EXPECT_STREQ(read.meshes[0]->GetName(), "Tetra");
    EXPECT_EQ(Points(*read.meshes[0]),
              (std::vector<std::string>{"25.4000 0.0000 0.0000", "25.4000 0.0000 254.0000",
                                        "25.4000 254.0000 0.0000", "279.4000 0.0000 0.0000"}));
    EXPECT_STREQ(read.meshes[1]->GetName(), "Pair");
    EXPECT_EQ(Points(*read.meshes[1]),
              Sorted({"0.0000 0.0000 0.0000", "0.0000 0.0000 254.0000", "0.0000 254.0000 0.0000",
                      "254.0000 0.0000 0.0000", "0.0000 50.8000 0.0000", "0.0000 50.8000 254.0000",
                      "0.0000 304.8000 0.0000", "254.0000 50.8000 0.0000"}));
}

TEST(RoundTrip, CoordinatesRoundToTheNearestUnitFromTheirUnitsFactor)
{
    // The text times the unit's factor, then times 10000 units per millimetre, halves away from zero.
    // In that order some texts on a half land just below it (0.15 micron gives 1.4999...), others
    // just above it where multiplying by the unit's factor times 10000 would not (0.000065 cm).
    struct Row
    {
        char const* unit;
        char const* x;
        long expected;
    } const rows[] = {
        {"micron", "0.25", 3},
        {"millimeter", "-0.00005", -1},
        {"micron", "0.15", 1},
        {"centimeter", "0.000065", 7},
        {"foot", "0.000008694225721784776", 27},
        {"inch", "0.000005905511811023622", 1},
        {"meter", "0.0012", 12000},
        // the largest coordinates there are
        {"millimeter", "214748.3647", 2147483647},
        {"millimeter", "-214748.3647", -2147483647},
    };
    for (Row const& row : rows)
    {
        SCOPED_TRACE(std::string(row.unit) + " " + row.x);
        ReadResult read = ReadMeshes(MakePackage(std::string("unit=") + row.unit + ":" + row.x));
        ASSERT_TRUE(read.ok) << (read.errors.empty() ? "" : read.errors.front());
        ASSERT_EQ(read.meshes.size(), 1u);
        std::vector<long> xs;
        for (auto it = read.meshes[0]->BeginPoint(); it != read.meshes[0]->EndPoint(); ++it)
            if (it->GetX() != 0)
                xs.push_back(it->GetX());
        EXPECT_EQ(xs, std::vector<long>{row.expected});
    }
}

TEST(RoundTrip, ItemsAndComponentsPlaceTheirMeshes)
{
    ReadResult read = ReadMeshes(MakePackage("placed"));
    ASSERT_TRUE(read.ok) << (read.errors.empty() ? "" : read.errors.front());
    ASSERT_EQ(read.meshes.size(), 2u);
    // The item moves the tetrahedron by (1, 2, 3).
    EXPECT_EQ(Points(*read.meshes[0]), Sorted({"1.0000 2.0000 13.0000", "1.0000 12.0000 3.0000",
                                               "1.0000 2.0000 3.0000", "11.0000 2.0000 3.0000"}));
    // Two components (one moved by 20 along x), then the item's quarter turn about z and lift by 5:
    // (x, y, z) becomes (-y, x, z + 5), after the components' own placement.
    EXPECT_EQ(Points(*read.meshes[1]),
              Sorted({"0.0000 0.0000 5.0000", "0.0000 10.0000 5.0000", "-10.0000 0.0000 5.0000", "0.0000 0.0000 15.0000",
                      "0.0000 20.0000 5.0000", "0.0000 30.0000 5.0000", "-10.0000 20.0000 5.0000",
                      "0.0000 20.0000 15.0000"}));
    EXPECT_EQ(read.meshes[1]->GetNumTriangles(), 8u);
}

// A placement may take a point to the largest coordinate there is, not beyond.
TEST(RoundTrip, APlacementMayReachTheCoordinateLimit)
{
    ReadResult read = ReadMeshes(MakePackage("placed-at-limit"));
    ASSERT_TRUE(read.ok) << (read.errors.empty() ? "" : read.errors.front());
    ASSERT_EQ(read.meshes.size(), 1u);
    long largest = 0;
    for (auto it = read.meshes[0]->BeginPoint(); it != read.meshes[0]->EndPoint(); ++it)
        largest = std::max(largest, it->GetX());
    EXPECT_EQ(largest, 2147483647);
}

TEST(RoundTrip, ProductionPathPlacesAnObjectOfAnotherPart)
{
    ReadResult read = ReadMeshes(MakePackage("production"));
    ASSERT_TRUE(read.ok) << (read.errors.empty() ? "" : read.errors.front());
    EXPECT_TRUE(read.warnings.empty());
    ASSERT_EQ(read.meshes.size(), 1u);
    EXPECT_EQ(read.meshes[0]->GetNumTriangles(), 4u);
}

TEST(RoundTrip, WrittenItemTransformsAgreeWithPython)
{
    // A package with a placed item, made through the model part's own build.
    auto box = MakeBox();
    Format_3MF::ModelFileStlBase model;
    auto* object = new Format_3MF::Object(&model);
    model.AddObject(object);
    object->SetContent(std::make_unique<Format_3MF::MeshStlBase>(box.get(), nullptr, &model));
    object->uuid = "8c5f7a2e-0b1d-4c3e-9f00-1234567890ab";
    Format_3MF::Build::Item item;
    item.objectId = object->GetID();
    item.uuid = "1b2c3d4e-0000-4000-8000-00000000beef";
    double const rows[12] = {0, -1, 0, 7.5, 1, 0, 0, -2.25, 0, 0, 1, 4};
    item.transform.MakeFromDouble12(rows);
    model.build.items.push_back(item);
    std::string const path = TrevTest::ScratchPath("placed.3mf");
    {
        Format_3MF::PackageWrite writer(&model, {});
        ASSERT_TRUE(writer.Write(path));
    }
    auto const check =
        TrevTest::RunTool(std::string(TREV_PYTHON3) + " " + THREEMF_TEST_DIR "/check_package.py " + path);
    ASSERT_EQ(check.status, 0) << check.output;
    std::vector<std::string> expected;
    std::istringstream in(check.output);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, 7, "corner ") == 0)
            expected.push_back(line.substr(7));
    EXPECT_NE(check.output.find("item 3D/3dmodel.model 1 None 1b2c3d4e-0000-4000-8000-00000000beef"), std::string::npos)
        << check.output;
    ReadResult read = ReadMeshes(path);
    ASSERT_TRUE(read.ok) << (read.errors.empty() ? "" : read.errors.front());
    // The mesh list adds an identity item for every object of the root part after the items it has.
    ASSERT_EQ(read.meshes.size(), 2u);
    EXPECT_EQ(Points(*read.meshes[0]), Sorted(expected));
    EXPECT_EQ(Points(*read.meshes[1]), Points(*box));
}

// A mesh object deletes only a mesh it owns, when another takes its place or when it goes; a mesh
// it was lent stays with the caller.
TEST(RoundTrip, AMeshObjectDeletesOnlyTheMeshItOwns)
{
    auto lent = MakeBox();
    auto other = MakeBox(100000);
    {
        Format_3MF::MeshStlBase object(lent.get(), nullptr, nullptr);
        EXPECT_FALSE(object.GetOwnStl());
        object.SetStl(other.get(), false);
        EXPECT_EQ(object.GetStl(false), other.get());
    }
    // Both meshes are still the caller's, whole.
    EXPECT_EQ(lent->GetNumTriangles(), 12u);
    EXPECT_EQ(other->GetNumTriangles(), 12u);

    Format_3MF::MeshStlBase owner(nullptr, nullptr, nullptr);
    owner.SetStl(new MStlBase(*lent), true);
    EXPECT_TRUE(owner.GetOwnStl());
    std::unique_ptr<MStlBase> const taken(owner.GetStl(true));
    EXPECT_FALSE(owner.GetOwnStl()) << "a released mesh is the caller's";
    EXPECT_EQ(taken->GetNumTriangles(), 12u);
}

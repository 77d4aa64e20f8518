// Packages as other programs write them (python3 builds each): what the reader takes from them, and
// the exact message for what it does not support or cannot read right.

#include "ThreeMFTestSupport.h"
#include "testsupport/RowName.h"

using namespace ThreeMFTest;

namespace
{

std::string const kMeshOfObject1 = "3mf mesh of object 1 in \"3D/3dmodel.model\": ";
std::string const kRootPart = "3mf part \"3D/3dmodel.model\" ";
std::string const kDraftNamespace = "http://schemas.microsoft.com/3dmanufacturing/2013/01";

// The refusal of a root model part whose model is `of` a namespace other than the core's.
std::string NotOfTheCore(std::string const& of)
{
    return kRootPart + "holds a model " + of +
           ", not of the 3MF core (http://schemas.microsoft.com/3dmanufacturing/core/2015/02): not read";
}

struct ForeignReading
{
    std::string what;                  ///< the case of make_package.py
    std::size_t meshes;                ///< the meshes read
    unsigned long triangles;           ///< of all of them
    std::vector<std::string> warnings; ///< exactly these
};

class ReadAsWritten : public ::testing::TestWithParam<ForeignReading>
{
};

struct ForeignRefusal
{
    std::string what;  ///< the case of make_package.py
    std::string error; ///< the one error, exactly
};

class RefusedWithItsMessage : public ::testing::TestWithParam<ForeignRefusal>
{
};

} // namespace

TEST_P(ReadAsWritten, GivesEveryTriangleAndSaysWhatItLeftOut)
{
    ForeignReading const& row = GetParam();
    ReadResult const read = ReadMeshes(MakePackage(row.what));
    EXPECT_TRUE(read.ok) << (read.errors.empty() ? "" : read.errors.front());
    EXPECT_EQ(read.warnings, row.warnings);
    ASSERT_EQ(read.meshes.size(), row.meshes);
    unsigned long triangles = 0;
    for (auto const& mesh : read.meshes)
    {
        EXPECT_GT(mesh->GetNumTriangles(), 0u) << "an empty mesh is handed on";
        triangles += mesh->GetNumTriangles();
    }
    EXPECT_EQ(triangles, row.triangles);
}

INSTANTIATE_TEST_SUITE_P(
    Packages, ReadAsWritten,
    ::testing::Values(
        // components placing an object of another model part (the production path)
        ForeignReading{"production-components", 1, 8, {}},
        ForeignReading{
            "production-component-names-nothing",
            0,
            0,
            {"component 1 of object 2 names object 7 in \"/3D/Objects/part.model\", which that part does not "
             "define: left out",
             "component 2 of object 2 names object 7 in \"/3D/Objects/part.model\", which that part does not "
             "define: left out",
             "build item 1 places object 2, which holds no triangles: skipped"}},
        // the root model is the part the start-part relationship names
        ForeignReading{"root-after-thumbnail", 1, 4, {}}, ForeignReading{"root-after-vendor-model", 1, 4, {}},
        ForeignReading{"root-two-start-parts",
                       1,
                       4,
                       {"3mf package names 2 start parts: the first, \"3D/a.model\", is read"}},
        // without one, the first model part named
        ForeignReading{"root-untyped", 1, 4, {}},
        // extension content in a mesh that the package does not require
        ForeignReading{"mesh-extension-elements", 1, 4, {}},
        // the largest resource id there is
        ForeignReading{"id-largest", 1, 4, {}},
        ForeignReading{
            "texture-jpeg",
            1,
            4,
            {"3mf texture \"/3D/Textures/tex.jpg\" is a JPEG image: JPEG textures are not supported, "
             "a placeholder is used"}}),
    TrevTest::RowName{});

TEST_P(RefusedWithItsMessage, ReadFailsWithTheMessageAlone)
{
    ForeignRefusal const& row = GetParam();
    ReadResult const read = ReadMeshes(MakePackage(row.what));
    EXPECT_FALSE(read.ok);
    EXPECT_TRUE(read.meshes.empty());
    EXPECT_EQ(read.errors, std::vector<std::string>{row.error});
}

INSTANTIATE_TEST_SUITE_P(
    Packages, RefusedWithItsMessage,
    ::testing::Values(
        // a vertex or triangle without a value, an element of the core that no mesh holds
        ForeignRefusal{"vertex-without-z", kMeshOfObject1 + "the 2nd vertex (line 8) has no \"z\""},
        ForeignRefusal{"triangle-without-v3", kMeshOfObject1 + "the 2nd triangle (line 14) has no \"v3\""},
        ForeignRefusal{"triangle-misspelt",
                       kMeshOfObject1 +
                           "the element \"triangel\" (line 15) is not an element of the 3MF core"},
        ForeignRefusal{"mesh-core-element",
                       kMeshOfObject1 +
                           "the element \"beamlattice\" (line 18) is not an element of the 3MF core"},
        ForeignRefusal{"second-mesh-vertex-without-z",
                       kMeshOfObject1 + "the 2nd vertex (line 19) has no \"z\""},
        // lists long enough to be parsed in pieces
        ForeignRefusal{"vertex-without-z-far",
                       kMeshOfObject1 + "the 45000th vertex (line 45006) has no \"z\""},
        ForeignRefusal{"triangle-without-v3-far",
                       kMeshOfObject1 + "the 50000th triangle (line 110010) has no \"v3\""},
        // of two faulty coordinates, the first is named
        ForeignRefusal{"coordinates-x-and-z",
                       kMeshOfObject1 +
                           "the 2nd vertex (line 8) has x = 1e12, which lies outside the mesh's range"},
        ForeignRefusal{"coordinates-y-and-z",
                       kMeshOfObject1 + "the 2nd vertex (line 8) has y = \"ten\", which is not a number"},
        // a model that is not the core's
        ForeignRefusal{"model-namespace-other", NotOfTheCore("of the namespace \"urn:example:other\"")},
        ForeignRefusal{"model-namespace-none", NotOfTheCore("of no namespace")},
        ForeignRefusal{"model-prefixed-other", NotOfTheCore("of the namespace \"urn:example:other\"")},
        ForeignRefusal{"root-element-other", kRootPart + "holds no 3MF model: its root element is \"scene\""},
        // what is not supported, said as such
        ForeignRefusal{"draft-093", kRootPart + "is written in the namespace of the 3MF draft 0.9.3 (" +
                                        kDraftNamespace + "), which is not supported"},
        ForeignRefusal{"unsupported-extension", "Unsupported 3mf extension found: urn:unknown"},
        ForeignRefusal{"unsupported-extension-undeclared",
                       "Unsupported 3mf extension found: the prefix \"q\", which names no namespace"}),
    TrevTest::RowName{});

TEST(OtherWriters, ProductionComponentsPlaceTheObjectOfTheOtherPart)
{
    ReadResult const read = ReadMeshes(MakePackage("production-components"));
    ASSERT_TRUE(read.ok) << (read.errors.empty() ? "" : read.errors.front());
    ASSERT_EQ(read.meshes.size(), 1u);
    // The tetrahedron of the other part twice: moved 20 mm along x, and where it is.
    std::vector<std::string> expected = {
        "0.0000 0.0000 0.0000 | 0.0000 0.0000 10.0000 | 0.0000 10.0000 0.0000",
        "0.0000 0.0000 0.0000 | 0.0000 0.0000 10.0000 | 10.0000 0.0000 0.0000",
        "0.0000 0.0000 0.0000 | 0.0000 10.0000 0.0000 | 10.0000 0.0000 0.0000",
        "0.0000 0.0000 10.0000 | 0.0000 10.0000 0.0000 | 10.0000 0.0000 0.0000",
        "20.0000 0.0000 0.0000 | 20.0000 0.0000 10.0000 | 20.0000 10.0000 0.0000",
        "20.0000 0.0000 0.0000 | 20.0000 0.0000 10.0000 | 30.0000 0.0000 0.0000",
        "20.0000 0.0000 0.0000 | 20.0000 10.0000 0.0000 | 30.0000 0.0000 0.0000",
        "20.0000 0.0000 10.0000 | 20.0000 10.0000 0.0000 | 30.0000 0.0000 0.0000"};
    EXPECT_EQ(SortedCorners(*read.meshes[0]), expected);
}

// The production UUIDs of another program's build, items, objects and components are kept as read,
// in the root part and in the part its components name.
TEST(OtherWriters, ProductionUuidsAreKeptWhereTheyWereRead)
{
    auto const uuid = [](int n) {
        std::string const number = std::to_string(n);
        return "8c5f7a2e-0b1d-4c3e-9f00-" + std::string(12 - number.size(), '0') + number;
    };
    Format_3MF::ModelFileStlBase model;
    Format_3MF::PackageRead reader(&model, {});
    ASSERT_TRUE(reader.Read(MakePackage("production-components")));
    for (MStlBase* mesh : model.TakeStls())
        delete mesh;
    EXPECT_EQ(model.build.uuid, uuid(6));
    ASSERT_EQ(model.build.items.size(), 1u);
    EXPECT_EQ(model.build.items[0].uuid, uuid(5));
    ASSERT_EQ(model.GetObjects().size(), 1u);
    Format_3MF::Object const& assembly = *model.GetObjects()[0];
    EXPECT_EQ(assembly.uuid, uuid(2));
    ASSERT_EQ(assembly.components.size(), 2u);
    EXPECT_EQ(assembly.components[0].uuid, uuid(3));
    EXPECT_EQ(assembly.components[1].uuid, uuid(4));
    ASSERT_EQ(model.GetModelFiles().size(), 1u);
    Format_3MF::ModelFile const& part = *model.GetModelFiles()[0];
    EXPECT_EQ(part.GetName(), "/3D/Objects/part.model") << "named as the component names it";
    EXPECT_EQ(part.build.uuid, uuid(9));
    ASSERT_EQ(part.GetObjects().size(), 1u);
    EXPECT_EQ(part.GetObjects()[0]->uuid, uuid(1));
}

// Extension content among a mesh's vertices is no vertex: the tetrahedron keeps its four corners.
TEST(OtherWriters, ExtensionContentAmongTheVerticesIsSkipped)
{
    std::vector<std::string> const tetra = {
        "0.0000 0.0000 0.0000 | 0.0000 0.0000 10.0000 | 0.0000 10.0000 0.0000",
        "0.0000 0.0000 0.0000 | 0.0000 0.0000 10.0000 | 10.0000 0.0000 0.0000",
        "0.0000 0.0000 0.0000 | 0.0000 10.0000 0.0000 | 10.0000 0.0000 0.0000",
        "0.0000 0.0000 10.0000 | 0.0000 10.0000 0.0000 | 10.0000 0.0000 0.0000"};
    for (char const* what : {"vertex-with-extension", "vertices-with-extension-point"})
    {
        ReadResult const read = ReadMeshes(MakePackage(what));
        ASSERT_TRUE(read.ok) << what << ": " << (read.errors.empty() ? "" : read.errors.front());
        EXPECT_TRUE(read.warnings.empty()) << what;
        ASSERT_EQ(read.meshes.size(), 1u) << what;
        EXPECT_EQ(SortedCorners(*read.meshes[0]), tetra) << what;
    }
    ReadResult const plain = ReadMeshes(MakePackage("long-mesh"));
    ASSERT_TRUE(plain.ok);
    ASSERT_EQ(plain.meshes.size(), 1u);
    std::vector<std::string> const strip = SortedCorners(*plain.meshes[0]);
    EXPECT_EQ(strip.size(), 60000u);
    for (char const* what : {"long-vertex-with-extension", "long-vertices-with-extension-point"})
    {
        ReadResult const read = ReadMeshes(MakePackage(what));
        ASSERT_TRUE(read.ok) << what << ": " << (read.errors.empty() ? "" : read.errors.front());
        EXPECT_TRUE(read.warnings.empty()) << what;
        ASSERT_EQ(read.meshes.size(), 1u) << what;
        EXPECT_TRUE(SortedCorners(*read.meshes[0]) == strip) << what;
    }
}

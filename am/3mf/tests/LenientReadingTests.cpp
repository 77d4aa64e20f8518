// Packages that read although they are not what they claim: what the reader left out or repaired is
// said in a warning, and the rest is read.

#include "ThreeMFTestSupport.h"
#include "testsupport/RowName.h"

using namespace ThreeMFTest;

namespace
{

struct LenientRow
{
    std::string what;             ///< the case of make_package.py
    std::size_t meshes;           ///< the meshes read
    std::string warning;          ///< the warning the reader must give
    std::string consequence = {}; ///< and the one that follows from it, when there is one
};

class LenientReading : public ::testing::TestWithParam<LenientRow>
{
};

} // namespace

TEST_P(LenientReading, ReadsWithItsWarning)
{
    LenientRow const& row = GetParam();
    ReadResult const read = ReadMeshes(MakePackage(row.what));
    EXPECT_TRUE(read.ok) << (read.errors.empty() ? "" : read.errors.front());
    EXPECT_EQ(read.meshes.size(), row.meshes);
    std::vector<std::string> expected{row.warning};
    if (!row.consequence.empty())
        expected.push_back(row.consequence);
    EXPECT_EQ(read.warnings, expected);
    for (auto const& mesh : read.meshes)
        EXPECT_GT(mesh->GetNumTriangles(), 0u) << "an empty mesh is handed on";
}

INSTANTIATE_TEST_SUITE_P(
    Packages, LenientReading,
    ::testing::Values(
        LenientRow{"item-names-nothing", 2,
                   "build item 3 names object 7, which the model does not define: skipped"},
        LenientRow{"item-without-objectid", 1, "build item 1 names no object: skipped"},
        LenientRow{
            "component-names-nothing", 1,
            "component 1 of object 2 names object 7, which the model does not define before it: left out"},
        // a resource is defined before it is referenced; the item is left with nothing to build
        LenientRow{
            "component-defined-later", 0,
            "component 1 of object 1 names object 2, which the model does not define before it: left out",
            "build item 1 places object 1, which holds no triangles: skipped"},
        // A -> B -> A: B's mesh and A's as B's component; A's own component is left out
        LenientRow{
            "component-cycle", 2,
            "component 1 of object 1 names object 2, which the model does not define before it: left out"},
        // the object's own mesh; its components make none
        LenientRow{
            "component-self", 1,
            "component 1 of object 1 names object 1, which the model does not define before it: left out"},
        LenientRow{
            "component-transform-short", 1,
            "component 1 of object 2 has a transform of 11 numbers instead of 12: the identity is used"},
        LenientRow{"transform-short", 2,
                   "build item 2 has a transform of 11 numbers instead of 12: the identity is used"},
        LenientRow{"transform-nan", 1,
                   "build item 1 has a transform whose number 1 (\"nan\") is no finite number: the identity "
                   "is used"},
        LenientRow{"transform-long", 1,
                   "build item 1 has a transform of more than 12 numbers: the first 12 are used"},
        LenientRow{"triangle-degenerate", 1,
                   "object 1: 1 of its 5 triangles have corners that coincide: dropped"},
        // a mesh without triangles is no part to build
        LenientRow{"mesh-empty", 1, "build item 2 places object 2, which holds no triangles: skipped"},
        LenientRow{"unit-unknown", 1,
                   "3mf part \"3D/3dmodel.model\" has the unknown unit \"furlong\": read as millimeter"},
        LenientRow{"type-other", 1,
                   "build item 1 places object 1 of the type \"other\", which is not meant to be built: "
                   "built as a model"},
        LenientRow{"component-without-objectid", 1, "component 1 of object 2 names no object: skipped"},
        // the object inside an element the reader does not know is none of the model's
        LenientRow{"skipped-elements", 1,
                   "build item 2 names object 9, which the model does not define: skipped"}),
    TrevTest::RowName{});

TEST(LenientReading, ShortTransformPlacesTheItemUnmoved)
{
    // The item of eleven numbers lands where the identity puts it: on the first.
    ReadResult const read = ReadMeshes(MakePackage("transform-short"));
    ASSERT_EQ(read.meshes.size(), 2u);
    EXPECT_EQ(SortedCorners(*read.meshes[0]), SortedCorners(*read.meshes[1]));
}

TEST(LenientReading, LongTransformUsesTheFirstTwelveNumbers)
{
    ReadResult const read = ReadMeshes(MakePackage("transform-long"));
    ASSERT_EQ(read.meshes.size(), 1u);
    EXPECT_EQ(read.meshes[0]->GetXMin(), 50000);
}

// Meshes written as packages and read back.

#include "ThreeMFTestSupport.h"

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
        ReadResult read = ReadMeshes(path);
        ASSERT_TRUE(read.ok) << (read.errors.empty() ? "" : read.errors.front());
        ASSERT_EQ(read.meshes.size(), 1u);
        EXPECT_EQ(read.meshes[0]->GetNumTriangles(), 12u);
        EXPECT_STREQ(read.meshes[0]->GetName(), "box");
        EXPECT_EQ(SortedCorners(*read.meshes[0]), SortedCorners(*box));
    }
}

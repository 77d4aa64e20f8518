// Colours and textures of our packages as lib3mf (the lib3mf-peer tool) reads them.

#include "MaterialsTestSupport.h"

#include <sstream>

using namespace ThreeMFTest;

namespace
{

// Has an independent reader check a package: the test writes a painted box, runs lib3mf-peer on it
// and compares the printed lines with the colours and coordinates that were set. The tool also
// writes the texture streams to a folder, and Python compares one with the part in the archive.
// Leak detection is off for the tool, as a leak report would turn its exit status into a failure.
TrevTest::CommandResult Peer(std::string const& arguments)
{
    return TrevTest::RunTool("ASAN_OPTIONS=detect_leaks=0 " + std::string(THREEMF_PEER) + " " + arguments);
}

} // namespace

TEST(MaterialsPeer, Lib3mfReadsColoursTextureCoordinatesAndStreams)
{
    // The macro is an empty text when the tool was not built; the test is then skipped, not
    // failed.
    if (std::string(THREEMF_PEER).empty())
        GTEST_SKIP() << "lib3mf-peer is not built (Debian's lib3mf-dev is missing)";
    auto mesh = PaintedBox("grain");
    std::string const path = TrevTest::ScratchPath("peer-painted.3mf");
    ASSERT_TRUE(WriteMeshes(path, {mesh.get()}));
    std::string const folder = TrevTest::ScratchPath("peer-streams");
    ASSERT_EQ(TrevTest::RunTool("mkdir -p '" + folder + "'").status, 0);
    auto const run = Peer("properties '" + path + "' '" + folder + "'");
    ASSERT_EQ(run.status, 0) << run.output;

    std::istringstream lines(run.output);
    std::string line, textureId;
    std::vector<std::string> triangles;
    while (std::getline(lines, line))
    {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        // Such a line gives the texture's id, which the expected "tex" line and the name of the
        // exported file need later.
        if (kind == "texture")
        {
            std::string path;
            words >> textureId >> path;
            EXPECT_EQ(path, "/3D/Textures2D/grain.png");
        }
        else if (kind == "color" || kind == "tex" || kind == "none" || kind == "base")
            triangles.push_back(line);
    }
    ASSERT_FALSE(textureId.empty()) << run.output;
    ASSERT_EQ(triangles.size(), 12u) << run.output;
    // Set as 0x0000FF with red in the low byte, printed here with red first.
    EXPECT_EQ(triangles[0], "color 0 ff0000");
    EXPECT_EQ(triangles[1], "color 1 ff0000");
    EXPECT_EQ(triangles[2], "color 2 0000ff");
    // Triangle 3 is coloured and textured: a multi-property, which lib3mf 1.8 does not resolve.
    EXPECT_EQ(triangles[4], "tex 4 " + textureId + " 0.2500 0.5000 0.7500 0.5000 0.5000 1.0000");
    // rfind from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(triangles[5].rfind("none 5", 0), 0u) << triangles[5];

    // The stream lib3mf hands out is our part, byte for byte.
    auto const same = RunPython("import sys, zipfile\n"
                                "a = zipfile.ZipFile(sys.argv[1]).read('3D/Textures2D/grain.png')\n"
                                "b = open(sys.argv[2], 'rb').read()\n"
                                "assert a == b and len(a) > 0, (len(a), len(b))\n",
                                "'" + path + "' '" + folder + "/" + textureId + ".png'");
    EXPECT_EQ(same.status, 0) << same.output;
}

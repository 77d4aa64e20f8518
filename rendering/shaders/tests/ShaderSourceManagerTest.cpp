/*
 * Checks, without a GPU, how flag names become bits and how a key of name id and flag bits becomes
 * a pair of shader texts. Most manager tests read from an in-memory file system that the fixture
 * fills with one complete pair and two half pairs; the last test sends a real folder through the
 * same manager. Keys are built from flag names through Bit, so a bit position is written out only
 * where a bit without a name is wanted.
 */
#include "rendering/shaders/ShaderFlags.h"
#include "rendering/shaders/ShaderSourceManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>

namespace TrevSDK::Rendering
{
namespace
{

class MemoryFileSystem : public IShaderFileSystem
{
public:
    std::map<std::string, std::string> files;
    std::vector<std::string> ListFiles() const override
    {
        std::vector<std::string> names;
        for (auto const& [name, text] : files)
            names.push_back(name);
        return names;
    }
    std::string ReadFile(std::string const& name) const override
    {
        // Uses find because operator[] needs a non-const map and would add an empty text for a
        // missing name instead of failing.
        auto const it = files.find(name);
        if (it == files.end())
            throw std::runtime_error("no file " + name);
        return it->second;
    }
};

// Ignores whether the name was found: an unknown name gives 0 and so adds no flag to a key.
std::uint64_t Bit(char const* name) { return ShaderFlagTable().FindFlag(StringId(name)).second; }

TEST(ShaderFlagTableTest, FortyFiveNamesEachWithItsOwnBit)
{
    std::vector<std::string> const& names = GetShaderFlagNames();
    ASSERT_EQ(names.size(), 45u);
    ShaderFlagTable const table;
    std::uint64_t seen = 0;
    for (std::string const& name : names)
    {
        auto const [found, bits] = table.FindFlag(StringId(name));
        EXPECT_TRUE(found) << name;
        // Clearing the lowest set bit must leave nothing: 8 & 7 is 0, while two bits such as 12 &
        // 11 leave 8.
        EXPECT_EQ(bits & (bits - 1), 0u) << name << " has one bit";
        EXPECT_EQ(seen & bits, 0u) << name << " shares a bit";
        seen |= bits;
    }
    for (char const* name : {"USE_FRONT_AMBIENT_CONSTANT", "USE_BACK_SPECULAR_VERTEX_COLOR", "USE_DIRECTIONAL_LIGHT3",
                             "USE_CLIPPLANE7", "USE_GLOBAL_DIRECTIONAL_LIGHT0", "USE_GLOBAL_CLIPPLANE7", "USE_WIDE_LINES",
                             "USE_CIRCLES", "FULLSCREEN_QUAD"})
        EXPECT_NE(Bit(name), 0u) << name;
    // One past the last light (3) and the last clip plane (7), plus the empty name and a name in
    // the wrong case. A miss must also give 0 bits, so that OR-ing it changes nothing.
    for (char const* name : {"", "USE_DIRECTIONAL_LIGHT4", "USE_CLIPPLANE8", "use_circles"})
    {
        auto const [found, bits] = table.FindFlag(StringId(name));
        EXPECT_FALSE(found) << name;
        EXPECT_EQ(bits, 0u) << name;
    }
}

class ShaderSourceManagerTest : public ::testing::Test
{
protected:
    std::shared_ptr<MemoryFileSystem> _files = std::make_shared<MemoryFileSystem>();

    void SetUp() override
    {
        _files->files["flat.vs.glsl"] = "void main() { gl_Position = ftransform(); }\n";
        // The second marker has blanks on both sides, which must not end up in the output name.
        _files->files["flat.ps.glsl"] = "// output: color\n  // output: depth  \nvoid main() {}\n";
        // This name and the next have only one half of a pair. They are present in every test
        // here, so the manager must be constructible with them and fail only when they are asked
        // for.
        _files->files["lonely.ps.glsl"] = "void main() {}\n";
        _files->files["broken.vs.glsl"] = "void main() {}\n";
        _files->files["README.md"] = "text";
    }
};

TEST_F(ShaderSourceManagerTest, PrefixesVersionAndOneDefinePerFlag)
{
    ShaderSourceManager manager(_files, ".vs.glsl", ".ps.glsl");
    // OR-ing loses the order in which the flags are written, so the expected defines follow a
    // fixed order: ambient texture before clip plane.
    ShaderKey const key{StringId("flat"), Bit("USE_CLIPPLANE1") | Bit("USE_FRONT_AMBIENT_TEXTURE")};
    ShaderSources const sources = manager.GetShaderSources(key);
    EXPECT_EQ(sources.vertexSource, "#version 120\n#define USE_FRONT_AMBIENT_TEXTURE\n#define USE_CLIPPLANE1\n" +
                                    _files->files["flat.vs.glsl"]);
    // With start position 0, rfind can match only at the beginning, which makes this a starts-with
    // test.
    EXPECT_EQ(sources.pixelSource.rfind("#version 120\n#define USE_FRONT_AMBIENT_TEXTURE\n#define USE_CLIPPLANE1\n", 0), 0u);
    EXPECT_EQ(sources.renderTargetNames[0], "color");
    EXPECT_EQ(sources.renderTargetNames[1], "depth");
    EXPECT_EQ(sources.renderTargetNames[2], "");
    EXPECT_EQ(manager.GetShaderSources({StringId("flat"), 0}).vertexSource,
              "#version 120\n" + _files->files["flat.vs.glsl"]);
}

TEST_F(ShaderSourceManagerTest, ErrorsNameTheKey)
{
    ShaderSourceManager manager(_files, ".vs.glsl", ".ps.glsl");
    struct Case
    {
        ShaderKey key;
        char const* what;
    };
    Case const cases[] = {
        {{StringId("missing"), 0}, "unknown name"},
        {{StringId("lonely"), 0}, "pixel text only"},
        {{StringId("broken"), 0}, "no pixel text"},
        {{StringId("flat"), std::uint64_t{1} << 50}, "flag bit without a name"},
    };
    for (Case const& c : cases)
    {
        try
        {
            manager.GetShaderSources(c.key);
            // Reached only if the call returned. ADD_FAILURE does not throw, so the remaining
            // cases still run.
            ADD_FAILURE() << c.what << ": no error";
        }
        catch (std::exception const& e)
        {
            EXPECT_NE(std::string(e.what()).find("name id " + std::to_string(c.key.name.Value())), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
    EXPECT_THROW(ShaderSourceManager(nullptr, ".vs.glsl", ".ps.glsl"), std::invalid_argument);
}

TEST(ShaderFileSystemTest, ReadsAFolderOnDisk)
{
    std::filesystem::path const folder = std::filesystem::path(std::getenv("TEST_TMPDIR") ? std::getenv("TEST_TMPDIR") : "/tmp") /
                                         "shader-fs-test";
    std::filesystem::remove_all(folder);
    // A folder named like a vertex text: the manager must cope with it, and asking for "sub" must
    // throw.
    std::filesystem::create_directories(folder / "sub.vs.glsl");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // manager reads it.
    std::ofstream(folder / "a.vs.glsl") << "vs";
    std::ofstream(folder / "a.ps.glsl") << "// output: c\nps";
    ShaderSourceManager manager(std::make_shared<ShaderFileSystem>(folder.string() + "/"), ".vs.glsl", ".ps.glsl");
    ShaderSources const sources = manager.GetShaderSources({StringId("a"), 0});
    EXPECT_EQ(sources.vertexSource, "#version 120\nvs");
    EXPECT_EQ(sources.renderTargetNames[0], "c");
    EXPECT_THROW(manager.GetShaderSources({StringId("sub"), 0}), std::runtime_error);
    EXPECT_TRUE(ShaderFileSystem((folder / "none").string()).ListFiles().empty());
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace TrevSDK::Rendering

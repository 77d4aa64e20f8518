// Every shipped shader text, for every flag combination the renderer sets, compiles and links on the
// OpenGL 2 device with nothing in the driver's logs, and declares the colour outputs its pass binds.

#include "OnDeviceTest.h"

#include "rendering/ogl2/Device.h"
#include "rendering/shaders/ShaderFlags.h"
#include "rendering/shaders/ShaderSourceManager.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace TrevSDK::Rendering
{
namespace
{

// ORs the bits of the named flags. An unknown name records a test failure and the loop goes on, so
// call it from inside a running test.
std::uint64_t Bits(std::vector<std::string> const& names)
{
    ShaderFlagTable const table;
    std::uint64_t bits = 0;
    for (std::string const& name : names)
    {
        auto const [found, bit] = table.FindFlag(StringId(name));
        EXPECT_TRUE(found) << name;
        bits |= bit;
    }
    return bits;
}

// The flag names that contain `part` anywhere, so "CLIPPLANE" picks up USE_CLIPPLANE7 as well as
// USE_GLOBAL_CLIPPLANE7.
std::vector<std::string> Matching(char const* part)
{
    std::vector<std::string> names;
    for (std::string const& name : GetShaderFlagNames())
        if (name.find(part) != std::string::npos)
            names.push_back(name);
    return names;
}

// One set of flags to build each shader with; `what` only labels failures.
struct FlagCase
{
    std::string what;
    std::uint64_t flags;
};

// No flag, each flag alone, and the combinations a lit, textured, vertex-coloured, clipped mesh sets.
std::vector<FlagCase> FlagCases()
{
    std::vector<FlagCase> cases{{"no flag", 0}};
    for (std::string const& name : GetShaderFlagNames())
        cases.push_back({name, Bits({name})});
    // The underscores on both sides keep the match to whole words inside a name, such as
    // USE_FRONT_AMBIENT_CONSTANT.
    cases.push_back({"every face term", Bits(Matching("_FRONT_")) | Bits(Matching("_BACK_"))});
    cases.push_back(
        {"every light and clip plane", Bits(Matching("DIRECTIONAL_LIGHT")) | Bits(Matching("CLIPPLANE"))});
    // Every flag already has a case of its own at this point, so the OR of all the cases holds
    // every named bit and none without a name, which the manager would refuse.
    std::uint64_t everything = 0;
    for (FlagCase const& c : cases)
        everything |= c.flags;
    cases.push_back({"every flag", everything});
    cases.push_back(
        {"lit diffuse front face", Bits({"USE_FRONT_AMBIENT_CONSTANT", "USE_FRONT_DIFFUSE_CONSTANT",
                                         "USE_DIRECTIONAL_LIGHT0", "USE_GLOBAL_DIRECTIONAL_LIGHT0"})});
    return cases;
}

// A shader's base name and its colour outputs in slot order: the position in `outputs` is the
// index into renderTargetNames.
struct ShaderCase
{
    char const* name;
    std::vector<std::string> outputs;
};

std::vector<ShaderCase> const& Shaders()
{
    // Static, so that the returned reference stays valid and the list is built once.
    static std::vector<ShaderCase> const shaders{
        {"forward_rendering", {"color"}},
        {"dual_depth_clear", {"dual_depth"}},
        {"dual_depth_initialization", {"dual_depth"}},
        {"dual_depth_peel", {"color", "back_color", "dual_depth"}},
        {"dual_depth_blend_back", {"color"}},
        {"dual_depth_final_blend", {"color"}},
    };
    return shaders;
}

// The info log of one stage compiled alone: the device only reports failures, not warnings.
std::string CompileLog(GLenum type, std::string const& text)
{
    // GL calls need a current context, so this works only from a test that runs on the device.
    GLuint const shader = glCreateShader(type);
    char const* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint status = 0, length = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length includes the terminating null, and it may be 0 when there is no log; max
    // keeps a negative value from turning into a huge size.
    std::string log(static_cast<std::size_t>(std::max(0, length)), '\0');
    if (length > 0)
        glGetShaderInfoLog(shader, length, nullptr, log.data());
    glDeleteShader(shader);
    // Cuts the string at the first null. Without this, a log holding just the terminator would
    // have size 1 and differ from the empty string the tests expect.
    log = log.c_str();
    // An empty result means success to the callers, so a failure without a log needs a text of its
    // own.
    if (status != GL_TRUE && log.empty())
        log = "compilation failed";
    return log;
}

// The info log of the two stages linked, or why they did not compile.
std::string LinkLog(std::string const& vertexText, std::string const& pixelText)
{
    GLuint const program = glCreateProgram();
    for (auto const& [type, text] :
         {std::pair{GLenum(GL_VERTEX_SHADER), vertexText}, std::pair{GLenum(GL_FRAGMENT_SHADER), pixelText}})
    {
        GLuint const shader = glCreateShader(type);
        char const* source = text.c_str();
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        // The compile status is not queried here: a stage that failed to compile makes the link
        // fail, and that shows up below.
        glAttachShader(program, shader);
        // An attached shader is only marked for deletion; GL frees it once the program that holds
        // it is deleted.
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    GLint status = 0, length = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(0, length)), '\0');
    if (length > 0)
        glGetProgramInfoLog(program, length, nullptr, log.data());
    glDeleteProgram(program);
    log = log.c_str();
    // As in CompileLog, a silent failure must not look like the empty log of a successful link.
    if (status != GL_TRUE && log.empty())
        log = "linking failed";
    return log;
}

class ShaderTextsOnDeviceTest : public TrevOgl2Test::OnDeviceTest
{
protected:
    // Built anew for each test from the folder named by the TREV_SHADER_TEXT_DIR macro. This
    // happens when the fixture is constructed, before SetUp, and the manager is given no device.
    ShaderSourceManager _manager{std::make_shared<ShaderFileSystem>(TREV_SHADER_TEXT_DIR), ".vs.glsl",
                                 ".ps.glsl"};
};

TEST_F(ShaderTextsOnDeviceTest, EveryTextCompilesAndLinksCleanlyForEveryFlagCase)
{
    std::vector<FlagCase> const cases = FlagCases();
    // With 45 flag names there are 50 flag cases (none, 45 single, 4 combined), so the six shaders
    // give 300 rounds.
    for (ShaderCase const& shader : Shaders())
        for (FlagCase const& flags : cases)
        {
            SCOPED_TRACE(std::string(shader.name) + " with " + flags.what);
            ShaderSources const sources = _manager.GetShaderSources({StringId(shader.name), flags.flags});
            // Comparing the whole log with "" makes a driver warning fail the test, not just a
            // compile error.
            EXPECT_EQ(CompileLog(GL_VERTEX_SHADER, sources.vertexSource), "");
            EXPECT_EQ(CompileLog(GL_FRAGMENT_SHADER, sources.pixelSource), "");
            EXPECT_EQ(LinkLog(sources.vertexSource, sources.pixelSource), "");
            // Checks all four slots, so an extra output is caught too: dual_depth_peel must name
            // slots 0 to 2 and leave slot 3 empty.
            for (std::size_t k = 0; k < 4; ++k)
                EXPECT_EQ(sources.renderTargetNames[k], k < shader.outputs.size() ? shader.outputs[k] : "")
                    << "output " << k;
            // The device keeps only programs that link with an empty log.
            ShaderResourceId const program = _device->CreateShader(sources);
            EXPECT_TRUE(program.IsValid());
            // Released in each round so that programs do not pile up over the run; an invalid id
            // is not passed on, and the loop continues with the next case.
            if (program.IsValid())
                _device->DestroyShader(program);
        }
}

TEST_F(ShaderTextsOnDeviceTest, GeometryProgramsReadTheNamedBuffersAndSamplers)
{
    // One program and the names its reflection must list. Only presence is checked, so further
    // buffers or samplers do not fail a row.
    struct Row
    {
        char const* shader;
        std::vector<char const*> flags;
        std::vector<char const*> vertexBuffers, pixelBuffers, samplers;
    };
    // The two forward_rendering rows show what the flags change: the global light and clip plane
    // bring in RenderQueue in both stages, and one front and one back texture flag bring in both
    // samplers.
    std::vector<Row> const rows{
        {"forward_rendering", {"USE_FRONT_AMBIENT_CONSTANT"}, {"Mesh"}, {"PhongMaterial", "Mesh"}, {}},
        {"forward_rendering",
         {"USE_FRONT_DIFFUSE_TEXTURE", "USE_BACK_AMBIENT_TEXTURE", "USE_GLOBAL_DIRECTIONAL_LIGHT0",
          "USE_GLOBAL_CLIPPLANE0"},
         {"Mesh", "RenderQueue"},
         {"PhongMaterial", "Mesh", "RenderQueue"},
         {"FrontTexture", "BackTexture"}},
        {"dual_depth_peel",
         {"USE_FRONT_AMBIENT_CONSTANT"},
         {"Mesh"},
         {"PhongMaterial", "Mesh"},
         {"AccumulatedColorTexture", "PreviousLayerTexture"}},
        {"dual_depth_blend_back", {}, {}, {}, {"BackColorTexture"}},
        {"dual_depth_final_blend", {}, {}, {}, {"ColorTexture"}},
    };
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.shader);
        std::uint64_t flags = 0;
        for (char const* flag : row.flags)
            flags |= Bits({flag});
        ShaderResourceId const program =
            _device->CreateShader(_manager.GetShaderSources({StringId(row.shader), flags}));
        // ASSERT rather than EXPECT, because the reflection query below needs a valid program; a
        // failure here ends the whole test, with the later rows unchecked.
        ASSERT_TRUE(program.IsValid());
        ShaderReflectionInfo const info = _device->GetShaderReflectionInfo(program);
        // Constant buffer slots are structs with a name, while samplers are plain StringIds, hence
        // the two separate lookups.
        auto const has = [](auto const& slots, char const* name) {
            for (auto const& slot : slots)
                if (slot.name == StringId(name))
                    return true;
            return false;
        };
        auto const hasSampler = [](auto const& slots, char const* name) {
            for (StringId const& slot : slots)
                if (slot == StringId(name))
                    return true;
            return false;
        };
        for (char const* name : row.vertexBuffers)
            EXPECT_TRUE(has(info.vertexStage.constantBuffers, name)) << "vertex buffer " << name;
        for (char const* name : row.pixelBuffers)
            EXPECT_TRUE(has(info.pixelStage.constantBuffers, name)) << "pixel buffer " << name;
        for (char const* name : row.samplers)
            EXPECT_TRUE(hasSampler(info.pixelStage.samplers, name)) << "sampler " << name;
        _device->DestroyShader(program);
    }
}

// A reference compiler nobody here wrote: every text, as .vert and .frag, links for every flag case.
TEST(ShaderTextsReferenceCompilerTest, GlslangLinksEveryTextForEveryFlagCase)
{
    // The shell returns a non-zero status when it cannot find the tool, so a machine without it
    // skips the test instead of failing.
    if (std::system("glslangValidator --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "glslangValidator is not installed";
    std::filesystem::path const folder =
        std::filesystem::path(std::getenv("TEST_TMPDIR") ? std::getenv("TEST_TMPDIR") : "/tmp") /
        "glslang-texts";
    // Does nothing if the folder is already there; the files inside are overwritten in every
    // round.
    std::filesystem::create_directories(folder);
    ShaderSourceManager manager{std::make_shared<ShaderFileSystem>(TREV_SHADER_TEXT_DIR), ".vs.glsl",
                                ".ps.glsl"};
    std::vector<FlagCase> const cases = FlagCases();
    for (ShaderCase const& shader : Shaders())
        for (FlagCase const& flags : cases)
        {
            SCOPED_TRACE(std::string(shader.name) + " with " + flags.what);
            ShaderSources const sources = manager.GetShaderSources({StringId(shader.name), flags.flags});
            // glslangValidator takes the stage from the extension, so .vert and .frag matter. Each
            // temporary stream closes at the end of its statement, which puts the full text on
            // disk before the command runs.
            std::ofstream(folder / "text.vert") << sources.vertexSource;
            std::ofstream(folder / "text.frag") << sources.pixelSource;
            std::string const log = (folder / "log.txt").string();
            // -l links the two files as one program. Both output streams go to one log file, so
            // that errors can be shown whichever stream they were written to.
            std::string const command = "glslangValidator -l " + (folder / "text.vert").string() + " " +
                                        (folder / "text.frag").string() + " > " + log + " 2>&1";
            int const status = std::system(command.c_str());
            std::ifstream in(log);
            // The extra parentheses around the first iterator keep the line from being parsed as a
            // function declaration.
            std::string const output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // Only the exit status decides; the output is shown on failure, so a mere warning
            // passes here, unlike in the device test.
            EXPECT_EQ(status, 0) << output;
        }
}

} // namespace
} // namespace TrevSDK::Rendering

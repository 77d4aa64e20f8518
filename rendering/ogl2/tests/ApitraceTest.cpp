/*
 * Checks through an apitrace recording that the device skips redundant GL calls. The second test
 * starts this same executable under apitrace, running only the disabled scenario, which draws a
 * known sequence of configurations separated by debug markers. It then dumps the trace to text,
 * finds the markers and examines the calls between them. The marker names are therefore shared by
 * both tests and must change together.
 */
#include "DeviceFixture.h"

#include "RecordingLogger.h"
#include "testsupport/Sanitizers.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace TrevOgl2Test;

// The frame that apitrace records: the state exchange, a repeated configuration and a blend-only
// change, each behind a marker. Run only from the test below.
TEST(ApitraceScenario, DISABLED_Frame)
{
    // Declared before the device so that it is destroyed after it; the device still needs a
    // current context while it shuts down.
    HeadlessGlContext gl;
    ASSERT_TRUE(gl.Problem().empty()) << gl.Problem();
    RecordingLogger logger;
    DebugConfiguration debug;
    debug.level = 3;
    debug.logger = &logger;
    auto device = TrevSDK::Rendering::Ogl2::CreateDevice(debug, false);
    ASSERT_TRUE(device->Validate());
    // The label ends up as a quoted string in the trace, which is what the other test searches
    // for.
    auto marker = [&](char const* name) {
        DebugInfo info;
        info.label = name;
        device->InsertDebugMarker(device->CreateDebugInfo(info));
    };
    device->SaveExternalState();
    device->LoadInternalState();
    RenderTargetResourceDescription colour;
    colour.size = Size{4, 4};
    GpuResourceConfiguration resources;
    resources.renderTargets.colorTargets[0] = device->CreateRenderTargetResource(colour);
    ShaderSources sources;
    sources.vertexSource = kFlatVs;
    sources.pixelSource = kFlatPs;
    GpuConfiguration gpu;
    gpu.shader = device->CreateShader(sources);
    gpu.depthTargetBound = true;
    GpuConfigurationId const first = device->CreateConfiguration(gpu);
    // The second configuration reuses gpu, so it differs from the first in the two blending values
    // and nothing else.
    gpu.dynamicState.colorBlending = gpu.dynamicState.alphaBlending = 3;
    GpuConfigurationId const blended = device->CreateConfiguration(gpu);
    device->SetConfiguration(first, resources);
    marker("TrevRepeat");
    // The same configuration and resources again: the stretch up to the next marker should hold no
    // GL call.
    device->SetConfiguration(first, resources);
    marker("TrevBlendOnly");
    device->SetConfiguration(blended, resources);
    marker("TrevEnd");
    device->SaveInternalState();
    device->LoadExternalState();
}

// Runs a shell command and returns its standard output. The exit status is dropped and a pipe that
// cannot be opened gives an empty string, so callers judge success by the text.
std::string RunCommand(std::string const& command)
{
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[4096];
        std::size_t read = 0;
        // Appending by the count read keeps a short last block exact and copes with zero bytes.
        while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, read);
        ::pclose(pipe);
    }
    return output;
}

// Skips where the recording cannot work: under a sanitizer, without apitrace or without a display.
// The child process reports through the trace file alone, so a scenario that fails early shows up
// as an empty dump or missing markers.
TEST(ApitraceTest, CachedStateMakesOnlyTheCallsThatDiffer)
{
    if (TrevTest::kAddressSanitizer || TrevTest::kThreadSanitizer)
        GTEST_SKIP() << "apitrace preloads its tracer, which a sanitizer runtime refuses to follow";
    if (std::system("command -v apitrace >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "apitrace is not installed";
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";
    char const* folder = std::getenv("TEST_TMPDIR");
    // One file per process: the suite also runs in parallel with extensions hidden.
    std::string const trace = std::string(folder != nullptr ? folder : "/tmp") + "/ogl2-frame-" +
                              std::to_string(::getpid()) + ".trace";
    // A leftover file from an earlier process with the same id must not be taken for this
    // recording.
    std::remove(trace.c_str());
    // The frame needs the markers of GL_KHR_debug, so the recording runs with every extension.
    RunCommand("env -u MESA_EXTENSION_OVERRIDE apitrace trace --api=gl -o '" + trace +
        "' /proc/" + std::to_string(::getpid()) +
        "/exe --gtest_also_run_disabled_tests --gtest_filter=ApitraceScenario.DISABLED_Frame 2>&1");
    std::string const dump = RunCommand("apitrace dump --color=never '" + trace + "' 2>/dev/null");
    std::remove(trace.c_str());
    ASSERT_FALSE(dump.empty()) << "no trace recorded";

    // The GL calls of the dump, in order, with their text.
    std::vector<std::string> calls;
    std::istringstream lines(dump);
    // Matches lines such as "12 glEnable(...)", a call number followed by a gl name. Other lines,
    // such as the continuation of a multi-line shader source, are dropped, so neighbouring entries
    // are neighbouring GL calls.
    std::regex const call(R"(^\d+ (gl\w+)\(.*)");
    for (std::string line; std::getline(lines, line);)
        if (std::regex_match(line, call))
            calls.push_back(line);
    // Returns the index of the first call that contains the text, or calls.size() when there is
    // none.
    auto find = [&](std::string const& text) {
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i].find(text) != std::string::npos)
                return i;
        return calls.size();
    };
    std::size_t const repeat = find("\"TrevRepeat\""), blendOnly = find("\"TrevBlendOnly\""), end = find("\"TrevEnd\"");
    ASSERT_LT(repeat, blendOnly);
    ASSERT_LT(blendOnly, end);
    // Together with the two checks above, this proves that all three markers were found, since a
    // missing one would have the index calls.size().
    ASSERT_LT(end, calls.size());
    // A repeated configuration makes no GL call at all.
    EXPECT_EQ(blendOnly, repeat + 1) << calls[repeat + 1];
    // A blend-only change makes only blend calls.
    for (std::size_t i = blendOnly + 1; i < end; ++i)
    {
        std::string const& c = calls[i];
        // Accepts the glBlend family, or glEnable and glDisable when they name GL_BLEND. The
        // leading space anchors the name right after the call number.
        bool const blend = c.find(" glBlend") != std::string::npos ||
                           (c.find("GL_BLEND") != std::string::npos &&
                            (c.find(" glEnable(") != std::string::npos || c.find(" glDisable(") != std::string::npos));
        EXPECT_TRUE(blend) << c;
    }
    // The loop above would pass on an empty range, so this demands at least one call for the
    // change.
    EXPECT_GT(end, blendOnly + 1);
    // The four state groups carry their names.
    for (char const* group : {"SaveExternalState", "LoadInternalState", "SaveInternalState", "LoadExternalState"})
        EXPECT_NE(find(std::string("glPushDebugGroup(source = GL_DEBUG_SOURCE_APPLICATION, id = 0, length = ") +
                       std::to_string(std::strlen(group)) + ", message = \"" + group + "\""),
                  calls.size())
            << group;
}

} // namespace

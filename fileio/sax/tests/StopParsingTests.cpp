// A handler that stops a read early: every container passes the stop on to
// the caller with the element open at that moment, after resolving the
// references of what was read so far.

#include "ContainerTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace
{

using namespace SAXTest;

// Reads parts until the third one begins, then stops the read.
struct StoppingScene : Scene
{
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (tag == "Part" && parts.size() == 2)
            throw TrevSDK::FileIO::MSAXError::MStopParsing();
        return Scene::HandleTag(tag, reader);
    }
};

bool WriteSceneXML(std::string const& path, Scene const& scene)
{
    TrevSAX::SAXWriter writer(nullptr);
    if (!writer.OpenXMLBase64(path.c_str()))
        return false;
    bool const written = scene.Write(writer);
    return writer.Close() && written;
}

struct StopCase
{
    char const* name;
    std::function<bool(std::string const&, Scene const&)> write;
};

class StopParsing : public ::testing::TestWithParam<StopCase>
{
};

TEST_P(StopParsing, ReachesTheCallerWithTheOpenElementAndResolvedReferences)
{
    std::string const path = TempPath(std::string("stop_") + GetParam().name);
    std::remove(path.c_str());
    Scene scene = MakeScene();
    scene.parts[1]->buddy = scene.parts[0].get();
    ASSERT_TRUE(GetParam().write(path, scene));

    StoppingScene read;
    SceneRoot root(read);
    TrevSAX::SAXReader reader(nullptr);
    try
    {
        reader.Parse(path.c_str(), &root);
        ADD_FAILURE() << "the read was not stopped";
    }
    catch (TrevSDK::FileIO::MSAXError::MStopParsing const& stop)
    {
        EXPECT_EQ(stop.GetCode(), 524u);
        EXPECT_EQ(stop.GetText(), "");
        EXPECT_EQ(stop.m_tag, "Part");
    }
    ASSERT_EQ(read.parts.size(), 2u);
    EXPECT_EQ(read.parts[1]->name, scene.parts[1]->name);
    // The reference between the parts read is resolved; the one to the unread part is not.
    EXPECT_EQ(read.parts[1]->buddy, read.parts[0].get());
    EXPECT_EQ(read.parts[0]->buddy, nullptr);

    // The reader is ready for the next file.
    Scene again;
    ReadScene(path, again, &reader);
    ExpectSameScene(again, scene);
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Containers, StopParsing,
    ::testing::Values(
        StopCase{"zip", [](std::string const& p, Scene const& s) { return WriteSceneZip(p, s, 1); }},
        StopCase{"xml", WriteSceneXML},
        StopCase{"db", [](std::string const& p, Scene const& s) { return WriteSceneDatabase(p, s, 0); }}),
    [](auto const& info) { return std::string(info.param.name); });

} // namespace

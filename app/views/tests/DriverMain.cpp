// The view-test binary's entry: every test process that runs scenarios gets its own X server.
#include "TestDisplay.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

class DisplayEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        _display = std::make_unique<ViewsTest::TestDisplay>();
        ASSERT_FALSE(_display->Name().empty()) << _display->Error();
    }
    void TearDown() override { _display.reset(); }

private:
    std::unique_ptr<ViewsTest::TestDisplay> _display;
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new DisplayEnvironment);
    return RUN_ALL_TESTS();
}

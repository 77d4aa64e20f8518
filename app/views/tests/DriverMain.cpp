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

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TREV_VIEWS_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(TREV_VIEWS_ASAN)
// The X and OpenGL libraries under the real program (xcb, GLX, Mesa) keep about 1 KB for the life of the
// process, allocated where the sanitizer cannot see who called (they have no frame pointers), so no
// suppression can name them. Leak checking is left to the unit tests of the libraries; address and
// undefined-behaviour checks stay on here.
extern "C" int __lsan_is_turned_off() { return 1; }
#endif

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new DisplayEnvironment);
    return RUN_ALL_TESTS();
}

#pragma once
// A private X server for one test process: Xvfb at 1280 x 800 x 24 with GLX (Mesa's llvmpipe).

#include <string>
#include <sys/types.h>

namespace ViewsTest
{

/// Starts Xvfb on a free display number and points DISPLAY at it; stops the server when destroyed.
class TestDisplay
{
public:
    TestDisplay();
    ~TestDisplay();
    TestDisplay(TestDisplay const&) = delete;
    TestDisplay& operator=(TestDisplay const&) = delete;

    /// ":<n>", or empty when the server could not be started (the reason is in Error()).
    std::string const& Name() const { return _name; }
    std::string const& Error() const { return _error; }

private:
    pid_t _pid = -1;
    std::string _name;
    std::string _error;
};

} // namespace ViewsTest

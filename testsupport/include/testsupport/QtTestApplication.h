#pragma once

// The one Qt application of a test binary, made on first use and ended once the last test has run. Left to
// the destruction of static objects at exit, it would end after the Qt globals made after it (the platform
// plugin's, a QML engine's), and its clean-up would use them. Includes Qt's GUI header, so only a test binary
// that links Qt5::Gui includes it.
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>

namespace TrevTest
{
namespace QtTestApplicationDetail
{
inline std::unique_ptr<QGuiApplication>& Held()
{
    static std::unique_ptr<QGuiApplication> application;
    return application;
}

class Ending final : public ::testing::Environment
{
public:
    void TearDown() override { Held().reset(); }
};
} // namespace QtTestApplicationDetail

/// The application, or null before MakeQtTestApplication (and after the last test).
inline QGuiApplication* QtTestApplication()
{
    return QtTestApplicationDetail::Held().get();
}

/// Makes the application under the test binary's name, on the platform QT_QPA_PLATFORM names, unless it
/// is made already; it ends after the last test.
inline QGuiApplication& MakeQtTestApplication(char const* name)
{
    std::unique_ptr<QGuiApplication>& held = QtTestApplicationDetail::Held();
    if (!held)
    {
        // Qt keeps the arguments for the application's life.
        static std::string program = name;
        static int argc = 1;
        static char* argv[] = {program.data(), nullptr};
        held = std::make_unique<QGuiApplication>(argc, argv);
        // As the programs do once their application is made: numbers in the C form whatever the locale.
        std::setlocale(LC_NUMERIC, "C");
        ::testing::AddGlobalTestEnvironment(new QtTestApplicationDetail::Ending);
    }
    return *held;
}

/// The application for tests that draw nothing: without a display, unless QT_QPA_PLATFORM names a
/// platform.
inline QGuiApplication& OffscreenQtTestApplication(char const* name)
{
    if (QtTestApplication() == nullptr && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return MakeQtTestApplication(name);
}

/// Makes the application for tests that draw: on the X display with Qt Quick's threaded render loop and
/// Mesa's software renderer (Qt keeps llvmpipe off the threaded loop unless told). Null without a display.
inline QGuiApplication* MakeDrawingQtTestApplication(char const* name)
{
    if (std::getenv("DISPLAY") == nullptr)
        return nullptr;
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("QSG_RENDER_LOOP", "threaded", 0);
    ::setenv("QT_OPENGL_NO_SANITY_CHECK", "1", 0);
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    // Mesa unloads its driver before the process ends, and a leak check would then know nothing of the
    // driver's own allocations but their addresses; loaded once more here, it stays mapped to the end.
    static void* const driver = ::dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
    (void)driver;
    return &MakeQtTestApplication(name);
}
} // namespace TrevTest

#pragma once

// The one Qt application of a test binary, made on first use and ended once the last test has run. Left to
// the destruction of static objects at exit, it would end after the Qt globals made after it (the platform
// plugin's, a QML engine's), and its clean-up would use them. Includes Qt's GUI header, so only a test binary
// that links Qt5::Gui includes it.
#include <QGuiApplication>

#include <gtest/gtest.h>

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
} // namespace TrevTest

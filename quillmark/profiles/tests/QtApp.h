#pragma once
// The one Qt application of the test binary, made on first use, without a display.

#include <QGuiApplication>

#include <memory>

inline QGuiApplication& ProfilesTestApp()
{
    static int argc = 1;
    static char name[] = "Quillmark.Profiles.Tests";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QGuiApplication> app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QGuiApplication>(argc, argv);
    }();
    return *app;
}

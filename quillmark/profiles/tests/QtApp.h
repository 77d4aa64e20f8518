#pragma once
// The one Qt application of the test binary, made on first use, without a display.

#include "testsupport/QtTestApplication.h"

#include <QGuiApplication>

inline QGuiApplication& ProfilesTestApp()
{
    return TrevTest::OffscreenQtTestApplication("Quillmark.Profiles.Tests");
}

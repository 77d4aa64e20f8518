#pragma once
// The Qt application of the test binary (offscreen), a logger that keeps its lines and lookups in a property map.

#include "app/frameworkqt/IPropertyMap.h"
#include "common/logging/ILogger.h"
#include "testsupport/QtTestApplication.h"
#include "testsupport/RecordingLogger.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace CoreQtTest
{

inline QGuiApplication& App()
{
    return TrevTest::OffscreenQtTestApplication("TrevBuilder.CoreQt.Tests");
}

/// Runs the event loop until `done` holds or 10 s passed; returns `done()`.
inline bool ProcessEventsUntil(std::function<bool()> const& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

using Logger = TrevTest::RecordingLogger;

/// The node at `path` ("folders/project_open") of `map` as type T; throws when absent.
template <class T> T& Node(IPropertyMap& map, std::string const& path)
{
    IPropertyMap* current = &map;
    std::size_t begin = 0;
    for (;;)
    {
        std::size_t const slash = path.find('/', begin);
        IProperty* const node = current->Get(path.substr(begin, slash - begin));
        if (slash == std::string::npos)
        {
            T* const typed = dynamic_cast<T*>(node);
            if (typed == nullptr)
                throw std::runtime_error("no node " + path);
            return *typed;
        }
        current = dynamic_cast<IPropertyMap*>(node);
        if (current == nullptr)
            throw std::runtime_error("no map on the way to " + path);
        begin = slash + 1;
    }
}

} // namespace CoreQtTest

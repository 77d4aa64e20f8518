// 100 STL boxes (the nesting benchmarks' seeded boxes) through "PartList.Import" with autoplacement on a
// 250 x 210 mm platform, as the program runs it: the wall time until every operation completed, and the
// longest gap of a 10 ms heartbeat timer on the UI thread (the UI should never be blocked over 100 ms).
//   build/bin/TrevBuilder.Import.Bench [folder]

#include "../nesting/NestingBoxes.h"

#include "app/core/ApplicationContext.h"
#include "app/core/ICommandManager.h"
#include "app/core/OperationDatabase.h"
#include "app/coreqt/MainCommands.h"
#include "app/coreqt/Preferences.h"
#include "app/coreqt/TrevBuilderContext.h"
#include "app/framework/UIUpdateQueue.h"
#include "app/frameworkqt/IPropertySet.h"
#include "app/operations/Autoplacement.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTimer>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

// This definition only throws: main gets its context from CreateTrevBuilderContext.
std::unique_ptr<IApplicationContext> CreateApplicationContext(std::string const&, IPropertySet&, std::function<void()>)
{
    throw std::logic_error("the benchmark makes its context itself");
}

namespace
{

void WriteBox(std::string const& path, float dx, float dy, float dz)
{
    // Corners 0 to 3 go counterclockwise around the bottom, and 4 to 7 lie above them in the same
    // order.
    float const c[8][3] = {{0, 0, 0}, {dx, 0, 0}, {dx, dy, 0}, {0, dy, 0},
                           {0, 0, dz}, {dx, 0, dz}, {dx, dy, dz}, {0, dy, dz}};
    // Each triangle winds counterclockwise seen from outside, which matters because the normals
    // are written as zero and the winding alone tells the outside.
    int const f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    std::ofstream out(path, std::ios::binary);
    // The rest of the 80 bytes is zero. The text must not begin with "solid", which readers may
    // take as the mark of a text STL.
    char header[80] = "box";
    out.write(header, 80);
    std::uint32_t const n = 12;
    out.write(reinterpret_cast<char const*>(&n), 4);
    for (auto const& t : f)
    {
        float const normal[3] = {0, 0, 0};
        out.write(reinterpret_cast<char const*>(normal), 12);
        for (int k : t)
            out.write(reinterpret_cast<char const*>(c[k]), 12);
        // A triangle takes 12 + 36 + 2 = 50 bytes, so a box file has 84 + 12 x 50 = 684.
        std::uint16_t const attribute = 0;
        out.write(reinterpret_cast<char const*>(&attribute), 2);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Qt chooses its platform plugin when the application object is constructed, so this has to
    // come first. The benchmark then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt is shown the program's name only, and keeps a reference to this variable, which must live
    // as long as the application.
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    std::string const folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string() + "/trev-import-bench";
    // The folder is deleted with all it holds, here and again at the end, so an argument must name
    // one that can be lost.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder + "/stl");
    std::string list;
    int i = 0;
    for (auto const& box : NestingBench::SeededBoxes(100))
    {
        std::string const path = folder + "/stl/box" + std::to_string(i++) + ".stl";
        WriteBox(path, box[0], box[1], box[2]);
        // The paths become JSON strings without escaping, so the folder's name must have no quote
        // or backslash.
        list += (list.empty() ? "\"" : ",\"") + path + "\"";
    }

    QQmlEngine engine;
    auto set = CreatePropertySet(*engine.rootContext());
    // Declared before it is filled because the callback below holds a reference to it. The queued
    // call runs later, from the event loop, when the context is set.
    std::unique_ptr<ApplicationContext> context;
    // As the program does: each post wakes the UI thread through a queued call.
    context = CreateTrevBuilderContext(folder, *set, [&app, &context] {
        QMetaObject::invokeMethod(&app, [&context] { context->GetUIUpdateManager().ProcessMessages(); },
                                  Qt::QueuedConnection);
    }, {folder + "/data"});
    RegisterMainCommands(context->GetCommandManager());
    auto& operations = context->GetPreferences().GetOperationPreferences();
    // TREV_BENCH_NO_AUTOPLACE=1 measures the import and the analysis alone.
    bool const autoplace = qEnvironmentVariableIsEmpty("TREV_BENCH_NO_AUTOPLACE");
    // The preferences are set before the import command is given, so that they apply to it.
    operations.GetAutoplacementPreferences()->autoplace_on_import.Set(autoplace);
    operations.GetFixingPreferences()->autofix_on_import.Set(false);
    context->GetSelectedPlatform() = PlatformInfo{{0, 250, 0, 210, 0, 210}};

    QElapsedTimer beat;
    qint64 longest = 0;
    QTimer heartbeat;
    heartbeat.setInterval(10);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        // Each tick measures the time since the one before: about 10 ms while the thread is free,
        // and if a handler holds it for 300 ms, at least that.
        longest = std::max(longest, beat.restart());
    });
    QElapsedTimer wall;
    wall.start();
    // The stopwatch has to run before the first tick, which calls restart() on it.
    beat.start();
    heartbeat.start();
    context->GetCommandManager().InvokeCommand(R"({"name":"PartList.Import","parameters":{"file_names":[)" + list +
                                               "]}}");
    // An empty list counts as done too, so this alone cannot end the wait.
    auto done = [&] {
        for (auto const& operation : context->GetOperationDatabase().GetItems())
            if (!operation->GetProgressComplete())
                return false;
        return true;
    };
    // One import and one analysis for each of the 100 files, and one autoplacement for them all.
    std::size_t const expected = autoplace ? 201 : 200;
    // Both conditions are needed: the operations listed so far may all be complete before the next
    // ones have been added.
    while (!done() || context->GetOperationDatabase().GetItems().size() < expected)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    double const seconds = wall.elapsed() / 1000.0;
    heartbeat.stop();
    std::printf("100 files imported, analysed%s: %.3f s; longest UI gap %lld ms; parts %zu\n",
                autoplace ? " and autoplaced" : "", seconds,
                static_cast<long long>(longest), context->GetPartDatabase().GetAllParts().size());
    // The context goes before the folder, which holds its data, is deleted.
    context.reset();
    std::filesystem::remove_all(folder);
    return 0;
}

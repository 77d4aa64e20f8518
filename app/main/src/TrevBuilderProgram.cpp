// TrevBuilder: the splash window, then the application context and the main window, a file named on the
// command line, the event loop and the teardown in order.
#include "TrevBuilderProgram.h"

#include "app/core/ApplicationContext.h"
#include "app/core/IScene3D.h"
#include "app/coreqt/ApplicationContextQt.h"
#include "app/coreqt/MainWindow.h"
#include "app/coreqt/TrevBuilderContext.h"
#include "app/frameworkqt/ThreadManager.h"
#include "app/onlinemodels/OnlineModelServices.h"
#include "app/printer/PrinterClientServices.h"
#include "app/scene/OperationPageManager.h"
#include "app/scene/PartThumbnail.h"
#include "app/scene/SceneServices.h"
#include "common/logging/ILogger.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>

#include <exception>
#include <memory>
#include <string>

std::unique_ptr<IApplicationContext> CreateApplicationContext(std::string const& folder, IPropertySet& properties,
                                                              std::function<void()> wakeUp)
{
    TrevBuilderContextSettings settings;
    settings.createScene = CreateSceneServices;
    settings.createOnlineModels = [](ApplicationContext::Members& members, IPropertySet& properties) {
        ModelHarbor::CreateOnlineModels(members, properties, ModelHarbor::ServiceSettingsFromEnvironment());
    };
    settings.createPrinterClient = Printer::CreatePrinterClient;
    settings.createOperationPages = CreateOperationPages;
    return CreateTrevBuilderContext(folder, properties, std::move(wakeUp), settings);
}

#ifndef TREV_PROGRAM_VERSION
#define TREV_PROGRAM_VERSION "0.0.0.0"
#endif

namespace
{

void ShowSplash(int& argc, char** argv)
{
    QGuiApplication application(argc, argv);
    QQmlApplicationEngine engine;
    QObject::connect(&engine, &QQmlApplicationEngine::quit, &application, &QGuiApplication::quit);
    engine.load(QUrl(QStringLiteral("qrc:/resources/qml/Splash.qml")));
    if (engine.rootObjects().isEmpty())
        return;
    application.exec();
}

} // namespace

int RunTrevBuilder(int& argc, char** argv, std::function<void(TrevBuilderSession&)> const& started)
{
    ShowSplash(argc, argv);
    ThreadManager::RegisterThread(ThreadManager::UI);

    QGuiApplication application(argc, argv);
    // The main window hands this to the new-version service.
    QCoreApplication::setApplicationVersion(QStringLiteral(TREV_PROGRAM_VERSION));
    // The views' settings (the file dialogs' folders, their size) are kept per organisation and program, in
    // ~/.config/Trevalis/<program>.conf; the user data folder does not depend on these names.
    QCoreApplication::setOrganizationName(QStringLiteral("Trevalis"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("trevalis.com"));
    QQmlApplicationEngine engine;
    std::unique_ptr<ApplicationContextQt> contextQt;
    try
    {
        contextQt = std::make_unique<ApplicationContextQt>(application, engine);
    }
    catch (std::exception const& e)
    {
        // What was made so far is gone again; nothing is left to log through.
        qWarning("Error: couldn't start TrevBuilder: %s", e.what());
        return -1;
    }
    ApplicationContext& context = *contextQt->GetTrevBuilderContext();
    RegisterSceneQmlTypes();

    std::string error;
    std::unique_ptr<MainWindow> window = CreateMainWindow(engine, *contextQt, error);
    if (!window)
    {
        context.GetLogger().Error("couldn't create main window.");
        context.GetLogger().Error(error);
        qWarning("Error: couldn't create main window.");
        qWarning("%s", error.c_str());
        contextQt.reset();
        return -1;
    }
    ModelHarbor::PublishModelHarborLists(context, *window->GetWindow());
    long long firstFrameMs = -1;
    QElapsedTimer sinceShown;
    if (started)
    {
        QObject::connect(window->GetWindow(), &QQuickWindow::frameSwapped, &application, [&] {
            if (firstFrameMs < 0)
                firstFrameMs = sinceShown.elapsed();
        });
    }
    sinceShown.start();
    window->GetWindow()->showMaximized();

    OpenCommandLineFile(context, argc, argv);
    if (started)
    {
        QTimer::singleShot(0, &application, [&] {
            TrevBuilderSession session{*contextQt, context, *window, firstFrameMs};
            started(session);
            window->GetWindow()->close();
            QCoreApplication::quit();
        });
    }
    int const result = application.exec();

    window.reset();
    contextQt.reset();
    return result;
}

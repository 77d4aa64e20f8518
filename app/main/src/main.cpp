// TrevBuilder: the splash window, then the application context and the main window, a file named on the
// command line, the event loop and the teardown in order.
#include "app/core/ApplicationContext.h"
#include "app/core/OEM.h"
#include "app/coreqt/ApplicationContextQt.h"
#include "app/coreqt/MainCommands.h"
#include "app/coreqt/TrevBuilderContext.h"
#include "app/framework/OperationsViewModel.h"
#include "app/framework/PartsDatabaseViewModel.h"
#include "app/frameworkqt/ILoggingContext.h"
#include "app/frameworkqt/QtListModel.h"
#include "app/frameworkqt/ThreadManager.h"
#include "common/logging/ILogger.h"
#include "common/string/StringConversion.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QSurfaceFormat>

#include <exception>
#include <memory>
#include <string>

std::unique_ptr<IApplicationContext> CreateApplicationContext(std::string const& folder, IPropertySet& properties,
                                                              std::function<void()> wakeUp)
{
    return CreateTrevBuilderContext(folder, properties, std::move(wakeUp));
}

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

/// Opens the one file named on the command line: a project by the edition's extension, else an STL file.
void OpenCommandLineFile(ApplicationContext& context, int argc, char** argv)
{
    if (argc != 2)
        return;
    std::string const path = StringConversion::ConvertUTF8ToTrevString(argv[1]);
    if (path.find(OEM::_GetFileExtension()) != std::string::npos)
        ProjectImportFromPath(context, path);
    else if (path.find(".stl") != std::string::npos)
        STLImportFromPath(context, path);
}

} // namespace

int main(int argc, char** argv)
{
    ShowSplash(argc, argv);
    ThreadManager::RegisterThread(ThreadManager::UI);

    QGuiApplication application(argc, argv);
    QQmlApplicationEngine engine;
    std::unique_ptr<ApplicationContextQt> contextQt;
    try
    {
        contextQt = std::make_unique<ApplicationContextQt>(application, engine);
    }
    catch (std::exception const& e)
    {
        qWarning("Error: couldn't start TrevBuilder: %s", e.what());
        return -1;
    }
    ApplicationContext& context = *contextQt->GetTrevBuilderContext();
    auto& logger = context.GetLogger();

    auto component = std::make_unique<QQmlComponent>(&engine, QUrl(QStringLiteral("qrc:/resources/qml/main.qml")));
    QObject* created = component->create(contextQt->GetQmlContext());
    auto* window = qobject_cast<QQuickWindow*>(created);
    if (window == nullptr)
    {
        delete created;
        std::string const error = component->errorString().toStdString();
        logger.Error("couldn't create main window.");
        logger.Error(error);
        qWarning("Error: couldn't create main window.");
        qWarning("%s", error.c_str());
        component.reset();
        contextQt.reset();
        return -1;
    }

    QSurfaceFormat format = window->format();
    format.setDepthBufferSize(32);
    format.setVersion(2, 1);
    format.setProfile(QSurfaceFormat::CoreProfile);
    window->setFormat(format);
    contextQt->SetHandlers(window);

    auto partsModel = std::make_unique<QtListModel>();
    auto partsViewModel = std::make_unique<PartsDatabaseViewModel>(*partsModel, context.GetPartDatabase(),
                                                                   context.GetCommandManager(), logger);
    auto operationsModel = std::make_unique<QtListModel>();
    auto operationsViewModel =
        std::make_unique<OperationsViewModel>(*operationsModel, context.GetOperationDatabase(), logger);
    window->setProperty("_applicationContext", QVariant::fromValue(contextQt.get()));
    window->setProperty("_partsDB", QVariant::fromValue(partsModel.get()));
    window->setProperty("_operationsVM", QVariant::fromValue(operationsModel.get()));
    window->showMaximized();

    OpenCommandLineFile(context, argc, argv);
    int const result = application.exec();

    operationsViewModel.reset();
    operationsModel.reset();
    partsViewModel.reset();
    partsModel.reset();
    delete window;
    component.reset();
    contextQt.reset();
    return result;
}

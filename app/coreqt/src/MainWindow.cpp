/*
 * Builds the main window from QML, connects it to the part and operation databases, and takes it
 * apart again. CreateMainWindow makes the status summary, the window, then each list model with
 * the view model that feeds it, and hands the models to the window last. The destructor detaches
 * the lists first and then frees these objects in an order that respects who refers to whom.
 * OpenCommandLineFile passes a start-up file on to the import helpers.
 */
#include "app/coreqt/MainWindow.h"

#include "app/core/ApplicationContext.h"
#include "app/core/OEM.h"
#include "app/coreqt/ApplicationContextQt.h"
#include "app/coreqt/MainCommands.h"
#include "app/coreqt/OperationsStatusViewModel.h"
#include "app/framework/OperationsViewModel.h"
#include "app/framework/PartsDatabaseViewModel.h"
#include "app/frameworkqt/QtListModel.h"
#include "common/string/StringConversion.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSurfaceFormat>

MainWindow::~MainWindow()
{
    // Null when CreateMainWindow gave up before it had a window; the resets below then still free
    // what was made.
    if (_window != nullptr)
    {
        // The lists let go of their rows before their models go, so that no row outlives the window.
        _window->setProperty("_partsDB", QVariant::fromValue(static_cast<QtListModel*>(nullptr)));
        _window->setProperty("_operationsVM", QVariant::fromValue(static_cast<QtListModel*>(nullptr)));
        // Carries out pending deleteLater calls now instead of waiting for the event loop, so rows
        // released above are gone while their models still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Each view model goes before its list model, because it was given that model by reference.
    _operationsViewModel.reset();
    _operationsModel.reset();
    _operationsStatus.reset();
    _partsViewModel.reset();
    _partsModel.reset();
    // The window goes before the component that created it.
    delete _window;
    _component.reset();
}

// On failure returns null with the reason in `error`; what was made so far is freed by the
// MainWindow destructor.
std::unique_ptr<MainWindow> CreateMainWindow(QQmlEngine& engine, ApplicationContextQt& contextQt, std::string& error)
{
    ApplicationContext* context = contextQt.GetTrevBuilderContext();
    if (context == nullptr)
    {
        error = "There is no application context.";
        return nullptr;
    }
    std::unique_ptr<MainWindow> main(new MainWindow());
    // Published before the window is made, so that its bindings find the summary from the start.
    if (IPropertySet* properties = contextQt.GetPropertySet())
        main->_operationsStatus =
            std::make_unique<OperationsStatusViewModel>(context->GetOperationDatabase(), *properties);
    main->_component =
        std::make_unique<QQmlComponent>(&engine, QUrl(QStringLiteral("qrc:/resources/qml/main.qml")));
    QObject* created = main->_component->create(contextQt.GetQmlContext());
    main->_window = qobject_cast<QQuickWindow*>(created);
    if (main->_window == nullptr)
    {
        // Covers a root object that is not a window; when creation itself failed the pointer is
        // null and the delete does nothing.
        delete created;
        error = main->_component->errorString().toStdString();
        return nullptr;
    }
    QSurfaceFormat format = main->_window->format();
    format.setDepthBufferSize(32);
    format.setVersion(2, 1);
    format.setProfile(QSurfaceFormat::CoreProfile);
    main->_window->setFormat(format);
    contextQt.SetHandlers(main->_window);

    auto& logger = context->GetLogger();
    main->_partsModel = std::make_unique<QtListModel>();
    main->_partsViewModel = std::make_unique<PartsDatabaseViewModel>(*main->_partsModel, context->GetPartDatabase(),
                                                                     context->GetCommandManager(), logger);
    main->_operationsModel = std::make_unique<QtListModel>();
    main->_operationsViewModel =
        std::make_unique<OperationsViewModel>(*main->_operationsModel, context->GetOperationDatabase(), logger);
    // Set only now that the view models are attached, so QML never sees a list model without its
    // source.
    main->_window->setProperty("_applicationContext", QVariant::fromValue(&contextQt));
    main->_window->setProperty("_partsDB", QVariant::fromValue(main->_partsModel.get()));
    main->_window->setProperty("_operationsVM", QVariant::fromValue(main->_operationsModel.get()));
    return main;
}

void OpenCommandLineFile(ApplicationContext& context, int argc, char** argv)
{
    // argc counts the program name, so 2 means exactly one file; with none or several nothing is
    // opened.
    if (argc != 2)
        return;
    std::string const path = StringConversion::ConvertUTF8ToTrevString(argv[1]);
    // The project extension is tested first and therefore wins when a path matches both.
    if (path.find(OEM::_GetFileExtension()) != std::string::npos)
        ProjectImportFromPath(context, path);
    else if (path.find(".stl") != std::string::npos)
        STLImportFromPath(context, path);
}

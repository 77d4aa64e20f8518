/*
 * Connects the C++ ApplicationContext to QML. The constructor that takes the engine registers the
 * QML types, then the main commands, and finally emits the signal that runs the queued UI work.
 * The other methods reach the context through GetTrevBuilderContext and do nothing, or give null,
 * when there is none. SetHandlers comes later, once a window exists.
 */
#include "app/coreqt/ApplicationContextQt.h"

#include "app/core/ApplicationContext.h"
#include "app/core/ICommandManager.h"
#include "app/coreqt/MainCommands.h"
#include "app/frameworkqt/OperationPageFactoryQt.h"
#include "app/frameworkqt/QtListModel.h"

#include <QPointer>
#include <QQuickWindow>
#include <QtQml>

// Registers neither types nor commands; that is left to the constructor with the engine.
ApplicationContextQt::ApplicationContextQt(QObject* parent) : ApplicationContextBaseQt(parent) {}

ApplicationContextQt::ApplicationContextQt(QGuiApplication& application, QQmlEngine& engine)
    : ApplicationContextBaseQt(application, engine)
{
    // One C++ class stands behind these three QML names, so QML using any of them gets a
    // QtListModel.
    qmlRegisterType<QtListModel>("trevalis.viewmodels", 1, 0, "PartsDatabaseVM");
    qmlRegisterType<QtListModel>("trevalis.viewmodels", 1, 0, "CloudDatabaseVM");
    qmlRegisterType<QtListModel>("trevalis.viewmodels", 1, 0, "OperationsVM");
    qmlRegisterType<ApplicationContextQt>("trevalis.core", 1, 0, "ApplicationContext");
    qmlRegisterType<OperationPageFactoryQt>("trevalis.controls", 1, 0, "OperationPageFactoryQt");
    if (ApplicationContext* context = GetTrevBuilderContext())
    {
        RegisterMainCommands(context->GetCommandManager());
        // The context owns the factory; QML only borrows it.
        if (QObject* factory = GetOperationPageFactory())
            QQmlEngine::setObjectOwnership(factory, QQmlEngine::CppOwnership);
    }
    // Messages posted while the context was built run now.
    emit _DoUIThreadWork();
}

ApplicationContextQt::~ApplicationContextQt() = default;

ApplicationContext* ApplicationContextQt::GetTrevBuilderContext() const
{
    // The cast gives null both when the base holds no context and when it holds one of another
    // type.
    return dynamic_cast<ApplicationContext*>(GetApplicationContext());
}

QObject* ApplicationContextQt::GetOperationPageFactory() const
{
    ApplicationContext* context = GetTrevBuilderContext();
    // Borrowed from the context's members; null also when no page factory was made.
    return context != nullptr ? context->_GetMembers().operationPageFactory.get() : nullptr;
}

void ApplicationContextQt::SetHandlers(QQuickWindow* window)
{
    ApplicationContext* context = GetTrevBuilderContext();
    if (context == nullptr)
        return;
    QPointer<QQuickWindow> held(window);
    context->GetCommandManager().RegisterCommand("RedrawMainWindow",
                                                 [held](ApplicationContext&, ICommandManager::Parameters const&) {});
}

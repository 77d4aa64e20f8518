#pragma once

#include "app/frameworkqt/ApplicationContextBaseQt.h"

class ApplicationContext;
class QQuickWindow;

/// TrevBuilder's Qt side of the application context: it registers the program's QML types and the main
/// commands on top of what the framework's base makes.
class ApplicationContextQt : public ApplicationContextBaseQt
{
    Q_OBJECT
    /// The builder of the operations pane's pages ("OperationPageFactoryQt"); null without one.
    Q_PROPERTY(QObject* operationPageFactory READ GetOperationPageFactory CONSTANT)
public:
    /// Builds the whole application context (through CreateApplicationContext); a failure propagates.
    ApplicationContextQt(QGuiApplication& application, QQmlEngine& engine);
    /// The form QML creates: no application context.
    explicit ApplicationContextQt(QObject* parent = nullptr);
    ~ApplicationContextQt() override;

    /// The program's context; null in the QML-created form.
    ApplicationContext* GetTrevBuilderContext() const;
    QObject* GetOperationPageFactory() const;
    /// Binds the main window: registers "RedrawMainWindow", which holds the window and changes nothing.
    void SetHandlers(QQuickWindow* window);
};

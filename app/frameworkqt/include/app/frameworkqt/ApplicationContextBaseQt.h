#pragma once

#include "app/core/IApplicationContext.h"
#include "app/frameworkqt/CommandManagerQt.h"
#include "app/frameworkqt/IPropertySet.h"
#include "app/frameworkqt/QtUtilities.h"

#include <QObject>

#include <memory>

class QGuiApplication;
class QQmlContext;
class QQmlEngine;

/// The Qt side of a desktop program's application context. Made once on the
/// UI thread by the program's entry point (as the program's derived class):
/// it registers the framework's QML types, makes the root property set on the
/// engine's root context, the command bridge and the URL helper, builds the
/// program's context through CreateApplicationContext and drains the UI
/// update queue on each wake-up. An exception from the context's making
/// propagates, with what was made released.
class ApplicationContextBaseQt : public QObject
{
    Q_OBJECT
    Q_PROPERTY(CommandManagerQt* commandManager READ _GetCommandManager CONSTANT)
    Q_PROPERTY(QtUtilities* utilities READ _GetUtilities CONSTANT)
public:
    ApplicationContextBaseQt(QGuiApplication& application, QQmlEngine& engine);
    /// The form QML creates: it makes nothing and holds no context.
    explicit ApplicationContextBaseQt(QObject* parent = nullptr);
    ~ApplicationContextBaseQt() override;

    /// The root property set's context, in which the program makes its main window.
    QQmlContext* GetQmlContext() const;
    /// The program's context; null in the QML-created form.
    IApplicationContext* GetApplicationContext() const { return _context.get(); }
    IPropertySet* GetPropertySet() const { return _properties.get(); }

    CommandManagerQt* _GetCommandManager() const { return _commands.get(); }
    QtUtilities* _GetUtilities() const { return _utilities.get(); }

signals:
    /// Asks for a drain of the UI update queue (delivered queued, on the UI thread).
    void _DoUIThreadWork();

public slots:
    /// Tells the context that the last window closed.
    void OnApplicationClosed();
    /// Drains the UI update queue: the first IUIUpdateManager among the services.
    void OnUIThreadWork();

private:
    std::unique_ptr<CommandManagerQt> _commands;
    std::unique_ptr<IPropertySet> _properties;
    std::unique_ptr<IApplicationContext> _context;
    std::unique_ptr<QtUtilities> _utilities;
};

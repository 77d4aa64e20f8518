#pragma once

#include "app/frameworkqt/IOperationPageFactory.h"

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <string>

/// The QML type "OperationPageFactoryQt" (module "trevalis.controls" 1.0) that builds the pages of the
/// operations pane: page name to a function that builds the page on its (owned) property set, and the
/// page's QML "qrc:/resources/qml/<name>.qml" shown inside the page's container. UI thread only.
class OperationPageFactoryQt : public QObject, public IOperationPageFactory
{
    Q_OBJECT
public:
    using PageCreator = IOperationPageFactory::PageCreator;

    explicit OperationPageFactoryQt(QObject* parent = nullptr);
    ~OperationPageFactoryQt() override;

    void RegisterPage(std::string const& name, PageCreator creator) override;
    /// The pages' manager (not owned); set once, after both are made.
    void SetOperationPageManager(IOperationPageActivation* manager) { _manager = manager; }

    /// Builds the page `name` in a child context of `parent`'s QML context and shows its QML inside
    /// `parent` (a QQuickItem). A name never registered does nothing; a QML file that cannot be made is
    /// logged as a warning and leaves the page object built.
    Q_INVOKABLE void CreatePage(QObject* parent, QString const& name);
    Q_INVOKABLE void ActivatePage(QString const& name);
    Q_INVOKABLE void DeactivatePage(QString const& name);

private:
    std::map<std::string, PageCreator> _pages;
    IOperationPageActivation* _manager = nullptr;
};

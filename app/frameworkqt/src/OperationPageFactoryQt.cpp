/*
 * Creates QML pages by name inside a container item and passes page activation on to the manager,
 * if there is one. RegisterPage has to come first for a name; CreatePage then gives the page's
 * property set to the registered creator and loads the QML in that set's context.
 */
#include "app/frameworkqt/OperationPageFactoryQt.h"

#include "app/frameworkqt/IPropertySet.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QUrl>
#include <QtDebug>

OperationPageFactoryQt::OperationPageFactoryQt(QObject* parent) : QObject(parent) {}

// The table goes first, then the QObject base.
OperationPageFactoryQt::~OperationPageFactoryQt() = default;

void OperationPageFactoryQt::RegisterPage(std::string const& name, PageCreator creator)
{
    // A name registered twice keeps its first creator.
    _pages.emplace(name, std::move(creator));
}

void OperationPageFactoryQt::CreatePage(QObject* parent, QString const& name)
{
    auto const found = _pages.find(name.toStdString());
    if (found == _pages.end())
        return;
    auto* parentItem = qobject_cast<QQuickItem*>(parent);
    QQmlContext* parentContext = parent != nullptr ? QQmlEngine::contextForObject(parent) : nullptr;
    if (parentItem == nullptr || parentContext == nullptr || parentContext->engine() == nullptr)
    {
        qWarning() << "An operation page needs a QML item to show in:" << name;
        return;
    }
    std::unique_ptr<IPropertySet> properties = CreatePropertySet(*parentContext);
    // Fetched before the set is moved into the creator on the next line.
    QQmlContext* pageContext = GetPropertySetContext(*properties);
    found->second(std::move(properties));

    // The page "Import" would load from "qrc:/resources/qml/Import.qml".
    QQmlComponent component(parentContext->engine(), QUrl("qrc:/resources/qml/" + name + ".qml"), this);
    QObject* created = component.beginCreate(pageContext);
    // The component's errors, an empty line when it had none.
    qWarning().noquote() << component.errorString();
    auto* item = qobject_cast<QQuickItem*>(created);
    if (item == nullptr)
    {
        // A creation that was begun has to be completed even when the object is no item and is
        // deleted right away.
        if (created != nullptr)
            component.completeCreate();
        delete created;
        return;
    }
    // The item belongs to its container and goes with it.
    item->setParent(parentItem);
    // The visual parent is separate from the QObject parent, and without it the item is not shown.
    // Both are set before completeCreate, so the page already has its container when its
    // Component.onCompleted runs.
    item->setParentItem(parentItem);
    component.completeCreate();
}

void OperationPageFactoryQt::ActivatePage(QString const& name)
{
    if (_manager != nullptr)
        _manager->ActivatePage(name.toUtf8().toStdString());
}

void OperationPageFactoryQt::DeactivatePage(QString const& name)
{
    if (_manager != nullptr)
        _manager->DeactivatePage(name.toUtf8().toStdString());
}

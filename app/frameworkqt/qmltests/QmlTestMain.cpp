// The QML test runner of the property tree: QML test cases drive a tree that
// C++ publishes as the context property "m_tree".
#include "app/core/IApplicationContext.h"
#include "app/frameworkqt/IPropertyMap.h"

#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include <clocale>
#include <memory>
#include <stdexcept>

// Every program that links the framework supplies its context; this one shows no application window.
std::unique_ptr<IApplicationContext> CreateApplicationContext(std::string const&, IPropertySet&, std::function<void()>)
{
    throw std::logic_error("the QML test program makes no application context");
}

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        _tree = CreatePropertyMap();
        IPropertyMap& tree = *_tree;
        tree.AddBoolean("flag", false);
        tree.AddInteger("count", 1);
        tree.AddString("name", "start");
        IPropertyInteger* invoked = tree.AddInteger("invoked", 0);
        tree.AddAction("action", [invoked] { invoked->SetValue(invoked->GetValue() + 1); });
        tree.AddReal("real", 0.0, 4, 2, 0.0, 0.0);
        tree.AddReal("ranged", 1.0, 4, 2, 1.0, 10.0);
        tree.AddReal("focus", 0.0, 4, 2, 0.0, 0.0);
        IPropertyOption* option = tree.AddOption("option");
        option->AddOptions({"a", "b", "c"});
        IPropertyList* list = tree.AddList("items");
        list->AddString("first");
        list->AddInteger(2);
        // The environment's locale is usable only when it is installed.
        tree.AddBoolean("locale_ok", std::setlocale(LC_ALL, "") != nullptr);
        engine->rootContext()->setContextProperty(QStringLiteral("m_tree"), dynamic_cast<QObject*>(_tree.get()));
    }
    void cleanupTestCase() { _tree.reset(); }

private:
    std::unique_ptr<IPropertyMap> _tree;
};

QUICK_TEST_MAIN_WITH_SETUP(PropertyTree, Setup)

#include "QmlTestMain.moc"

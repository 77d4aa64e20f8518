/*
 * Declares a list of nodes that C++ fills through the Add methods and QML reads through m_list.
 * Changes to its contents are announced by listChanged, which makes QML bindings read the list
 * again.
 */
#pragma once

#include "app/frameworkqt/IPropertyMap.h"

#include <QList>
#include <QObject>
#include <QQmlListProperty>

/// Unnamed nodes in the order of adding, shown to QML as a read-only list.
class QtPropertyList : public QObject, public IPropertyList
{
    Q_OBJECT
    Q_PROPERTY(QQmlListProperty<QObject> m_list READ GetList NOTIFY listChanged)
public:
    ~QtPropertyList() override;

    int Count() const override { return _children.size(); }
    // Returns null for an index outside 0 to Count() - 1.
    IProperty* At(int index) const override;
    void Clear() override;
    void RemoveFirst(int count) override;
    IPropertyBool* AddBoolean(bool value) override;
    IPropertyInteger* AddInteger(int value) override;
    IPropertyReal* AddReal(double value) override;
    IPropertyReal* AddReal(double value, int integer_digits, int decimals, double minimum, double maximum) override;
    IPropertyString* AddString(std::string const& value) override;
    IPropertyColor* AddColor(TrevSDK::Common::Color const& value) override;
    IPropertyAction* AddAction(std::function<void()> action) override;
    IPropertyList* AddList() override;
    IPropertyMap* AddMap() override;
    // Takes the map over only when it is a QtPropertyMap; otherwise returns null and leaves `map`
    // untouched.
    IPropertyMap* AddMap(std::unique_ptr<IPropertyMap>& map) override;
    IPropertyOption* AddOption() override;

    QQmlListProperty<QObject> GetList();

signals:
    void listChanged();

private:
    template <typename Node>
    Node* _Append(std::unique_ptr<Node> node);

    // Owning pointers: a node removed from here has to be deleted or scheduled for deletion by the
    // same method.
    QList<QObject*> _children;
};

#pragma once

#include "app/frameworkqt/IPropertyMap.h"

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <vector>

/// Named nodes in name order; QML reaches a child by `get`.
class QtPropertyMap : public QObject, public IPropertyMap
{
    Q_OBJECT
public:
    ~QtPropertyMap() override;

    int Count() const override { return static_cast<int>(_children.size()); }
    IProperty* Get(std::string const& name) const override;
    void Clear() override;
    IPropertyBool* AddBoolean(std::string const& name, bool value) override;
    IPropertyInteger* AddInteger(std::string const& name, int value) override;
    IPropertyReal* AddReal(std::string const& name, double value) override;
    IPropertyReal* AddReal(std::string const& name, double value, int integer_digits, int decimals, double minimum,
                           double maximum) override;
    IPropertyString* AddString(std::string const& name, std::string const& value) override;
    IPropertyReadOnlyString* AddReadOnlyString(std::string const& name, std::string const& value) override;
    IPropertyColor* AddColor(std::string const& name, TrevSDK::Common::Color const& value) override;
    IPropertyAction* AddAction(std::string const& name, std::function<void()> action) override;
    IPropertyList* AddList(std::string const& name) override;
    IPropertyMap* AddMap(std::string const& name) override;
    IPropertyOption* AddOption(std::string const& name) override;

    /// The child named `name`, or null.
    Q_INVOKABLE QObject* get(QString const& i_name) const;
    /// Writes every name, in name order, one per line to standard error.
    Q_INVOKABLE void Dump() const;

signals:
    void propertyAdded(QString i_property, QObject* i_object);

private:
    template <typename Node>
    Node* _AddProperty(std::string const& name, std::unique_ptr<Node> node);

    std::map<std::string, QObject*> _children;
    // Later nodes of a name added twice: lookups keep the first, the map still frees these.
    std::vector<QObject*> _duplicates;
};

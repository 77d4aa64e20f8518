#pragma once

#include "app/frameworkqt/IPropertySet.h"

#include <QQmlContext>

#include <map>
#include <memory>
#include <vector>

/// The root set: every entry is a context property of the set's own child context.
class QtPropertySet : public IPropertySet, public IPropertiesQuery
{
public:
    explicit QtPropertySet(QQmlContext& parent);
    ~QtPropertySet() override;

    IPropertyBool* AddBoolean(std::string const& name, bool value) override;
    IPropertyInteger* AddInteger(std::string const& name, int value) override;
    IPropertyReal* AddReal(std::string const& name, double value) override;
    IPropertyReal* AddReal(std::string const& name, double value, int integer_digits, int decimals, double minimum,
                           double maximum) override;
    IPropertyString* AddString(std::string const& name, std::string const& value) override;
    IPropertyColor* AddColor(std::string const& name, TrevSDK::Common::Color const& value) override;
    IPropertyAction* AddAction(std::string const& name, std::function<void()> action) override;
    IPropertyList* AddList(std::string const& name) override;
    IPropertyMap* AddMap(std::string const& name) override;
    IPropertyOption* AddOption(std::string const& name) override;

    IProperty* _GetProperty(std::string const& name) const override;

    QQmlContext& GetContext() { return *_context; }

private:
    template <typename Node>
    Node* _AddProperty(std::string const& name, std::unique_ptr<Node> node);
    template <typename Node>
    Node* _AddPropertyCollection(std::string const& name);

    std::unique_ptr<QQmlContext> _context;
    std::map<std::string, std::unique_ptr<IProperty>> _entries;
    // Later nodes of a name added twice: lookups keep the first, the set still frees these.
    std::vector<std::unique_ptr<IProperty>> _duplicates;
};

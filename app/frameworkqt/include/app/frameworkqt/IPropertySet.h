#pragma once

#include "app/frameworkqt/IPropertyMap.h"

#include <functional>
#include <memory>
#include <string>

class QQmlContext;

/// The root of a property tree: each entry is a context property, under its
/// name, of a QML context of the set's own. Owners delete it through this interface.
class IPropertySet
{
public:
    virtual ~IPropertySet() = default;
    virtual IPropertyBool* AddBoolean(std::string const& name, bool value) = 0;
    virtual IPropertyInteger* AddInteger(std::string const& name, int value) = 0;
    virtual IPropertyReal* AddReal(std::string const& name, double value) = 0;
    virtual IPropertyReal* AddReal(std::string const& name, double value, int integer_digits, int decimals,
                                   double minimum, double maximum) = 0;
    virtual IPropertyString* AddString(std::string const& name, std::string const& value) = 0;
    virtual IPropertyColor* AddColor(std::string const& name, TrevSDK::Common::Color const& value) = 0;
    virtual IPropertyAction* AddAction(std::string const& name, std::function<void()> action) = 0;
    virtual IPropertyList* AddList(std::string const& name) = 0;
    virtual IPropertyMap* AddMap(std::string const& name) = 0;
    virtual IPropertyOption* AddOption(std::string const& name) = 0;
};

/// Lookup of a root entry; reached from an IPropertySet by dynamic_cast.
class IPropertiesQuery
{
public:
    /// The entry named `name`, or null. Never adds an entry.
    virtual IProperty* _GetProperty(std::string const& name) const = 0;

protected:
    ~IPropertiesQuery() = default;
};

/// A set that publishes its entries in a new child context of `parent`
/// (which must outlive the set). The set owns its nodes and the child context.
std::unique_ptr<IPropertySet> CreatePropertySet(QQmlContext& parent);

/// The QML context the set publishes into, or null for a set of another kind.
QQmlContext* GetPropertySetContext(IPropertySet& set);

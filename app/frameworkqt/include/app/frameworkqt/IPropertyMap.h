#pragma once

#include "app/frameworkqt/IPropertyList.h"

#include <functional>
#include <memory>
#include <string>

/// Named nodes, owned by the map. A name added twice keeps its first node for
/// every lookup; the later node is still owned (and freed) by the map.
class IPropertyMap : public IProperty
{
public:
    virtual int Count() const = 0;
    /// The node named `name`, or null. Never adds an entry.
    virtual IProperty* Get(std::string const& name) const = 0;
    /// Removes every node (deleted once control returns to the event loop); QML hears nothing.
    virtual void Clear() = 0;
    virtual IPropertyBool* AddBoolean(std::string const& name, bool value) = 0;
    virtual IPropertyInteger* AddInteger(std::string const& name, int value) = 0;
    virtual IPropertyReal* AddReal(std::string const& name, double value) = 0;
    virtual IPropertyReal* AddReal(std::string const& name, double value, int integer_digits, int decimals,
                                   double minimum, double maximum) = 0;
    virtual IPropertyString* AddString(std::string const& name, std::string const& value) = 0;
    virtual IPropertyReadOnlyString* AddReadOnlyString(std::string const& name, std::string const& value) = 0;
    virtual IPropertyColor* AddColor(std::string const& name, TrevSDK::Common::Color const& value) = 0;
    virtual IPropertyAction* AddAction(std::string const& name, std::function<void()> action) = 0;
    virtual IPropertyList* AddList(std::string const& name) = 0;
    virtual IPropertyMap* AddMap(std::string const& name) = 0;
    virtual IPropertyOption* AddOption(std::string const& name) = 0;
};

/// A new empty map attached to nothing, for IPropertyList::AddMap to take over.
std::unique_ptr<IPropertyMap> CreatePropertyMap();

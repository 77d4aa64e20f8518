#pragma once

#include "app/frameworkqt/IProperty.h"
#include "app/frameworkqt/IPropertyOption.h"

#include <functional>
#include <memory>
#include <string>

class IPropertyMap;

/// An ordered list of unnamed nodes, owned by the list. Every Add returns the
/// new node, which stays owned by the list.
class IPropertyList : public IProperty
{
public:
    virtual int Count() const = 0;
    /// The child at `index`, or null when `index` is not below Count().
    virtual IProperty* At(int index) const = 0;
    /// Removes every child (deleted once control returns to the event loop).
    virtual void Clear() = 0;
    /// Removes the first `count` children (all when `count` is not below Count(); none when it is not
    /// above 0), deleted once control returns to the event loop.
    virtual void RemoveFirst(int count) = 0;
    virtual IPropertyBool* AddBoolean(bool value) = 0;
    virtual IPropertyInteger* AddInteger(int value) = 0;
    virtual IPropertyReal* AddReal(double value) = 0;
    /// A real whose edits are limited to `integer_digits` and `decimals`; a
    /// minimum or maximum other than 0 switches the range on with both.
    virtual IPropertyReal* AddReal(double value, int integer_digits, int decimals, double minimum, double maximum) = 0;
    virtual IPropertyString* AddString(std::string const& value) = 0;
    virtual IPropertyColor* AddColor(TrevSDK::Common::Color const& value) = 0;
    virtual IPropertyAction* AddAction(std::function<void()> action) = 0;
    virtual IPropertyList* AddList() = 0;
    virtual IPropertyMap* AddMap() = 0;
    /// Takes over a map made by CreatePropertyMap (`map` becomes null) and
    /// returns it. A map of another kind is left with the caller and null is returned.
    virtual IPropertyMap* AddMap(std::unique_ptr<IPropertyMap>& map) = 0;
    virtual IPropertyOption* AddOption() = 0;
};

#pragma once

#include "common/shared/Color.h"

#include <functional>
#include <string>

/// Any node of a property tree; owners delete nodes through this interface.
class IProperty
{
public:
    virtual ~IProperty() = default;
};

/// A node that holds one value of type T. Edits from the view model (SetValue)
/// and from QML go through the same setter and reach the one registered handler.
template <typename T>
class IPropertyValue : public IProperty
{
public:
    using ValueType = T;

    /// A copy of the value.
    virtual T GetValue() const = 0;
    /// Stores `value`; when it differs from the stored one, calls the handler
    /// and then tells QML. An equal value changes nothing.
    virtual void SetValue(T value) = 0;
    /// Replaces the handler (one per node) called with the stored value after a change.
    virtual void RegisterValueChangedHandler(std::function<void(T&)> handler) = 0;
};

class IPropertyBool : public IPropertyValue<bool> {};
class IPropertyInteger : public IPropertyValue<int> {};
/// A real number that QML edits as text.
class IPropertyReal : public IPropertyValue<double> {};
class IPropertyString : public IPropertyValue<std::string> {};
/// A string that QML may only read.
class IPropertyReadOnlyString : public IPropertyValue<std::string> {};
class IPropertyColor : public IPropertyValue<TrevSDK::Common::Color> {};

/// A node that runs a function when invoked (from C++ or QML).
class IPropertyAction : public IProperty
{
public:
    virtual void Invoke() = 0;
};

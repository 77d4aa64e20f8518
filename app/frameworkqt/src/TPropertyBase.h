#pragma once

#include "app/frameworkqt/IProperty.h"

#include <functional>
#include <utility>

/// The value, handler and change rule shared by the plain typed nodes.
template <typename I>
class TPropertyBase : public I
{
public:
    using T = typename I::ValueType;

    T GetValue() const override { return _value; }

    void SetValue(T value) override
    {
        if (value == _value)
            return;
        _value = std::move(value);
        if (_has_handler)
            _handler(_value);
        EmitValueChanged();
    }

    void RegisterValueChangedHandler(std::function<void(T&)> handler) override
    {
        _handler = std::move(handler);
        _has_handler = true;
    }

    /// Tells QML that the value changed.
    virtual void EmitValueChanged() = 0;

private:
    T _value{};
    bool _has_handler = false;
    std::function<void(T&)> _handler;
};

#pragma once

#include "QtPropertyOption.h"
#include "QtPropertyReal.h"
#include "QtPropertyValues.h"

#include <QObject>
#include <QQmlEngine>

#include <memory>
#include <utility>

class QtPropertyList;
class QtPropertyMap;

// Every node is owned by its container; QML only holds references, so the
// script engine must never collect one it was handed.
template <typename Node, typename... Args>
std::unique_ptr<Node> MakeNode(Args&&... args)
{
    auto node = std::make_unique<Node>(std::forward<Args>(args)...);
    QQmlEngine::setObjectOwnership(node.get(), QQmlEngine::CppOwnership);
    return node;
}

/// A typed node made with its default value and then set to `value`.
template <typename Node, typename T>
std::unique_ptr<Node> MakeValueNode(T const& value)
{
    auto node = MakeNode<Node>();
    node->SetValue(value);
    return node;
}

/// A real with digit limits; a bound other than 0 switches the range on.
inline std::unique_ptr<QtPropertyReal> MakeRangedReal(double value, int integer_digits, int decimals, double minimum,
                                                      double maximum)
{
    auto node = MakeNode<QtPropertyReal>(value);
    node->SetDigitLimits(integer_digits, decimals);
    if (minimum != 0.0 || maximum != 0.0)
        node->SetRange(minimum, maximum);
    return node;
}

#pragma once

#include "app/framework/RoleValue.h"

#include <QVariant>

#include <string>

/// Conversion of values that QML reads.
template <typename T>
struct ToQVariant;

/// A role value as QML sees it; a long long has no QML form and gives an invalid QVariant.
template <>
struct ToQVariant<RoleValue>
{
    static QVariant Convert(RoleValue const& value);
};

/// UTF-8 bytes as a QString.
template <>
struct ToQVariant<std::string>
{
    static QVariant Convert(std::string const& value);
};

/// Conversion of values that QML writes.
template <typename T>
struct FromQVariant;

template <>
struct FromQVariant<RoleValue>
{
    /// True when `value` has a type that maps onto a role value (bool, int,
    /// unsigned int, string, float, colour).
    static bool IsConvertible(QVariant const& value);
    /// The role value for `value`; a colour comes back opaque, and a type that
    /// is not convertible gives bool false.
    static RoleValue Convert(QVariant const& value);
};

#pragma once
// Reaches a node of a property tree by its path: names of map entries, or list indices written as
// numbers ({"m_printer_control", "m_nozzles", "1", "m_name"}). Fails the test when a step is missing.

#include "app/frameworkqt/IPropertySet.h"

#include <gtest/gtest.h>

#include <cctype>
#include <stdexcept>
#include <string>
#include <vector>

namespace PrinterTest
{

inline IProperty* FindProperty(IPropertySet& set, std::vector<std::string> const& path)
{
    auto* query = dynamic_cast<IPropertiesQuery*>(&set);
    if (query == nullptr || path.empty())
        return nullptr;
    IProperty* node = query->_GetProperty(path.front());
    for (std::size_t i = 1; i < path.size() && node != nullptr; ++i)
    {
        std::string const& step = path[i];
        if (auto* list = dynamic_cast<IPropertyList*>(node); list != nullptr && std::isdigit(step.front()))
            node = list->At(std::stoi(step));
        else if (auto* map = dynamic_cast<IPropertyMap*>(node))
            node = map->Get(step);
        else
            node = nullptr;
    }
    return node;
}

/// The node at `path` as a `T`; throws (failing the test) when it is missing or of another kind.
template <class T> T& Node(IPropertySet& set, std::vector<std::string> const& path)
{
    auto* node = dynamic_cast<T*>(FindProperty(set, path));
    if (node == nullptr)
    {
        std::string text;
        for (auto const& step : path)
            text += "/" + step;
        throw std::runtime_error("no such property: " + text);
    }
    return *node;
}

} // namespace PrinterTest

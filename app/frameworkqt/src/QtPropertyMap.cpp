/*
 * Stores property nodes under names and owns them, including those whose name was already taken.
 * Each Add method makes a node and hands it to _AddProperty, which files it and emits
 * propertyAdded. C++ looks nodes up by Get and QML by get, both in the same map. Pointers handed
 * out stay valid until Clear's deferred deletion or the map's destruction.
 */
#include "QtPropertyMap.h"

#include "PropertyNodes.h"
#include "QtPropertyList.h"

#include <iostream>

std::unique_ptr<IPropertyMap> CreatePropertyMap()
{
    // The mark set by MakeNode only keeps the script engine from collecting the map; the returned
    // unique_ptr is its owner.
    return MakeNode<QtPropertyMap>();
}

QtPropertyMap::~QtPropertyMap()
{
    // A node is in exactly one of the two containers, so these loops delete each node once.
    for (auto& [name, child] : _children)
        delete child;
    for (QObject* child : _duplicates)
        delete child;
}

template <typename Node>
Node* QtPropertyMap::_AddProperty(std::string const& name, std::unique_ptr<Node> node)
{
    Node* raw = node.release();
    // emplace leaves an existing entry alone. After adding "a" twice, Count is 1 and Get("a")
    // finds the first node, while the second waits in _duplicates to be freed.
    if (!_children.emplace(name, raw).second)
        _duplicates.push_back(raw);
    // Sent for a duplicate as well, and then carries the new node, not the one that lookups find.
    emit propertyAdded(QString::fromStdString(name), raw);
    return raw;
}

IProperty* QtPropertyMap::Get(std::string const& name) const
{
    auto const found = _children.find(name);
    // The cast crosses from QObject to the unrelated base IProperty. An unknown name gives null.
    return found == _children.end() ? nullptr : dynamic_cast<IProperty*>(found->second);
}

QObject* QtPropertyMap::get(QString const& i_name) const
{
    auto const found = _children.find(i_name.toStdString());
    return found == _children.end() ? nullptr : found->second;
}

void QtPropertyMap::Dump() const
{
    for (auto const& entry : _children)
        std::cerr << entry.first << std::endl;
}

void QtPropertyMap::Clear()
{
    // Nodes are only scheduled for deletion, so QML or a handler still using one can finish before
    // the event loop destroys it.
    for (auto& [name, child] : _children)
        child->deleteLater();
    for (QObject* child : _duplicates)
        child->deleteLater();
    // The containers are emptied at once, so lookups stop finding the nodes before they are
    // destroyed.
    _children.clear();
    _duplicates.clear();
}

IPropertyBool* QtPropertyMap::AddBoolean(std::string const& name, bool value)
{
    return _AddProperty(name, MakeValueNode<QtPropertyBool>(value));
}
IPropertyInteger* QtPropertyMap::AddInteger(std::string const& name, int value)
{
    return _AddProperty(name, MakeValueNode<QtPropertyInteger>(value));
}
IPropertyReal* QtPropertyMap::AddReal(std::string const& name, double value)
{
    return _AddProperty(name, MakeValueNode<QtPropertyReal>(value));
}
IPropertyReal* QtPropertyMap::AddReal(std::string const& name, double value, int integer_digits, int decimals,
                                      double minimum, double maximum)
{
    // The range stays off when both bounds are 0.
    return _AddProperty(name, MakeRangedReal(value, integer_digits, decimals, minimum, maximum));
}
IPropertyString* QtPropertyMap::AddString(std::string const& name, std::string const& value)
{
    return _AddProperty(name, MakeValueNode<QtPropertyString>(value));
}
IPropertyReadOnlyString* QtPropertyMap::AddReadOnlyString(std::string const& name, std::string const& value)
{
    return _AddProperty(name, MakeValueNode<QtPropertyReadOnlyString>(value));
}
IPropertyColor* QtPropertyMap::AddColor(std::string const& name, TrevSDK::Common::Color const& value)
{
    return _AddProperty(name, MakeValueNode<QtPropertyColor>(value));
}
IPropertyAction* QtPropertyMap::AddAction(std::string const& name, std::function<void()> action)
{
    return _AddProperty(name, MakeNode<QtPropertyAction>(std::move(action)));
}
// Containers start empty; the caller fills them through the returned pointer, which this map
// continues to own.
IPropertyList* QtPropertyMap::AddList(std::string const& name) { return _AddProperty(name, MakeNode<QtPropertyList>()); }
IPropertyMap* QtPropertyMap::AddMap(std::string const& name) { return _AddProperty(name, MakeNode<QtPropertyMap>()); }
IPropertyOption* QtPropertyMap::AddOption(std::string const& name)
{
    return _AddProperty(name, MakeNode<QtPropertyOption>());
}

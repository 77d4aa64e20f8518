/*
 * Builds property nodes and keeps them in the order of adding. Each Add method makes its node and
 * passes it to _Append, which takes ownership and signals listChanged, then returns the node
 * through its interface. Clear and RemoveFirst defer deletion to the event loop, whereas the
 * destructor deletes at once.
 */
#include "QtPropertyList.h"

#include "PropertyNodes.h"
#include "QtPropertyMap.h"

#include <algorithm>

QtPropertyList::~QtPropertyList()
{
    qDeleteAll(_children);
}

template <typename Node>
Node* QtPropertyList::_Append(std::unique_ptr<Node> node)
{
    // From here the raw pointer in _children is the owning one; what the caller gets back must not
    // be deleted.
    Node* raw = node.release();
    _children.append(raw);
    emit listChanged();
    return raw;
}

IProperty* QtPropertyList::At(int index) const
{
    if (index < 0 || index >= _children.size())
        return nullptr;
    // The children are stored as QObject, which is unrelated to IProperty, so only a dynamic_cast
    // can cross between the two bases.
    return dynamic_cast<IProperty*>(_children[index]);
}

void QtPropertyList::Clear()
{
    // Deferred deletion lets a node survive until control returns to the event loop, for instance
    // when its own handler caused the clearing.
    for (QObject* child : _children)
        child->deleteLater();
    _children.clear();
    emit listChanged();
}

void QtPropertyList::RemoveFirst(int count)
{
    // Asking for 5 of 3 nodes removes 3; a count of zero or less changes nothing and signals
    // nothing.
    int const removed = std::min(count, static_cast<int>(_children.size()));
    if (removed <= 0)
        return;
    for (int i = 0; i < removed; ++i)
        _children[i]->deleteLater();
    // The pointers leave the list before the signal, so listeners never see nodes that await
    // deletion.
    _children.erase(_children.begin(), _children.begin() + removed);
    emit listChanged();
}

IPropertyBool* QtPropertyList::AddBoolean(bool value) { return _Append(MakeValueNode<QtPropertyBool>(value)); }
IPropertyInteger* QtPropertyList::AddInteger(int value) { return _Append(MakeValueNode<QtPropertyInteger>(value)); }
IPropertyReal* QtPropertyList::AddReal(double value) { return _Append(MakeValueNode<QtPropertyReal>(value)); }
IPropertyReal* QtPropertyList::AddReal(double value, int integer_digits, int decimals, double minimum, double maximum)
{
    return _Append(MakeRangedReal(value, integer_digits, decimals, minimum, maximum));
}
IPropertyString* QtPropertyList::AddString(std::string const& value)
{
    return _Append(MakeValueNode<QtPropertyString>(value));
}
IPropertyColor* QtPropertyList::AddColor(TrevSDK::Common::Color const& value)
{
    return _Append(MakeValueNode<QtPropertyColor>(value));
}
IPropertyAction* QtPropertyList::AddAction(std::function<void()> action)
{
    return _Append(MakeNode<QtPropertyAction>(std::move(action)));
}
IPropertyList* QtPropertyList::AddList() { return _Append(MakeNode<QtPropertyList>()); }
IPropertyMap* QtPropertyList::AddMap() { return _Append(MakeNode<QtPropertyMap>()); }
IPropertyOption* QtPropertyList::AddOption() { return _Append(MakeNode<QtPropertyOption>()); }

IPropertyMap* QtPropertyList::AddMap(std::unique_ptr<IPropertyMap>& map)
{
    // A null map or one of another class is refused before release, so the caller still owns it.
    auto* qt_map = dynamic_cast<QtPropertyMap*>(map.get());
    if (qt_map == nullptr)
        return nullptr;
    // Released before it is wrapped again below, since two owners would delete the map twice. On
    // success the caller's pointer is left null.
    map.release();
    QQmlEngine::setObjectOwnership(qt_map, QQmlEngine::CppOwnership);
    return _Append(std::unique_ptr<QtPropertyMap>(qt_map));
}

QQmlListProperty<QObject> QtPropertyList::GetList()
{
    // With only a count and an access callback QML cannot add or clear. Both read _children
    // itself, so the property must not outlive this list.
    return QQmlListProperty<QObject>(
        this, &_children,
        [](QQmlListProperty<QObject>* list) { return static_cast<QList<QObject*>*>(list->data)->size(); },
        [](QQmlListProperty<QObject>* list, int index) { return static_cast<QList<QObject*>*>(list->data)->at(index); });
}
